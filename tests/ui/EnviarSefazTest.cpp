// The processing cycle of the send window, end to end: notes dropped in the entry folder go
// through the scan, the batch, the stand-in authority and the batch return into a database
// made for the test, and come back as stored notes, history rows and the ERP's return lines.
#include "core/support/NotasStandIn.h"

#include "ui/principal/EnviarSefaz.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/UserControl.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/EnvioNotas.h"
#include "core/cycle/PreparoEntrada.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/model/ConversaoNFe.h"
#include "support/TestFiles.h"
#include "ui/principal/Menu.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using tarvo::nfe::NotaFiscal;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::TNFe;
using tarvo::nfe::TRAVuZEv;
using tarvo::nfe::teste::AdicionarNotaStandIn;
using tarvo::nfe::teste::TCalendarioDoLote;
using tarvo::nfe::teste::CaminhoStandIn;
using tarvo::nfe::teste::EscreverTabelaServicos;
using tarvo::nfe::teste::PreencherNota;
using tarvo::nfe::teste::ValidarComXmllint;
using tarvo::nfe::teste::VerificarComXmlsec;
using tarvo::nfe::teste::kNsNFe;
using tarvo::teste::RespostaNFe;
using tarvo::teste::TextoSQL;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::ValorSQL;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;

const std::string kCnpj = TTestCertificates::IcpCnpj;
const std::string kDestinatario = "58716523000119";

// A note as the ERP writes it, and what the authority's answers must name of it.
struct TNotaTeste {
  int Numero = 0;
  std::string Chave, Digest, Xml;
  TDateTime Emissao = 0;
};

// Now on the clock of SP, whatever the machine's zone: the note needs no new emission time.
TDateTime AgoraEmSP() {
  const TDateTime agora = Now();
  return agora + (TimeZoneParaMinutos(GetUTC("SP", agora)) - TimeZoneParaMinutos(TimeZoneDoSistema(agora))) / 1440.0;
}

std::string ProtNFe(const TNotaTeste& n, int cStat, const std::string& xMotivo, const std::string& nProt) {
  std::string s = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + n.Chave +
                  "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto>";
  if (!nProt.empty()) s += "<nProt>" + nProt + "</nProt>";
  if (!n.Digest.empty()) s += "<digVal>" + n.Digest + "</digVal>";
  return s + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}

TScriptedAnswer RespostaEnviNFe(int cStat, const std::string& xMotivo, const std::string& resto = "") {
  return RespostaNFe("NFeAutorizacao4",
                     "<retEnviNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
                         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
                         "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto>" + resto + "</retEnviNFe>");
}

TScriptedAnswer RespostaConsReciNFe(const std::string& protocolos) {
  return RespostaNFe("NFeRetAutorizacao4",
                     "<retConsReciNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                     "<nRec>351000012345678</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                     "<dhRecbto>2025-03-10T10:01:00-03:00</dhRecbto>" + protocolos + "</retConsReciNFe>");
}

TScriptedAnswer RespostaConsSitNFe(const TNotaTeste& n, int cStat, const std::string& xMotivo, const std::string& prot) {
  return RespostaNFe("NFeConsultaProtocolo4",
                     "<retConsSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
                         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
                         "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:05:00-03:00</dhRecbto><chNFe>" + n.Chave + "</chNFe>" + prot +
                         "</retConsSitNFe>");
}

class EnviarSefazTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    LiberarChamadas();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("ciclo", "[WebService]\nUF=SP\nAmbiente=2\n[Geral]\nTempo=3600\n");
    Emitente.CNPJCPF = kCnpj;
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.ProducaoRetorno = banco->Pasta + "/retorno_producao/";
    fs::create_directories(Emitente.HomologacaoEntrada);
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    // The DANFE print-out is not part of this program yet: printing must not stop the road.
    DefinirImpressaoDANFE(nullptr);
    janela = std::make_unique<TfEnviarSefaz>();
    // The steps after the main road are switched on by the tests that need them.
    ExecutaAoEnviar = TExecutaAoEnviar();
  }
  void TearDown() override {
    janela.reset();
    LiberarChamadas();
    DefinirJanelaDaVarredura(0);
    banco.reset();
  }

  // A note of the stand-in's issuer, signed as the program signs it (for its digest), written
  // signed or not.
  TNotaTeste NovaNota(int numero, const std::function<void(TNFe&)>& ajuste = {}, bool assinar = true, int itens = 1) {
    TRAVuZEv& c = dmNfe->RAVuZEv();
    c.NotasFiscais().Clear();
    NotaFiscal* n = AdicionarNotaStandIn(c, numero);
    if (itens > 1) {
      n->NFe().Det.Clear();
      n->NFe().pag.Clear();
      PreencherNota(n->NFe(), 55, itens);
      n->NFe().Ide.nNF = numero;
      n->NFe().Emit.CNPJCPF = kCnpj;
    }
    n->NFe().Ide.dEmi = AgoraEmSP();
    if (ajuste) ajuste(n->NFe());
    TNotaTeste t;
    t.Numero = numero;
    if (assinar) {
      n->Assinar();
      t.Digest = n->NFe().signature.DigestValue;
    } else {
      n->GerarXML();
    }
    t.Chave = n->NumID();
    t.Xml = n->XMLOriginal();
    t.Emissao = n->NFe().Ide.dEmi;
    c.NotasFiscais().Clear();
    return t;
  }
  // The ERP's file, written a while ago (a file still being written waits for a later pass).
  void Largar(const std::string& nome, const std::string& conteudo) {
    const std::string caminho = Emitente.HomologacaoEntrada + nome;
    ::tarvo::teste::WriteTestFile(caminho, conteudo);
    fs::last_write_time(caminho, fs::file_time_type::clock::now() - std::chrono::minutes(1));
  }
  std::vector<std::string> Entrada() {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(Emitente.HomologacaoEntrada))
      if (e.is_regular_file()) r.push_back(e.path().filename().string());
    return r;
  }
  std::string Nota(const std::string& chave, const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chave + "'");
  }
  std::string Historia(const std::string& chave) { return ::tarvo::teste::HistoriaNota(chave); }
  // The history with the error of each row of a note waiting for the next pass cut to "…" (it
  // names the stand-in's port).
  std::string HistoriaEspera(const std::string& chave) {
    static const std::regex espera(
        "(Não enviada, vai de novo no próximo ciclo|Consulta do lote sem resposta, repetida no próximo ciclo): .*?\\)(?= \\d|$)");
    return std::regex_replace(Historia(chave), espera, "$1: …)");
  }
  std::string ArquivoRetorno(int numero, const std::string& pasta = "", const std::string& tpAmb = "2") {
    const std::string p = pasta.empty() ? Emitente.HomologacaoRetorno : pasta;
    const std::string arquivo = p + tpAmb + "_" + kCnpj + "_1_" + std::to_string(numero) + ".RET";
    return fs::exists(arquivo) ? ::tarvo::teste::ReadFile(arquivo) : std::string();
  }
  // The return line as the ERP's layout has it, written out field by field.
  static std::string LinhaEsperada(const TNotaTeste& n, const std::string& protocolo, int status,
                                   const std::string& tpAmb = "2") {
    std::string numero = std::to_string(n.Numero);
    numero = std::string(9 - numero.size(), '0') + numero;
    std::string prot = protocolo + std::string(25 - protocolo.size(), ' ');
    return tpAmb + kCnpj + "1  " + numero + n.Chave + prot + kDestinatario + FormatDateTime("ddmmyyyy", n.Emissao) +
           (status < 10 ? "0" : "") + std::to_string(status) + "\r\n";
  }
  std::vector<std::string> Caminhos() {
    std::vector<std::string> r;
    for (const auto& q : ServidorNFe().Requests()) r.push_back(q.Path);
    return r;
  }
  void EsperarNFeProc(const std::string& xml) {
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, xml, "procNFe_v4.00.xsd", &saida), 0) << saida << "\n" << xml;
    EXPECT_EQ(VerificarComXmlsec(pasta, xml, &saida), 0) << saida;
  }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::unique_ptr<TfEnviarSefaz> janela;
};

TEST_F(EnviarSefazTest, ANoteDroppedInTheEntryFolderComesBackAuthorisedStoredAndReturned) {
  const TNotaTeste n = NovaNota(101);
  Largar("nota 101 ação.xml", n.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(n, 100, "Autorizado o uso da NF-e", "135250000000101"))});
  EXPECT_EQ(DeQString(janela->LBSTATUS->text()), "CLIQUE NO BOTÃO ENVIAR");
  EXPECT_TRUE(janela->Timer1->isActive());
  EXPECT_EQ(janela->Timer1->interval(), 3600 * 1000);

  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(DeQString(janela->LBSTATUS->text()), "Processo Concluído...");
  EXPECT_TRUE(janela->Timer1->isActive());
  EXPECT_TRUE(janela->btnSend->isEnabled());

  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(Caminhos(), std::vector<std::string>{CaminhoStandIn("NfeAutorizacao")});
  // Stored, sent, authorised; the print-out not available is logged and changes nothing.
  EXPECT_EQ(Historia(n.Chave), "10 20 25");
  EXPECT_EQ(Nota(n.Chave, "NPROT"), "135250000000101");
  EXPECT_EQ(Nota(n.Chave, "SITUACAO"), "AUTORIZADA");
  EsperarNFeProc(Nota(n.Chave, "FILE_XML"));
  EXPECT_EQ(ArquivoRetorno(101), LinhaEsperada(n, "135250000000101", 25));
  // The batch carries its date and time, and the request that went.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM LOTE WHERE DATA IS NOT NULL AND HORA IS NOT NULL").toInt(), 1);
  EXPECT_NE(TextoSQL("SELECT ENV_LOTE FROM LOTE").find(n.Chave), std::string::npos);

  // Nothing is pending: the next cycle calls nobody.
  janela->btnSendClick();
  EXPECT_EQ(ServidorNFe().RequestCount(), 1u);
  EXPECT_EQ(Historia(n.Chave), "10 20 25");
}

TEST_F(EnviarSefazTest, EachCycleWorksOnANewAttachmentSoALostConnectionDoesNotStopTheCycles) {
  const long long antes = ValorSQL("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_NE(ValorSQL("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong(), antes);

  // The attachment is gone (the server restarted): the next cycle opens a new one and works.
  DmConnect->dbxConexao.Fechar();
  const TNotaTeste n = NovaNota(111);
  Largar("111.xml", n.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(n, 100, "Autorizado o uso da NF-e", "135250000000111"))});
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(Historia(n.Chave), "10 20 25");
}

// The passes of one cycle follow one another at once on the attachment its first pass took; a
// pass that did not end normally leaves the next one to take a new attachment.
TEST_F(EnviarSefazTest, ThePassesOfACycleShareItsAttachmentAndAPassAfterAFailedOneTakesANewOne) {
  TConexao& conexao = DmConnect->dbxConexao;
  const int montarLote = Geral.MontarLote;
  Geral.MontarLote = 0;  // two passes a round: the first only stores
  unsigned antes = conexao.Geracao();
  janela->btnSendClick();
  Geral.MontarLote = montarLote;
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(conexao.Geracao(), antes + 1);

  bool mais = false;
  antes = conexao.Geracao();
  LoadTxtDir(mais, true);
  EXPECT_EQ(conexao.Geracao(), antes);
  // A pass that fails (here, before any work: no data module to work with) ...
  TDmView* view = DmView;
  DmView = nullptr;
  EXPECT_THROW(LoadTxtDir(mais, true), std::exception);
  DmView = view;
  // ... and the next one renews the attachment; the one after keeps it again.
  LoadTxtDir(mais, true);
  EXPECT_EQ(conexao.Geracao(), antes + 1);
  LoadTxtDir(mais, true);
  EXPECT_EQ(conexao.Geracao(), antes + 1);
}

TEST_F(EnviarSefazTest, EachFailingEntryFileGoesToTheErrorsFolderWithItsReasonAndThePassGoesOn) {
  struct TCaso {
    const char* Arquivo;
    std::string Conteudo;
    const char* Motivo;
    int Numero;           // of the return line; 0 for none
    std::string PastaRET;  // empty: homologation
    std::string tpAmb;
  };
  TNotaTeste assinada = NovaNota(205);
  const std::string adulterada = StringReplace(assinada.Xml, "PRODUTO DE TESTE 1", "PRODUTO ADULTERADO");
  ASSERT_NE(adulterada, assinada.Xml);
  const TNotaTeste outroEmitente = NovaNota(202, [](TNFe& n) { n.Emit.CNPJCPF = "58716523000119"; }, false);
  const TNotaTeste producao = NovaNota(203, [](TNFe& n) { n.Ide.tpAmb = TZUReTipoAmbiente::taProducao; }, false);
  const TNotaTeste semNome = NovaNota(204, [](TNFe& n) { n.Emit.xNome.clear(); }, false);
  const TNotaTeste grande = NovaNota(206, [](TNFe& n) { n.InfAdic.infCpl = std::string(4000, 'X'); }, false, 990);
  ASSERT_GT(grande.Xml.size(), 500u * 1024u);
  // A file the ERP had not finished writing: the parser's line and column say where it stops.
  const std::string cortada = NovaNota(208).Xml.substr(0, 1500);
  const TCaso casos[] = {
      {"a_nao_xml.xml", "isto não é um XML", "Arquivo não é um XML bem formado (linha 1, coluna 1): ", 0, "", ""},
      {"aa_cortado.xml", cortada, "Arquivo não é um XML bem formado (linha 1, coluna 1501): ", 0, "", ""},
      {"ab_sem_nfe.xml", "<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>", "Arquivo não contém uma NF-e", 0,
       "", ""},
      {"b_emitente.xml", outroEmitente.Xml, "não autorizado a utilizar este sistema", 0, "", ""},
      {"c_ambiente.xml", producao.Xml, "Ambiente recebido divergente", 203, Emitente.ProducaoRetorno, "1"},
      {"d_schema.xml", semNome.Xml, "Falha na validação dos dados da nota: 204", 204, "", "2"},
      {"e_assinatura.xml", adulterada, "Assinatura digital inválida", 205, "", "2"},
      {"f_grande.xml", grande.Xml, "mais de 500 KB", 206, "", "2"},
      {"g_vazio.xml", "", "Arquivo vazio", 0, "", ""},
  };
  for (const TCaso& c : casos) Largar(c.Arquivo, c.Conteudo);
  const TNotaTeste boa = NovaNota(207);
  Largar("h_boa.xml", boa.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(boa, 100, "Autorizado o uso da NF-e", "135250000000207"))});

  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(Historia(boa.Chave), "10 20 25");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 1);
  const std::string lista = ::tarvo::teste::ReadFile(PastaErrosEntrada() + "ListaDeErros.txt");
  std::vector<std::string> linhas;
  std::istringstream leitor(lista);
  for (std::string l; std::getline(leitor, l);)
    if (!Trim(l).empty()) linhas.push_back(l);
  ASSERT_EQ(linhas.size(), std::size(casos)) << lista;
  // The window counts the cycle and lists each refusal whole, in the order met.
  EXPECT_EQ(DeQString(janela->lbContagens->text()),
            "Documentos lidas 10, assinadas 1, enviadas 1, autorizadas 1, rejeitadas 0, arquivos recusados 9");
  ASSERT_EQ(janela->lstProblemas->count(), static_cast<int>(std::size(casos)));
  for (int i = 0; i < janela->lstProblemas->count(); ++i) {
    const std::string item = DeQString(janela->lstProblemas->item(i)->text());
    EXPECT_NE(item.find(casos[i].Arquivo), std::string::npos) << item;
    EXPECT_NE(item.find(casos[i].Motivo), std::string::npos) << item;
  }
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const TCaso& c = casos[i];
    SCOPED_TRACE(c.Arquivo);
    EXPECT_TRUE(fs::exists(PastaErrosEntrada() + c.Arquivo));
    EXPECT_NE(linhas[i].find(std::string("| ") + c.Arquivo + " |"), std::string::npos) << linhas[i];
    EXPECT_NE(linhas[i].find(c.Motivo), std::string::npos) << linhas[i];
    if (c.Numero == 0) continue;
    const std::string linha = ArquivoRetorno(c.Numero, c.PastaRET, c.tpAmb);
    ASSERT_EQ(linha.size(), 122u) << linha;
    EXPECT_EQ(linha.substr(0, 1), c.tpAmb);
    EXPECT_EQ(linha.substr(118), "21\r\n");
  }
  EXPECT_EQ(ArquivoRetorno(202), "");
  EXPECT_EQ(Caminhos(), std::vector<std::string>{CaminhoStandIn("NfeAutorizacao")});
}

// The files of a pass are stored in name order, each in its own transaction, whatever their
// notes' numbers; a file that fails is filed away and the pass goes on with the next.
TEST_F(EnviarSefazTest, FilesPreparedTogetherAreStoredInNameOrderAndAFailedOneIsFiledAway) {
  const int kNotas = 12;
  std::vector<TNotaTeste> notas;
  // The numbers fall as the names rise: only the names give the order. Half come signed.
  for (int i = 0; i < kNotas; ++i) {
    notas.push_back(NovaNota(460 - i, {}, i % 2 == 0));
    Largar("n" + IntToStrZero(2 * i + 10, 3) + ".xml", notas.back().Xml);
  }
  const TNotaTeste adulterada = NovaNota(499);
  Largar("n015.xml", StringReplace(adulterada.Xml, "PRODUTO DE TESTE 1", "PRODUTO ADULTERADO"));
  Largar("n021.xml", "<NFe><infNFe>sem fim");
  ServidorNFe().ClearRequests();

  bool mais = true;
  LoadTxtDir(mais, false);
  EXPECT_FALSE(mais);
  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(ServidorNFe().RequestCount(), 0u);

  // Stored in the order of their files (the key generator counts the saves).
  std::vector<int> ordem;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, "SELECT NUMERO FROM NOTA ORDER BY ID");
  while (q.next()) ordem.push_back(q.value(0).toInt());
  std::vector<int> esperada;
  for (const TNotaTeste& n : notas) esperada.push_back(n.Numero);
  EXPECT_EQ(ordem, esperada);
  for (const TNotaTeste& n : notas) {
    SCOPED_TRACE(n.Numero);
    EXPECT_EQ(Historia(n.Chave), "10");
    const std::string retorno = ArquivoRetorno(n.Numero);
    ASSERT_EQ(retorno.size(), 122u);
    EXPECT_EQ(retorno.substr(118), "10\r\n");
    // The text stored verifies outside the program.
    std::string saida;
    EXPECT_EQ(VerificarComXmlsec(pasta, Nota(n.Chave, "FILE_REC"), &saida), 0) << saida;
  }

  // The failed files are filed in name order with their reasons; the tampered note, which
  // names a note, gets its return line.
  const std::string lista = ::tarvo::teste::ReadFile(PastaErrosEntrada() + "ListaDeErros.txt");
  const auto adulteradaEm = lista.find("| n015.xml |");
  const auto quebradaEm = lista.find("| n021.xml |");
  ASSERT_NE(adulteradaEm, std::string::npos) << lista;
  ASSERT_NE(quebradaEm, std::string::npos) << lista;
  EXPECT_LT(adulteradaEm, quebradaEm);
  EXPECT_NE(lista.find("Assinatura digital inválida", adulteradaEm), std::string::npos) << lista;
  EXPECT_TRUE(fs::exists(PastaErrosEntrada() + "n015.xml"));
  EXPECT_TRUE(fs::exists(PastaErrosEntrada() + "n021.xml"));
  const std::string retorno = ArquivoRetorno(499);
  ASSERT_EQ(retorno.size(), 122u);
  EXPECT_EQ(retorno.substr(118), "21\r\n");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), kNotas);
}

// What a pass leaves of its entry files: the folder, the errors folder and its list, the
// return lines, the notes stored (in the order stored) and the activity log, with the run's
// folder and the times taken out. Where a group ends depends on the clock, and a commit writes
// its return lines before it moves its files: the log of the work that follows the commits is
// kept apart, the return lines in their order and the files filed away in theirs, the commits'
// own lines left out.
struct TFotoPassagem {
  bool Mais = false;
  std::vector<std::string> Entrada, Erros, ListaDeErros, Notas, Log, LogRetornos, LogErros;
  std::map<std::string, std::string> Retornos;
};

// The first line that differs, rather than the whole of two long lists.
void CompararLinhas(const std::vector<std::string>& serial, const std::vector<std::string>& paralela, const char* nome) {
  SCOPED_TRACE(nome);
  const auto [s, p] = std::mismatch(serial.begin(), serial.end(), paralela.begin(), paralela.end());
  if (s == serial.end() && p == paralela.end()) return;
  ADD_FAILURE() << "line " << (s - serial.begin()) << " of " << serial.size() << " / " << paralela.size()
                << "\n  alone: " << (s == serial.end() ? "(none)" : *s)
                << "\n  ahead: " << (p == paralela.end() ? "(none)" : *p);
}

void CompararFotos(const TFotoPassagem& serial, const TFotoPassagem& paralela) {
  EXPECT_EQ(paralela.Mais, serial.Mais);
  EXPECT_EQ(paralela.Entrada, serial.Entrada);
  EXPECT_EQ(paralela.Erros, serial.Erros);
  CompararLinhas(serial.ListaDeErros, paralela.ListaDeErros, "ListaDeErros.txt");
  EXPECT_EQ(paralela.Retornos, serial.Retornos);
  CompararLinhas(serial.Notas, paralela.Notas, "NOTA");
  CompararLinhas(serial.Log, paralela.Log, "activity log");
  CompararLinhas(serial.LogRetornos, paralela.LogRetornos, "activity log of the return lines");
  CompararLinhas(serial.LogErros, paralela.LogErros, "activity log of the files filed away");
}

class EnviarSefazPreparoTest : public EnviarSefazTest {
protected:
  // The passes log into a folder of the test's (Passar): the temporary folder the test found is
  // given back at its end, as every test of the suite found it.
  void SetUp() override {
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    EnviarSefazTest::SetUp();
  }
  void TearDown() override {
    TPreparadoresEntrada::DefinirQuantidade(-1);
    Geral.AccountLog = 0;
    if (tmpdir) ::setenv("TMPDIR", tmpdir->c_str(), 1);
    else ::unsetenv("TMPDIR");
    EnviarSefazTest::TearDown();
  }
  // A new database and folders, as a new test has them.
  void Recomecar() {
    EnviarSefazTest::TearDown();
    EnviarSefazTest::SetUp();
  }
  std::vector<std::string> Listar(const std::string& pastaListada) {
    std::vector<std::string> r;
    if (!fs::exists(pastaListada)) return r;
    for (const auto& e : fs::directory_iterator(pastaListada))
      if (e.is_regular_file()) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }
  std::string SemPasta(std::string texto) { return StringReplace(texto, banco->Pasta, "<pasta>"); }
  // The lines of the text, each from its first occurrence of the separator on.
  std::vector<std::string> Linhas(const std::string& texto, const std::string& separador) {
    std::vector<std::string> r;
    std::istringstream leitor(texto);
    for (std::string l; std::getline(leitor, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      const auto p = l.find(separador);
      if (p != std::string::npos) r.push_back(SemPasta(l.substr(p)));
    }
    return r;
  }
  // One pass over the files with the preparers given, logging into a folder of its own.
  TFotoPassagem Passar(const std::vector<std::pair<std::string, std::string>>& arquivos, int preparadores,
                       std::uint64_t& aFrente) {
    TPreparadoresEntrada::DefinirQuantidade(preparadores);
    for (const auto& [nome, conteudo] : arquivos) Largar(nome, conteudo);
    const std::string pastaLog = banco->Pasta + "/tmp";
    fs::create_directories(pastaLog);
    ::setenv("TMPDIR", pastaLog.c_str(), 1);
    Geral.AccountLog = 1;
    const std::uint64_t antes = TPreparadoresEntrada::PreparadosAFrente();
    TFotoPassagem f;
    LoadTxtDir(f.Mais, false);
    aFrente = TPreparadoresEntrada::PreparadosAFrente() - antes;
    Geral.AccountLog = 0;
    // The work after a commit runs from the commit's line to the next file or the end of the files.
    bool aposCommit = false;
    for (std::string& l : Linhas(::tarvo::teste::ReadFile(ArquivoLogDoDia()), ";;")) {
      if (l.find("Grupo de ") != std::string::npos) {
        aposCommit = true;
        continue;
      }
      if (l == ";;P;search_rec.Attr" || l == ";;F;FIM - search_rec") aposCommit = false;
      if (!aposCommit)
        f.Log.push_back(std::move(l));
      else if (l.starts_with(";;P;Escrevendo o arquivo"))
        f.LogRetornos.push_back(std::move(l));
      else if (l.starts_with(";;P;Arquivo movido para") || l.starts_with(";;P;2. ERRO: "))
        f.LogErros.push_back(std::move(l));
    }
    f.Entrada = Listar(Emitente.HomologacaoEntrada);
    f.Erros = Listar(PastaErrosEntrada());
    if (fs::exists(PastaErrosEntrada() + "ListaDeErros.txt"))
      f.ListaDeErros = Linhas(::tarvo::teste::ReadFile(PastaErrosEntrada() + "ListaDeErros.txt"), " | ");
    for (const std::string& pastaRetorno : {Emitente.HomologacaoRetorno, Emitente.ProducaoRetorno})
      for (const std::string& nome : Listar(pastaRetorno))
        f.Retornos[nome] = ::tarvo::teste::ReadFile(pastaRetorno + nome);
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, "SELECT NUMERO, CHNFE, STSCOD, FILE_REC FROM NOTA ORDER BY ID");
    while (q.next())
      f.Notas.push_back(q.value(0).toString().toStdString() + " " + DeQString(q.value(1).toString()) + " " +
                        q.value(2).toString().toStdString() + " " + DeQString(q.value(3).toString()));
    return f;
  }

  std::optional<std::string> tmpdir;
};

// Entry files prepared ahead on other threads are stored and filed exactly as the scan stores
// and files them preparing each itself: the same notes byte for byte, in the same order; the
// same files in the errors folder with the same reasons and return lines, in the same order;
// and the same activity log. Among good files, signed and not, lie files that fail each step
// of the preparation.
TEST_F(EnviarSefazPreparoTest, FilesPreparedAheadOnOtherThreadsAreStoredAndFiledAsTheScanStoresThemAlone) {
  std::vector<std::pair<std::string, std::string>> arquivos;
  for (int i = 0; i < 12; ++i)
    arquivos.emplace_back("n" + IntToStrZero(10 + 2 * i, 3) + ".xml", NovaNota(740 - i, {}, i % 2 == 0).Xml);
  const TNotaTeste adulterada = NovaNota(799);
  arquivos.emplace_back("n011.xml", StringReplace(adulterada.Xml, "PRODUTO DE TESTE 1", "PRODUTO ADULTERADO"));
  arquivos.emplace_back("n013.xml", NovaNota(798, [](TNFe& n) { n.Emit.xNome.clear(); }, false).Xml);
  arquivos.emplace_back("n015.xml", NovaNota(797, [](TNFe& n) { n.Emit.CNPJCPF = kDestinatario; }, false).Xml);
  arquivos.emplace_back("n017.xml", "isto não é um XML");
  arquivos.emplace_back("n019.xml", "<NFe><infNFe>sem fim");
  arquivos.emplace_back("n021.xml", NovaNota(796, [](TNFe& n) { n.Ide.tpAmb = TZUReTipoAmbiente::taProducao; }, false).Xml);
  arquivos.emplace_back("n023.xml", "");
  arquivos.emplace_back("n025.xml", NovaNota(795, [](TNFe& n) { n.Ide.tpEmis = TZUReTipoEmissao::teContingencia; }, false).Xml);

  std::uint64_t aFrente = 0;
  const TFotoPassagem serial = Passar(arquivos, 0, aFrente);
  EXPECT_EQ(aFrente, 0u);
  EXPECT_FALSE(serial.Mais);
  EXPECT_TRUE(serial.Entrada.empty());
  EXPECT_EQ(serial.Notas.size(), 12u);
  EXPECT_EQ(serial.Erros.size(), 8u + 1u);  // and the list
  EXPECT_EQ(serial.ListaDeErros.size(), 8u);
  EXPECT_NE(std::find(serial.Log.begin(), serial.Log.end(), ";;P;Assinar"), serial.Log.end());

  for (int preparadores : {1, 3}) {
    SCOPED_TRACE(std::to_string(preparadores) + " preparers");
    Recomecar();
    const TFotoPassagem paralela = Passar(arquivos, preparadores, aFrente);
    EXPECT_EQ(aFrente, arquivos.size());
    CompararFotos(serial, paralela);
  }
  // Listed a few names at a time, the pass does the same; the preparers have the files of its
  // first listing, and the scan prepares the others itself.
  for (std::size_t listados : {1u, 4u, 7u}) {
    SCOPED_TRACE(std::to_string(listados) + " files listed at a time");
    Recomecar();
    DefinirJanelaDaVarredura(listados);
    const TFotoPassagem emPartes = Passar(arquivos, 3, aFrente);
    EXPECT_EQ(aFrente, listados);
    CompararFotos(serial, emPartes);
  }
}

// A pass stopped at a load limit (50 notes; 500 KB) leaves the files its preparers had
// prepared beyond it in the entry folder as they were, and the next pass stores each of them
// once.
TEST_F(EnviarSefazPreparoTest, APassStoppedAtALoadLimitLeavesTheFilesPreparedBeyondItForTheNextPass) {
  struct TCaso {
    const char* Limite;
    int Notas, Itens;
    std::size_t Listados;  // the files the pass lists at a time (0: the program's own)
  };
  // Listed ten at a time, the 50th note is the last of a listing: the pass lists the next ones
  // to tell that it stopped at its limit.
  const TCaso casos[] = {{"50 notes", 56, 1, 0}, {"500 KB", 14, 80, 0}, {"50 notes, ten listed at a time", 56, 1, 10}};
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Limite);
    if (&caso != casos) Recomecar();
    TPreparadoresEntrada::DefinirQuantidade(3);
    DefinirJanelaDaVarredura(caso.Listados);
    std::map<std::string, std::string> largados;
    for (int i = 0; i < caso.Notas; ++i) {
      const std::string nome = "l" + IntToStrZero(i, 3) + ".xml";
      largados[nome] = NovaNota(900 + i, {}, i % 3 == 0, caso.Itens).Xml;
      Largar(nome, largados[nome]);
    }
    std::map<std::string, fs::file_time_type> horas;
    for (const auto& [nome, conteudo] : largados) horas[nome] = fs::last_write_time(Emitente.HomologacaoEntrada + nome);
    const std::uint64_t antes = TPreparadoresEntrada::PreparadosAFrente();

    bool mais = false;
    LoadTxtDir(mais, false);
    EXPECT_TRUE(mais);
    const int guardadas = ValorSQL("SELECT COUNT(*) FROM NOTA").toInt();
    if (caso.Itens == 1)
      EXPECT_EQ(guardadas, 50);
    else
      EXPECT_LT(guardadas, 50);
    EXPECT_GT(TPreparadoresEntrada::PreparadosAFrente() - antes, 0u);
    const std::vector<std::string> restantes = Entrada();
    EXPECT_EQ(static_cast<int>(restantes.size()), caso.Notas - guardadas);
    for (const std::string& nome : restantes) {
      SCOPED_TRACE(nome);
      EXPECT_EQ(::tarvo::teste::ReadFile(Emitente.HomologacaoEntrada + nome), largados[nome]);
      EXPECT_EQ(fs::last_write_time(Emitente.HomologacaoEntrada + nome), horas[nome]);
    }
    EXPECT_FALSE(fs::exists(PastaErrosEntrada()));

    // Stopped at its count, the pass did not read the file that follows: the next pass takes
    // every file as the preparers have it, none read and signed here a second time.
    const auto lidoAqui = [] { return TemposDasEtapasDestaThread()[static_cast<int>(TEtapaMedida::emLeitura)]; };
    const std::uint64_t lidoAntes = lidoAqui();
    LoadTxtDir(mais, false);
    if (caso.Itens == 1 && caso.Listados == 0) {
      EXPECT_EQ(lidoAqui(), lidoAntes);
    }
    EXPECT_FALSE(mais);
    EXPECT_TRUE(Entrada().empty());
    EXPECT_FALSE(fs::exists(PastaErrosEntrada()));
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), caso.Notas);
    EXPECT_EQ(ValorSQL("SELECT COUNT(DISTINCT NUMERO) FROM NOTA").toInt(), caso.Notas);
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), caso.Notas);
  }
}

// The files of a pass share one transaction, each under its savepoint: a file the database
// refuses is undone alone and filed away with its status-21 line, the others are stored; and
// when the commit itself fails, every file stays in the entry folder and nothing is stored.
// A file the ERP may still be writing (changed less than two seconds ago, or with a time ahead
// of the clock) waits in the entry folder untouched, and so does a folder named like an entry
// file; the file is stored by the first pass that finds it old enough.
TEST_F(EnviarSefazTest, AFileTooYoungToBeWholeWaitsForAPassThatFindsItOldEnough) {
  const TNotaTeste jovem = NovaNota(631, {}, false);
  const TNotaTeste adiante = NovaNota(632, {}, false);
  const std::string caminhoJovem = Emitente.HomologacaoEntrada + "jovem.xml";
  const std::string caminhoAdiante = Emitente.HomologacaoEntrada + "adiante.xml";
  ::tarvo::teste::WriteTestFile(caminhoJovem, jovem.Xml);
  ::tarvo::teste::WriteTestFile(caminhoAdiante, adiante.Xml);
  fs::last_write_time(caminhoAdiante, fs::file_time_type::clock::now() + std::chrono::minutes(10));
  fs::create_directories(Emitente.HomologacaoEntrada + "pasta.xml");

  bool mais = false;
  LoadTxtDir(mais, false);
  EXPECT_FALSE(mais);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);
  std::vector<std::string> restantes = Entrada();
  std::sort(restantes.begin(), restantes.end());
  EXPECT_EQ(restantes, (std::vector<std::string>{"adiante.xml", "jovem.xml"}));
  EXPECT_EQ(::tarvo::teste::ReadFile(caminhoJovem), jovem.Xml);
  EXPECT_TRUE(fs::is_directory(Emitente.HomologacaoEntrada + "pasta.xml"));
  EXPECT_FALSE(fs::exists(PastaErrosEntrada()));

  fs::last_write_time(caminhoJovem, fs::file_time_type::clock::now() - std::chrono::minutes(1));
  LoadTxtDir(mais, false);
  EXPECT_EQ(Entrada(), (std::vector<std::string>{"adiante.xml"}));
  EXPECT_EQ(Historia(jovem.Chave), "10");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 1);
  EXPECT_TRUE(fs::is_directory(Emitente.HomologacaoEntrada + "pasta.xml"));
  EXPECT_FALSE(fs::exists(PastaErrosEntrada()));
}

// A pass that lists its folder a few names at a time goes on to the next names past what it
// leaves (files still being written, folders named like entry files, names of other
// extensions), and takes every file it can in name order.
TEST_F(EnviarSefazTest, APassListingItsFolderAFewNamesAtATimeTakesEveryFileItCanInNameOrder) {
  DefinirJanelaDaVarredura(2);
  fs::create_directories(Emitente.HomologacaoEntrada + "a01.XML");
  const TNotaTeste jovem = NovaNota(651, {}, false);
  ::tarvo::teste::WriteTestFile(Emitente.HomologacaoEntrada + "a02.xml", jovem.Xml);
  fs::last_write_time(Emitente.HomologacaoEntrada + "a02.xml", fs::file_time_type::clock::now() + std::chrono::minutes(10));
  Largar("a03.xml.txt", "outro");
  Largar(".xml", "sem nome");
  std::vector<int> esperada;
  for (int i = 0; i < 5; ++i) {
    // The numbers fall as the names rise: only the names give the order.
    const TNotaTeste n = NovaNota(660 - i, {}, i % 2 == 0);
    Largar("b" + IntToStrZero(i, 2) + (i == 3 ? ".Xml" : ".xml"), n.Xml);
    esperada.push_back(n.Numero);
  }

  bool mais = true;
  LoadTxtDir(mais, false);
  EXPECT_FALSE(mais);
  std::vector<int> ordem;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, "SELECT NUMERO FROM NOTA ORDER BY ID");
  while (q.next()) ordem.push_back(q.value(0).toInt());
  EXPECT_EQ(ordem, esperada);
  std::vector<std::string> restantes = Entrada();
  std::sort(restantes.begin(), restantes.end());
  EXPECT_EQ(restantes, (std::vector<std::string>{".xml", "a02.xml", "a03.xml.txt"}));
  EXPECT_TRUE(fs::is_directory(Emitente.HomologacaoEntrada + "a01.XML"));
  EXPECT_FALSE(fs::exists(PastaErrosEntrada()));
}

TEST_F(EnviarSefazTest, AGroupOfFilesIsStoredWholeOrNotAtAllAndAFileTheDatabaseRefusesGoesAlone) {
  ::tarvo::teste::TCaixasGravadas caixas;
  {
    QSqlQuery ddl(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(ddl, "CREATE EXCEPTION NUMERO_RECUSADO 'numero recusado pelo banco'");
    ExecutarOuErro(ddl, "CREATE TRIGGER RECUSA_NUMERO FOR NOTA BEFORE INSERT AS BEGIN IF (NEW.NUMERO = 612) THEN "
                        "EXCEPTION NUMERO_RECUSADO; END");
  }
  std::vector<TNotaTeste> notas;
  for (int numero : {611, 612, 613}) {
    notas.push_back(NovaNota(numero, {}, false));
    Largar("g" + std::to_string(numero) + ".xml", notas.back().Xml);
  }

  // The mark of the group's return lines cannot be written: the commit fails.
  DefinirFalhaGravacao([](const std::string& arquivo, const std::string&) {
    return arquivo.find("retornos-pendentes") != std::string::npos ? ENOSPC : 0;
  });
  bool mais = false;
  EXPECT_ANY_THROW(LoadTxtDir(mais, false));
  DefinirFalhaGravacao({});
  EXPECT_EQ(Entrada(), (std::vector<std::string>{"g611.xml", "g612.xml", "g613.xml"}));
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);
  EXPECT_FALSE(fs::exists(PastaErrosEntrada()));
  for (const TNotaTeste& n : notas) EXPECT_EQ(ArquivoRetorno(n.Numero), "") << n.Numero;

  LoadTxtDir(mais, false);
  EXPECT_FALSE(mais);
  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 2);
  for (const TNotaTeste& n : {notas[0], notas[2]}) {
    SCOPED_TRACE(n.Numero);
    EXPECT_EQ(Historia(n.Chave), "10");
    EXPECT_EQ(ArquivoRetorno(n.Numero), LinhaEsperada(n, "", 10));
  }
  EXPECT_EQ(ArquivoRetorno(612), LinhaEsperada(notas[1], "", 21));
  EXPECT_TRUE(fs::exists(PastaErrosEntrada() + "g612.xml"));
  const std::string lista = ::tarvo::teste::ReadFile(PastaErrosEntrada() + "ListaDeErros.txt");
  EXPECT_NE(lista.find("| g612.xml |"), std::string::npos) << lista;
  EXPECT_NE(lista.find("Erro ao salvar CHAVE: " + notas[1].Chave), std::string::npos) << lista;
  // The engine's own words were shown.
  bool mostrado = false;
  for (const std::string& t : caixas.Textos) mostrado |= t.find("numero recusado pelo banco") != std::string::npos;
  EXPECT_TRUE(mostrado);
}

// The ERP holds the note's row in a transaction of its own and commits while the cycle waits
// on it: the file met a conflict, not a refusal, and is stored in the same pass once the ERP's
// transaction is over, once, after the ERP's change. (A lock the ERP never lets go of leaves
// the file for the next pass: tests/core/cycle/CicloServidorTest.cpp.)
TEST_F(EnviarSefazTest, AnEntryFileThatMeetsTheERPsLockOnItsNoteIsStoredOnceTheERPCommits) {
  const TNotaTeste n = NovaNota(631, {}, false);
  Largar("conflito.xml", n.Xml);
  bool mais = false;
  LoadTxtDir(mais, false);
  ASSERT_EQ(Historia(n.Chave), "10");
  Largar("conflito.xml", n.Xml);

  const TConexao& principal = DmConnect->dbxConexao;
  std::promise<void> travada;
  std::future<void> pronta = travada.get_future();
  std::string erroErp;
  std::thread erp([&, banco = principal.DataBase, usuario = principal.UserName, senha = principal.Password] {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "erp-conflito");
      db.setDatabaseName(ParaQString(banco));
      db.setUserName(ParaQString(usuario));
      db.setPassword(ParaQString(senha));
      db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
      bool ok = db.open() && db.transaction();
      QSqlQuery q(db);
      if (ok) {
        q.prepare("UPDATE NOTA SET USULOGIN = 'ERP' WHERE CHNFE = ?");
        q.addBindValue(ParaQString(n.Chave));
        ok = q.exec() && q.numRowsAffected() == 1;
      }
      if (!ok) erroErp = DeQString(db.lastError().text() + " " + q.lastError().text());
      travada.set_value();
      // Long enough for the cycle to reach the row and wait on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (ok && !db.commit()) erroErp = DeQString(db.lastError().text());
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase("erp-conflito");
  });
  pronta.wait();
  LoadTxtDir(mais, false);
  erp.join();
  ASSERT_EQ(erroErp, "");
  EXPECT_TRUE(Entrada().empty());
  EXPECT_FALSE(fs::exists(PastaErrosEntrada()));
  EXPECT_EQ(Historia(n.Chave), "10 10");
  EXPECT_EQ(Nota(n.Chave, "USULOGIN"), "ERP");
  EXPECT_EQ(ArquivoRetorno(n.Numero), LinhaEsperada(n, "", 10));
}

TEST_F(EnviarSefazTest, ARejectedNoteIsNotSentAgainAndANumberAuthorisedUnderAnotherKeyIsNotStored) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  const TNotaTeste rejeitada = NovaNota(301);
  const TNotaTeste autorizada = NovaNota(302);
  Largar("301.xml", rejeitada.Xml);
  Largar("302.xml", autorizada.Xml);
  ServidorNFe().SetAnswers(
      {RespostaEnviNFe(103, "Lote recebido com sucesso", "<infRec><nRec>351000012345678</nRec><tMed>1</tMed></infRec>"),
       RespostaConsReciNFe(ProtNFe(rejeitada, 539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso", "") +
                                ProtNFe(autorizada, 100, "Autorizado o uso da NF-e", "135250000000302"))});
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(Historia(rejeitada.Chave), "10 20 21(539 - Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso)");
  EXPECT_EQ(Historia(autorizada.Chave), "10 20 25");
  EXPECT_EQ(ArquivoRetorno(301), LinhaEsperada(rejeitada, "", 21));
  const std::size_t chamadas = ServidorNFe().RequestCount();
  EXPECT_EQ(chamadas, 2u);

  // Neither sent nor consulted again.
  janela->btnSendClick();
  janela->btnSendClick();
  EXPECT_EQ(ServidorNFe().RequestCount(), chamadas);

  // The same number again under another key.
  const std::string retorno = ArquivoRetorno(302);
  const TNotaTeste outraChave = NovaNota(302, [](TNFe& n) { n.Ide.cNF = 77777; });
  ASSERT_NE(outraChave.Chave, autorizada.Chave);
  Largar("302-outra.xml", outraChave.Xml);
  janela->btnSendClick();
  EXPECT_TRUE(Entrada().empty());
  EXPECT_TRUE(fs::exists(PastaErrosEntrada() + "302-outra.xml"));
  EXPECT_NE(::tarvo::teste::ReadFile(PastaErrosEntrada() + "ListaDeErros.txt").find("já autorizado com outra chave: " + autorizada.Chave),
            std::string::npos);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE NUMERO = 302").toInt(), 1);
  EXPECT_EQ(Nota(autorizada.Chave, "NPROT"), "135250000000302");
  EXPECT_EQ(Historia(autorizada.Chave), "10 20 25");
  EXPECT_EQ(ArquivoRetorno(302), retorno);
  EXPECT_EQ(ServidorNFe().RequestCount(), chamadas);

  // A new version of the rejected note is sent.
  const TNotaTeste corrigida = NovaNota(301, [](TNFe& n) { n.Ide.cNF = 30101; });
  Largar("301-v2.xml", corrigida.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(corrigida, 100, "Autorizado o uso da NF-e", "135250000000303"))});
  janela->btnSendClick();
  EXPECT_EQ(Nota(corrigida.Chave, "NPROT"), "135250000000303");
  EXPECT_EQ(ServidorNFe().RequestCount(), chamadas + 1);
}

TEST_F(EnviarSefazTest, ALostAnswerIsConsultedByKeyBeforeAnySend) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  const TNotaTeste perdida = NovaNota(401);
  const TNotaTeste desconhecida = NovaNota(402);
  Largar("401.xml", perdida.Xml);
  Largar("402.xml", desconhecida.Xml);
  ServidorNFe().SetAnswers({TScriptedAnswer::Dropped()});
  janela->btnSendClick();
  EXPECT_EQ(HistoriaEspera(perdida.Chave), "10 10(Não enviada, vai de novo no próximo ciclo: …)");
  EXPECT_EQ(ServidorNFe().RequestCount(), 1u);

  // Meanwhile the ERP sends a new version of the second note under another key. The next pass
  // asks the authority about both sent notes before anything goes: the first was authorised,
  // the second never arrived, so its new version takes its place and is sent (alone).
  const TNotaTeste nova = NovaNota(402, [](TNFe& n) { n.Ide.cNF = 40202; });
  ASSERT_NE(nova.Chave, desconhecida.Chave);
  Largar("402-v2.xml", nova.Xml);
  ServidorNFe().ClearRequests();
  ServidorNFe().SetAnswers({RespostaConsSitNFe(perdida, 100, "Autorizado o uso da NF-e",
                                               ProtNFe(perdida, 100, "Autorizado o uso da NF-e", "135250000000401")),
                            RespostaConsSitNFe(desconhecida, 217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", ""),
                            RespostaEnviNFe(104, "Lote processado", ProtNFe(nova, 100, "Autorizado o uso da NF-e", "135250000000402"))});
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(Caminhos(), (std::vector<std::string>{CaminhoStandIn("NfeConsultaProtocolo"),
                                                  CaminhoStandIn("NfeConsultaProtocolo"), CaminhoStandIn("NfeAutorizacao")}));
  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(HistoriaEspera(perdida.Chave), "10 10(Não enviada, vai de novo no próximo ciclo: …) 13 25");
  EXPECT_EQ(Nota(perdida.Chave, "NPROT"), "135250000000401");
  EsperarNFeProc(Nota(perdida.Chave, "FILE_XML"));
  EXPECT_EQ(ArquivoRetorno(401), LinhaEsperada(perdida, "135250000000401", 25));
  EXPECT_EQ(HistoriaEspera(nova.Chave),
            "10 10(Não enviada, vai de novo no próximo ciclo: …) 13 21(217 - Rejeicao: NF-e nao consta na base de dados da SEFAZ) 10 20 25");
  EXPECT_EQ(Nota(nova.Chave, "NPROT"), "135250000000402");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 2);
  const std::string enviado = TextoSQL("SELECT ENV_LOTE FROM LOTE ORDER BY ALOTE DESC ROWS 1");
  EXPECT_NE(enviado.find(nova.Chave), std::string::npos);
  EXPECT_EQ(enviado.find(desconhecida.Chave), std::string::npos);
  EXPECT_EQ(enviado.find(perdida.Chave), std::string::npos);
}

// A note that waits for the authority says why in its history, once for each reason however
// many passes meet it, and goes on once the authority answers.
TEST_F(EnviarSefazTest, ANoteThatWaitsSaysWhyInItsHistoryOnceForEachReason) {
  const TNotaTeste n = NovaNota(451);
  Largar("451.xml", n.Xml);
  ServidorNFe().SetAnswers({TScriptedAnswer::Dropped()});
  janela->btnSendClick();
  const std::string historia = Historia(n.Chave);
  EXPECT_EQ(historia.rfind("10 10(Não enviada, vai de novo no próximo ciclo: Erro Interno: 12030", 0), 0u) << historia;
  EXPECT_NE(historia.find("/ws/NfeAutorizacao"), std::string::npos) << historia;
  EXPECT_EQ(Nota(n.Chave, "STSCOD"), "10");

  // Two passes whose consultation of the batch gets no answer: one row.
  ServidorNFe().SetAnswers({TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped()});
  janela->btnSendClick();
  janela->btnSendClick();
  EXPECT_EQ(ServidorNFe().RequestCount(), 3u);
  EXPECT_EQ(HistoriaEspera(n.Chave),
            "10 10(Não enviada, vai de novo no próximo ciclo: …) 10(Consulta do lote sem resposta, repetida no "
            "próximo ciclo: …)");

  ServidorNFe().SetAnswers({RespostaConsSitNFe(n, 100, "Autorizado o uso da NF-e",
                                               ProtNFe(n, 100, "Autorizado o uso da NF-e", "135250000000451"))});
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_EQ(HistoriaEspera(n.Chave),
            "10 10(Não enviada, vai de novo no próximo ciclo: …) 10(Consulta do lote sem resposta, repetida no "
            "próximo ciclo: …) 13 25");
}

TEST_F(EnviarSefazTest, OverUseStopsTheCallsForThePeriodAndTheScanGoesOn) {
  const TNotaTeste n = NovaNota(501);
  Largar("501.xml", n.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(656, "Rejeicao: Consumo Indevido (Deve ser aguardado 1 hora)")});
  janela->btnSendClick();
  EXPECT_EQ(ServidorNFe().RequestCount(), 1u);
  EXPECT_TRUE(ChamadasSuspensas());
  EXPECT_NE(DeQString(janela->lbMensagem->text()).find("consumo indevido"), std::string::npos)
      << DeQString(janela->lbMensagem->text());

  const TNotaTeste outra = NovaNota(502);
  Largar("502.xml", outra.Xml);
  janela->btnSendClick();
  janela->btnSendClick();
  EXPECT_EQ(ServidorNFe().RequestCount(), 1u);
  EXPECT_TRUE(Entrada().empty());
  EXPECT_EQ(Historia(outra.Chave), "10");
  EXPECT_EQ(Historia(n.Chave),
            "10 10(Não enviada, vai de novo no próximo ciclo: Rejeicao: Consumo Indevido (Deve ser aguardado 1 hora))");
}

TEST_F(EnviarSefazTest, AnEmissionTimeFarFromTheServerClockIsPutRightSignedAndStoredAsSentFuso) {
  TNotaTeste n = NovaNota(601, [](TNFe& nfe) { nfe.Ide.dEmi = IncMinute(AgoraEmSP(), -30); });
  Largar("601.xml", n.Xml);
  n.Digest.clear();  // signed again by the send
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(n, 100, "Autorizado o uso da NF-e", "135250000000601"))});
  janela->btnSendClick();
  ASSERT_EQ(Historia(n.Chave), "10 20 25");
  TRAVuZEv& c = dmNfe->RAVuZEv();
  c.NotasFiscais().Clear();
  const std::string armazenada = Nota(n.Chave, "FILE_REC");
  ASSERT_TRUE(c.NotasFiscais().LoadFromString(armazenada));
  EXPECT_LT(std::fabs(c.NotasFiscais().Items(0)->NFe().Ide.dEmi - AgoraEmSP()) * 1440, 5.0);
  c.NotasFiscais().Clear();
  // What is stored is what was sent, and it verifies.
  const std::size_t inicio = armazenada.find("<dhEmi>");
  ASSERT_NE(inicio, std::string::npos);
  EXPECT_NE(TextoSQL("SELECT ENV_LOTE FROM LOTE").find(armazenada.substr(inicio, 39)), std::string::npos);
  EXPECT_EQ(n.Xml.find(armazenada.substr(inicio, 39)), std::string::npos);
  EsperarNFeProc(Nota(n.Chave, "FILE_XML"));
}

// Whether or not its time was put right before the send, each note of a batch whose answer
// was lost remembers the batch, and only the notes of the batch do.
TEST_F(EnviarSefazTest, EveryNoteOfABatchRemembersItWhetherOrNotItsTimeWasPutRightFuso) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  const TNotaTeste guardada = NovaNota(700);
  Largar("700.xml", guardada.Xml);
  ServidorNFe().SetAnswers({RespostaEnviNFe(104, "Lote processado", ProtNFe(guardada, 100, "Autorizado o uso da NF-e", "135250000000700"))});
  janela->btnSendClick();
  ASSERT_EQ(Historia(guardada.Chave), "10 20 25");
  const std::string recibo = Nota(guardada.Chave, "NREC");
  const TNotaTeste primeira = NovaNota(701);
  const TNotaTeste acertada = NovaNota(702, [](TNFe& nfe) { nfe.Ide.dEmi = IncMinute(AgoraEmSP(), -30); });
  const TNotaTeste ultima = NovaNota(703);
  Largar("701.xml", primeira.Xml);
  Largar("702.xml", acertada.Xml);
  Largar("703.xml", ultima.Xml);
  ServidorNFe().SetAnswers({TScriptedAnswer::Dropped()});
  janela->btnSendClick();
  const std::string lote = TextoSQL("SELECT MAX(ALOTE) FROM LOTE");
  for (const TNotaTeste* n : {&primeira, &acertada, &ultima}) {
    SCOPED_TRACE(n->Chave);
    EXPECT_EQ(HistoriaEspera(n->Chave), "10 10(Não enviada, vai de novo no próximo ciclo: …)");
    EXPECT_EQ(Nota(n->Chave, "NREC"), lote);
  }
  EXPECT_NE(Nota(acertada.Chave, "FILE_REC"), acertada.Xml);
  EXPECT_EQ(Nota(primeira.Chave, "FILE_REC"), primeira.Xml);
  EXPECT_EQ(Nota(guardada.Chave, "NREC"), recibo);
}

TEST_F(EnviarSefazTest, AReceivedNoteIsConsultedAtItsIssuersStateAndKeepsTheCancellationsProtocol) {
  // Only PR's addresses: a query at the configured state (SP) fails.
  EscreverTabelaServicos(pasta.Path("servicos.ini"), ServidorNFe(), {"PR"});
  TRAVuZEv& c = dmNfe->RAVuZEv();
  auto receber = [&](int numero, int cUF) {
    c.NotasFiscais().Clear();
    NotaFiscal* n = AdicionarNotaStandIn(c, numero);
    n->NFe().Ide.cUF = cUF;
    n->NFe().Emit.CNPJCPF = kDestinatario;
    n->NFe().Dest.CNPJCPF = kCnpj;
    // Received notes come signed by their issuer; the test certificate stands in for it.
    const bool conferir = c.Configuracoes().Geral().ValidarEmitenteCertificado();
    c.Configuracoes().Geral().SetValidarEmitenteCertificado(false);
    n->Assinar();
    c.Configuracoes().Geral().SetValidarEmitenteCertificado(conferir);
    TNotaTeste t;
    t.Numero = numero;
    t.Chave = n->NumID();
    Nota_Open(t.Chave);
    EXPECT_TRUE(Nota_Gravar(DocumentoDaNFe(*n), 10, "", 55, 0));
    Nota_Close();
    c.NotasFiscais().Clear();
    return t;
  };
  const TNotaTeste pr = receber(701, 41);
  ASSERT_EQ(pr.Chave.substr(0, 2), "41");
  ASSERT_EQ(Nota(pr.Chave, "ENV_REC"), "R");
  const std::string evento =
      "<procEventoNFe versao=\"1.00\" xmlns=\"" + kNsNFe + "\"><evento xmlns=\"" + kNsNFe + "\" versao=\"1.00\"><infEvento Id=\"ID110111" +
      pr.Chave + "01\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kDestinatario + "</CNPJ><chNFe>" + pr.Chave +
      "</chNFe><dhEvento>2025-03-11T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
      "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>141250000000001"
      "</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\">"
      "<infEvento><tpAmb>2</tpAmb><verAplic>PR-v4</verAplic><cOrgao>41</cOrgao><cStat>135</cStat><xMotivo>Evento "
      "registrado e vinculado a NF-e</xMotivo><chNFe>" + pr.Chave + "</chNFe><tpEvento>110111</tpEvento><xEvento>"
      "Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-11T09:00:05-03:00</dhRegEvento>"
      "<nProt>141250000000099</nProt></infEvento></retEvento></procEventoNFe>";
  ServidorNFe().SetAnswers({RespostaConsSitNFe(pr, 101, "Cancelamento de NF-e homologado",
                                               ProtNFe(pr, 100, "Autorizado o uso da NF-e", "141250000000001") +
                                                   "<retCancNFe versao=\"4.00\"><infCanc><tpAmb>2</tpAmb><cStat>101</cStat></infCanc></retCancNFe>" +
                                                   evento)});
  ConsultaNFe(pr.Chave);
  EXPECT_EQ(c.Configuracoes().WebServices().UF(), "SP");
  EXPECT_EQ(Historia(pr.Chave), "10 13 35");
  EXPECT_EQ(Nota(pr.Chave, "NPROTCAN"), "141250000000099");
  EXPECT_EQ(Nota(pr.Chave, "NPROT"), "");
  EXPECT_EQ(Nota(pr.Chave, "CSTAT"), "101");
  EXPECT_FALSE(Nota(pr.Chave, "DTREVISADO").empty());
  const std::string cancelamento = Nota(pr.Chave, "FILE_CAN");
  EXPECT_EQ(cancelamento.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <procEventoNFe xmlns=\"" + kNsNFe + "\" versao=\"1.00\">", 0), 0u)
      << cancelamento;
  TEvento lido;
  LerCancelamentoNFe(cancelamento, lido);
  EXPECT_EQ(lido.nProt, "141250000000099");

  // A state without addresses: the query fails, nothing changes, the state comes back.
  const TNotaTeste rs = receber(702, 43);
  EXPECT_THROW(ConsultaNFe(rs.Chave), std::exception);
  EXPECT_EQ(c.Configuracoes().WebServices().UF(), "SP");
  EXPECT_EQ(Historia(rs.Chave), "10");
  EXPECT_THROW(ConsultaNFe("35250311222333000181550010000099991000202400"), std::exception);
}

// The history keeps one clock: the program's own status (10) and the authority's (20 and 25)
// are all on the state's clock, whatever zone the machine stands in.
TEST_F(EnviarSefazTest, TheHistoryKeepsTheStatesClock) {
  const TNotaTeste n = NovaNota(131);
  Largar("nota 131.xml", n.Xml);
  const TDateTime emSP = AgoraEmSP();
  const std::string agora = FormatDateTime("yyyy-mm-dd", emSP) + "T" + FormatDateTime("hh:nn:ss", emSP) + GetUTC("SP", emSP);
  std::string prot = ProtNFe(n, 100, "Autorizado o uso da NF-e", "135250000000131");
  prot.replace(prot.find("2025-03-10T10:01:02-03:00"), 25, agora);
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4",
                                        "<retEnviNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>"
                                        "SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                                        "<cUF>35</cUF><dhRecbto>" + agora + "</dhRecbto>" + prot + "</retEnviNFe>")});
  janela->btnSendClick();
  ASSERT_EQ(janela->UltimoErro(), "");
  ASSERT_EQ(Historia(n.Chave), "10 20 25");
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.prepare("SELECT L.STSCOD, L.LOG_DH FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.CHNFE = :CHAVE ORDER BY L.SEQ");
  q.bindValue(":CHAVE", ParaQString(n.Chave));
  ASSERT_TRUE(q.exec());
  int linhas = 0;
  while (q.next()) {
    ++linhas;
    const TDateTime momento = DeQDateTime(q.value(1).toDateTime());
    // Seconds apart at most, never the hours between two zones.
    EXPECT_LT(std::fabs(momento - emSP) * 1440, 5.0)
        << q.value(0).toInt() << " " << FormatDateTime("dd/mm/yyyy hh:nn:ss", momento) << " "
        << FormatDateTime("dd/mm/yyyy hh:nn:ss", emSP);
  }
  EXPECT_EQ(linhas, 3);
}

class TControlePermiteTudo : public IUserControl {
public:
  bool ShowFormlogin() override { return true; }
  const TUsuarioAtivo* UsuarioAtivo() const override { return &Usuario; }
  bool Permite(int codigo, bool) override {
    Pedidos.push_back(codigo);
    return true;
  }
  void ShowCadPerfil() override {}
  void ShowCadUsuario() override {}
  std::vector<int> Pedidos;
  TUsuarioAtivo Usuario{1, "fiscal", "Maria Fiscal", "x"};
};

TEST(EnviarSefazMenu, TheMainWindowCommandOpensTheSendWindowModally) {
  TDMUC dmuc;
  auto controle = std::make_unique<TControlePermiteTudo>();
  TControlePermiteTudo* permite = controle.get();
  dmuc.UserControl = std::move(controle);
  DMUC = &dmuc;
  Geral.Tempo = 3600 * 1000;
  // What the command needs of the settings (no NF-e module here: no schema folder to look at).
  const std::string entrada = ::tarvo::teste::NovaPasta("menu-enviar") + "/entrada/";
  fs::create_directories(entrada);
  struct TConfiguracaoAnterior {
    TGeral G = Geral;
    TEmitente E = Emitente;
    TWebService W = WebService;
    ~TConfiguracaoAnterior() {
      Geral = G;
      Emitente = E;
      WebService = W;
    }
  } anterior;
  Geral.NumCert = "1234";
  Emitente.CNPJCPF = "11222333000181";
  WebService.Ambiente = 2;
  Emitente.HomologacaoEntrada = entrada;
  TfMenu::LimparComandos();
  RegistrarEnviarSefaz();
  std::string titulo;
  bool modal = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* j = qobject_cast<TfEnviarSefaz*>(w); j && j->isVisible()) {
        titulo = DeQString(j->lblTitulo->text());
        modal = j->isModal();
        j->pnlSairClick();
      }
  });
  {
    TfMenu menu;
    menu.Executar(TComandoMenu::cmEnviarNotas);
  }
  EXPECT_EQ(titulo, "Enviar Notas para Sefaz - Versão 1.03");
  EXPECT_TRUE(modal);
  EXPECT_EQ(permite->Pedidos, std::vector<int>{18});
  TfMenu::LimparComandos();
  DMUC = nullptr;
}

// The request files and the received-XML folder are taken only when their switches are on and
// the notes go out in normal emission.
TEST_F(EnviarSefazTest, TheOptionalStepsRunOnlyWhenSwitchedOnAndInNormalEmission) {
  struct TChaves {
    ~TChaves() {
      ExecutaAoEnviar = TExecutaAoEnviar();
      Geral.PathEntradaXML.clear();
      dmNfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teNormal);
    }
  } chaves;
  Geral.PathEntradaXML = banco->Pasta + "/xml";
  fs::create_directories(Geral.PathEntradaXML);
  const std::string pedido = Emitente.HomologacaoEntrada + "pedido.CAN";
  const std::string recebido = Geral.PathEntradaXML + "/lixo.xml";
  ::tarvo::teste::WriteTestFile(pedido, "CHAVE|curta\r\n");
  ::tarvo::teste::WriteTestFile(recebido, "nao e xml");

  janela->btnSendClick();
  EXPECT_TRUE(fs::exists(pedido) && fs::exists(recebido));

  ExecutaAoEnviar.LoadCanDir = true;
  ExecutaAoEnviar.LoadXMLEntrada = true;
  dmNfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teContingencia);
  janela->btnSendClick();
  EXPECT_TRUE(fs::exists(pedido) && fs::exists(recebido));

  dmNfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teNormal);
  janela->btnSendClick();
  EXPECT_EQ(janela->UltimoErro(), "");
  EXPECT_FALSE(fs::exists(pedido));
  EXPECT_TRUE(fs::exists(Emitente.HomologacaoEntrada + "ERROS/pedido.CAN"));
  EXPECT_FALSE(fs::exists(recebido));
  EXPECT_TRUE(fs::exists(Geral.PathAplicativo + "/nfe_entrada/xml/Erros/lixo.xml"));
  EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo
