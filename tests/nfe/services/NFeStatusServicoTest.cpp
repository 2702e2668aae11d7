/*
 * Drives the NF-e status query from configuration to saved files and checks both ends of the
 * exchange. A fixture test configures the component, scripts the server's answer, calls Executar,
 * then compares the recorded request, the fields read back, the status changes or the files under
 * Docs. The server is shared by the whole run, while the component and its folder are new for each
 * test, so answers must be scripted before the call that consumes them. A separate plain test
 * checks the correction of the receipt time by arithmetic alone, without server or component.
 */
#include "nfe/services/NFeStatusServico.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/WebServicesNFe.h"
#include "support/FormasSegredo.h"
#include "support/IntegradorGravador.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;

namespace {


// Builds the message by plain concatenation: xMotivo is not escaped, so callers must pass text
// that is already valid in XML. Version 4.00, tpAmb 2 and cUF 35 are fixed, also for the tests
// that send layout 3.10 or ask for another state.
std::string RetConsStatServ(int cStat, const std::string& xMotivo, int tMed = 1,
                            const std::string& dhRecbto = "2025-03-10T10:00:00-03:00") {
  return "<retConsStatServ xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
         "<dhRecbto>" + dhRecbto + "</dhRecbto><tMed>" + std::to_string(tMed) + "</tMed></retConsStatServ>";
}

// Created on first use and kept until the program ends, so what one test leaves in it is still
// there for the next.
TStandInServer& ServidorStatus() {
  static TStandInServer ws;
  return ws;
}

class NFeStatusServicoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Without this, RequestCount and Request(0) would still see the calls of earlier tests.
    ServidorStatus().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorStatus());
    // The downcast holds because the handler is set on c, which is a TRAVuZEv. It is set after the
    // component is built, so estados starts empty and receives only later changes.
    c->SetOnStatusChange([this](TZUReDFe& d) { estados.push_back(static_cast<TRAVuZEv&>(d).Status()); });
  }

  std::vector<std::string> Salvos() const {
    std::vector<std::string> n;
    // The iterator would throw on a missing folder; a test that saved nothing gets an empty list
    // instead. Subfolders are not searched.
    if (fs::exists(pasta.Path("Docs")))
      for (const auto& e : fs::directory_iterator(pasta.Path("Docs")))
        if (e.is_regular_file()) n.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorted, "-ped-sta-soap.xml" comes before "-ped-sta.xml",
    // since '-' sorts before '.'.
    std::sort(n.begin(), n.end());
    return n;
  }

  // Declared before the component so that it is destroyed after it: the folder outlives whatever
  // uses its files.
  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
  std::vector<TStatusRAVuZEv> estados;
};

TEST_F(NFeStatusServicoTest, Status107DeLayout400SemCabecalhoComArquivosSalvos) {
  ServidorStatus().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", RetConsStatServ(107, "Servico em Operacao", 3)))});
  // Lets the answer's tMed set the wait before a result query: the 3 scripted above must become
  // 3000 below.
  c->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);
  TNFeStatusServico& s = c->WebServices().StatusServico();

  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.cStat(), 107);
  EXPECT_EQ(s.xMotivo(), "Servico em Operacao");
  EXPECT_EQ(s.versao(), "4.00");
  EXPECT_EQ(s.cUF(), 35);
  EXPECT_EQ(s.TMed(), 3);
  EXPECT_EQ(s.Msg(), "Servico em Operacao\r\n");
  // The clock time of the answer is kept as written, 10:00:00 at -03:00, and not turned into
  // 13:00:00 UTC.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", s.dhRecbto()), "2025-03-10 10:00:00");
  EXPECT_EQ(c->Configuracoes().WebServices().AguardarConsultaRet(), 3000u);
  EXPECT_EQ(estados, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stNFeStatusServico, TStatusRAVuZEv::stIdle}));

  ASSERT_EQ(ServidorStatus().RequestCount(), 1u);
  TRecordedRequest r = ServidorStatus().Request(0);
  // The path comes from the address table's service name, while the SOAPAction carries the layout
  // 4.00 operation name.
  EXPECT_EQ(r.Path, "/ws/NfeStatusServico.asmx");
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
  EXPECT_NE(r.ClientCertSubject.find("11222333000181"), std::string::npos) << r.ClientCertSubject;
  EXPECT_EQ(r.Body.find("Header"), std::string::npos) << r.Body;
  const std::string dados = ExtrairResultadoSoap(r.Body, {"nfeDadosMsg"});
  // Compared as exact text, so element order and the absence of white space count too; the schema
  // check that follows covers validity.
  EXPECT_EQ(dados, "<consStatServ xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                   "<xServ>STATUS</xServ></consStatServ>");
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, dados, "consStatServ_v4.00.xsd", &saida), 0) << saida;
  EXPECT_EQ(ValidarComXmllint(pasta, s.RetWS(), "retConsStatServ_v4.00.xsd", &saida), 0) << saida;

  std::vector<std::string> nomes = Salvos();
  // Request and answer are each saved twice, as bare document and as envelope. The count is
  // asserted first because the loop below would pass on an empty list.
  ASSERT_EQ(nomes.size(), 4u);
  const std::regex padrao("[0-9]{14}-(ped-sta|ped-sta-soap|sta|sta-soap)\\.xml");
  for (const auto& n : nomes) EXPECT_TRUE(std::regex_match(n, padrao)) << n;
}

// The configured secrets (the certificate's password, the proxy's, the CSRT) reach no saved
// file in any form an answer may carry them in.
TEST_F(NFeStatusServicoTest, SegredosConfiguradosEmNenhumaFormaNosArquivos) {
  // Markup characters, a quote and an accented letter make the escaped and encoded forms differ
  // from the plain text.
  const std::string csrt = "Cs<rt>&\"9é-77", proxy = "Pr0xy-S3nha";
  c->Configuracoes().RespTec().SetCSRT(csrt);
  c->Configuracoes().WebServices().SetProxyPass(proxy);
  std::vector<TFormaSegredoTeste> formas;
  std::string blocos;
  for (const std::string& segredo : {csrt, proxy, c->Configuracoes().Certificados().Senha()})
    for (const TFormaSegredoTeste& f : FormasDeSegredo(segredo)) {
      if (f.Nome == "Windows-1252") continue;  // no UTF-8 document carries it
      // CDATA keeps the answer well formed although a form may hold a bare '<' or '&'.
      blocos += "<xObs><![CDATA[" + f.Texto + "]]></xObs>";
      formas.push_back(f);
    }
  std::string ret = RetConsStatServ(107, "Servico em Operacao");
  // Placed just before the closing root tag, the blocks are part of the message itself and so
  // reach the saved answer.
  ret.insert(ret.rfind("</retConsStatServ>"), blocos);
  ServidorStatus().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", ret))});
  ASSERT_TRUE(c->WebServices().StatusServico().Executar());
  // Without saved files the search below would find nothing and pass for the wrong reason.
  EXPECT_EQ(Salvos().size(), 4u);
  EXPECT_EQ(FormasNosArquivos(pasta.Path("Docs"), formas), std::vector<std::string>{});
}

// An answer that comes a second later is saved under the request's time stamp all the same.
TEST_F(NFeStatusServicoTest, PedidoERespostaComOMesmoCarimbo) {
  TScriptedAnswer lenta = TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", RetConsStatServ(107, "Servico em Operacao")));
  // Longer than one second, so the answer falls in a later second than the request wherever within
  // a second the call starts; a stamp taken on arrival would then differ.
  lenta.Delay = 1.1;
  ServidorStatus().SetAnswers({lenta});
  ASSERT_TRUE(c->WebServices().StatusServico().Executar());
  const std::vector<std::string> nomes = Salvos();
  ASSERT_EQ(nomes.size(), 4u);
  // With exactly four files, finding the four names under this one stamp leaves no room for a
  // second stamp.
  const std::string carimbo = nomes[0].substr(0, 14);
  for (const char* f : {"-ped-sta.xml", "-ped-sta-soap.xml", "-sta.xml", "-sta-soap.xml"})
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), carimbo + f), nomes.end()) << carimbo + f;
}

TEST_F(NFeStatusServicoTest, Layout310LevaCabecalhoComUFEVersaoDados) {
  // The result element has another name here than the nfeResultMsg of the other answers, and must
  // be found all the same.
  ServidorStatus().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NfeStatusServico2", RetConsStatServ(107, "Servico em Operacao"),
                                                                   "nfeStatusServicoNF2Result"))});
  c->Configuracoes().Geral().SetVersaoDF(TdfeVersaoDF::ve310);
  TNFeStatusServico& s = c->WebServices().StatusServico();
  ASSERT_TRUE(s.Executar());
  const std::string corpo = ServidorStatus().Request(0).Body;
  EXPECT_NE(corpo.find("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\">"
                       "<cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg></soap12:Header>"),
            std::string::npos)
      << corpo;
  EXPECT_EQ(ServidorStatus().Request(0).Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\"");
  // The header element is the service's again after the call.
  EXPECT_EQ(s.HeaderElement(), "nfeCabecMsg");
}

// Bahia's own operation names of layout 3.10 hold for its NF-e in normal emission only.
TEST_F(NFeStatusServicoTest, OperacaoDaBahiaEmLayout310) {
  struct Caso {
    const char* Nome;
    TdfeModeloDF Modelo;
    TZUReTipoEmissao Emissao;
    std::string Acao;
  } casos[] = {
      {"NF-e normal", TdfeModeloDF::moNFe, TZUReTipoEmissao::teNormal,
       kNsNFe + "/wsdl/NfeStatusServico/NfeStatusServicoNF"},
      {"NFC-e", TdfeModeloDF::moNFCe, TZUReTipoEmissao::teNormal, kNsNFe + "/wsdl/NfeStatusServico2"},
      {"NF-e em SVC-AN", TdfeModeloDF::moNFe, TZUReTipoEmissao::teSVCAN, kNsNFe + "/wsdl/NfeStatusServico2"},
  };
  // The fixture's table knows only SP. Each name given here gets an NFe and an NFCe section, which
  // covers the NFC-e case and the contingency authority of the last one.
  EscreverTabelaServicos(pasta.Path("servicos-ba.ini"), ServidorStatus(), {"BA", "SVC-AN"});
  TConfiguracoesNFe& cfg = c->Configuracoes();
  cfg.Arquivos().SetIniServicos(pasta.Path("servicos-ba.ini"));
  cfg.WebServices().SetUF("BA");
  cfg.Geral().SetVersaoDF(TdfeVersaoDF::ve310);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Keeps Request(0) the request of the current case.
    ServidorStatus().ClearRequests();
    ServidorStatus().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NfeStatusServico", RetConsStatServ(107, "Servico em Operacao")))});
    cfg.Geral().SetModeloDF(k.Modelo);
    cfg.Geral().SetFormaEmissao(k.Emissao);
    ASSERT_TRUE(c->WebServices().StatusServico().Executar());
    EXPECT_EQ(ServidorStatus().Request(0).Header("SOAPAction").value_or(""), "\"" + k.Acao + "\"");
  }
}

// A rejection makes Executar return false without throwing, and its code and reason stay readable
// in the service.
TEST_F(NFeStatusServicoTest, ConsumoIndevidoNaoEhErro) {
  ServidorStatus().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe(
      "NFeStatusServico4", RetConsStatServ(656, "Rejeicao: Consumo Indevido")))});
  TNFeStatusServico& s = c->WebServices().StatusServico();
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat(), 656);
  EXPECT_EQ(s.xMotivo(), "Rejeicao: Consumo Indevido");
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeStatusServicoTest, RespostaSemElementoDeResultado) {
  // Well-formed SOAP without a result element: unlike a rejection, this must throw, and the
  // component must still return to idle.
  ServidorStatus().SetAnswers({TScriptedAnswer::Soap("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                               "<soap:Body><outro/></soap:Body></soap:Envelope>")});
  TNFeStatusServico& s = c->WebServices().StatusServico();
  try {
    s.Executar();
    FAIL() << "sem erro";
  } catch (const EZUReDFeException& e) {
    EXPECT_TRUE(StartsStr("Erro ao obter resposta do webservice.", e.what())) << e.what();
  }
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeStatusServicoTest, SemEnderecoNaTabela) {
  // The table has no [NFe_RJ_H] section (model, state, environment), so the call fails before
  // anything is sent, as the request count of 0 confirms.
  c->Configuracoes().WebServices().SetUF("RJ");
  try {
    c->WebServices().StatusServico().Executar();
    FAIL() << "sem erro";
  } catch (const EZUReDFeException& e) {
    EXPECT_TRUE(StartsStr("Sessão \"NFe_RJ_H\"", e.what())) << e.what();
  }
  EXPECT_EQ(ServidorStatus().RequestCount(), 0u);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST(NFeStatusServicoAjuste, HoraDoSVRS) {
  // A fixed "now" is passed in, so the result does not depend on the machine's clock.
  const TDateTime agora = EncodeDateTime(2025, 7, 10, 10, 0, 0, 0);
  // Minutes relative to "now", before and after. At 55 minutes' distance an SVRS address loses an
  // hour: 55 - 60 = -5 and -55 - 60 = -115. At 50 minutes, or at another authority, the time is
  // unchanged.
  struct Caso {
    const char* nome;
    const char* url;
    int minutos;
    int esperado;
  } casos[] = {
      {"SVRS 55 min adiante", "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx", 55, -5},
      {"SVRS 55 min atrás", "https://nfe.svrs.rs.gov.br/ws/x.asmx", -55, -115},
      {"SVRS 50 min", "https://nfe.svrs.rs.gov.br/ws/x.asmx", 50, 50},
      {"outro autorizador", "https://nfe.fazenda.sp.gov.br/ws/x.asmx", 55, 55},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    TDateTime r = AjustarDhRecbtoStatus(k.url, IncMinute(agora, k.minutos), 43, agora);
    // TDateTime counts days, hence the factor 24 * 60 to get minutes; the tolerance absorbs the
    // rounding of day fractions.
    EXPECT_NEAR((r - agora) * 24 * 60, k.esperado, 1e-6);
  }
}

using tarvo::teste::TIntegradorGravador;

// Only an NFC-e call travels through the integrator, named with its family and remote method;
// an NF-e call goes to the authority with the integrator set back afterwards.
TEST_F(NFeStatusServicoTest, IntegradorSoParaNFCe) {
  auto integ = std::make_shared<TIntegradorGravador>();
  c->SetIntegrador(integ);
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  // The envelope is the last of the seven values, and the service must read its answer from there.
  // The server gets no answer yet, since this call must not reach it.
  integ->Resposta = {"1", "2", "3", "4", "5", "6",
                     EnvelopeRespostaNFe("NFeStatusServico4", RetConsStatServ(107, "Servico em Operacao"))};
  TNFeStatusServico& s = c->WebServices().StatusServico();
  EXPECT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(integ->NomeComponente, "NFCE");
  EXPECT_EQ(integ->Metodo, "NfeStatusServico2Soap12");
  EXPECT_TRUE(integ->Homologacao);
  EXPECT_EQ(integ->Parametro("versaoDados"), "4.00");
  EXPECT_FALSE(integ->Parametro("dados").empty());
  EXPECT_EQ(ServidorStatus().RequestCount(), 0u);

  ServidorStatus().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaNFe("NFeStatusServico4", RetConsStatServ(107, "Servico em Operacao")))});
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFe);
  // Otherwise the "dados" of the NFC-e call would remain and hide whether the NF-e call passed
  // any.
  integ->Parametros.clear();
  EXPECT_TRUE(s.Executar()) << s.Msg();
  // The family name is still updated for an NF-e, although the call itself goes to the server.
  EXPECT_EQ(integ->NomeComponente, "NFE");
  EXPECT_TRUE(integ->Parametro("dados").empty());
  EXPECT_EQ(ServidorStatus().RequestCount(), 1u);
  EXPECT_EQ(c->Integrador(), integ);
}

}  // namespace
