#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "dfe/transport/DFeHttpWinHttp.h"
#include "dfe/transport/HttpCurl.h"
#include "support/StandInServer.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

const char* const kEnvelope =
    "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
    "<nfeDadosMsg>ação</nfeDadosMsg></soap12:Body></soap12:Envelope>";
const char* const kAction = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";

struct TBackend {
  const char* name;
  TSSLHttpLib lib;
};

const TBackend kBackends[] = {
    {"WinHttp", httpWinHttp}, {"WinINet", httpWinINet}, {"Indy", httpIndy}, {"OpenSSL", httpOpenSSL}};

class BackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    Certs = &TTestCertificates::Get();
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
      if (const char* v = std::getenv(n)) Saved.emplace_back(n, v);
      unsetenv(n);
    }
  }
  void TearDown() override {
    for (const auto& [n, v] : Saved) setenv(n.c_str(), v.c_str(), 1);
  }

  // A facade as a document component sets it up: the company's PKCS#12, the HTTP library, the CA
  // bundle of the authorities (here the test CA).
  std::unique_ptr<TDFeSSL> Facade(TSSLHttpLib lib) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryOpenSSL);
    ssl->SetArquivoPFX(Certs->IcpPfx());
    ssl->SetSenha(Certs->PfxPassword);
    UsarSSLHttpLib(*ssl, lib);
    ssl->SetArquivoCA(Certs->CA());
    ssl->SetTimeOut(30000);  // wide: a handshake takes seconds on a loaded machine
    return ssl;
  }

  static TStandInServer& Shared(const std::vector<TScriptedAnswer>& answers = {}) {
    static TStandInServer server;
    server.SetAnswers(answers);
    server.ClearRequests();
    return server;
  }

  static std::string Send(TDFeSSL& ssl, const std::string& url, bool validate = true,
                          const std::string& auth = "") {
    try {
      ssl.Enviar(kEnvelope, url, kAction, "", auth, validate);
    } catch (const EZUReDFeException& e) {
      return e.what();
    }
    return {};
  }

  const TTestCertificates* Certs = nullptr;
  std::vector<std::pair<std::string, std::string>> Saved;
};

TEST_F(BackendTest, EachLibraryGetsItsBackend) {
  struct Case {
    TSSLHttpLib lib;
    const char* className;
  } cases[] = {{httpNone, "TDFeSSLHttpClass"},
               {httpWinINet, "TDFeHttpWinHttp"},
               {httpWinHttp, "TDFeHttpWinHttp"},
               {httpOpenSSL, "TDFeHttpOpenSSL"},
               {httpIndy, "TDFeHttpIndy"}};
  TDFeSSL ssl;
  for (const auto& c : cases) {
    UsarSSLHttpLib(ssl, c.lib);
    EXPECT_EQ(ssl.SSLHttpLib(), c.lib);
    EXPECT_EQ(ssl.SSLHttpClass().ClassName(), c.className);
    EXPECT_EQ(ssl.SSLHttpClass().NovaInstancia(ssl)->ClassName(), c.className);
  }
}

// Each back-end posts the envelope with the company's certificate and the headers of its transport.
TEST_F(BackendTest, PostsWithTheClientCertificate) {
  struct Case {
    TSSLHttpLib lib;
    const char* userAgent;
    const char* contentType;
    bool authorizationSent;
    bool hostWithPort;
  } cases[] = {
      {httpWinHttp, "WinHTTP ZURe/1.0", "application/soap+xml; charset=utf-8; charset=utf-8", true, true},
      {httpWinINet, "WinINet ZURe/1.0", "application/soap+xml; charset=utf-8; charset=utf-8", true, true},
      {httpIndy, "SOAP ZURe/1.0", "application/soap+xml; charset=utf-8", false, true},
      {httpOpenSSL, "Synapse OpenSSL ZURe/1.0", "application/soap+xml; charset=utf-8", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userAgent);
    auto& ws = Shared({TScriptedAnswer::Soap("<retConsStatServ><cStat>107</cStat></retConsStatServ>")});
    auto ssl = Facade(c.lib);
    std::string resp = ssl->Enviar(kEnvelope, ws.URL("/ws/NFeStatusServico4.asmx"), kAction, "", "Bearer t", true);
    EXPECT_EQ(resp, "<retConsStatServ><cStat>107</cStat></retConsStatServ>");
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_EQ(ssl->InternalErrorCode(), 0);

    ASSERT_EQ(ws.RequestCount(), 1u);
    auto r = ws.Request(0);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(r.Body, kEnvelope);
    EXPECT_EQ(r.ClientCertSubject,
              "C=BR, O=ICP-Brasil, OU=Certificado Digital PJ A1, OU=Tarvo Testes, "
              "CN=EMPRESA DE TESTE LTDA:11222333000181");
    EXPECT_EQ(r.Header("SOAPAction"), std::string("\"") + kAction + "\"");
    EXPECT_EQ(r.Header("Content-Type"), c.contentType);
    EXPECT_EQ(r.Header("User-Agent"), c.userAgent);
    EXPECT_EQ(r.HeaderCount("Authorization"), c.authorizationSent ? 1u : 0u);
    EXPECT_EQ(r.Header("Host"), c.hostWithPort ? "127.0.0.1:" + std::to_string(ws.Port()) : "127.0.0.1");
  }
}

// Many A1 files still use RC2 or 3DES; the TLS layer opens the PKCS#12 data as it is.
TEST_F(BackendTest, OldPkcs12FilesArePresentedToo) {
  for (const auto& b : kBackends) {
    SCOPED_TRACE(b.name);
    auto& ws = Shared({TScriptedAnswer::Soap("<ok/>")});
    auto ssl = Facade(b.lib);
    ssl->SetArquivoPFX(Certs->Path("client-icp-legacy.pfx"));
    EXPECT_EQ(Send(*ssl, ws.URL("/")), "");
    ASSERT_EQ(ws.RequestCount(), 1u);
    EXPECT_NE(ws.Request(0).ClientCertSubject.find(TTestCertificates::IcpCnpj), std::string::npos);
  }
}

// The same back-end keeps its connection alive between exchanges; when the company's
// certificate changes, the next exchange is made under the new one, never over the connection
// the old one opened, and back again.
TEST_F(BackendTest, AChangedCertificateIsPresentedAtTheNextExchange) {
  const struct {
    const char* Pfx;
    const char* Senha;  // empty: the test PKCS#12's
    const char* Titular;
  } trocas[] = {{"client-icp.pfx", "", TTestCertificates::IcpCnpj},
                {"client-icp.pfx", "", TTestCertificates::IcpCnpj},
                {"outra.pfx", "senha123", "OUTRA EMPRESA SA"},
                {"outra.pfx", "senha123", "OUTRA EMPRESA SA"},
                {"client-icp.pfx", "", TTestCertificates::IcpCnpj}};
  for (const auto& b : kBackends) {
    SCOPED_TRACE(b.name);
    auto& ws = Shared({TScriptedAnswer::Soap("<ok/>")});
    auto ssl = Facade(b.lib);
    for (std::size_t i = 0; i < std::size(trocas); ++i) {
      SCOPED_TRACE(i);
      ssl->SetArquivoPFX(Certs->Path(trocas[i].Pfx));
      ssl->SetSenha(*trocas[i].Senha ? std::string(trocas[i].Senha) : Certs->PfxPassword);
      EXPECT_EQ(Send(*ssl, ws.URL("/")), "");
      ASSERT_EQ(ws.RequestCount(), i + 1);
      EXPECT_NE(ws.Request(i).ClientCertSubject.find(trocas[i].Titular), std::string::npos)
          << ws.Request(i).ClientCertSubject;
    }
  }
}

TEST_F(BackendTest, WithoutUseCertificateHTTPNoCertificateIsPresented) {
  TStandInOptions optional;
  optional.ClientCertificate = "optional";
  TStandInServer ws({TScriptedAnswer::Soap("<ok/>")}, optional);
  for (const auto& b : kBackends) {
    SCOPED_TRACE(b.name);
    ws.ClearRequests();
    auto ssl = Facade(b.lib);
    ssl->SetUseCertificateHTTP(false);
    EXPECT_EQ(Send(*ssl, ws.URL("/")), "");
    ASSERT_EQ(ws.RequestCount(), 1u);
    EXPECT_EQ(ws.Request(0).ClientCertSubject, "");
  }
}

// The codes and texts that reach the caller, per back-end; the call template turns the socket
// time-out 10060 into its time-out exception.
TEST_F(BackendTest, TransportFailuresReachTheCallerWithTheBackendsCodes) {
  auto& shared = Shared();
  TStandInOptions untrustedOptions;
  untrustedOptions.ServerCert = Certs->Path("server-untrusted.pem");
  untrustedOptions.ServerKey = Certs->Path("server-untrusted.key");
  TStandInServer untrusted({}, untrustedOptions);
  std::string refused = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/ws";

  struct Case {
    const char* name;
    std::string url;
    std::vector<TScriptedAnswer> script;
    int winInetCode;
    const char* winInetText;
    int socketCode;
    const char* socketText;
  } cases[] = {
      {"time-out", shared.URL("/ws"), {TScriptedAnswer::Delayed(120)}, 12002, "TimeOut de Requisição", 10060,
       "Tempo de conexão esgotado"},
      {"refused", refused, {}, 12029, "Conexão com o Servidor falhou", 10061, "Conexão recusada"},
      {"unknown host", "https://nonexistent.invalid/ws", {}, 12007, "O nome do servidor não pode ser resolvido",
       11001, "Servidor não encontrado"},
      {"untrusted server", untrusted.URL("/ws"), {}, 12045,
       "Certificado raiz não é confiável pelo provedor de confiança", 10091, "Certificado do servidor não é confiável"},
  };
  for (const auto& c : cases) {
    for (const auto& b : kBackends) {
      SCOPED_TRACE(std::string(c.name) + " " + b.name);
      shared.SetAnswers(c.script);
      auto ssl = Facade(b.lib);
      // Only the time-out case waits for the limit: short enough to keep the test quick, long
      // enough for the handshake of a loaded machine.
      if (std::string(c.name) == "time-out") ssl->SetTimeOut(3000);
      std::string msg = Send(*ssl, c.url);
      bool socket = b.lib == httpOpenSSL;
      int code = socket ? c.socketCode : c.winInetCode;
      std::string text = socket ? c.socketText : c.winInetText;
      EXPECT_EQ(ssl->InternalErrorCode(), code);
      EXPECT_EQ(ssl->HTTPResultCode(), 0);
      std::string head = "Erro Interno: " + std::to_string(code) + "\r\nErro HTTP: 0\r\nURL: " + c.url + "\r\n";
      EXPECT_EQ(msg.substr(0, head.size()), head) << msg;
      std::string desc = socket ? text : "Erro: " + std::to_string(code) + " - " + text;
      EXPECT_EQ(msg.substr(head.size(), desc.size()), desc) << msg;
      EXPECT_EQ(CodigoErroEhTimeOut(code), std::string(c.name) == "time-out");
    }
  }
  EXPECT_EQ(untrusted.RequestCount(), 0u);
}

TEST_F(BackendTest, IndyJudgesTheAnswerAsItsTransportDid) {
  struct Case {
    const char* name;
    TScriptedAnswer answer;
    bool ok;
    int httpCode;
    const char* description;
  } cases[] = {
      {"SOAP fault with 500", TScriptedAnswer::Soap("<Fault/>", 500), true, 200, ""},
      {"not found", TScriptedAnswer::Soap("<x/>", 404), false, 0, "O servidor respondeu com o status HTTP 404"},
      {"error page", TScriptedAnswer::Text("<html/>", "text/html; charset=iso-8859-1", 200), false, 0,
       "O servidor respondeu com conteúdo do tipo text/html (HTTP 200)"},
      {"empty answer", TScriptedAnswer::Soap(""), true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& ws = Shared({c.answer});
    auto ssl = Facade(httpIndy);
    std::string msg;
    std::string resp;
    try {
      resp = ssl->Enviar(kEnvelope, ws.URL("/ws"), "", "", "", false);
    } catch (const EZUReDFeException& e) {
      msg = e.what();
    }
    EXPECT_EQ(msg.empty(), c.ok) << msg;
    EXPECT_EQ(ssl->HTTPResultCode(), c.httpCode);
    if (c.ok) {
      EXPECT_EQ(resp, c.answer.Body);
    } else {
      EXPECT_NE(msg.find(c.description), std::string::npos) << msg;
    }
    // Without an action the transport still sends the header, empty.
    EXPECT_EQ(ws.Request(0).Header("SOAPAction"), "");
  }
}

TEST_F(BackendTest, RefusedRedirectionIsTheFailureDescription) {
  TStandInServer plain({}, TStandInOptions::Plain());
  auto& ws = Shared({TScriptedAnswer::Redirect(302, plain.URL("/ws"))});
  auto ssl = Facade(httpWinHttp);
  std::string msg = Send(*ssl, ws.URL("/ws"));
  EXPECT_EQ(ssl->HTTPResultCode(), 302);
  EXPECT_NE(msg.find("Redirecionamento para endereço sem TLS recusado: " + plain.URL("/ws")), std::string::npos)
      << msg;
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(BackendTest, OpenSSLRefusesProtocolsBelowTls12) {
  auto& ws = Shared();
  for (TSSLType t : {LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1}) {
    SCOPED_TRACE(NomeEnumerado(t));
    auto ssl = Facade(httpOpenSSL);
    ssl->SetSSLType(t);
    std::string msg = Send(*ssl, ws.URL("/"));
    EXPECT_NE(msg.find(", não suporta " + NomeEnumerado(t)), std::string::npos) << msg;
    EXPECT_NE(msg.find("OpenSSL 3"), std::string::npos) << msg;
  }
  EXPECT_EQ(ws.RequestCount(), 0u);
  auto ssl = Facade(httpOpenSSL);
  ssl->SetSSLType(LT_TLSv1_2);
  EXPECT_EQ(Send(*ssl, ws.URL("/")), "");
  EXPECT_EQ(ws.Request(0).TlsVersion, "TLSv1.2");
}

// In thread mode the facade gives up at its deadline and aborts the abandoned exchange, which ends
// instead of waiting for the server.
TEST_F(BackendTest, SendThreadDeadlineAbortsTheExchange) {
  for (const auto& b : kBackends) {
    SCOPED_TRACE(b.name);
    auto& ws = Shared({TScriptedAnswer::Delayed(120, "late")});
    auto ssl = Facade(b.lib);
    ssl->SetTimeOut(1500);
    ssl->SetTimeOutPorThread(true);
    auto start = std::chrono::steady_clock::now();
    std::string msg = Send(*ssl, ws.URL("/"));
    EXPECT_EQ(msg, "Timeout - Não foi possível obter a resposta do servidor");
    ssl.reset();  // waits for the abandoned thread
    // Far below the server's delay: the exchange did not wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  }
}

}  // namespace
