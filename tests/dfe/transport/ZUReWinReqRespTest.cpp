#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "dfe/transport/ZUReWinReqResp.h"
#include "support/StandInServer.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

std::shared_ptr<const TCertificadoCliente> ClientCert(const std::string& cert, const std::string& key) {
  auto c = std::make_shared<TCertificadoCliente>();
  c->Certificado = ReadTestFile(cert);
  c->Chave = ReadTestFile(key);
  return c;
}

std::shared_ptr<const TCertificadoCliente> TestClient() {
  const auto& certs = TTestCertificates::Get();
  return ClientCert(certs.ClientCert(), certs.ClientKey());
}

// Environment variable set for the scope of a test.
class TEnv {
public:
  TEnv(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~TEnv() {
    if (FOld) setenv(FName, FOld->c_str(), 1); else unsetenv(FName);
  }

private:
  const char* FName;
  std::optional<std::string> FOld;
};

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    Certs = &TTestCertificates::Get();
    // The environment of the machine running the tests must not send them through a proxy.
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
      Saved.emplace_back(std::make_unique<TEnv>(n, ""));
    }
  }

  void Preparar(TZUReWinReqResp& e, const std::string& url) {
    e.SetURL(url);
    e.SetArquivoCA(Certs->CA());
    e.SetCertContext(TestClient());
    e.SetTimeOut(30000);  // wide: a handshake takes seconds on a loaded machine
  }

  // The stand-in most tests use (client certificate required, the test server certificate), started
  // once for the whole file; each call gives it a new script and forgets the earlier requests.
  static TStandInServer& Shared(const std::vector<TScriptedAnswer>& answers = {}) {
    static TStandInServer server;
    server.SetAnswers(answers);
    server.ClearRequests();
    return server;
  }

  // Runs and returns the failure message, or "" on success.
  static std::string Run(TZUReWinReqResp& e, std::string& resp) {
    try {
      e.Execute(resp);
    } catch (const EZUReWinReqResp& ex) {
      return ex.what();
    }
    return {};
  }

  const TTestCertificates* Certs = nullptr;
  std::vector<std::unique_ptr<TEnv>> Saved;
};

TEST(EngineURLTest, AddressesSplitIntoTheirParts) {
  struct Case {
    const char* url;
    const char* prot;
    const char* host;
    const char* port;
    int portNumber;
    const char* uri;
  } cases[] = {
      {"https://nfe.sefaz.example/ws/NFeStatusServico4.asmx?wsdl", "https", "nfe.sefaz.example", "443", 443,
       "/ws/NFeStatusServico4.asmx?wsdl"},
      {"http://h.example:8080/a/b", "http", "h.example", "8080", 8080, "/a/b"},
      {"https://user:secret@h.example:8443/x", "https", "h.example", "8443", 8443, "/x"},
      {"https://[::1]:9443/x", "https", "::1", "9443", 9443, "/x"},
      {"https://h.example", "https", "h.example", "443", 443, "/"},
      {"h.example/p", "http", "h.example", "80", 80, "/p"},
      {"https:///p", "https", "localhost", "443", 443, "/p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TZUReWinHTTPReqResp e;
    e.SetURL(c.url);
    EXPECT_EQ(e.Prot(), c.prot);
    EXPECT_EQ(e.Host(), c.host);
    EXPECT_EQ(e.Port(), c.port);
    EXPECT_EQ(e.PortNumber(), c.portNumber);
    EXPECT_EQ(e.URI(), c.uri);
  }
}

TEST(EngineURLTest, DefaultsProxyAndErrorTexts) {
  TZUReWinHTTPReqResp e;
  EXPECT_EQ(e.TimeOut(), 10000);
  EXPECT_EQ(e.Method(), "GET");
  EXPECT_EQ(e.MimeType(), "text/html");
  EXPECT_EQ(e.Charsets(), "utf-8");
  EXPECT_EQ(e.SSLType(), LT_all);
  e.SetMethod("post");
  EXPECT_EQ(e.Method(), "POST");

  e.SetProxyHost("proxy");
  for (const char* port : {"", "0"}) {
    e.SetProxyPort(port);
    EXPECT_EQ(e.ProxyHostAndPort(), "proxy");
  }
  e.SetProxyPort("3128");
  EXPECT_EQ(e.ProxyHostAndPort(), "proxy:3128");

  EXPECT_EQ(e.GetWinInetError(0), "");
  EXPECT_EQ(e.GetWinInetError(12002), "Erro: 12002 - TimeOut de Requisição");
  EXPECT_EQ(e.GetWinInetError(12007), "Erro: 12007 - O nome do servidor não pode ser resolvido");
  EXPECT_EQ(e.GetWinInetError(12029), "Erro: 12029 - Conexão com o Servidor falhou");
  EXPECT_EQ(e.GetWinInetError(99999), "Erro: 99999 - ");
}

TEST_F(EngineTest, PostsTheRequestAsThePeersExpectIt) {
  auto& ws = Shared({TScriptedAnswer::Soap("<retorno>ok</retorno>")});
  TZUReWinHTTPReqResp e;
  Preparar(e, ws.URL("/ws/NFeStatusServico4.asmx?op=1"));
  e.SetMimeType("application/soap+xml; charset=utf-8");
  e.SetSOAPAction("http://www.portalfiscal.inf.br/nfe/wsdl/\"x\"");
  e.HeaderReq().AddHeader("Authorization", "Bearer abc");
  std::string resp;
  e.Execute("<envelope>ação</envelope>", resp);

  EXPECT_EQ(resp, "<retorno>ok</retorno>");
  EXPECT_EQ(e.HttpResultCode(), 200);
  EXPECT_EQ(e.InternalErrorCode(), 0);
  EXPECT_EQ(e.HeaderResp().GetHeaderValue("Content-Type"), "application/soap+xml; charset=utf-8");
  EXPECT_TRUE(e.HeaderReq().Empty());

  ASSERT_EQ(ws.RequestCount(), 1u);
  auto r = ws.Request(0);
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/ws/NFeStatusServico4.asmx?op=1");
  EXPECT_EQ(r.Body, "<envelope>ação</envelope>");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(ws.Port()));
  // The content type as given, then the engine's charset: the peers have always received it so.
  EXPECT_EQ(r.Header("Content-Type"), "application/soap+xml; charset=utf-8; charset=utf-8");
  EXPECT_EQ(r.Header("Accept-Charset"), "utf-8");
  EXPECT_EQ(r.Header("SOAPAction"), "\"http://www.portalfiscal.inf.br/nfe/wsdl/\"\"x\"\"\"");
  EXPECT_EQ(r.Header("Authorization"), "Bearer abc");
  EXPECT_EQ(r.Header("User-Agent"), "WinHTTP ZURe/1.0");
  EXPECT_EQ(r.HeaderCount("Expect"), 0u);
  EXPECT_EQ(r.HeaderCount("Accept"), 0u);
  EXPECT_EQ(r.ClientCertSubject, "C=BR, O=Tarvo Testes, CN=Cliente de Teste");
}

TEST_F(EngineTest, GetWithoutSoapActionOrMimeTypeAndAnErrorStatusIsDelivered) {
  auto& ws = Shared({TScriptedAnswer::Text("not here", "text/plain", 404)});
  TZUReWinINetReqResp e;
  Preparar(e, ws.URL("/x"));
  e.SetMimeType("");
  std::string resp;
  EXPECT_EQ(Run(e, resp), "");
  EXPECT_EQ(e.HttpResultCode(), 404);
  EXPECT_EQ(resp, "not here");
  auto r = ws.Request(0);
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.HeaderCount("SOAPAction"), 0u);
  EXPECT_EQ(r.HeaderCount("Content-Type"), 0u);
  EXPECT_EQ(r.Header("User-Agent"), "WinINet ZURe/1.0");
}

TEST_F(EngineTest, EncodesTheBodyToUtf8WhenAsked) {
  auto& ws = Shared();
  TZUReWinHTTPReqResp e;
  Preparar(e, ws.URL("/"));
  e.SetEncodeDataToUTF8(true);
  std::string resp;
  e.Execute(std::string("a\xE7\xE3o"), resp);  // Windows-1252
  EXPECT_EQ(ws.Request(0).Body, "ação");
}

// Transport failures reach the caller with the code and text of the original platform.
TEST_F(EngineTest, TransportFailuresGiveTheirCodes) {
  auto& shared = Shared();
  TStandInOptions untrustedOptions;
  untrustedOptions.ServerCert = Certs->Path("server-untrusted.pem");
  untrustedOptions.ServerKey = Certs->Path("server-untrusted.key");
  TStandInServer untrusted({}, untrustedOptions);
  TStandInOptions otherHostOptions;
  otherHostOptions.ServerCert = Certs->Path("server-other-host.pem");
  otherHostOptions.ServerKey = Certs->Path("server-other-host.key");
  TStandInServer otherHost({}, otherHostOptions);

  struct Case {
    const char* name;
    std::string url;
    std::vector<TScriptedAnswer> script;  // of the shared server
    bool systemBundle;
    bool clientCert;
    int code;
    const char* message;
  } cases[] = {
      {"untrusted server", untrusted.URL("/"), {}, false, true, 12045,
       "Falha Enviando a Requisição. Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança"},
      {"test CA outside the system bundle", shared.URL("/"), {}, true, true, 12045,
       "Falha Enviando a Requisição. Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança"},
      {"certificate of another host", otherHost.URL("/"), {}, false, true, 12038,
       "Falha Enviando a Requisição. Erro: 12038 - O nome comum do certificado SSL enviado pelo servidor não "
       "corresponde ao nome do servidor"},
      {"time-out", shared.URL("/"), {TScriptedAnswer::Delayed(120, "late")}, false, true, 12002, "Falha ao Receber Resposta. Erro: 12002 - TimeOut de Requisição"},
      {"refused", "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", {}, false, true, 12029,
       "Falha Enviando a Requisição. Erro: 12029 - Conexão com o Servidor falhou"},
      {"unknown host", "https://nonexistent.invalid/ws", {}, false, true, 12007,
       "Falha Enviando a Requisição. Erro: 12007 - O nome do servidor não pode ser resolvido"},
      {"dropped", shared.URL("/"), {TScriptedAnswer::Dropped()}, false, true, 12030,
       "Falha ao Receber Resposta. Erro: 12030 - A conexão com o servidor foi redefinida ou encerrada, ou um "
       "protocolo SSL incompatível foi encontrado"},
      {"scheme", "ftp://127.0.0.1/x", {}, false, true, 12005, "Falha abrindo Requisição HTTP. Erro: 12005 - A URL é inválida"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shared.SetAnswers(c.script);
    TZUReWinHTTPReqResp e;
    Preparar(e, c.url);
    // Only the time-out case waits for the limit: short enough to keep the test quick, long
    // enough for the handshake of a loaded machine.
    if (std::string(c.name) == "time-out") e.SetTimeOut(3000);
    if (c.systemBundle) e.SetArquivoCA("");
    if (!c.clientCert) e.SetCertContext(nullptr);
    std::string resp;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(e, resp), c.message);
    EXPECT_EQ(e.InternalErrorCode(), c.code);
    // Each failure ends on its own, before the 30 s limit (the time-out case before the server's
    // delayed answer).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
  }
  EXPECT_EQ(untrusted.RequestCount(), 0u);
  EXPECT_EQ(otherHost.RequestCount(), 0u);
  EXPECT_NE(untrusted.TlsErrors().find("unknown ca"), std::string::npos) << untrusted.TlsErrors();
}

TEST_F(EngineTest, ServerRequiringAClientCertificateRefusesAClientWithout) {
  auto& ws = Shared();
  TZUReWinHTTPReqResp e;
  Preparar(e, ws.URL("/"));
  e.SetCertContext(nullptr);
  std::string resp;
  std::string msg = Run(e, resp);
  EXPECT_FALSE(msg.empty());
  EXPECT_TRUE(e.InternalErrorCode() == 12157 || e.InternalErrorCode() == 12030) << msg;
  EXPECT_EQ(ws.RequestCount(), 0u);

  // A certificate from an authority the server does not trust is refused too.
  e.SetCertContext(ClientCert(Certs->Path("client-rogue.pem"), Certs->Path("client-rogue.key")));
  EXPECT_FALSE(Run(e, resp).empty());
  EXPECT_EQ(ws.RequestCount(), 0u);
}

TEST_F(EngineTest, TlsVersionsFollowTheSettingButNeverGoBelow12) {
  TStandInOptions only12;
  only12.TlsMax = "1.2";
  TStandInServer ws12({}, only12);
  auto& ws13 = Shared();

  struct Case {
    bool winInet;
    TSSLType type;
    TStandInServer* server;
    bool ok;
    const char* version;
  } cases[] = {
      {false, LT_TLSv1_2, &ws13, true, "TLSv1.2"},
      {false, LT_TLSv1_3, &ws13, true, "TLSv1.3"},
      {false, LT_TLSv1_3, &ws12, false, ""},
      {false, LT_all, &ws13, true, "TLSv1.3"},
      {false, LT_TLSv1, &ws12, true, "TLSv1.2"},
      {true, LT_TLSv1_3, &ws12, true, "TLSv1.2"},  // the WinINet form keeps the platform's versions
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.winInet ? " WinINet" : " WinHTTP"));
    std::unique_ptr<TZUReWinReqResp> e;
    if (c.winInet) e = std::make_unique<TZUReWinINetReqResp>(); else e = std::make_unique<TZUReWinHTTPReqResp>();
    Preparar(*e, c.server->URL("/"));
    e->SetSSLType(c.type);
    std::size_t before = c.server->RequestCount();
    std::string resp;
    std::string msg = Run(*e, resp);
    EXPECT_EQ(msg.empty(), c.ok) << msg;
    if (c.ok) {
      ASSERT_EQ(c.server->RequestCount(), before + 1);
      EXPECT_EQ(c.server->Request(before).TlsVersion, c.version);
    } else {
      EXPECT_EQ(e->InternalErrorCode(), 12157) << msg;
    }
  }
}

TEST_F(EngineTest, AbortFromAnotherThreadEndsTheExchange) {
  auto& ws = Shared({TScriptedAnswer::Delayed(120)});
  TZUReWinHTTPReqResp e;
  Preparar(e, ws.URL("/"));
  e.SetTimeOut(300000);
  const auto before = ws.RequestCount();
  std::thread t([&] {
    // Abort once the request is on the server, so the abort always meets the wait for the
    // answer, not the connection or the handshake of a loaded machine.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ws.RequestCount() == before && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    e.Abortar();
  });
  std::string resp;
  auto start = std::chrono::steady_clock::now();
  std::string msg = Run(e, resp);
  t.join();
  // Far below the server's delay and the limit: the abort ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(msg, "Conexão foi abortada");
  EXPECT_EQ(e.InternalErrorCode(), 12017);
  EXPECT_EQ(e.UltimaFalha(), TFalhaHttp::fhCancelada);

  // The next exchange of the same engine runs normally.
  ws.SetAnswers({TScriptedAnswer::Soap("again")});
  EXPECT_EQ(Run(e, resp), "");
  EXPECT_EQ(resp, "again");
}

TEST_F(EngineTest, RedirectionsAreFollowedByTheRules) {
  auto& ws = Shared();
  auto path = [&](std::size_t i) { return ws.Request(i).Path; };

  {
    SCOPED_TRACE("302 to a POST: GET without body, relative location");
    ws.SetAnswers({TScriptedAnswer::Redirect(302, "next.asmx; x=1"), TScriptedAnswer::Soap("final")});
    TZUReWinHTTPReqResp e;
    Preparar(e, ws.URL("/a/b.asmx"));
    std::string resp;
    e.SetMimeType("application/soap+xml");
    e.HeaderReq().AddHeader("Authorization", "Basic eDp5");
    e.Execute("<x/>", resp);
    EXPECT_EQ(resp, "final");
    EXPECT_EQ(e.HttpResultCode(), 200);
    EXPECT_EQ(e.Redirections(), 1);
    EXPECT_EQ(e.URL(), ws.URL("/a/next.asmx"));
    auto second = ws.Request(1);
    EXPECT_EQ(second.Method, "GET");
    EXPECT_EQ(second.Path, "/a/next.asmx");
    EXPECT_EQ(second.Body, "");
    EXPECT_EQ(second.HeaderCount("Authorization"), 0u);
    EXPECT_EQ(second.Header("Content-Type"), "text/html; charset=utf-8");
  }
  {
    SCOPED_TRACE("307 repeats the POST with its body; an absolute path replaces the path");
    std::size_t base = ws.RequestCount();
    ws.SetAnswers({TScriptedAnswer::Redirect(307, "/other/ws.asmx"), TScriptedAnswer::Soap("final")});
    TZUReWinHTTPReqResp e;
    Preparar(e, ws.URL("/a/b.asmx"));
    e.SetMimeType("application/soap+xml");
    std::string resp;
    e.Execute("<x/>", resp);
    EXPECT_EQ(resp, "final");
    auto second = ws.Request(base + 1);
    EXPECT_EQ(second.Method, "POST");
    EXPECT_EQ(second.Path, "/other/ws.asmx");
    EXPECT_EQ(second.Body, "<x/>");
  }
  {
    SCOPED_TRACE("the eleventh redirection is not followed");
    std::size_t base = ws.RequestCount();
    ws.SetAnswers({TScriptedAnswer::Redirect(301, ws.URL("/loop"))});
    TZUReWinHTTPReqResp e;
    Preparar(e, ws.URL("/start"));
    std::string resp;
    EXPECT_EQ(Run(e, resp), "");
    EXPECT_EQ(e.HttpResultCode(), 301);
    EXPECT_EQ(e.Redirections(), 10);
    EXPECT_EQ(ws.RequestCount(), base + 11);
    EXPECT_EQ(path(base), "/start");
    EXPECT_EQ(path(base + 10), "/loop");
  }
  {
    SCOPED_TRACE("never to plain http");
    TStandInServer plain({}, TStandInOptions::Plain());
    std::size_t base = ws.RequestCount();
    ws.SetAnswers({TScriptedAnswer::Redirect(302, plain.URL("/x"))});
    TZUReWinHTTPReqResp e;
    Preparar(e, ws.URL("/start"));
    std::string resp;
    EXPECT_EQ(Run(e, resp), "");
    EXPECT_EQ(e.HttpResultCode(), 302);
    EXPECT_EQ(e.HeaderResp().GetHeaderValue("Location"), plain.URL("/x"));
    EXPECT_NE(e.RedirecionamentoRecusado().find(plain.URL("/x")), std::string::npos);
    EXPECT_EQ(ws.RequestCount(), base + 1);
    EXPECT_EQ(plain.RequestCount(), 0u);
  }
}

TEST_F(EngineTest, NoRedirectionToAnotherHostWithCredentials) {
  // localhost and 127.0.0.1 are different host names for the same stand-in, whose certificate is valid
  // for both.
  TStandInOptions optional;
  optional.ClientCertificate = "optional";
  TStandInServer ws({}, optional);
  std::string elsewhere = "https://localhost:" + std::to_string(ws.Port()) + "/elsewhere";

  struct Case {
    const char* name;
    bool clientCert;
    bool authorization;
    bool followed;
  } cases[] = {
      {"client certificate", true, false, false},
      {"authorization header", false, true, false},
      {"nothing attached", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ws.SetAnswers({TScriptedAnswer::Redirect(302, elsewhere), TScriptedAnswer::Soap("there")});
    std::size_t base = ws.RequestCount();
    TZUReWinHTTPReqResp e;
    Preparar(e, ws.URL("/start"));
    if (!c.clientCert) e.SetCertContext(nullptr);
    if (c.authorization) e.HeaderReq().AddHeader("Authorization", "Bearer t");
    std::string resp;
    EXPECT_EQ(Run(e, resp), "");
    EXPECT_EQ(ws.RequestCount(), base + (c.followed ? 2 : 1));
    EXPECT_EQ(e.HttpResultCode(), c.followed ? 200 : 302);
    EXPECT_EQ(e.RedirecionamentoRecusado().empty(), c.followed);
    if (c.followed) {
      EXPECT_EQ(ws.Request(base + 1).Header("Host"), "localhost:" + std::to_string(ws.Port()));
    }
  }
}

TEST_F(EngineTest, ProxyFromTheSettingsOrTheEnvironment) {
  // A plain stand-in plays the proxy: an http address through it arrives in absolute form.
  TStandInServer proxy({TScriptedAnswer::Text("via proxy", "text/plain")}, TStandInOptions::Plain());
  std::string proxyPort = std::to_string(proxy.Port());
  {
    SCOPED_TRACE("environment");
    TEnv env("http_proxy", "http://127.0.0.1:" + proxyPort + "/");
    TZUReWinHTTPReqResp e;
    Preparar(e, "http://servico.example.invalid/ws?x=1");
    std::string resp;
    EXPECT_EQ(Run(e, resp), "");
    EXPECT_EQ(resp, "via proxy");
    EXPECT_EQ(e.ProxyHost(), "127.0.0.1");
    EXPECT_EQ(e.ProxyPort(), proxyPort);
    ASSERT_EQ(proxy.RequestCount(), 1u);
    EXPECT_EQ(proxy.Request(0).Path, "http://servico.example.invalid/ws?x=1");
    EXPECT_EQ(proxy.Request(0).Header("Host"), "servico.example.invalid");
  }
  {
    SCOPED_TRACE("settings win over the environment, with the proxy's credentials");
    TEnv env("http_proxy", "http://127.0.0.1:1/");
    proxy.SetAnswers({[] {
                        auto a = TScriptedAnswer::Text("who?", "text/plain", 407);
                        a.Headers.push_back({"Proxy-Authenticate", "Basic realm=\"p\""});
                        return a;
                      }(),
                      TScriptedAnswer::Text("ok", "text/plain")});
    TZUReWinHTTPReqResp e;
    Preparar(e, "http://servico.example.invalid/ws");
    e.SetProxyHost("127.0.0.1");
    e.SetProxyPort(proxyPort);
    e.SetProxyUser(" usuario ");
    e.SetProxyPass("s3nha");
    std::string resp;
    EXPECT_EQ(Run(e, resp), "");
    EXPECT_EQ(resp, "ok");
    auto last = proxy.Request(proxy.RequestCount() - 1);
    EXPECT_EQ(last.Header("Proxy-Authorization"), "Basic dXN1YXJpbzpzM25oYQ==");
  }
}

TEST_F(EngineTest, TraceFileNeverHoldsCredentials) {
  auto& ws = Shared();
  TTempFolder tmp;
  TZUReWinHTTPReqResp e;
  Preparar(e, ws.URL("/"));
  e.SetLogFile(tmp.Path("trace.log"));
  e.HeaderReq().AddHeader("Authorization", "Bearer segredo");
  e.SetProxyPass("outro-segredo");
  std::string resp;
  e.Execute("<a/>", resp);
  std::string trace = ReadTestFile(tmp.Path("trace.log"));
  EXPECT_NE(trace.find("OpenSession, URL: " + ws.URL("/")), std::string::npos);
  EXPECT_NE(trace.find("Authorization: ********"), std::string::npos);
  EXPECT_EQ(trace.find("segredo"), std::string::npos);
}

}  // namespace
