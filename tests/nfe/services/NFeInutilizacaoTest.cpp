#include "nfe/services/NFeInutilizacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/ServicosAuxiliaresTestSupport.h"
#include "nfe/services/WebServicesNFe.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;

namespace {

// Has no accents and is well over the 15-character minimum, so the same text can be expected
// unchanged in the request, the service object and the document read back.
const std::string kJustificativa = "Numeracao pulada por falha do sistema";

// Builds an answer whose state, year and range are fixed: it says state 35 and numbers 101 to 110
// whatever was asked, so tests must not compare it with a different request. Passing false for
// comProtocolo leaves out both the range group and the protocol number, the shape used for
// refusals. Both shapes are validated against the answer schema, so the order of the elements
// matters.
std::string RetInutNFe(int cStat, const std::string& xMotivo, bool comProtocolo = true) {
  std::string r = "<retInutNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><infInut Id=\"ID135240000012345\"><tpAmb>2</tpAmb>"
                  "<verAplic>SP_NFE_PL_010</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
                  "</xMotivo><cUF>35</cUF>";
  if (comProtocolo)
    r += "<ano>24</ano><CNPJ>" + kCNPJIcp + "</CNPJ><mod>55</mod><serie>1</serie><nNFIni>101</nNFIni><nNFFin>110</nNFFin>";
  r += "<dhRecbto>2024-05-10T14:30:00-03:00</dhRecbto>";
  if (comProtocolo) r += "<nProt>135240000012345</nProt>";
  return r + "</infInut></retInutNFe>";
}

TScriptedAnswer Resposta(const std::string& ret) {
  return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeInutilizacao4", ret));
}

// Created on first use and kept until the program ends, so requests recorded by one test are still
// there for the next one unless cleared.
TStandInServer& ServidorInutilizacao() {
  static TStandInServer ws;
  return ws;
}

// The range and the justification travel as the authority has them in its own address table.
void EscreverTabelaInutilizacao(const std::string& arquivo) {
  // The stream closes when the function returns, so the table is complete on disk before SetUp
  // gives its path to the component.
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  for (const char* secao : {"NFe_SP_H", "NFCe_SP_H", "NFe_MT_H"})
    f << "[" << secao << "]\nNfeInutilizacao_4.00=" << ServidorInutilizacao().URL(CaminhoStandIn("NfeInutilizacao")) << "\n\n";
}

class NFeInutilizacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Without this, Request(0) could be an earlier test's message and the checks on RequestCount
    // would depend on the order of the tests.
    ServidorInutilizacao().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorInutilizacao());
    EscreverTabelaInutilizacao(pasta.Path("servicos-inu.ini"));
    c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("servicos-inu.ini"));
    c->Configuracoes().Arquivos().SetPathInu(pasta.Path("Inu"));
    c->Configuracoes().Geral().SetSSLXmlSignLib(xsLibXml2);
    // The sender is the component created above, which makes the downcast valid. Every change is
    // recorded, so a test can compare the full sequence of states.
    c->SetOnStatusChange([this](TZUReDFe& d) { estados.push_back(static_cast<TRAVuZEv&>(d).Status()); });
    // Leaves the bool argument untouched, so a refusal still ends in an exception; the test of the
    // handled refusal installs another handler.
    c->SetOnGerarLog([this](const std::string& m, bool&) { log.push_back(m); });
  }

  std::vector<std::string> Arquivos(const std::string& sub) const { return ArquivosEm(pasta, sub); }

  // Reads the first request since SetUp, so it needs a call that has already reached the server.
  std::string Recebido() const { return ExtrairResultadoSoap(ServidorInutilizacao().Request(0).Body, {"nfeDadosMsg"}); }

  static std::string MensagemDe(const std::function<void()>& f) { return MensagemDeErro(f); }

  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
  std::vector<TStatusRAVuZEv> estados;
  std::vector<std::string> log;
};

TEST_F(NFeInutilizacaoTest, FaixaInutilizadaComPedidoAssinadoEProcessadoSalvo) {
  ServidorInutilizacao().SetAnswers({Resposta(RetInutNFe(102, "Inutilizacao de numero homologado"))});
  // The CNPJ is punctuated, the justification padded with spaces and the year given in four
  // digits; the expectations below hold the cleaned forms: digits only, trimmed text and year 24.
  ASSERT_TRUE(c->Inutilizar("11.222.333/0001-81", "  " + kJustificativa + " ", 2024, 1, 101, 110));

  TNFeInutilizacao& s = c->WebServices().Inutilizacao();
  // After the letters ID come state 35, year 24, the 14 digits of the CNPJ, model 55, series 001,
  // first number 000000101 and last number 000000110, zero-padded to fixed widths.
  const std::string id = "ID35241122233300018155001000000101000000110";
  EXPECT_EQ(s.ID(), id);
  EXPECT_EQ(s.cStat(), 102);
  EXPECT_EQ(s.Protocolo(), "135240000012345");
  EXPECT_EQ(s.Msg(), "Inutilizacao de numero homologado");
  EXPECT_EQ(s.Justificativa(), kJustificativa);
  // The answer says 14:30:00-03:00, and the clock time is expected just as written there.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", s.dhRecbto()), "10/05/2024 14:30:00");
  EXPECT_EQ(estados, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stNFeInutilizacao, TStatusRAVuZEv::stIdle}));

  ASSERT_EQ(ServidorInutilizacao().RequestCount(), 1u);
  const TRecordedRequest r = ServidorInutilizacao().Request(0);
  EXPECT_EQ(r.Path, "/ws/NfeInutilizacao.asmx");
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF\"");
  EXPECT_EQ(r.Body.find("Header"), std::string::npos) << r.Body;

  // The signed request: the stand-in's copy verifies and validates.
  const std::string pedido = Recebido();
  // Searched as one unbroken string, so a changed order, an extra element or whitespace between
  // elements fails the test.
  EXPECT_NE(pedido.find("<infInut Id=\"" + id + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"
                        "<ano>24</ano><CNPJ>" + kCNPJIcp + "</CNPJ><mod>55</mod><serie>1</serie><nNFIni>101</nNFIni>"
                        "<nNFFin>110</nNFFin><xJust>" + kJustificativa + "</xJust></infInut>"),
            std::string::npos)
      << pedido;
  std::string saida;
  WriteTestFile(pasta.Path("inut.xml"), pedido);
  // The signature refers to the element by its Id, and without a DTD xmlsec1 has to be told which
  // attribute of infInut is the identifier.
  EXPECT_EQ(Executar("xmlsec1 --verify --trusted-pem '" + TTestCertificates::Get().CA() +
                         "' --id-attr:Id infInut '" + pasta.Path("inut.xml") + "'",
                     &saida),
            0)
      << saida;
  EXPECT_EQ(ValidarComXmllint(pasta, pedido, "inutNFe_v4.00.xsd", &saida), 0) << saida;
  EXPECT_EQ(ValidarComXmllint(pasta, s.RetWS(), "retInutNFe_v4.00.xsd", &saida), 0) << saida;

  // The processed document, in the invalidation folder under the Id's digits.
  EXPECT_EQ(s.NomeArquivo(), pasta.Path("Inu/" + id.substr(2) + "-procInutNFe.xml"));
  ASSERT_TRUE(fs::exists(s.NomeArquivo()));
  const std::string proc = ReadTestFile(s.NomeArquivo());
  EXPECT_EQ(proc, s.XML_ProcInutNFe());
  // Finding the text at position 0 means "starts with": the signed request must follow the root
  // element directly.
  EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" xmlns=\"" + kNsNFe +
                           "\"><inutNFe",
                       0),
            0u)
      << proc;
  EXPECT_EQ(ValidarComXmllint(pasta, proc, "procInutNFe_v4.00.xsd", &saida), 0) << saida;
  WriteTestFile(pasta.Path("proc.xml"), proc);
  // Verified again because the request now sits inside another root, and a change to its content
  // or namespaces while wrapping it would break the signature.
  EXPECT_EQ(Executar("xmlsec1 --verify --trusted-pem '" + TTestCertificates::Get().CA() +
                         "' --id-attr:Id infInut '" + pasta.Path("proc.xml") + "'",
                     &saida),
            0)
      << saida;

  // Request and answer saved under the same digits.
  const std::string p = id.substr(2);
  // The whole list is compared, so an unexpected extra file in the folder fails too. The soap
  // names come first because "-" sorts before ".".
  EXPECT_EQ(Arquivos("Docs"), (std::vector<std::string>{p + "-inu-soap.xml", p + "-inu.xml", p + "-ped-inu-soap.xml",
                                                       p + "-ped-inu.xml"}));

  // The component's request reads the processed document back.
  TinutNFe& inut = c->InutNFe();
  ASSERT_TRUE(inut.LerXML(s.NomeArquivo()));
  EXPECT_EQ(inut.ID, id);
  EXPECT_EQ(inut.CNPJ, kCNPJIcp);
  EXPECT_EQ(inut.serie, 1);
  EXPECT_EQ(inut.nNFFin, 110);
  EXPECT_EQ(inut.signature.URI, "#" + id);
  EXPECT_FALSE(inut.signature.SignatureValue.empty());
  EXPECT_EQ(inut.RetInutNFe.nProt, "135240000012345");
  EXPECT_EQ(inut.RetInutNFe.cStat, 102);
  // The scripted answer carries no justification, so this value can only have come from the
  // request half of the processed document.
  EXPECT_EQ(inut.RetInutNFe.xJust, kJustificativa);
}

// Code 563 lies between success and refusal: the call throws the authority's message, yet the
// processed document is built and saved. The year is passed as 24 here, and the request still goes
// out.
TEST_F(NFeInutilizacaoTest, Resposta563GuardaOProcessadoMasNaoEhSucesso) {
  ServidorInutilizacao().SetAnswers({Resposta(RetInutNFe(563, "Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa"))});
  const std::string msg = MensagemDe([&] { c->Inutilizar(kCNPJIcp, kJustificativa, 24, 1, 101, 110); });
  EXPECT_EQ(msg, "Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa");
  EXPECT_NE(std::find(log.begin(), log.end(), "ERRO: " + msg), log.end());

  TNFeInutilizacao& s = c->WebServices().Inutilizacao();
  EXPECT_EQ(s.cStat(), 563);
  EXPECT_FALSE(s.XML_ProcInutNFe().empty());
  EXPECT_TRUE(fs::exists(s.NomeArquivo())) << s.NomeArquivo();
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, s.XML_ProcInutNFe(), "procInutNFe_v4.00.xsd", &saida), 0) << saida;
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeInutilizacaoTest, FaixaRecusadaNaoGeraProcessado) {
  struct Caso {
    int cStat;
    const char* xMotivo;
  } casos[] = {{241, "Rejeicao: Um numero da faixa ja foi utilizado"}, {215, "Rejeicao: Falha no schema XML"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.cStat);
    // Both cases run on the same component, so the empty protocol and document are also checked on
    // a service object that has already been used.
    ServidorInutilizacao().SetAnswers({Resposta(RetInutNFe(k.cStat, k.xMotivo, false))});
    EXPECT_EQ(MensagemDe([&] { c->Inutilizar(kCNPJIcp, kJustificativa, 2024, 1, 101, 110); }), k.xMotivo);
    TNFeInutilizacao& s = c->WebServices().Inutilizacao();
    EXPECT_EQ(s.cStat(), k.cStat);
    EXPECT_TRUE(s.Protocolo().empty());
    EXPECT_TRUE(s.XML_ProcInutNFe().empty());
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, s.RetWS(), "retInutNFe_v4.00.xsd", &saida), 0) << saida;
  }
  // Checked after the loop, so it covers both refusals.
  EXPECT_TRUE(Arquivos("Inu").empty());
}

TEST_F(NFeInutilizacaoTest, RecusaTratadaPeloLogNaoEhSucesso) {
  c->SetOnGerarLog([this](const std::string& m, bool& tratado) {
    log.push_back(m);
    // Marking the message as handled turns the exception into a false return; the message still
    // reaches the log.
    tratado = true;
  });
  ServidorInutilizacao().SetAnswers({Resposta(RetInutNFe(241, "Rejeicao: Um numero da faixa ja foi utilizado", false))});
  EXPECT_FALSE(c->Inutilizar(kCNPJIcp, kJustificativa, 2024, 1, 101, 110));
  EXPECT_NE(std::find(log.begin(), log.end(), "ERRO: Rejeicao: Um numero da faixa ja foi utilizado"), log.end());
}

// In Mato Grosso a CPF goes into the Id behind "000" and into its own element, which that
// state's schema takes.
TEST_F(NFeInutilizacaoTest, CPFEmMatoGrosso) {
  ServidorInutilizacao().SetAnswers({Resposta(RetInutNFe(102, "Inutilizacao de numero homologado"))});
  c->Configuracoes().WebServices().SetUF("MT");
  ASSERT_TRUE(c->Inutilizar("123.456.789-09", kJustificativa, 2024, 3, 7, 7));
  // State 51, year 24, then 000 and the 11 digits of the CPF filling the 14 places of a CNPJ,
  // model 55, series 003, and number 7 as both ends of a one-number range.
  EXPECT_EQ(c->WebServices().Inutilizacao().ID(), "ID51240001234567890955003000000007000000007");
  const std::string pedido = Recebido();
  EXPECT_NE(pedido.find("<cUF>51</cUF><ano>24</ano><CPF>12345678909</CPF>"), std::string::npos) << pedido;
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, pedido, "MT_inutNFe_v4.00.xsd", &saida), 0) << saida;
}

TEST_F(NFeInutilizacaoTest, VerificacoesAntesDoEnvio) {
  // Each case breaks one rule and keeps the other values valid, so the message shows which check
  // fired. "Inutilização o" is 14 characters once trimmed but 16 bytes in UTF-8, so a check that
  // counted bytes would let it through. 1000000000 still fits an int but needs ten digits where
  // the Id has nine.
  struct Caso {
    const char* Nome;
    std::string CNPJ, Justificativa;
    int Modelo, Serie, Inicial, Final;
    std::string Mensagem;
  } casos[] = {
      {"CNPJ invalido", "11.222.333/0001-82", kJustificativa, 55, 1, 1, 2, "CNPJ: 11222333000182, inválido."},
      {"sem justificativa", kCNPJIcp, "   ", 55, 1, 1, 2,
       "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"},
      {"justificativa de 14 caracteres", kCNPJIcp, " Inutilização o ", 55, 1, 1, 2,
       "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"},
      {"modelo que nao e NF-e", kCNPJIcp, kJustificativa, 57, 1, 1, 2, "Modelo Inválido: 57"},
      {"serie de quatro digitos", kCNPJIcp, kJustificativa, 55, 1000, 1, 2,
       "Inutilização recusada: série 1000 não cabe em 3 dígitos"},
      {"numero de dez digitos", kCNPJIcp, kJustificativa, 55, 1, 1, 1000000000,
       "Inutilização recusada: número final 1000000000 não cabe em 9 dígitos"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.Nome);
    EXPECT_EQ(MensagemDe([&] {
                // Calls the service level directly because Inutilizar takes no model, which the
                // case with model 57 needs.
                c->WebServices().Inutiliza(k.CNPJ, k.Justificativa, 2024, k.Modelo, k.Serie, k.Inicial, k.Final);
              }),
              k.Mensagem);
    EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
  }
  // None of the cases may reach the server, so the checks have to run before anything is sent.
  EXPECT_EQ(ServidorInutilizacao().RequestCount(), 0u);

  // Fifteen characters, accents counted once each, are enough.
  TNFeInutilizacao& s = c->WebServices().Inutilizacao();
  s.SetJustificativa(" Inutilização ok ");
  EXPECT_EQ(s.Justificativa(), "Inutilização ok");
}

}  // namespace
