// The CT-e from the ERP against the stand-in authority of the transport documents, on a database
// made for the test: the document file of the entry folder signed, validated, stored, authorised,
// printed and returned; the files refused before anything is stored; and a CT-e the authority
// rejects.
#include "core/cycle/EmissaoCTe.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/documents/Impressao.h"
#include "core/documents/ImpressaoDACTE.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/CTeStandInBase.h"
#include "core/support/MDFeStandIn.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "support/Comando.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

class EmissaoCTeTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<TBancoTeste>(
        "emissao-cte", "[WebService]\nAmbiente=1\nUF=SP\n[Emitente]\nCNPJ=" + std::string(TCTeAssinado::Emissor) + "\n");
    Emitente.CNPJCPF = TCTeAssinado::Emissor;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    Geral.Envio_por_usuario = false;
    fs::create_directories(Emitente.HomologacaoEntrada);
    modulo = std::make_unique<TDMCTe>();
    DMCTe = modulo.get();
    DMCTe->DataModuleCreate();
    Geral.PathAplicativo = banco->Pasta + "/arqs_homologacao";
    ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, AutoridadeDeTransporte());
    DefinirImpressaoDACTE(std::make_shared<TImpressaoDACTE>());
  }
  void TearDown() override {
    DefinirImpressaoDACTE(nullptr);
    modulo.reset();
    DMCTe = nullptr;
    banco.reset();
  }

  // The road CT-e of number nCT as the ERP writes it, unsigned, into the entry folder.
  static std::string Entrada(const std::string& nome, int nCT) {
    cte::TCTe c = cte::teste::CTeRodoviario(nCT);
    return Escrever(nome, cte::teste::Escrever(c).Xml);
  }
  static std::string Escrever(const std::string& nome, const std::string& texto) {
    const std::string arquivo = Emitente.HomologacaoEntrada + nome;
    WriteTestFile(arquivo, texto);
    return arquivo;
  }
  static std::string Coluna(const std::string& coluna, int numero) {
    const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE MODELO = 57 AND NUMERO = " + std::to_string(numero));
    return v.isNull() ? "<null>" : v.toString().toStdString();
  }
  static int Linhas() { return ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(); }
  static std::string Erros() {
    const std::string lista = Emitente.HomologacaoEntrada + "ERROS/ListaDeErros.txt";
    return fs::exists(lista) ? ReadFile(lista) : std::string();
  }
  // The ERP's return line of the CT-e of that number (TPAMB_CNPJ_SERIE_NUMERO_57.RET).
  std::string Retorno(int numero) const {
    const std::string arquivo = banco->Pasta + "/retorno/2_" + std::string(TCTeAssinado::Emissor) + "_1_" +
                                std::to_string(numero) + "_57.RET";
    return fs::exists(arquivo) ? ReadFile(arquivo) : std::string();
  }

  // The CT-e OS of the model tests with a numeric code the business rules take (theirs is a
  // run of digits), its key and check digit worked out again.
  static std::string CTeOSComCodigoValido() {
    std::string texto = FixtureCTe("cteos_v400.xml");
    const std::string antiga = "35240311222333000181670010000000771123456783";
    std::string chave = antiga.substr(0, 35) + "83920174";
    int digito = 0;
    CalcularDigitoChaveAcesso(digito, chave);
    chave += std::to_string(digito);
    texto = Trocar(texto, "<cCT>12345678</cCT>", "<cCT>83920174</cCT>");
    texto = Trocar(texto, "<cDV>3</cDV>", "<cDV>" + std::to_string(digito) + "</cDV>");
    for (std::size_t p = texto.find(antiga); p != std::string::npos; p = texto.find(antiga, p))
      texto.replace(p, antiga.size(), chave);
    return texto;
  }

  std::unique_ptr<TBancoTeste> banco;
  TTempFolder pasta;
  std::unique_ptr<TDMCTe> modulo;
};

TEST_F(EmissaoCTeTest, EntryFileIsSignedAuthorisedPrintedAndReturned) {
  const std::string arquivo = Entrada("601.cte", 601);
  LoadCTeDir();
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Erros(), "");
  const std::string chave = Coluna("CHNFE", 601);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(20, 2), "57");
  EXPECT_EQ(Coluna("CSTAT", 601), "100");
  EXPECT_EQ(Coluna("ENV_REC", 601), "E");
  const std::string historia = HistoriaNota(chave);
  EXPECT_EQ(historia.substr(0, 5), "10 25") << historia;
  const std::string nProt = Coluna("NPROT", 601);
  EXPECT_EQ(nProt.substr(0, 4), "1352");

  // The processed CT-e, as the official package and xmlsec1 take it.
  const std::string proc = Coluna("FILE_XML", 601);
  ASSERT_NE(proc.find("<cteProc"), std::string::npos) << proc;
  EXPECT_NE(proc.find("<nProt>" + nProt + "</nProt>"), std::string::npos);
  const std::string arquivoProc = pasta.Write("proc.xml", proc);
  std::string saida;
  EXPECT_EQ(ExecutarComando("xmllint --noout --nonet --schema '" + SchemaCTe("procCTe_v4.00.xsd", false) +
                                "' '" + arquivoProc + "'",
                            &saida),
            0)
      << saida;
  EXPECT_EQ(ExecutarComando("xmlsec1 --verify --trusted-pem '" + TTestCertificates::Get().CA() +
                                "' --id-attr:Id infCte '" + arquivoProc + "'",
                            &saida),
            0)
      << saida;

  // The DACTE in the dated folder of its issue date.
  const std::string pdf = Geral.PathAplicativo + "/nfe_saida/dancte/2024/03/05/" + chave + "-cte.pdf";
  ASSERT_TRUE(fs::is_regular_file(pdf)) << historia;
  // No printer here: the history names the DACTE as the print-out kept as PDF.
  EXPECT_NE(historia.find("DACTE só em PDF: " + pdf), std::string::npos) << historia;
  EXPECT_EQ(historia.find("DANFE"), std::string::npos) << historia;
  EXPECT_EQ(ExecutarComando("pdftotext -layout '" + pdf + "' -", &saida), 0) << saida;
  EXPECT_NE(saida.find("DACTE"), std::string::npos) << saida;
  EXPECT_NE(saida.find(nProt), std::string::npos) << saida;

  // The ERP's return line: the key, the protocol and the status.
  const std::string linha = Retorno(601);
  ASSERT_GE(linha.size(), 120u) << linha;
  EXPECT_EQ(linha.substr(27, 44), chave);
  EXPECT_EQ(Trim(linha.substr(71, 25)), nProt);
  EXPECT_EQ(linha.substr(118, 2), "25");

  // The same file again is refused: the CT-e is authorised already.
  Entrada("601-de-novo.cte", 601);
  LoadCTeDir();
  EXPECT_NE(Erros().find("CT-e 601 já autorizado"), std::string::npos) << Erros();
  EXPECT_TRUE(fs::exists(Emitente.HomologacaoEntrada + "ERROS/601-de-novo.cte"));
  EXPECT_EQ(HistoriaNota(chave), historia);
}

// A CT-e OS goes by its own service and comes back with its own processed envelope.
TEST_F(EmissaoCTeTest, ACTeOSIsAuthorisedByItsOwnService) {
  AutoridadeDeTransporte().ClearRequests();
  const std::string arquivo = Escrever("77.cte", CTeOSComCodigoValido());
  LoadCTeDir();
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Erros(), "");
  const QVariant chave = ValorSQL("SELECT CHNFE FROM NOTA WHERE MODELO = 67 AND NUMERO = 77");
  ASSERT_FALSE(chave.isNull());
  EXPECT_EQ(HistoriaNota(chave.toString().toStdString()).substr(0, 5), "10 25");
  const std::string proc =
      ValorSQL("SELECT FILE_XML FROM NOTA WHERE MODELO = 67 AND NUMERO = 77").toString().toStdString();
  EXPECT_NE(proc.find("<cteOSProc"), std::string::npos) << proc;
  std::string saida;
  EXPECT_EQ(ExecutarComando("xmllint --noout --nonet --schema '" + SchemaCTe("procCTeOS_v4.00.xsd", false) + "' '" +
                                pasta.Write("proc-os.xml", proc) + "'",
                            &saida),
            0)
      << saida;
  bool peloServicoOS = false;
  for (const auto& pedido : AutoridadeDeTransporte().Requests())
    peloServicoOS = peloServicoOS || pedido.Path.find("CTeRecepcaoOS") != std::string::npos;
  EXPECT_TRUE(peloServicoOS);
}

// What is refused before anything is stored: the file goes to ERROS with its reason.
TEST_F(EmissaoCTeTest, FilesRefusedBeforeAnythingIsStored) {
  // The issued documents' folder, as the program sets it: a CT-e signed and then refused leaves
  // nothing there.
  const std::string emitidos = Geral.PathAplicativo + "/nfe_saida/xml";
  DMCTe->ZUReCTe().Configuracoes().Arquivos().SetPathCTe(emitidos);
  cte::TCTe ct = cte::teste::CTeRodoviario(611);
  const std::string valido = cte::teste::Escrever(ct).Xml;
  cte::TCTe outro = cte::teste::CTeRodoviario(612);
  outro.emit.CNPJ = "06157250000116";
  const struct {
    const char* Nome;
    std::string Texto;
    const char* Motivo;
  } casos[] = {
      // The ERP had not finished writing it: the parser says where it stopped.
      {"cortado.cte", valido.substr(0, valido.size() / 2), "Arquivo não é um XML bem formado (linha "},
      {"vazio.cte", "", "Arquivo não é um XML bem formado"},
      {"nota.cte", "<?xml version=\"1.0\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>",
       "Arquivo de CT-e inválido"},
      {"outro-emitente.cte", cte::teste::Escrever(outro).Xml, "CT-e 612 de outro emitente: 06157250000116"},
      // The authority's rule of the numeric code: a run of digits is refused before sending.
      {"regra.cte", FixtureCTe("cteos_v400.xml"), "CT-e OS 77: Erro(s) nas Regras de negócios do Conhecimento: 77  "
                                                  "897-Rejeição: Código numérico em formato inválido"},
      // The official package refuses an empty nature of the operation.
      {"esquema.cte", Trocar(valido, "<natOp>" + ct.ide.natOp + "</natOp>", "<natOp></natOp>"),
       "CT-e 611: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Escrever(c.Nome, c.Texto);
    LoadCTeDir();
    EXPECT_FALSE(fs::exists(Emitente.HomologacaoEntrada + c.Nome));
    EXPECT_TRUE(fs::exists(Emitente.HomologacaoEntrada + "ERROS/" + c.Nome));
    EXPECT_NE(Erros().find(c.Motivo), std::string::npos) << Erros();
    EXPECT_EQ(Linhas(), 0);
  }
  EXPECT_NE(Erros().find("coluna "), std::string::npos) << Erros();
  std::vector<std::string> deixados;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(emitidos, ec))
    if (e.is_regular_file()) deixados.push_back(e.path().string());
  EXPECT_EQ(deixados, std::vector<std::string>{});
}

// A CT-e the authority has already (a duplicate) comes back rejected: stored with its code, and
// the ERP's return line says 21.
TEST_F(EmissaoCTeTest, ACTeTheAuthorityRejectsIsStoredWithItsCode) {
  CTeAutorizadoPelaAutoridade(621);
  const std::string arquivo = Entrada("621.cte", 621);
  // Beside it an authorised one and a file refused: the cycle counts each, and lists the
  // rejection.
  Entrada("622.cte", 622);
  Escrever("623.cte", "<CTe");
  IniciarResumoDoCiclo();
  LoadCTeDir();
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Erros().find("621.cte"), std::string::npos) << Erros();
  const std::string chave = Coluna("CHNFE", 621);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 3, assinadas 2, enviadas 2, autorizadas 1, rejeitadas 1, arquivos recusados 1");
  EXPECT_EQ(ResumoDoCiclo().Problemas,
            std::vector<std::string>{"CT-e " + chave + " rejeitado: 204 - Rejeição: Duplicidade de CT-e"});
  EXPECT_EQ(Coluna("CSTAT", 621), "204");
  EXPECT_EQ(Coluna("NPROT", 621), "<null>");
  EXPECT_EQ(HistoriaNota(chave), "10 21(204 - Rejeição: Duplicidade de CT-e)");
  EXPECT_EQ(Retorno(621).substr(118, 2), "21");
  EXPECT_FALSE(fs::exists(Geral.PathAplicativo + "/nfe_saida/dancte/2024/03/05/" + chave + "-cte.pdf"));
}

// A CT-e sent without an answer stays stored (10, the history says why) and its file is gone;
// the next cycle asks the authority for it by its key: one the authority does not have is sent
// again and authorised, one the authority has is stored as it answers.
TEST_F(EmissaoCTeTest, ACTeSentWithoutAnAnswerIsAskedForAndSentAgainAtTheNextCycle) {
  ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, ServidorCTe());
  ServidorCTe().ClearRequests();
  ServidorCTe().SetAnswers({TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped()});
  const std::string arquivo = Entrada("631.cte", 631);
  IniciarResumoDoCiclo();
  LoadCTeDir();
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Erros(), "");
  const std::string chave = Coluna("CHNFE", 631);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 1, assinadas 1, enviadas 1, autorizadas 0, rejeitadas 0, arquivos recusados 0");
  ASSERT_EQ(ResumoDoCiclo().Problemas.size(), 1u);
  EXPECT_EQ(ResumoDoCiclo().Problemas[0].rfind("CT-e " + chave + " sem resposta, vai de novo no próximo ciclo: ", 0), 0u)
      << ResumoDoCiclo().Problemas[0];
  const std::string historia = HistoriaNota(chave);
  EXPECT_EQ(historia.rfind("10 10(Não enviado, vai de novo no próximo ciclo: ", 0), 0u) << historia;
  EXPECT_EQ(Coluna("NPROT", 631), "<null>");

  const std::string assinado = Coluna("FILE_REC", 631);
  const std::string digest = Elemento(assinado, "DigestValue");
  ASSERT_FALSE(digest.empty()) << assinado;
  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  const std::string autorizado =
      "<retCTe xmlns=\"" + ns + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-4</verAplic>"
      "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><protCTe versao=\"4.00\"><infProt><tpAmb>2"
      "</tpAmb><verAplic>SP-CTe-4</verAplic><chCTe>" + chave + "</chCTe><dhRecbto>2024-03-05T10:30:00-03:00"
      "</dhRecbto><nProt>135240000000631</nProt><digVal>" + digest + "</digVal><cStat>100</cStat><xMotivo>Autorizado "
      "o uso do CT-e</xMotivo></infProt></protCTe></retCTe>";
  ServidorCTe().ClearRequests();
  ServidorCTe().SetAnswers({TScriptedAnswer::Soap(RetConsSitCTe(chave, digest, 217)),
                            TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe("cteRecepcaoSincResult", autorizado))});
  IniciarResumoDoCiclo();
  LoadCTeDir();
  // Sent again and authorised: counted as sent and authorised, nothing read.
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 0, assinadas 0, enviadas 1, autorizadas 1, rejeitadas 0, arquivos recusados 0");
  const auto pedidos = ServidorCTe().Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[0].Path.find("CTeConsultaProtocolo"), std::string::npos) << pedidos[0].Path;
  EXPECT_NE(pedidos[1].Path.find("CTeRecepcaoSinc"), std::string::npos) << pedidos[1].Path;
  EXPECT_EQ(Coluna("NPROT", 631), "135240000000631");
  EXPECT_EQ(Coluna("CSTAT", 631), "100");
  EXPECT_EQ(HistoriaNota(chave).substr(0, historia.size() + 3), historia + " 25");
  EXPECT_EQ(Retorno(631).substr(118, 2), "25");

  // Authorised, it is asked for no more.
  ServidorCTe().ClearRequests();
  LoadCTeDir();
  EXPECT_TRUE(ServidorCTe().Requests().empty());
}

// The authority authorised a CT-e whose answer never came back: the next cycle asks the
// stand-in authority for it by its key and stores its protocol, without sending it again.
TEST_F(EmissaoCTeTest, APendingCTeTheAuthorityHasIsSettledByItsConsultation) {
  const std::string chaveNaAutoridade = CTeAutorizadoPelaAutoridade(641);
  ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, ServidorCTe());
  ServidorCTe().SetAnswers({TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped()});
  Entrada("641.cte", 641);
  LoadCTeDir();
  const std::string chave = Coluna("CHNFE", 641);
  ASSERT_EQ(chave, chaveNaAutoridade);
  ASSERT_EQ(Coluna("NPROT", 641), "<null>");

  ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, AutoridadeDeTransporte());
  AutoridadeDeTransporte().ClearRequests();
  LoadCTeDir();
  const auto pedidos = AutoridadeDeTransporte().Requests();
  ASSERT_FALSE(pedidos.empty()) << HistoriaNota(chave);
  for (const auto& pedido : pedidos) EXPECT_NE(pedido.Path.find("CTeConsulta"), std::string::npos) << pedido.Path;
  EXPECT_EQ(Coluna("NPROT", 641).substr(0, 4), "1352");
  EXPECT_EQ(Coluna("CSTAT", 641), "100");
  EXPECT_NE(HistoriaNota(chave).find(" 25"), std::string::npos) << HistoriaNota(chave);
  EXPECT_EQ(Retorno(641).substr(118, 2), "25");

  // A key the authority never authorised: 217, and the CT-e is sent.
  ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, ServidorCTe());
  ServidorCTe().SetAnswers({TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped()});
  Entrada("642.cte", 642);
  LoadCTeDir();
  ASSERT_EQ(Coluna("NPROT", 642), "<null>");
  ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, AutoridadeDeTransporte());
  AutoridadeDeTransporte().ClearRequests();
  LoadCTeDir();
  const auto depois = AutoridadeDeTransporte().Requests();
  ASSERT_EQ(depois.size(), 2u);
  EXPECT_NE(depois[0].Path.find("CTeConsulta"), std::string::npos) << depois[0].Path;
  EXPECT_NE(depois[1].Path.find("CTeRecepcaoSinc"), std::string::npos) << depois[1].Path;
  EXPECT_EQ(Coluna("NPROT", 642).substr(0, 4), "1352");
}

}  // namespace
}  // namespace tarvo::teste
