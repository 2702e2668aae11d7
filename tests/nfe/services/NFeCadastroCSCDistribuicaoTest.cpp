/*
 * Runs the registry query, CSC administration, document distribution and generic send against a
 * local HTTPS server with scripted answers. A test sets the answer, calls the component, then
 * checks the parsed fields, the request the server recorded, and the saved files, log lines and
 * status changes. The component, its folder and its table of services are new for each test, but
 * the server is shared by the whole process, so recorded requests are cleared and Request(0) means
 * the first one since then. Refusals come back in two ways: the registry query returns false, the
 * others raise the authority's message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/AdministrarCSCNFCe.h"
#include "nfe/services/DistribuicaoDFeNFe.h"
#include "nfe/services/NFeConsultaCadastro.h"
#include "nfe/services/NFeEnvioWebService.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/ServicosAuxiliaresTestSupport.h"
#include "nfe/services/WebServicesNFe.h"
#include "support/FormasSegredo.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;

namespace {

// Starts with a space so that it can be joined straight onto an element name.
const std::string kAtrNs = " xmlns=\"" + kNsNFe + "\"";

// Created on first use and kept until the process ends, so the tests share one port. Requests and
// answers outlive a single test for the same reason.
TStandInServer& ServidorAuxiliar() {
  static TStandInServer ws;
  return ws;
}

// Each service at the version the authorities publish for it.
void EscreverTabelaServicosAuxiliares(const std::string& arquivo) {
  // The sections separate model, state and national environment, and each key joins a service name
  // with its version. A service is found only if section, name and version match what the
  // component asks for, so a test that needs another state or version needs a line here.
  const TStandInServer& ws = ServidorAuxiliar();
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  // Both states are needed: the registry query has a body of its own for MT, and SP stands for the
  // usual one.
  for (const char* uf : {"SP", "MT"})
    f << "[NFe_" << uf << "_H]\nNfeConsultaCadastro_2.00=" << ws.URL(CaminhoStandIn("NfeConsultaCadastro")) << "\n\n";
  // Under the NFCe model, which is why the CSC tests first switch the component to moNFCe.
  f << "[NFCe_SP_H]\nAdministrarCSCNFCe_1.00=" << ws.URL(CaminhoStandIn("AdministrarCSCNFCe")) << "\n\n";
  // Distribution is looked up under AN, although the requests carry the state code 35.
  f << "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" << ws.URL(CaminhoStandIn("NFeDistribuicaoDFe")) << "\n\n";
}

class NFeServicosTest : public ::testing::Test {
protected:
  // The table is written before the component is told to load it, and the callbacks come last, so
  // the lists begin with what the test itself causes.
  void SetUp() override {
    RegistrarConversoesNFe();
    ServidorAuxiliar().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorAuxiliar());
    EscreverTabelaServicosAuxiliares(pasta.Path("servicos.ini"));
    c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("servicos.ini"));
    c->SetOnGerarLog([this](const std::string& m, bool&) { log.push_back(m); });
    // The callback hands over the base class; the cast is valid because the sender is the
    // component created above. The status is read at the moment of the change, so the list keeps
    // the order of the transitions.
    c->SetOnStatusChange([this](TZUReDFe& d) { estados.push_back(static_cast<TRAVuZEv&>(d).Status()); });
  }

  std::vector<std::string> Arquivos(const std::string& sub) const { return ArquivosEm(pasta, sub); }

  // Takes the request element out of the first recorded envelope. After a second call in the same
  // test it would still show the first, unless ClearRequests came between.
  std::string Corpo(const std::string& elemento) const {
    return ExtrairResultadoSoap(ServidorAuxiliar().Request(0).Body, {elemento});
  }

  static std::string MensagemDe(const std::function<void()>& f) { return MensagemDeErro(f); }

  // Declared before the component, hence destroyed after it: the folder is still there while the
  // component shuts down.
  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
  std::vector<std::string> log;
  std::vector<TStatusRAVuZEv> estados;
};

// ---------------------------------------------------------------------------------------------
// Registry query

std::string RetConsCad(int cStat, const std::string& xMotivo) {
  // The registration block is added for status 111 alone. With another status the answer has just
  // the heading, as in the rejection with 259.
  return "<retConsCad" + kAtrNs + " versao=\"2.00\"><infCons><verAplic>SP-NFE-1.0</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><UF>SP</UF><CNPJ>" + kCNPJIcp +
         "</CNPJ><dhCons>2025-03-10T10:00:00-03:00</dhCons><cUF>35</cUF>" +
         (cStat == 111 ? "<infCad><IE>111111111119</IE><CNPJ>" + kCNPJIcp +
                             "</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>"
                             "<xNome>EMPRESA DE TESTE LTDA</xNome><xRegApur>NORMAL</xRegApur><CNAE>4751201</CNAE>"
                             "<dIniAtiv>2001-01-01</dIniAtiv><ender><xLgr>RUA DAS NOTAS</xLgr><nro>100</nro>"
                             "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1001000</CEP>"
                             "</ender></infCad>"
                       : std::string()) +
         "</infCons></retConsCad>";
}

// The three identifiers exclude one another: setting one empties the others. An empty value is no
// choice, so SetCPF("") leaves the CNPJ in place. The service needs no component here because
// nothing is sent.
TEST(NFeConsultaCadastroEntradas, UmIdentificadorSo) {
  TNFeConsultaCadastro s(nullptr);
  s.SetIE("111111111119");
  s.SetCNPJ(kCNPJIcp);
  EXPECT_TRUE(s.IE().empty());
  EXPECT_EQ(s.CNPJ(), kCNPJIcp);
  s.SetCPF("");
  EXPECT_EQ(s.CNPJ(), kCNPJIcp);
  s.SetCPF("12345678909");
  EXPECT_TRUE(s.CNPJ().empty());
  EXPECT_EQ(s.CPF(), "12345678909");
}

TEST_F(NFeServicosTest, ConsultaCadastroComUmaInscricao) {
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaNFe("CadConsultaCadastro4", RetConsCad(111, "Consulta cadastro com uma ocorrencia")))});
  TNFeConsultaCadastro& s = c->WebServices().ConsultaCadastro();
  // With no state given the configured one is used; after the call UF() returns SP.
  s.SetUF("");
  s.SetCNPJ(kCNPJIcp);
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.UF(), "SP");
  EXPECT_EQ(s.cStat(), 111);
  EXPECT_EQ(s.cUF(), 35);
  EXPECT_EQ(s.versao(), "2.00");
  EXPECT_EQ(s.Msg(), "Consulta cadastro com uma ocorrencia");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.DhCons()), "10/03/2025 10:00");
  ASSERT_EQ(s.RetConsCad().InfCad().Count(), 1);
  EXPECT_EQ(s.RetConsCad().InfCad()[0]->xNome, "EMPRESA DE TESTE LTDA");
  EXPECT_EQ(s.RetConsCad().InfCad()[0]->cMun, 3550308);
  // Busy, then idle: the status must return to idle once the answer has been handled.
  EXPECT_EQ(estados, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stNFeCadastro, TStatusRAVuZEv::stIdle}));

  const TRecordedRequest r = ServidorAuxiliar().Request(0);
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro\"");
  // In this layout the envelope has no SOAP header. The search covers the whole body, so no other
  // element may contain that word either.
  EXPECT_EQ(r.Body.find("Header"), std::string::npos) << r.Body;
  const std::string pedido = Corpo("nfeDadosMsg");
  EXPECT_EQ(pedido, "<ConsCad" + kAtrNs + " versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>SP</UF><CNPJ>" + kCNPJIcp +
                        "</CNPJ></infCons></ConsCad>");
  std::string saida;
  // Request and answer are both held against the published schemas. This also shows that RetWS is
  // the bare retConsCad, without the SOAP element around it.
  EXPECT_EQ(ValidarComXmllint(pasta, pedido, "consCad_v2.00.xsd", &saida), 0) << saida;
  EXPECT_EQ(ValidarComXmllint(pasta, s.RetWS(), "retConsCad_v2.00.xsd", &saida), 0) << saida;

  const std::vector<std::string> salvos = Arquivos("Docs");
  // One call leaves four files. The count is fatal because the next line reads the first and the
  // last by index.
  ASSERT_EQ(salvos.size(), 4u);
  EXPECT_TRUE(EndsText("-cad-soap.xml", salvos[0]) && EndsText("-ped-cad.xml", salvos[3])) << salvos[0];
}

TEST_F(NFeServicosTest, ConsultaCadastroEmMatoGrossoUsaOCorpoProprio) {
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaNFe("CadConsultaCadastro4", RetConsCad(259, "Rejeicao: CNPJ da consulta nao cadastrado")))});
  TNFeConsultaCadastro& s = c->WebServices().ConsultaCadastro();
  // Lower case on purpose: the request must carry MT.
  s.SetUF("mt");
  s.SetIE("131234567");
  // A rejection by the authority gives false and no exception here, with the reason left in cStat
  // and Msg.
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat(), 259);
  EXPECT_EQ(s.Msg(), "Rejeicao: CNPJ da consulta nao cadastrado");
  const std::string corpo = ServidorAuxiliar().Request(0).Body;
  // For MT the operation element consultaCadastro wraps the data and holds the namespace, so
  // nfeDadosMsg carries none.
  EXPECT_NE(corpo.find("<soap12:Body><consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                       "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad"),
            std::string::npos)
      << corpo;
  EXPECT_NE(corpo.find("<UF>MT</UF><IE>131234567</IE>"), std::string::npos) << corpo;
  // The extra wrapper must not change the name of the data element kept by the service, which the
  // next query relies on.
  EXPECT_EQ(s.BodyElement(), "nfeDadosMsg");

  // Layout 3.10 keeps the usual body; the header names the state queried, not the configured one.
  ServidorAuxiliar().ClearRequests();
  c->Configuracoes().Geral().SetVersaoDF(TdfeVersaoDF::ve310);
  EXPECT_FALSE(s.Executar());
  const std::string corpo310 = ServidorAuxiliar().Request(0).Body;
  EXPECT_NE(corpo310.find("<nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro2\">"
                          "<cUF>51</cUF><versaoDados>2.00</versaoDados></nfeCabecMsg>"),
            std::string::npos)
      << corpo310;
  // Compared with the first call the wrapper is gone, the namespace is back on nfeDadosMsg, and
  // the service is CadConsultaCadastro2. The state code is 51 for MT, where the configured SP
  // would have given 35.
  EXPECT_NE(corpo310.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro2\">"
                          "<ConsCad"),
            std::string::npos)
      << corpo310;
}

// ---------------------------------------------------------------------------------------------
// CSC administration

const std::string kCSCNovo = "7A1C2E3D4F5B6A7C8E9D0F1A2B3C4D5E";
// Three different codes, so that a search can tell which of them got out: the new one comes in the
// answer, this one is sent and returned, and the configured one takes part in neither message of
// the first test.
const std::string kCSCRevogado = "0F9E8D7C6B5A49382716A5B4C3D2E1F0";
const std::string kCSCConfigurado = "C0D1E2F3A4B5C6D7E8F9A0B1C2D3E4F5";

// dados goes in as it is after xMotivo, so a caller can pass no code, one or several.
std::string RetAdmCsc(int indOp, int cStat, const std::string& xMotivo, const std::string& dados) {
  return "<retAdmCscNFCe" + kAtrNs + " versao=\"1.00\"><tpAmb>2</tpAmb><indOp>" + std::to_string(indOp) +
         "</indOp><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo>" + dados +
         "</retAdmCscNFCe>";
}

TEST_F(NFeServicosTest, CSCRevogadoENovoMascaradosNosArquivos) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  c->Configuracoes().Geral().SetCSC(kCSCConfigurado);
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe(
      "CscNFCe",
      RetAdmCsc(3, 152, "Revogacao de CSC realizada com sucesso",
                "<dadosCsc><idCsc>000002</idCsc><codigoCsc>" + kCSCRevogado + "</codigoCsc></dadosCsc>"
                "<dadosCsc><idCsc>000003</idCsc><codigoCsc>" + kCSCNovo + "</codigoCsc></dadosCsc>"),
      "admCscNFCeResult"))});
  // The identifier 2 is sent as 000002, together with the code to revoke.
  ASSERT_TRUE(c->AdministrarCSC("11222333", TdfeIndOperacao::ioRevogaCSC, 2, kCSCRevogado));

  TAdministrarCSCNFCe& s = c->WebServices().AdministrarCSCNFCe();
  EXPECT_EQ(s.retAdmCSCNFCe().cStat, 152);
  EXPECT_EQ(s.retAdmCSCNFCe().indOP, TdfeIndOperacao::ioRevogaCSC);
  ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.Count(), 2);
  // The caller gets the real code. Masking applies to what is written down, not to the parsed
  // answer.
  EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc[1]->codigoCsc, kCSCNovo);
  EXPECT_EQ(s.Msg(), "Revogacao de CSC realizada com sucesso");

  // The header is kept in layout 4.00; the request carries the code to revoke.
  const TRecordedRequest r = ServidorAuxiliar().Request(0);
  // The value keeps its quotation marks, which are part of the header.
  EXPECT_EQ(r.Header("SOAPAction").value_or(""), "\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe/admCscNFCe\"");
  EXPECT_NE(r.Body.find("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe\">"
                        "<cUF>35</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg></soap12:Header>"),
            std::string::npos)
      << r.Body;
  EXPECT_EQ(Corpo("nfeDadosMsg"), "<admCscNFCe" + kAtrNs + " versao=\"1.00\"><tpAmb>2</tpAmb><indOp>3</indOp>"
                                  "<raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000002</idCsc><codigoCsc>" +
                                      kCSCRevogado + "</codigoCsc></dadosCsc></admCscNFCe>");
  EXPECT_EQ(s.HeaderElement(), "nfeCabecMsg");

  const std::vector<std::string> salvos = Arquivos("Docs");
  ASSERT_EQ(salvos.size(), 4u);
  for (const std::string& n : salvos) {
    SCOPED_TRACE(n);
    const std::string conteudo = ReadTestFile(pasta.Path("Docs/" + n));
    // The configured code is looked for too, although this exchange does not send it.
    for (const std::string& codigo : {kCSCNovo, kCSCRevogado, kCSCConfigurado})
      EXPECT_EQ(conteudo.find(codigo), std::string::npos) << conteudo;
    // Without this check a file that had lost the element altogether would pass the search above.
    // The mask must be there in all four, requests and answers alike.
    EXPECT_NE(conteudo.find("<codigoCsc>****</codigoCsc>"), std::string::npos) << conteudo;
  }
  // The log is held to the same rule as the files.
  for (const std::string& linha : log)
    for (const std::string& codigo : {kCSCNovo, kCSCRevogado}) EXPECT_EQ(linha.find(codigo), std::string::npos) << linha;
}

// The code to revoke and the configured one reach no saved file in any form an answer may carry
// them in.
TEST_F(NFeServicosTest, CSCEmNenhumaFormaNosArquivos) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  c->Configuracoes().Geral().SetCSC(kCSCConfigurado);
  std::vector<TFormaSegredoTeste> formas;
  std::string blocos;
  for (const std::string& codigo : {kCSCConfigurado, kCSCRevogado})
    for (const TFormaSegredoTeste& f : FormasDeSegredo(codigo)) {
      // CDATA lets a form pass through the XML unchanged whatever markup characters it holds. The
      // element is xObs and not codigoCsc, so masking by element name would not find these; the
      // values themselves have to be recognised.
      blocos += "<xObs><![CDATA[" + f.Texto + "]]></xObs>";
      formas.push_back(f);
    }
  std::string ret = RetAdmCsc(3, 152, "Revogacao de CSC realizada com sucesso", "");
  // Puts the blocks just before the last closing tag, inside the answer, so the document stays
  // well formed.
  ret.insert(ret.rfind("</retAdmCscNFCe>"), blocos);
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("CscNFCe", ret, "admCscNFCeResult"))});
  ASSERT_TRUE(c->AdministrarCSC("11222333", TdfeIndOperacao::ioRevogaCSC, 2, kCSCRevogado));
  // An empty folder would make the next check pass without proving anything.
  EXPECT_EQ(Arquivos("Docs").size(), 4u);
  // Returns the places where a form was found, so a failure shows them; the expected list is
  // empty.
  EXPECT_EQ(FormasNosArquivos(pasta.Path("Docs"), formas), std::vector<std::string>{});
}

// An answer sent as escaped text reaches the saved envelope unparsed; its codes are masked too.
TEST_F(NFeServicosTest, CSCEmRespostaEscapadaTambemMascarado) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  std::string ret = RetAdmCsc(1, 150, "Consulta realizada", "<dadosCsc><idCsc>000003</idCsc><codigoCsc>" + kCSCNovo +
                                                                "</codigoCsc></dadosCsc>");
  // The text has no ampersand of its own, so replacing the two brackets is enough and nothing is
  // escaped twice.
  ret = StringReplace(StringReplace(ret, "<", "&lt;"), ">", "&gt;");
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("CscNFCe", ret, "admCscNFCeResult"))});
  ASSERT_TRUE(c->AdministrarCSC("11222333", TdfeIndOperacao::ioConsultaCSC, 0, ""));
  // The escaped answer is still understood: the code is read from it in full, while the files
  // below must not show it.
  EXPECT_EQ(c->WebServices().AdministrarCSCNFCe().retAdmCSCNFCe().dadosCsc[0]->codigoCsc, kCSCNovo);
  // A query sends no dadosCsc, even though an identifier and a code, 0 and empty, are passed in.
  EXPECT_EQ(Corpo("nfeDadosMsg").find("dadosCsc"), std::string::npos);
  for (const std::string& n : Arquivos("Docs")) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadTestFile(pasta.Path("Docs/" + n)).find(kCSCNovo), std::string::npos);
  }
}

// An answer under an element the service does not look for is reported with its text, codes
// masked: the message goes to the log.
TEST_F(NFeServicosTest, CSCEmRespostaInesperadaMascaradoNoErro) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe(
      "CscNFCe", RetAdmCsc(1, 150, "Consulta realizada", "<dadosCsc><idCsc>000003</idCsc><codigoCsc>" + kCSCNovo +
                                                             "</codigoCsc></dadosCsc>"),
      "nfeResultMsg"))});
  // The result comes under nfeResultMsg where admCscNFCeResult is expected, so the call ends in an
  // exception whose message quotes the answer.
  const std::string erro = MensagemDe([&] { c->AdministrarCSC("11222333", TdfeIndOperacao::ioConsultaCSC, 0, ""); });
  EXPECT_TRUE(StartsStr("Erro ao obter resposta do webservice.\r\n", erro)) << erro;
  EXPECT_NE(erro.find("<codigoCsc>****</codigoCsc>"), std::string::npos) << erro;
  EXPECT_EQ(erro.find(kCSCNovo), std::string::npos) << erro;
  // Fatal when empty, since the loop below would then check nothing.
  ASSERT_FALSE(log.empty());
  for (const std::string& linha : log) EXPECT_EQ(linha.find(kCSCNovo), std::string::npos) << linha;
}

// Unlike the registry query, a refusal here is raised: the message is the authority's xMotivo
// alone, and the log gets the same text after ERRO.
TEST_F(NFeServicosTest, CSCRecusadoVaiParaOErro) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaNFe("CscNFCe", RetAdmCsc(2, 462, "Rejeicao: Ja existe CSC ativo", ""), "admCscNFCeResult"))});
  EXPECT_EQ(MensagemDe([&] { c->AdministrarCSC("11222333", TdfeIndOperacao::ioNovoCSC, 0, ""); }),
            "Rejeicao: Ja existe CSC ativo");
  EXPECT_NE(std::find(log.begin(), log.end(), "ERRO: Rejeicao: Ja existe CSC ativo"), log.end());
}

// ---------------------------------------------------------------------------------------------
// Distribution

std::string Chave(std::int64_t numero) {
  // Only the number varies, so Chave(1) and Chave(2) are two notes of one issuer in the same
  // month, and the function returns the same key each time.
  return GerarChaveAcesso(35, EncodeDate(2025, 3, 10), kCNPJIcp, 1, numero, 1, 12345678, 55);
}

// A summary of a note. Its name has an escaped ampersand, which has to survive packing and
// reading.
std::string ResNFe(const std::string& chave) {
  return "<resNFe" + kAtrNs + " versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>" + kCNPJIcp +
         "</CNPJ><xNome>Fornecedor &amp; Cia</xNome><IE>111111111119</IE><dhEmi>2025-03-10T10:20:30-03:00</dhEmi>"
         "<tpNF>1</tpNF><vNF>1234.56</vNF><digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal>"
         "<dhRecbto>2025-03-10T10:21:00-03:00</dhRecbto><nProt>135250000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// The event type and sequence end up in the file name: 210210, the key, then 01 for sequence 1.
std::string ResEvento(const std::string& chave) {
  return "<resEvento" + kAtrNs + " versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>" + kCNPJIcp + "</CNPJ><chNFe>" + chave +
         "</chNFe><dhEvento>2025-04-02T09:00:00-03:00</dhEvento><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<xEvento>Ciencia da Operacao</xEvento><dhRecbto>2025-04-02T09:00:01-03:00</dhRecbto>"
         "<nProt>891250000000001</nProt></resEvento>";
}

// A full note with its protocol, cut down to a few fields. It belongs to a different key from the
// summary and the event, so its file cannot be confused with theirs.
std::string ProcNFe(const std::string& chave) {
  return "<nfeProc" + kAtrNs + " versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
         "\" versao=\"4.00\"><ide><dhEmi>2025-02-01T08:00:00-03:00</dhEmi><tpNF>0</tpNF></ide>"
         "<emit><CNPJ>" + kCNPJIcp + "</CNPJ><xNome>Fornecedor</xNome><IE>111111111119</IE></emit>"
         "<total><ICMSTot><vNF>99.90</vNF></ICMSTot></total></infNFe></NFe>"
         "<protNFe versao=\"4.00\"><infProt><digVal>dv=</digVal><dhRecbto>2025-02-01T08:01:00-03:00</dhRecbto>"
         "<nProt>135250000000002</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>";
}

// Packs a document as the service delivers it: compressed with gzip first, then Base64. The schema
// attribute tells the reader which kind of document is inside.
std::string DocZip(const std::string& nsu, const std::string& schema, const std::string& xml) {
  return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + EncodeBase64(CompactarGZip(xml)) + "</docZip>";
}

// With no documents the batch element is left out altogether instead of being written empty.
// ultNSU 3 and maxNSU 9 are the same in each answer.
std::string RetDist(int cStat, const std::string& xMotivo, const std::string& docs) {
  return "<retDistDFeInt" + kAtrNs + " versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.7.6</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><dhResp>2025-04-02T10:30:00-03:00</dhResp><ultNSU>000000000000003</ultNSU>"
         "<maxNSU>000000000000009</maxNSU>" +
         (docs.empty() ? std::string() : "<loteDistDFeInt>" + docs + "</loteDistDFeInt>") + "</retDistDFeInt>";
}

class NFeDistribuicaoTest : public NFeServicosTest {
protected:
  void SetUp() override {
    // Comes first because it creates the component configured below.
    NFeServicosTest::SetUp();
    TArquivosConfNFe& a = c->Configuracoes().Arquivos();
    // Together the settings give paths such as Down/<CNPJ>/Down/<key>-nfe.xml: the chosen folder,
    // the issuer, then a folder named for the kind of file.
    a.DownloadDFe().SetPathDownload(pasta.Path("Down"));
    a.SetSepararPorCNPJ(true);
    a.SetAdicionarLiteral(true);
    k1 = Chave(1);
    k2 = Chave(2);
    // Three documents of three kinds: the summary and an event for the first key, the full note
    // for the second.
    resposta = RetDist(138, "Documento(s) localizado(s)",
                       DocZip("000000000000001", "resNFe_v1.01.xsd", ResNFe(k1)) +
                           DocZip("000000000000002", "resEvento_v1.01.xsd", ResEvento(k1)) +
                           DocZip("000000000000003", "procNFe_v4.00.xsd", ProcNFe(k2)));
  }
  std::string k1, k2, resposta;
};

TEST_F(NFeDistribuicaoTest, RespostaDesempacotadaEmArquivosEPastas) {
  std::string saida;
  // Confirms that the scripted answer itself fits the schema before it is used. The packed
  // documents are Base64 text at this level, so their contents are not checked here.
  ASSERT_EQ(ValidarComXmllint(pasta, resposta, "retDistDFeInt_v1.01.xsd", &saida), 0) << saida;
  struct Caso {
    // When false, the event is unpacked and listed but no file is written for it.
    bool SalvarEvento;
    std::vector<std::string> Gravados;
  } casos[] = {
      {false, {kCNPJIcp + "/Down/" + k1 + "-resNFe.xml", kCNPJIcp + "/Down/" + k2 + "-nfe.xml"}},
      {true,
       {kCNPJIcp + "/Down/" + k1 + "-resNFe.xml", kCNPJIcp + "/Down/" + k2 + "-nfe.xml",
        kCNPJIcp + "/Evento/ManifDestCiencia/210210" + k1 + "01-resEventoNFe.xml"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.SalvarEvento ? "com eventos" : "sem eventos");
    // Both rounds use the same folder. Files from the first would otherwise be counted in the
    // second.
    fs::remove_all(pasta.Path("Down"));
    ServidorAuxiliar().ClearRequests();
    ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeDistribuicaoDFe", resposta,
                                                                     "nfeDistDFeInteresseResult"))});
    c->Configuracoes().Arquivos().SetSalvarEvento(k.SalvarEvento);
    // The "0" is padded to fifteen digits in the request, as checked at the end of the loop.
    ASSERT_TRUE(c->DistribuicaoDFePorUltNSU(35, kCNPJIcp, "0"));

    TDistribuicaoDFe& s = c->WebServices().DistribuicaoDFe();
    EXPECT_EQ(s.retDistDFeInt().cStat, 138);
    EXPECT_EQ(s.Msg(), "Documento(s) localizado(s)");
    // Every document is listed, saved or not.
    EXPECT_EQ(s.ListaArqs(), (std::vector<std::string>{
                                 pasta.Path("Down/" + kCNPJIcp + "/Down/" + k1 + "-resNFe.xml"),
                                 pasta.Path("Down/" + kCNPJIcp + "/Evento/ManifDestCiencia/210210" + k1 + "01-resEventoNFe.xml"),
                                 pasta.Path("Down/" + kCNPJIcp + "/Down/" + k2 + "-nfe.xml")}));
    // After several documents the single name is that of the last one.
    EXPECT_EQ(s.NomeArq(), s.ListaArqs().back());

    std::vector<std::string> esperados = k.Gravados;
    // The folder listing comes sorted, so the expected names are sorted before the comparison.
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(Arquivos("Down"), esperados);
    // The saved file is the unpacked document, character for character, with an XML declaration
    // put in front.
    EXPECT_EQ(ReadTestFile(pasta.Path("Down/" + kCNPJIcp + "/Down/" + k2 + "-nfe.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ProcNFe(k2));

    const TRecordedRequest r = ServidorAuxiliar().Request(0);
    EXPECT_EQ(r.Header("SOAPAction").value_or(""),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse\"");
    EXPECT_EQ(r.Body.find("Header"), std::string::npos) << r.Body;
    const std::string pedido = Corpo("nfeDadosMsg");
    EXPECT_NE(pedido.find("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"), std::string::npos) << pedido;
    EXPECT_EQ(ValidarComXmllint(pasta, pedido, "distDFeInt_v1.01.xsd", &saida), 0) << saida;
  }
}

TEST_F(NFeDistribuicaoTest, ConsultaPorNSUMesmoComChave) {
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe(
      "NFeDistribuicaoDFe", RetDist(137, "Nenhum documento localizado", ""), "nfeDistDFeInteresseResult"))});
  // Both an NSU and a key are given and the NSU wins. It is trimmed and padded, so " 42 " becomes
  // 000000000000042. Status 137, nothing found, still counts as success.
  ASSERT_TRUE(c->DistribuicaoDFe(35, kCNPJIcp, "", " 42 ", k1));
  const std::string pedido = Corpo("nfeDadosMsg");
  EXPECT_EQ(pedido, "<distDFeInt" + kAtrNs + " versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>" + kCNPJIcp +
                        "</CNPJ><consNSU><NSU>000000000000042</NSU></consNSU></distDFeInt>");
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, pedido, "distDFeInt_v1.01.xsd", &saida), 0) << saida;
  EXPECT_TRUE(c->WebServices().DistribuicaoDFe().ListaArqs().empty());

  // By key when no NSU is given.
  ServidorAuxiliar().ClearRequests();
  // No new answer is set: the one from the first call keeps being served after ClearRequests,
  // which drops the requests alone.
  ASSERT_TRUE(c->DistribuicaoDFePorChaveNFe(35, kCNPJIcp, k1));
  EXPECT_NE(Corpo("nfeDadosMsg").find("<consChNFe><chNFe>" + k1 + "</chNFe></consChNFe>"), std::string::npos);
}

TEST_F(NFeDistribuicaoTest, RecusaVaiParaOErro) {
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe(
      "NFeDistribuicaoDFe", RetDist(656, "Rejeicao: Consumo Indevido", ""), "nfeDistDFeInteresseResult"))});
  EXPECT_EQ(MensagemDe([&] { c->DistribuicaoDFePorNSU(35, kCNPJIcp, "1"); }), "Rejeicao: Consumo Indevido");
  // The parsed answer stays available after the exception, so a caller can still look at the
  // status code.
  EXPECT_EQ(c->WebServices().DistribuicaoDFe().retDistDFeInt().cStat, 656);
  // The status must be idle again on the error path too.
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

// ---------------------------------------------------------------------------------------------
// Generic send

TEST_F(NFeServicosTest, EnvioGenericoSoPorHttps) {
  TNFeEnvioWebService& s = c->WebServices().EnvioWebService();
  const std::string pedido = "<consStatServ" + kAtrNs + " versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                             "<xServ>STATUS</xServ></consStatServ>";
  // Given with an XML declaration, which cannot stand inside another element. The body checked at
  // the end has the request without it.
  s.SetXMLEnvio("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + pedido);
  s.SetSoapActionEnvio("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");

  // The first address is plain http on the port where the server really listens, so a request sent
  // by mistake would reach it and show in the count below.
  for (const std::string& url : {std::string("http://127.0.0.1:") + std::to_string(ServidorAuxiliar().Port()) + "/ws/x.asmx",
                                 std::string("ftp://127.0.0.1/x"), std::string("")}) {
    SCOPED_TRACE(url);
    s.SetURLEnvio(url);
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }),
              "Endereço recusado para o envio: " + url + " (somente endereços https são aceitos)");
  }
  // Refused before any connection is made, not after a failed one.
  EXPECT_EQ(ServidorAuxiliar().RequestCount(), 0u);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);

  const std::string ret = "<retConsStatServ" + kAtrNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                          "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
  ServidorAuxiliar().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", ret))});
  s.SetURLEnvio(ServidorAuxiliar().URL("/ws/generico.asmx"));
  // Drops whatever the refused attempts recorded, so the list shows this call alone.
  estados.clear();
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.Versao(), "4.00");
  // The result keeps its outer nfeResultMsg. The service does not know which answer to expect, so
  // it returns the element whole, where the registry query returned the inner document.
  EXPECT_EQ(s.RetWS(), "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" + ret +
                           "</nfeResultMsg>");
  EXPECT_EQ(estados, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stEnvioWebService, TStatusRAVuZEv::stIdle}));
  const TRecordedRequest r = ServidorAuxiliar().Request(0);
  EXPECT_EQ(r.Path, "/ws/generico.asmx");
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
  // The namespace of nfeDadosMsg is the SOAP action without its last part, nfeStatusServicoNF.
  EXPECT_NE(r.Body.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" +
                        pedido + "</nfeDadosMsg></soap12:Body>"),
            std::string::npos)
      << r.Body;
  // Nothing of the generic send is saved.
  EXPECT_TRUE(Arquivos("Docs").empty());
}

}  // namespace
