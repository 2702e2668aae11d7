// The program tarvo given a subcommand, run as a user runs it: its exit codes, its messages on
// stderr and what --json gives a script (read back with jq).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/support/AutoridadeStandIn.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReDFe.h"
#include "nfe/model/ConversaoNFe.h"
#include "comandos/LinhaDeComandoTestSupport.h"
#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using ::tarvo::teste::TResultado;
using ::tarvo::teste::Tarvo;
using ::tarvo::teste::TLinhaDeComandoTeste;

class LinhaDeComandoTest : public ::testing::Test, public TLinhaDeComandoTeste {
protected:
  // The settings of a company in SP with the test certificate (ConfigurarCertificado) and the
  // stand-in's addresses beside them; the environment the commands run in.
  std::string ConfigurarAutoridade(::tarvo::teste::TAutoridadeStandIn& autoridade) {
    const std::string dados = ConfigurarCertificado();
    nfe::teste::EscreverTabelaServicos(pasta.Path("RAVuZEvServicos.ini"), autoridade.Servidor());
    return dados;
  }
  std::string Fixture(const std::string& nome) const { return " '" + ::tarvo::teste::SharedPath("fixtures/nfe/" + nome) + "'"; }
};

TEST_F(LinhaDeComandoTest, ExitCodesAndMessages) {
  struct TCaso {
    std::string Argumentos;
    int Codigo;
    const char* Texto;
  } const casos[] = {
      {"--help", 0, "leiautes"},
      {"leiautes --opcao-que-nao-existe" + Pasta(), 2, "opcao-que-nao-existe"},
      {"leiautes --pasta '" + vazia.Path("") + "'", 2, "as configurações não existem"},
      {"leiautes --data 05/01/2027" + Pasta(), 2, "AAAA-MM-DD"},
      {"leiautes --ambiente teste" + Pasta(), 2, "producao ou homologacao"},
      {"validar" + Pasta(), 2, "validar pede um arquivo"},
      {"validar" + Pasta() + " '" + vazia.Path("nada.xml") + "'", 2, "não encontrado"},
      // Signed without its signature group: the schema refuses it, naming the element.
      {"validar" + Pasta() + Fixture("signNFe_modelo_55.xml"), 1, "infNFeSupl"},
      // Issued in 2015: no row of the calendar covers it, and the message says so.
      {"validar" + Pasta() + Fixture("req_envialote.xml"), 1, "Nenhum leiaute do calendário cobre NF-e"},
      {"validar" + Pasta() + Fixture("nfe_layout4.xml") + Fixture("nfce_com_qrcode.xml"), 0, "2 válido(s), 0 recusado(s)"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Argumentos);
    const TResultado r = Tarvo(c.Argumentos);
    EXPECT_EQ(r.Codigo, c.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(c.Texto), std::string::npos) << r.Saida;
  }
}

TEST_F(LinhaDeComandoTest, JsonForScripts) {
  // The calendar's row of a day in production, its package found below the schema folder.
  TResultado r = Tarvo("leiautes --json --ambiente producao --data 2027-01-05" + Pasta(),
                       " 2>/dev/null | jq -r '.[] | select(.documento == \"NFe\") | "
                       "[.desde, .pacotes[0].nome, (.pacotes[0].encontrado|tostring), .ambiente] | join(\" \")'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_EQ(r.Saida, "2027-01-01 PL_010h_v1.03 true Produção\n");
  // Each file's verdict, with the package of its own issue date (these fixtures were issued
  // under an earlier package) and the reason of a refusal.
  r = Tarvo("validar --json" + Pasta() + Fixture("nfe_layout4.xml") + Fixture("signNFe_modelo_55.xml"),
            " 2>/dev/null | jq -r '.[] | [(.valido|tostring), (.pacote // \"-\"), ((.erro // \"\") | contains(\"infNFeSupl\") | tostring)] | join(\" \")'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_EQ(r.Saida, "true PL_009_V4 false\nfalse PL_009_V4 true\n");
}

// A folder of many files shows, on a terminal (script(1) gives the command one), how many are
// done, the rate and the time left; through a pipe nothing of it.
TEST_F(LinhaDeComandoTest, ProgressLineOnlyOnATerminal) {
  const std::string nota = ::tarvo::teste::ReadFile(::tarvo::teste::SharedPath("fixtures/nfe/nfe_layout4.xml"));
  std::filesystem::create_directories(pasta.Path("lote"));
  for (int i = 0; i < 40; ++i) pasta.Write("lote/nota" + std::to_string(100 + i) + ".xml", nota);
  const std::string comando = "validar" + Pasta() + " '" + pasta.Path("lote") + "'";
  const std::string programa = ::tarvo::teste::BinaryDir() + "/ui/tarvo";
  std::string terminal;
  ASSERT_EQ(::tarvo::teste::ExecutarComando("script -qec \"'" + programa + "' " + comando + "\" /dev/null", &terminal), 0)
      << terminal;
  EXPECT_NE(terminal.find("\r\033[K40/40 arquivos, "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("/s, resta 0:00"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("40 válido(s), 0 recusado(s)"), std::string::npos) << terminal;
  const TResultado pipe = Tarvo(comando, " 2>&1 | cat");
  EXPECT_EQ(pipe.Saida, "40 válido(s), 0 recusado(s)\n");
}

// A received note's signature: the authority's own file verifies, and the same file with its total
// changed does not; xmlsec1, the outside verifier, says the same of both.
TEST_F(LinhaDeComandoTest, VerifiesAReceivedNotesSignatureAsXmlsecDoes) {
  const std::string original = ::tarvo::teste::SharedPath("fixtures/outside/nfe400-hom-procNFe.xml");
  std::string texto = ::tarvo::teste::ReadFile(original);
  const std::string total = "<vNF>84.90</vNF>";
  ASSERT_NE(texto.find(total), std::string::npos);
  texto.replace(texto.find(total), total.size(), "<vNF>94.90</vNF>");
  const std::string alterado = pasta.Write("alterado.xml", texto);
  struct TCaso {
    std::string Arquivo;
    int Codigo;
    const char* Texto;
  } const casos[] = {
      {original, 0, "1 assinatura(s) válida(s), 0 recusada(s)"},
      {alterado, 1, "DigestValue"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const TResultado r = Tarvo("verificar" + Pasta() + " '" + c.Arquivo + "'");
    EXPECT_EQ(r.Codigo, c.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(c.Texto), std::string::npos) << r.Saida;
    std::string relato;
    const int xmlsec = ::tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infNFe '" + c.Arquivo + "'", &relato);
    EXPECT_EQ(xmlsec == 0, c.Codigo == 0) << relato;
  }
  const TResultado r = Tarvo("verificar --json" + Pasta() + " '" + alterado + "'",
                             " | jq -r '.[0] | [.chave, (.assinaturaValida|tostring)] | join(\" \")'");
  EXPECT_EQ(r.Saida, "41170706117473000150550010000463201612756527 false\n");
}

// The DANFE of a stored note and the DANFC-e of an NFC-e, drawn to PDF files in the output folder
// and named by their keys; pdftotext reads the note back from them.
TEST_F(LinhaDeComandoTest, DrawsTheDanfeOfStoredNotesToPdf) {
  const std::string saida = pasta.Path("pdf");
  const TResultado r =
      Tarvo("imprimir --json --saida '" + saida + "'" + Pasta() + " '" +
                ::tarvo::teste::SharedPath("fixtures/outside/nfe400-hom-procNFe.xml") + "'" + Fixture("nfce_com_qrcode.xml"),
            " | jq -r '.[].pdf'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_EQ(r.Saida, saida + "/41170706117473000150550010000463201612756527-nfe.pdf\n" + saida +
                         "/29181033657677000156650010001654399001654399-nfe.pdf\n");
  std::string danfe;
  ASSERT_EQ(::tarvo::teste::ExecutarComando("pdftotext -layout '" + saida +
                                                "/41170706117473000150550010000463201612756527-nfe.pdf' -",
                                            &danfe),
            0);
  EXPECT_NE(danfe.find("DANFE"), std::string::npos) << danfe;
  EXPECT_NE(danfe.find("84,90"), std::string::npos) << danfe;
  EXPECT_NE(danfe.find("4117 0706 1174 7300 0150 5500 1000 0463 2016 1275 6527"), std::string::npos) << danfe;
  // A file that holds no note is refused by name.
  const TResultado recusa = Tarvo("imprimir --saida '" + saida + "'" + Pasta() + Fixture("retEnviNFe.xml"));
  EXPECT_EQ(recusa.Codigo, 1) << recusa.Saida;
  EXPECT_NE(recusa.Saida.find("retEnviNFe.xml: nenhuma NF-e no arquivo"), std::string::npos) << recusa.Saida;
}

// An A1 certificate imported into the store with its password from standard input (never an
// argument), then listed with its holder, and marked once the settings name it.
TEST_F(LinhaDeComandoTest, ImportsAndListsCertificates) {
  const auto& certs = ::tarvo::teste::TTestCertificates::Get();
  // The store in a folder of the test's, and no software token of the machine listed beside it.
  std::filesystem::create_directories(pasta.Path("tokens"));
  const std::string hsm = pasta.Write("softhsm2.conf", "directories.tokendir = " + pasta.Path("tokens") + "\n");
  const std::string dados = "XDG_DATA_HOME='" + pasta.Path("dados") + "' SOFTHSM2_CONF='" + hsm + "' ";
  TResultado r = Tarvo("certificados" + Pasta(), "", dados);
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("nenhum certificado no repositório " + pasta.Path("dados") + "/Tarvo/certificados"),
            std::string::npos)
      << r.Saida;
  const std::string errada = pasta.Write("errada.txt", "nao-e-esta\n");
  const std::string certa = pasta.Write("certa.txt", certs.PfxPassword + "\n");
  r = Tarvo("certificados --importar '" + certs.IcpPfx() + "'" + Pasta(), " < '" + errada + "'", dados);
  EXPECT_EQ(r.Codigo, 1) << r.Saida;
  r = Tarvo("certificados --importar '" + certs.IcpPfx() + "'" + Pasta(), " < '" + certa + "'", dados);
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("importado"), std::string::npos) << r.Saida;
  EXPECT_EQ(r.Saida.find(certs.PfxPassword), std::string::npos);
  const std::string jq = " | jq -r '.[] | [.numeroSerie, .cnpj, (.emUso|tostring)] | join(\" \")'";
  r = Tarvo("certificados --json" + Pasta(), jq, dados);
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  const std::vector<std::string> campos = [&] {
    std::vector<std::string> v;
    std::string c;
    for (char ch : r.Saida) {
      if (ch == ' ' || ch == '\n') {
        v.push_back(c);
        c.clear();
      } else {
        c += ch;
      }
    }
    return v;
  }();
  ASSERT_EQ(campos.size(), 3u) << r.Saida;
  EXPECT_EQ(campos[1], ::tarvo::teste::TTestCertificates::IcpCnpj);
  EXPECT_EQ(campos[2], "false");
  // Named in the settings, it is the one in use.
  pasta.Write("Tarvo.ini", "[Certificado]\nNumSerie=" + campos[0] + "\n");
  r = Tarvo("certificados --json" + Pasta(), jq, dados);
  EXPECT_EQ(r.Saida, campos[0] + " " + campos[1] + " true\n");
}

// The status of the configured authority asked through the settings alone: the certificate of
// the store named by its serial number (its password protected there), the addresses table
// beside the settings and the authorities' CA; the stand-in answers 107. An authority that does
// not answer is a "no".
TEST_F(LinhaDeComandoTest, AsksTheAuthoritysStatusWithTheSettingsCertificate) {
  ::tarvo::teste::TAutoridadeStandIn autoridade;
  const std::string dados = ConfigurarAutoridade(autoridade);
  TResultado r = Tarvo("status --json" + Pasta(), " | jq -r '[(.cStat|tostring), (.emOperacao|tostring), .uf] | join(\" \")'", dados);
  EXPECT_EQ(r.Saida, "107 true SP\n");
  r = Tarvo("status" + Pasta(), "", dados);
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("SP (Homologação): 107"), std::string::npos) << r.Saida;
  // Nothing listens on the address any more.
  std::string tabela = ::tarvo::teste::ReadFile(pasta.Path("RAVuZEvServicos.ini"));
  const std::string porta = ":" + std::to_string(autoridade.Servidor().Port()) + "/";
  for (std::size_t i; (i = tabela.find(porta)) != std::string::npos;) tabela.replace(i, porta.size(), ":1/");
  pasta.Write("RAVuZEvServicos.ini", tabela);
  r = Tarvo("status" + Pasta(), "", dados);
  EXPECT_EQ(r.Codigo, 1) << r.Saida;
  EXPECT_NE(r.Saida.find("o serviço de status de SP (Homologação) não respondeu"), std::string::npos) << r.Saida;
}

// With BackupGeral on, the copies of what was exchanged with the authority go to "Docs" in the
// data folder ([Geral] PathArquivos), which a service may write; nothing to the settings' folder.
TEST_F(LinhaDeComandoTest, KeepsTheCopiesOfTheExchangedFilesInTheDataFolder) {
  ::tarvo::teste::TAutoridadeStandIn autoridade;
  const std::string dados = ConfigurarAutoridade(autoridade);
  std::string ini = ::tarvo::teste::ReadFile(pasta.Path("Tarvo.ini"));
  ini.replace(ini.find("[Geral]\n"), 8, "[Geral]\nBackupGeral=1\n");
  pasta.Write("Tarvo.ini", ini);
  const TResultado r = Tarvo("status" + Pasta(), "", dados);
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  std::vector<std::string> copias;
  std::error_code erro;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta.Path("arquivos/Docs"), erro))
    if (e.is_regular_file()) copias.push_back(e.path().filename().string());
  EXPECT_TRUE(std::any_of(copias.begin(), copias.end(), [](const std::string& n) { return n.ends_with("-sta.xml"); }))
      << copias.size();
  EXPECT_FALSE(std::filesystem::exists(pasta.Path("Docs")));
}

// A note the ERP wrote, signed with the settings' certificate (xmlsec1 verifies it), then sent
// and authorised by the stand-in: the protocol said is the authority's, and the note written
// with it verifies. Sent again, the authority's duplicate refusal is a "no".
TEST_F(LinhaDeComandoTest, SignsAndSendsANoteAndWaitsForItsAnswer) {
  ::tarvo::teste::TAutoridadeStandIn autoridade;
  const std::string dados = ConfigurarAutoridade(autoridade);
  nfe::RegistrarConversoesNFe();
  auto c = TZUReDFe::Criar<nfe::TRAVuZEv>();
  nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(*c, 4321);
  n->NFe().Ide.dEmi = Now();
  const std::string nota = pasta.Write("nota.xml", n->GerarXML());
  const std::string saida = pasta.Path("saida");

  TResultado r = Tarvo("assinar --json --saida '" + saida + "'" + Pasta() + " '" + nota + "'", " | jq -r '.[0].assinado'", dados);
  const std::string chave = n->NumID();
  ASSERT_EQ(r.Saida, saida + "/" + chave + "-nfe.xml\n");
  std::string relato;
  EXPECT_EQ(::tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infNFe '" + saida + "/" + chave + "-nfe.xml'", &relato), 0) << relato;

  r = Tarvo("enviar --json --saida '" + saida + "'" + Pasta() + " '" + nota + "'",
            " | jq -r '[(.autorizada|tostring), (.cStat|tostring), .chave, .nProt, .xml] | join(\" \")'", dados);
  const auto autorizadas = autoridade.Autorizadas();
  ASSERT_EQ(autorizadas.count(chave), 1u) << r.Saida;
  EXPECT_EQ(r.Saida, "true 100 " + chave + " " + autorizadas.at(chave).nProt + " " + saida + "/" + chave + "-nfe.xml\n");
  const std::string guardada = ::tarvo::teste::ReadFile(saida + "/" + chave + "-nfe.xml");
  EXPECT_NE(guardada.find("<nProt>" + autorizadas.at(chave).nProt + "</nProt>"), std::string::npos) << guardada;
  EXPECT_EQ(Tarvo("verificar" + Pasta() + " '" + saida + "/" + chave + "-nfe.xml'").Codigo, 0);

  r = Tarvo("enviar" + Pasta() + " '" + nota + "'", "", dados);
  EXPECT_EQ(r.Codigo, 1) << r.Saida;
  EXPECT_EQ(autoridade.Autorizadas().at(chave).Envios, 2);
  // Misuse: two files, none.
  EXPECT_EQ(Tarvo("enviar" + Pasta() + " '" + nota + "' '" + nota + "'", "", dados).Codigo, 2);
  EXPECT_EQ(Tarvo("enviar" + Pasta(), "", dados).Codigo, 2);
}

}  // namespace
}  // namespace tarvo
