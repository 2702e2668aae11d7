#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/LeituraXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "dfe/base/Base64.h"
#include "dfe/component/ComponentTestSupport.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/messages/ConsStatServ.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/XmlTestSupport.h"
#include "support/FormasSegredo.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::teste;

namespace {

const std::string kDados =
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
    "<xServ>STATUS</xServ></consStatServ>";
const std::string kServico = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";

std::string Retorno(int cStat, const std::string& xMotivo = "Servico em Operacao") {
  return "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
         "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
}

std::string EnvelopeResposta(const std::string& conteudo) {
  return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
         "<nfeResultMsg xmlns=\"" + kServico + "\">" + conteudo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// A status service as the NF-e family writes one.
class TServicoStatusTeste : public TDFeWebService {
public:
  explicit TServicoStatusTeste(TZUReDFe* owner) : TDFeWebService(owner) {
    FPArqEnv = "ped-sta";
    FPArqResp = "sta";
  }
  std::string URLTeste = "https://127.0.0.1:1/ws";
  std::string Acao = "normal";
  std::string Dados = kDados;
  std::string Cabecalho = "nfeCabecMsg";
  std::string Tipo;
  bool FalharNaLeitura = false;
  std::vector<std::string> Passos;
  TRetConsStatServ Ret;

protected:
  void DefinirURL() override {
    FPURL = URLTeste;
    FPVersaoServico = "4.00";
  }
  void DefinirServicoEAction() override {
    FPServico = GetUrlWsd() + "NFeStatusServico4";
    FPSoapAction = Acao == "normal" ? FPServico + "/nfeStatusServicoNF" : Acao;
    FPHeaderElement = Cabecalho;
    FPMimeType = Tipo;
  }
  void DefinirDadosMsg() override { FPDadosMsg = Dados; }
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + FPVersaoServico + "</versaoDados>"; }
  bool TratarResposta() override {
    Passos.push_back("TratarResposta");
    FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"nfeStatusServicoNF2Result", "nfeResultMsg"});
    VerificarSemResposta();
    if (FalharNaLeitura) throw std::runtime_error("leitura falhou");
    Ret.XmlRetorno = FPRetWS;
    Ret.LerXml();
    FPMsg = Ret.xMotivo;
    return Ret.cStat == 107;
  }
  std::string GerarMsgLog() override { return "Status: " + std::to_string(Ret.cStat); }
  std::string GerarMsgErro(const std::exception&) override { return "Falha no status"; }
  void FinalizarServico() override { Passos.push_back("Finalizar"); }
};

// A service that overrides nothing.
class TServicoVazio : public TDFeWebService {
public:
  using TDFeWebService::TDFeWebService;
};

class DFeWebServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    UsarChaveDeTeste(FPasta);
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
    FDFe = TZUReDFe::Criar<TComponenteTeste>();
    TConfiguracoes& c = FDFe->Configuracoes();
    c.Arquivos().SetPathSalvar(FPasta.Path("Docs"));
    c.WebServices().SetSalvar(true);
  }

  // The component as the program sets it up for NF-e: the company's PKCS#12, the SOAP transport
  // and the authorities' CA bundle (the test CA here).
  void UsarCertificado() {
    const auto& certs = TTestCertificates::Get();
    TConfiguracoes& c = FDFe->Configuracoes();
    c.Geral().SetSSLCryptLib(cryOpenSSL);
    c.Geral().SetSSLHttpLib(httpIndy);
    c.Certificados().SetArquivoPFX(certs.IcpPfx());
    c.Certificados().SetSenha(certs.PfxPassword);
    // Wide: an exchange with the stand-in takes seconds on a loaded machine.
    c.WebServices().SetTimeOut(30000);
    FDFe->SSL().SetArquivoCA(certs.CA());
  }

  // The answer delivered by OnTransmit, without a network.
  void ResponderCom(const std::string& resposta) {
    FDFe->SetOnTransmit([this, resposta](const std::string& dados, const std::string&, const std::string& acao,
                                         const std::string& tipo, std::string& r, int& http, int&) {
      Postado = dados;
      AcaoPostada = acao;
      TipoPostado = tipo;
      ++Envios;
      r = resposta;
      http = 200;
    });
  }

  std::vector<std::string> Arquivos() {
    std::vector<std::string> nomes;
    if (fs::exists(FPasta.Path("Docs")))
      for (const auto& e : fs::directory_iterator(FPasta.Path("Docs"))) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  std::string Arquivo(const std::string& sufixo) {
    for (const auto& n : Arquivos())
      if (n.size() > sufixo.size() && n.substr(n.size() - sufixo.size()) == sufixo && n[14] == '-' &&
          n.size() == 14 + sufixo.size())
        return ReadTestFile(FPasta.Path("Docs/" + n));
    return "(ausente)";
  }

  std::string Erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const EZUReDFeException& e) {
      return e.what();
    }
    return "(nada)";
  }

  TTempFolder FPasta;
  std::unique_ptr<TComponenteTeste> FDFe;
  std::string Postado, AcaoPostada, TipoPostado;
  int Envios = 0;
};

std::string EnvelopeEsperado(const std::string& dados, bool cabecalho = true) {
  std::string e =
      "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
  if (cabecalho)
    e += "<soap12:Header><nfeCabecMsg xmlns=\"" + kServico +
         "\"><cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg></soap12:Header>";
  return e + "<soap12:Body><nfeDadosMsg xmlns=\"" + kServico + "\">" + dados + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

// ---------------------------------------------------------------------------------------------
// Against the stand-in server

TEST_F(DFeWebServiceTest, ChamadaCompletaContraOServidor) {
  UsarCertificado();
  TStandInServer ws({TScriptedAnswer::Soap(EnvelopeResposta(Retorno(107)))});
  TServicoStatusTeste s(FDFe.get());
  s.URLTeste = ws.URL("/ws/NFeStatusServico4.asmx");
  std::vector<std::pair<std::string, int>> transmitidos;
  FDFe->SetOnTransmitted([&](const std::string& xml, int http) { transmitidos.emplace_back(xml, http); });

  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.Msg(), "Servico em Operacao");
  ASSERT_EQ(ws.RequestCount(), 1u);
  TRecordedRequest r = ws.Request(0);
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/ws/NFeStatusServico4.asmx");
  EXPECT_EQ(r.Body, kDeclaracaoXml + EnvelopeEsperado(kDados));
  EXPECT_EQ(r.Header("SOAPAction").value_or(""), "\"" + kServico + "/nfeStatusServicoNF\"");
  EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/soap+xml; charset=utf-8");
  EXPECT_FALSE(r.ClientCertSubject.empty());
  EXPECT_EQ(s.RetWS(), Retorno(107));
  ASSERT_EQ(transmitidos.size(), 1u);
  EXPECT_EQ(transmitidos[0].first, r.Body);
  EXPECT_EQ(transmitidos[0].second, 200);

  // Four files: a fourteen-digit time, then the suffixes.
  std::vector<std::string> nomes = Arquivos();
  ASSERT_EQ(nomes.size(), 4u);
  std::regex padrao("[0-9]{14}-(ped-sta|ped-sta-soap|sta|sta-soap)\\.xml");
  for (const auto& n : nomes) EXPECT_TRUE(std::regex_match(n, padrao)) << n;
  EXPECT_EQ(Arquivo("-ped-sta.xml"), kDeclaracaoXml + kDados);
  EXPECT_EQ(Arquivo("-ped-sta-soap.xml"), kDeclaracaoXml + EnvelopeEsperado(kDados));
  EXPECT_EQ(Arquivo("-sta.xml"), kDeclaracaoXml + Retorno(107));
  EXPECT_EQ(Arquivo("-sta-soap.xml"), kDeclaracaoXml + EnvelopeResposta(Retorno(107)));
  EXPECT_EQ(s.Passos, (std::vector<std::string>{"TratarResposta", "Finalizar"}));
  EXPECT_NE(std::find(FDFe->Log.begin(), FDFe->Log.end(), "Inicio TServicoStatusTeste"), FDFe->Log.end());
  EXPECT_NE(std::find(FDFe->Log.begin(), FDFe->Log.end(), "Status: 107"), FDFe->Log.end());
}

// Whatever form the configured secrets take in a request or an answer (the certificate's
// password, the proxy's, the technical manager's CSRT), no file saved from a call to the
// stand-in holds one; what is not secret is saved as it came.
TEST_F(DFeWebServiceTest, SegredosConfiguradosEmNenhumaFormaNosArquivos) {
  UsarCertificado();
  const std::string csrt = "Cs<rt>&\"9é-77", proxy = "Pr0xy-S3nha";
  FDFe->Configuracoes().RespTec().SetCSRT(csrt);
  FDFe->Configuracoes().WebServices().SetProxyPass(proxy);
  std::vector<TFormaSegredoTeste> formas;
  std::string blocos;
  for (const std::string& segredo : {csrt, proxy, TTestCertificates::Get().PfxPassword})
    for (const TFormaSegredoTeste& f : FormasDeSegredo(segredo)) {
      if (f.Nome == "Windows-1252") continue;  // no UTF-8 document carries it
      blocos += "<xObs><![CDATA[" + f.Texto + "]]></xObs>";
      formas.push_back(f);
    }
  std::string retorno = Retorno(107);
  retorno.insert(retorno.rfind("</retConsStatServ>"), blocos);
  TStandInServer ws({TScriptedAnswer::Soap(EnvelopeResposta(retorno))});
  TServicoStatusTeste s(FDFe.get());
  s.URLTeste = ws.URL("/ws/NFeStatusServico4.asmx");
  s.Dados = kDados;
  s.Dados.insert(s.Dados.rfind("</consStatServ>"), blocos);
  ASSERT_TRUE(s.Executar());
  ASSERT_EQ(ws.RequestCount(), 1u);
  EXPECT_NE(ws.Request(0).Body.find(blocos), std::string::npos) << "the request goes as built";
  EXPECT_EQ(Arquivos().size(), 4u);
  EXPECT_EQ(FormasNosArquivos(FPasta.Path("Docs"), formas), std::vector<std::string>{});
  EXPECT_NE(Arquivo("-sta.xml").find("<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"), std::string::npos);
  EXPECT_NE(Arquivo("-ped-sta.xml").find("<xObs><![CDATA[****]]></xObs>"), std::string::npos);
}

TEST_F(DFeWebServiceTest, TempoEsgotadoTerminaAChamada) {
  UsarCertificado();
  // The limit leaves the handshake time on a loaded machine; the answer comes far later.
  FDFe->Configuracoes().WebServices().SetTimeOut(3000);
  TStandInServer ws({TScriptedAnswer::Delayed(120, EnvelopeResposta(Retorno(107)))});
  TServicoStatusTeste s(FDFe.get());
  s.URLTeste = ws.URL("/ws");
  int chamadas = 0;
  FDFe->SetOnTransmitError([&](int, int, const std::string&, const std::string&, const std::string&, bool& retentar,
                               bool&) {
    ++chamadas;
    retentar = true;  // a time-out ends the call whatever the handler says
  });
  EXPECT_THROW(
      {
        try {
          s.Executar();
        } catch (const EZUReDFeExceptionTimeOut& e) {
          EXPECT_STREQ(e.what(), "Connection Time Out");
          throw;
        }
      },
      EZUReDFeExceptionTimeOut);
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(ws.RequestCount(), 1u);
  EXPECT_EQ(FDFe->Log.back(), "ERRO: Connection Time Out");
  // The request was saved before sending; no answer was.
  std::vector<std::string> nomes = Arquivos();
  ASSERT_EQ(nomes.size(), 2u);
  EXPECT_NE(nomes[0].find("-ped-sta"), std::string::npos);
  EXPECT_EQ(s.Passos, std::vector<std::string>{"Finalizar"});
}

TEST_F(DFeWebServiceTest, FalhaDeTransmissaoRepetidaAtePassar) {
  UsarCertificado();
  TStandInServer ws({TScriptedAnswer::Dropped(), TScriptedAnswer::Soap("<erro/>", 404),
                     TScriptedAnswer::Soap(EnvelopeResposta(Retorno(107)))});
  TServicoStatusTeste s(FDFe.get());
  s.URLTeste = ws.URL("/ws");
  std::vector<int> codigosHttp;
  FDFe->SetOnTransmitError([&](int http, int, const std::string& url, const std::string& dados, const std::string&,
                               bool& retentar, bool&) {
    codigosHttp.push_back(http);
    EXPECT_EQ(url, s.URL());
    EXPECT_EQ(dados, kDeclaracaoXml + EnvelopeEsperado(kDados));
    retentar = true;
  });
  EXPECT_TRUE(s.Executar());
  EXPECT_EQ(ws.RequestCount(), 3u);
  EXPECT_EQ(codigosHttp.size(), 2u);
  for (std::size_t i = 0; i < ws.RequestCount(); ++i)
    EXPECT_EQ(ws.Request(i).Body, kDeclaracaoXml + EnvelopeEsperado(kDados));
}

TEST_F(DFeWebServiceTest, FalhaTratadaSemRepeticaoDaSemResposta) {
  UsarCertificado();
  TStandInServer ws({TScriptedAnswer::Soap("<erro/>", 404)});
  TServicoStatusTeste s(FDFe.get());
  s.URLTeste = ws.URL("/ws");
  FDFe->SetOnTransmitError([&](int, int, const std::string&, const std::string&, const std::string&, bool&,
                               bool& tratado) { tratado = true; });
  EXPECT_EQ(Erro([&] { s.Executar(); }), "Erro ao obter resposta do webservice.");
  EXPECT_EQ(FDFe->Log.back(), "ERRO: Erro ao obter resposta do webservice.");
  // Without a handler the transport's own error reaches the caller.
  FDFe->SetOnTransmitError(nullptr);
  std::string msg = Erro([&] { s.Executar(); });
  EXPECT_EQ(msg.rfind("Erro Interno: ", 0), 0u) << msg;
  EXPECT_NE(msg.find("URL: " + ws.URL("/ws")), std::string::npos) << msg;
}

// ---------------------------------------------------------------------------------------------
// Without a network

TEST_F(DFeWebServiceTest, EnvelopeSemCabecalhoAcaoVaziaETiposDeConteudo) {
  ResponderCom(EnvelopeResposta(Retorno(107)));
  struct Caso {
    const char* Nome;
    std::string Cabecalho, Acao, Tipo, Dados;
    std::string Postado, AcaoPostada;
  } casos[] = {
      {"sem cabeçalho", "", "normal", "", kDados, kDeclaracaoXml + EnvelopeEsperado(kDados, false),
       kServico + "/nfeStatusServicoNF"},
      {"sem ação", "nfeCabecMsg", "*", "", kDados, kDeclaracaoXml + EnvelopeEsperado(kDados), ""},
      {"assinado", "nfeCabecMsg", "normal", "", "<consStatServ><Signature/></consStatServ>",
       EnvelopeEsperado("<consStatServ><Signature/></consStatServ>"), kServico + "/nfeStatusServicoNF"},
      {"json", "nfeCabecMsg", "normal", "application/json", kDados, EnvelopeEsperado(kDados),
       kServico + "/nfeStatusServicoNF"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TServicoStatusTeste s(FDFe.get());
    s.Cabecalho = c.Cabecalho;
    s.Acao = c.Acao;
    s.Tipo = c.Tipo;
    s.Dados = c.Dados;
    EXPECT_TRUE(s.Executar());
    EXPECT_EQ(Postado, c.Postado);
    EXPECT_EQ(AcaoPostada, c.AcaoPostada);
    EXPECT_EQ(TipoPostado, c.Tipo);
  }
  TServicoStatusTeste semAcao(FDFe.get());
  semAcao.Acao = "";
  EXPECT_EQ(Erro([&] { semAcao.Executar(); }), "SoapAction não definido para: TServicoStatusTeste");
  EXPECT_TRUE(semAcao.Passos.empty()) << "a failure before the protected part does not finalise";
}

TEST_F(DFeWebServiceTest, GanchosNaoImplementados) {
  ResponderCom("");
  TServicoVazio s(FDFe.get());
  EXPECT_EQ(Erro([&] { s.Executar(); }), "DefinirURL não implementado para: TServicoVazio");
  // With every error handled the template runs through the missing hooks and fails softly.
  FDFe->Tratar = true;
  EXPECT_FALSE(s.Executar());
  std::vector<std::string> erros;
  for (const auto& l : FDFe->Log)
    if (l.rfind("ERRO: ", 0) == 0) erros.push_back(l);
  EXPECT_EQ(erros, (std::vector<std::string>{
                       "ERRO: DefinirURL não implementado para: TServicoVazio",
                       "ERRO: DefinirURL não implementado para: TServicoVazio",
                       "ERRO: URL não definida para: TServicoVazio",
                       "ERRO: DefinirServicoEAction não implementado para: TServicoVazio",
                       "ERRO: Servico não definido para: TServicoVazio",
                       "ERRO: SoapAction não definido para: TServicoVazio",
                       "ERRO: DefinirDadosMsg não implementado para: TServicoVazio",
                       "ERRO: GerarVersaoDadosSoap não implementado para: TServicoVazio",
                       "ERRO: TratarResposta não implementado para: TServicoVazio",
                   }));
}

TEST_F(DFeWebServiceTest, CertificadoVencidoParaAntesDeEnviar) {
  ResponderCom(EnvelopeResposta(Retorno(107)));
  TConfiguracoes& c = FDFe->Configuracoes();
  c.Geral().SetSSLCryptLib(cryOpenSSL);
  c.Certificados().SetArquivoPFX(tarvo::teste::SharedDir() + "/fixtures/certs/expired.pfx");
  c.Certificados().SetSenha("associacao");
  TServicoStatusTeste s(FDFe.get());
  std::string msg = Erro([&] { s.Executar(); });
  EXPECT_TRUE(std::regex_match(msg, std::regex("Data de Validade do Certificado já expirou: [0-9]{2}/[0-9]{2}/2010")))
      << msg;
  EXPECT_EQ(Envios, 0);
  EXPECT_EQ(Arquivos().size(), 2u) << "the request files are saved before the check";
  c.Certificados().SetVerificarValidade(false);
  EXPECT_TRUE(s.Executar());
  EXPECT_EQ(Envios, 1);
}

TEST_F(DFeWebServiceTest, FalhaNaLeituraAindaGravaARespostaERegistraOLog) {
  ResponderCom(EnvelopeResposta(Retorno(107)));
  TServicoStatusTeste s(FDFe.get());
  s.FalharNaLeitura = true;
  EXPECT_EQ(Erro([&] { s.Executar(); }), "Falha no status\r\nleitura falhou");
  EXPECT_EQ(Arquivos().size(), 4u);
  EXPECT_NE(std::find(FDFe->Log.begin(), FDFe->Log.end(), "Status: 0"), FDFe->Log.end());
  EXPECT_EQ(FDFe->Log.back(), "ERRO: Falha no status\r\nleitura falhou");
  FDFe->Tratar = true;
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.Passos.back(), "Finalizar");
}

TEST_F(DFeWebServiceTest, TransmissaoPropriaComErroInterno) {
  FDFe->SetOnTransmit([](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int&, int& interno) { interno = 5; });
  TServicoStatusTeste s(FDFe.get());
  EXPECT_EQ(Erro([&] { s.Executar(); }), "Erro ao Transmitir");
  FDFe->SetOnTransmit([](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int&, int& interno) { interno = 10060; });
  EXPECT_THROW(s.Executar(), EZUReDFeExceptionTimeOut);
}

TEST_F(DFeWebServiceTest, SegredosMascaradosNosArquivos) {
  const std::string dados =
      "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>3</indOp>"
      "<raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000001</idCsc><codigoCsc>A1B2C3D4E5F6</codigoCsc></dadosCsc>"
      "<ws:Senha xmlns:ws=\"urn:x\">s3nh@</ws:Senha><senha/></admCscNFCe>";
  ResponderCom(EnvelopeResposta("<retAdmCscNFCe><cStat>150</cStat><dadosCsc><CSC>TOKEN987</CSC></dadosCsc>"
                                "</retAdmCscNFCe>"));
  TServicoStatusTeste s(FDFe.get());
  s.Dados = dados;
  s.Executar();
  EXPECT_NE(Postado.find("A1B2C3D4E5F6"), std::string::npos) << "the request itself is sent as built";
  for (const auto& n : Arquivos()) {
    SCOPED_TRACE(n);
    std::string t = ReadTestFile(FPasta.Path("Docs/" + n));
    for (const char* segredo : {"A1B2C3D4E5F6", "s3nh@", "TOKEN987"}) EXPECT_EQ(t.find(segredo), std::string::npos);
  }
  EXPECT_EQ(MascararSegredosXml("<a><Password>x</Password><password/><pwd><b/></pwd><idCsc>1</idCsc></a>"),
            "<a><Password>****</Password><password/><pwd><b/></pwd><idCsc>1</idCsc></a>");
}

// Wherever the secret stands in the exchange, no part of it reaches the saved file, and what
// is not secret stays.
TEST(MascararSegredos, SegredoEmQualquerFormaDoTexto) {
  const struct {
    const char* Nome;
    const char* Xml;
    const char* Segredos[2];
    const char* Fica;
  } casos[] = {
      {"texto", "<a><senha>SEGREDO1</senha><b>fica</b></a>", {"SEGREDO1", nullptr}, "<b>fica</b>"},
      {"texto escapado", "<a><dados>&lt;senha&gt;SEGREDO2&lt;/senha&gt;&lt;b&gt;fica&lt;/b&gt;</dados></a>",
       {"SEGREDO2", nullptr}, "fica"},
      {"CDATA", "<a><senha><![CDATA[SEGREDO3]]></senha></a>", {"SEGREDO3", nullptr}, "<a>"},
      {"documento em CDATA", "<a><dados><![CDATA[<x><token>SEGREDO4</token><y>fica</y></x>]]></dados></a>",
       {"SEGREDO4", nullptr}, "fica"},
      {"atributo", "<a senha=\"SEGREDO5\" id=\"fica\"><b Password='SEGREDO6'/></a>", {"SEGREDO5", "SEGREDO6"},
       "id=\"fica\""},
      {"comentário no meio", "<a><senha>AB12<!-- nota -->CD34</senha></a>", {"AB12", "CD34"}, "<a>"},
      {"escapado duas vezes",
       "<a><d>&lt;x&gt;&amp;lt;senha&amp;gt;SEGREDO7&amp;lt;/senha&amp;gt;&lt;/x&gt;</d></a>", {"SEGREDO7", nullptr},
       "<a>"},
      {"trecho escapado no meio do texto", "<a><d>antes &lt;token&gt;SEGREDO8&lt;/token&gt; depois</d></a>",
       {"SEGREDO8", nullptr}, "depois"},
      {"com prefixo",
       "<s:Envelope xmlns:s=\"urn:s\"><s:Body><w:Password xmlns:w=\"urn:w\">SEGREDO9</w:Password></s:Body>"
       "</s:Envelope>",
       {"SEGREDO9", nullptr}, "<s:Body>"},
      {"texto que não é XML", "<a><senha>SEGREDO10<!-- x -->RESTO10</senha><b>", {"SEGREDO10", "RESTO10"}, "<b>"},
      {"atributo em texto que não é XML", "<a><b senha=\"SEGREDO11\">", {"SEGREDO11", nullptr}, "<b senha="},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string r = MascararSegredosXml(c.Xml);
    for (const char* segredo : c.Segredos) {
      if (segredo) {
        EXPECT_EQ(r.find(segredo), std::string::npos) << r;
      }
    }
    EXPECT_NE(r.find("****"), std::string::npos) << r;
    EXPECT_NE(r.find(c.Fica), std::string::npos) << r;
  }
  // Nothing secret: the text as it came, byte for byte.
  const std::string limpo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x='1'><b>ok &amp; &lt;c&gt;</b><e></e></a>";
  EXPECT_EQ(MascararSegredosXml(limpo), limpo);
  // A secret's letters inside a certificate's or a signature's Base64 name nothing: the text is
  // not parsed again (a freshly made test certificate showed it now and then).
  const std::string base64 =
      "<a><X509Certificate>MIIcscPASS/pwdTOKEN+secret\nSenha==</X509Certificate><b t=\"xpwd\">csc</b></a>";
  const auto leituras = ContagemLeiturasXml();
  EXPECT_EQ(MascararSegredosXml(base64), base64);
  EXPECT_EQ(ContagemLeiturasXml(), leituras);
}

class TIntegradorTeste : public TZUReIntegrador {
public:
  std::vector<std::pair<std::string, std::string>> Parametros;
  std::vector<std::string> Resposta;
  void Clear() override { Parametros.clear(); }
  void SetParametro(const std::string& n, const std::string& v) override { Parametros.emplace_back(n, v); }
  std::vector<std::string> Enviar() override { return Resposta; }
};

TEST_F(DFeWebServiceTest, CaminhoDoIntegrador) {
  auto integ = std::make_shared<TIntegradorTeste>();
  FDFe->SetIntegrador(integ);
  TServicoStatusTeste s(FDFe.get());
  integ->Resposta = {"1", "2", "3", "4", "5", "6", EncodeBase64(EnvelopeResposta(Retorno(107)))};
  EXPECT_TRUE(s.Executar());
  ASSERT_EQ(integ->Parametros.size(), 3u);
  EXPECT_EQ(integ->Parametros[0], (std::pair<std::string, std::string>{"versaoDados", "4.00"}));
  EXPECT_EQ(integ->Parametros[1], (std::pair<std::string, std::string>{"cUF", "35"}));
  EXPECT_EQ(integ->Parametros[2].first, "dados");
  EXPECT_EQ(DecodeBase64(integ->Parametros[2].second), kDeclaracaoXml + EnvelopeEsperado(kDados));
  integ->Resposta = {"1", "2", "3", "4", "5", "6", EnvelopeResposta(Retorno(107))};
  EXPECT_TRUE(s.Executar());
  integ->Resposta = {"a", "b"};
  EXPECT_EQ(Erro([&] { s.Executar(); }), "Resposta do Integrador inválida");
  integ->Resposta = {"a", "b", "Integrador fora do ar"};
  EXPECT_EQ(Erro([&] { s.Executar(); }), "Integrador fora do ar");
}

TEST(ExtrairResultadoSoapTest, RespostaLidaComoXml) {
  const std::string ret = Retorno(107, "Texto com &lt;b&gt; e &amp;");
  struct Caso {
    const char* Nome;
    std::string Resposta;
    std::string Esperado;
  } casos[] = {
      // Entities inside the result stay escaped: the answer is not decoded as a whole.
      {"elementos", EnvelopeResposta(ret), ret},
      {"texto escapado",
       "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>" +
           StringReplace(StringReplace(StringReplace(ret, "&", "&amp;"), "<", "&lt;"), ">", "&gt;") +
           "</nfeResultMsg></soap:Body></soap:Envelope>",
       ret},
      {"CDATA",
       "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><ns2:nfeResultMsg xmlns:ns2=\"urn:r\">"
       "<![CDATA[" + ret + "]]></ns2:nfeResultMsg></s:Body></s:Envelope>",
       ret},
      // A prefix declared above the result is declared on it.
      {"prefixo herdado",
       "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:n=\"http://www.portalfiscal.inf.br/nfe\">"
       "<s:Body><NFERESULTMSG><n:ret><n:cStat>1</n:cStat></n:ret></NFERESULTMSG></s:Body></s:Envelope>",
       "<n:ret xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"><n:cStat>1</n:cStat></n:ret>"},
      {"texto simples", "<a><nfeResultMsg> ok </nfeResultMsg></a>", "ok"},
      {"ausente", "<a><outro>1</outro></a>", ""},
      {"não é XML", "Service Unavailable", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(ExtrairResultadoSoap(c.Resposta, {"nfeResultMsg"}), c.Esperado);
  }
  TRetConsStatServ r;
  r.XmlRetorno = ExtrairResultadoSoap(casos[1].Resposta, {"nfeResultMsg"});
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.xMotivo, "Texto com <b> e &");
}

TEST_F(DFeWebServiceTest, OpcoesDosEscritores) {
  TConfiguracoes& c = FDFe->Configuracoes();
  c.Geral().SetFormatoAlerta("x");
  c.Geral().SetIdentarXML(true);
  c.WebServices().SetQuebradeLinha("#");
  c.WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  c.WebServices().TimeZoneConf().SetTimeZoneStr("-04:00");
  TServicoStatusTeste s(FDFe.get());
  TGeradorOpcoes g;
  s.AjustarOpcoes(g);
  EXPECT_EQ(g.FormatoAlerta, TGeralConf::FormatoAlertaPadrao);
  EXPECT_TRUE(g.IdentarXML);
  EXPECT_EQ(g.QuebraLinha, "#");
  EXPECT_EQ(TimeZoneConf().TimeZoneStr(), "-04:00");
  TimeZoneConf().Assign(TTimeZoneConf());
}

}  // namespace
