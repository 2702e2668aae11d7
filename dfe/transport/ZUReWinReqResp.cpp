/*
 * Runs an HTTP exchange as a fixed sequence of overridable steps and, in the libcurl form, maps
 * them onto one TCurlTroca. Execute opens the session once, then for each address builds the
 * header block, sends, reads the body and decides whether to follow a redirection. With libcurl
 * the whole transfer happens inside SendData; ReceiveResponse and ReadData only hand out the
 * stored answer. A step reports failure by returning false with FInternalErrorCode set, which Fail
 * turns into an exception; an abort surfaces through CheckConnection, which the base steps call.
 */
#include "dfe/transport/ZUReWinReqResp.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

EZUReWinReqResp::~EZUReWinReqResp() = default;

namespace {

// Size of one ReadData request: a body of 70000 bytes arrives as 32768, 32768 and 4464, then 0
// ends the loop.
constexpr int BlocoLeitura = 32768;

}  // namespace

// protocol://[user[:password]@]host[:port][/path?query]
TPartesURL SepararURL(const std::string& url) {
  TPartesURL p;
  std::string rest = url;
  std::size_t sep = rest.find("://");
  if (sep != std::string::npos) {
    p.Prot = rest.substr(0, sep);
    rest = rest.substr(sep + 3);
  } else {
    p.Prot = "http";
  }
  // The authority is cut off first, so that an "@" or ":" in the path or query is not taken for
  // user data or a port.
  std::size_t endAuth = rest.find_first_of("/?#");
  std::string auth = rest.substr(0, endAuth);
  std::string tail = endAuth == std::string::npos ? std::string() : rest.substr(endAuth);
  // The last "@" counts, since a password may itself contain one.
  std::size_t at = auth.rfind('@');
  if (at != std::string::npos) auth = auth.substr(at + 1);
  if (!auth.empty() && auth.front() == '[') {
    std::size_t close = auth.find(']');
    // An IPv6 host is kept without its brackets ("[::1]:8443" gives "::1" and "8443"); HostForURL
    // puts them back.
    p.Host = auth.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < auth.size() && auth[close + 1] == ':') {
      p.Port = auth.substr(close + 2);
    }
  } else {
    std::size_t colon = auth.find(':');
    p.Host = auth.substr(0, colon);
    if (colon != std::string::npos) p.Port = auth.substr(colon + 1);
  }
  if (p.Host.empty()) p.Host = "localhost";
  if (p.Port.empty()) p.Port = SameText(p.Prot, "https") ? "443" : "80";
  // The slash is removed and added again so that a tail without one gets it too: "?a=1" becomes
  // "/?a=1" and an empty tail "/".
  if (!tail.empty() && tail.front() == '/') tail.erase(0, 1);
  p.URI = "/" + tail;
  return p;
}

namespace {

// A colon inside a host can only come from an IPv6 literal, which needs brackets to be told apart
// from the port.
std::string HostForURL(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Any scheme other than https counts as http here, matching the default ports SepararURL fills in.
bool IsDefaultPort(const std::string& prot, const std::string& port) {
  return (SameText(prot, "https") && port == "443") || (!SameText(prot, "https") && port == "80");
}

// The per-user proxy setting of this platform: the usual environment variables.
std::string ProxyFromEnvironment(bool https) {
  const char* https_names[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  // HTTP_PROXY in capitals is not consulted: under CGI that variable can be filled from a
  // request's Proxy header.
  const char* http_names[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
  auto pick = [](auto& names) -> std::string {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      if (v && *v) return Trim(v);
    }
    return {};
  };
  return https ? pick(https_names) : pick(http_names);
}

std::string NoProxyFromEnvironment() {
  for (const char* n : {"no_proxy", "NO_PROXY"}) {
    const char* v = std::getenv(n);
    if (v && *v) return v;
  }
  return {};
}

// Loopback never goes through a proxy, nor do the addresses the environment exempts.
std::string Bypass(const std::string& fromEnvironment) {
  std::string list = "localhost,127.0.0.1,::1";
  if (!fromEnvironment.empty()) list += "," + fromEnvironment;
  return list;
}

}  // namespace

// ---- engine

TZUReWinReqResp::TZUReWinReqResp() { Clear(); }

TZUReWinReqResp::~TZUReWinReqResp() {
  // Derived parts are gone by now; only the engine's own state is left to drop.
  FAbortado.store(true);
}

// Puts the request settings and last results back to their defaults, with a time-out of 10000 ms.
// The address, the proxy settings and the log file are left as they are.
void TZUReWinReqResp::Clear() {
  FData.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  FTimeOut = 10000;
  FMethod = "GET";
  FMimeType = "text/html";
  FCharsets = "utf-8";
  FSOAPAction.clear();
  FCertContext.reset();
  FEncodeDataToUTF8 = false;
  FSSLType = LT_all;
  FRedirections = 0;
  FHttpResultCode = 0;
  FInternalErrorCode = 0;
  FUltimaFalha = TFalhaHttp::fhNenhuma;
  FDetalheErro.clear();
  FRedirecionamentoRecusado.clear();
}

void TZUReWinReqResp::SetMethod(const std::string& v) {
  std::string up = UpperCase(v);
  if (up != FMethod) FMethod = up;
}

void TZUReWinReqResp::SetURL(const std::string& v) {
  // SepararURL never yields an empty host, so the second test lets a first address be parsed even
  // when it equals the initial empty FURL.
  if (v == FURL && !FHost.empty()) return;
  FURL = v;
  TPartesURL p = SepararURL(v);
  FProt = p.Prot;
  FHost = p.Host;
  FPort = p.Port;
  FURI = p.URI;
}

// A port that is not a number falls back to the scheme's default instead of failing.
int TZUReWinReqResp::PortNumber() const {
  if (auto n = TryStrToInt(FPort)) return *n;
  return UseSSL() ? 443 : 80;
}

// A missing, non-numeric or zero port is left out: "px" with "3128" gives "px:3128", with "0" just
// "px".
std::string TZUReWinReqResp::ProxyHostAndPort() const {
  std::string r = FProxyHost;
  auto port = TryStrToInt(FProxyPort);
  if (port && *port != 0) r += ":" + FProxyPort;
  return r;
}

bool TZUReWinReqResp::UseSSL() const { return UpperCase(FProt) == "HTTPS"; }

// Code 0 carries no number in the text, and gives an empty string when the table has no text for
// it either.
std::string TZUReWinReqResp::GetWinInetError(int errorCode) const {
  std::string text = Trim(TextoErroWinInet(errorCode));
  if (errorCode == 0) return text.empty() ? std::string() : "Erro: " + text;
  return "Erro: " + std::to_string(errorCode) + " - " + text;
}

// The file is opened for each entry and closed again; when it cannot be opened the entry is
// dropped and the exchange goes on.
void TZUReWinReqResp::Trace(const std::string& text) const {
  if (FLogFile.empty()) return;
  std::ofstream f(FLogFile, std::ios::app | std::ios::binary);
  if (!f) return;
  f << FormatDateTime("hh:nn:ss:zzz", Now()) << " - " << text << "\n";
}

// Throws when the exchange was aborted or has no open connection. An error code already recorded
// is kept, but the failure kind becomes fhCancelada in either case.
void TZUReWinReqResp::CheckConnection() {
  if (FAbortado.load() || !IsConnectionActive()) {
    if (FInternalErrorCode == 0) FInternalErrorCode = CodigoErroWinInet(TFalhaHttp::fhCancelada);
    FUltimaFalha = TFalhaHttp::fhCancelada;
    throw EZUReWinReqResp("Conexão foi abortada");
  }
}

void TZUReWinReqResp::ReadCodes() {
  FHttpResultCode = GetLastHttpResultCode();
}

// Never returns: the first "%s" is replaced by the description of FInternalErrorCode, which the
// failing step must therefore have set beforehand.
void TZUReWinReqResp::Fail(const char* message) {
  std::string text = message;
  std::string desc = GetWinInetError(FInternalErrorCode);
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, desc);
  Trace(text);
  throw EZUReWinReqResp(text);
}

int TZUReWinReqResp::GetLastHttpResultCode() { return 0; }

// The engine alone has no transport, so its CheckConnection throws; a usable form must override
// this.
bool TZUReWinReqResp::IsConnectionActive() { return false; }

// Drops what the previous exchange left, including its abort flag, so an Abortar issued before
// Execute has no effect on it. The request's own data and header lines stay.
void TZUReWinReqResp::InitExecute() {
  CloseConnection();
  FHeaderResp.Clear();
  FRedirections = 0;
  FAbortado.store(false);
  FHttpResultCode = 0;
  FInternalErrorCode = 0;
  FUltimaFalha = TFalhaHttp::fhNenhuma;
  FDetalheErro.clear();
  FRedirecionamentoRecusado.clear();
  FCredenciaisEnviadas = false;
}

// No CheckConnection here: the connection becomes active only once a derived form has opened its
// session, so the check would stop every exchange.
bool TZUReWinReqResp::InternalOpenSession() { return true; }

// From this step on the base versions check for an abort. The overrides call them first, so an
// abort flagged between steps throws before the transport is touched.
bool TZUReWinReqResp::InternalOpenConnection() {
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::InternalOpenRequest() {
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SetHeaderReq() {
  // The masking works on a copy; FHeaderBlock, which SendData sends, keeps the real values.
  std::string shown = FHeaderBlock;
  // Credentials never reach the trace file.
  for (const char* secret : {"Authorization:", "Proxy-Authorization:"}) {
    std::size_t at = 0;
    while ((at = Pos(secret, shown, at + 1)) != 0) {
      // Pos counts from 1, hence the at - 1. The mask replaces the rest of the line, or of the
      // block when no CR LF follows.
      std::size_t start = at - 1 + std::strlen(secret);
      std::size_t end = shown.find("\r\n", start);
      shown.replace(start, (end == std::string::npos ? shown.size() : end) - start, " ********");
    }
  }
  Trace("  SetHeaderReq:\n" + shown);
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SendData(const std::string& body) {
  Trace("  SendData: " + std::to_string(body.size()) + " bytes\n" + body);
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::ReceiveResponse() {
  Trace("  ReceiveResponse");
  CheckConnection();
  return true;
}

// The contract for overrides: a positive count of bytes placed in buffer, 0 at the end of the
// body, negative on failure.
int TZUReWinReqResp::ReadData(char* buffer, int size) {
  (void)buffer;
  Trace("  ReadData, BufferSize: " + std::to_string(size));
  CheckConnection();
  return 0;
}

bool TZUReWinReqResp::SetConnectionTimeOut() {
  Trace("  SetConnectionTimeOut " + std::to_string(FTimeOut));
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SetConnectionSSL() {
  Trace(std::string("  SetConnectionSSL, UseSSL: ") + (UseSSL() ? "True" : "False"));
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SetConnectionCertificate() {
  Trace(std::string("  SetConnectionCertificate, UseSSL: ") + (UseSSL() ? "True" : "False"));
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SetConnectionSecurityFlags() {
  Trace(std::string("  SetConnectionSecurityFlags, UseSSL: ") + (UseSSL() ? "True" : "False"));
  CheckConnection();
  return true;
}

bool TZUReWinReqResp::SetProxyUser() {
  Trace("  SetProxyUser, User: " + FProxyUser);
  CheckConnection();
  return true;
}

void TZUReWinReqResp::CloseConnection() {}

void TZUReWinReqResp::CloseRequest() {}

std::string TZUReWinReqResp::FindProxy() const { return ProxyFromEnvironment(UseSSL()); }

void TZUReWinReqResp::CheckProxyParams() {
  if (FProxyHost.empty()) {
    std::string proxy = FindProxy();
    Trace("  FindIEProxy: " + proxy);
    // The environment's form is a URL: [scheme://][user[:password]@]host[:port][/]
    std::size_t sep = proxy.find("://");
    if (sep != std::string::npos) proxy = proxy.substr(sep + 3);
    std::size_t slash = proxy.find('/');
    if (slash != std::string::npos) proxy = proxy.substr(0, slash);
    std::size_t at = proxy.rfind('@');
    if (at != std::string::npos) {
      std::string userinfo = proxy.substr(0, at);
      proxy = proxy.substr(at + 1);
      // User and password are taken as a pair, and only when no proxy user was set explicitly.
      if (FProxyUser.empty()) {
        std::size_t colon = userinfo.find(':');
        FProxyUser = userinfo.substr(0, colon);
        FProxyPass = colon == std::string::npos ? std::string() : userinfo.substr(colon + 1);
      }
    }
    if (!proxy.empty()) {
      std::size_t colon = proxy.find(':');
      if (colon != std::string::npos) {
        FProxyHost = proxy.substr(0, colon);
        FProxyPort = proxy.substr(colon + 1);
      } else {
        FProxyHost = proxy;
      }
    }
  }
  Trace("  CheckProxyParams: " + ProxyHostAndPort());
}

std::string TZUReWinReqResp::BuildHeaderBlock() const {
  return BuildStandardHeaderBlock();
}

// The port appears only when it is not the scheme's default: "Host: h" for https on 443, "Host:
// h:8443" otherwise.
std::string TZUReWinReqResp::HostHeaderLine() const {
  std::string line = "Host: " + HostForURL(FHost);
  if (!IsDefaultPort(FProt, FPort)) line += ":" + FPort;
  return line;
}

std::string TZUReWinReqResp::BuildStandardHeaderBlock() const {
  std::string block = HostHeaderLine() + "\r\n";

  // A copy, so the caller's lines are not altered. AddHeader then lets the type, charset and
  // SOAPAction settings replace lines of the same name.
  THttpHeader lines = FHeaderReq;
  if (!FMimeType.empty()) {
    std::string ct = FMimeType;
    if (!FCharsets.empty()) ct += "; charset=" + FCharsets;
    lines.AddHeader("Content-Type", ct);
  }
  if (!FCharsets.empty()) lines.AddHeader("Accept-Charset", FCharsets);
  if (!FSOAPAction.empty()) {
    // The action is sent in quotes, with quotes inside it doubled.
    lines.AddHeader("SOAPAction", "\"" + StringReplace(FSOAPAction, "\"", "\"\"") + "\"");
  }
  block += lines.Text();
  return block;
}

// Works out the next address from Location and turns the request into the one for the next leg.
// False leaves the request as it was, and Execute then returns the redirection itself as the
// answer. On true the address, method and data stay changed after Execute ends.
bool TZUReWinReqResp::AdjustForRedirection() {
  std::string location = FHeaderResp.GetHeaderValue("Location");
  std::size_t semi = location.find(';');
  if (semi != std::string::npos) location = location.substr(0, semi);
  location = Trim(location);
  Trace("AdjustForRedirection - " + std::to_string(FRedirections + 1));
  Trace("  Location: " + location);
  if (location.empty()) return false;

  std::string authority = FProt + "://" + HostForURL(FHost) + (IsDefaultPort(FProt, FPort) ? "" : ":" + FPort);
  std::string target;
  // This test must precede the one for a single slash, or "//h/x" would be read as a path on the
  // present host.
  if (StartsStr("//", location)) {
    target = FProt + ":" + location;
  } else if (location.find("://") != std::string::npos) {
    target = location;
  } else if (StartsText("www.", location)) {
    target = FProt + "://" + location;
  } else if (StartsStr("/", location)) {
    target = authority + location;
  } else {
    // The query is cut before looking for the last slash, since it may contain slashes: "c" seen
    // from "/a/b?x=/y" gives "/a/c".
    std::string path = FURI.substr(0, FURI.find_first_of("?#"));
    target = authority + path.substr(0, path.rfind('/') + 1) + location;
  }

  TPartesURL next = SepararURL(target);
  // Only https targets are followed, even when the present address is plain http. A refusal is not
  // thrown; its reason stays in FRedirecionamentoRecusado.
  if (!SameText(next.Prot, "https")) {
    FRedirecionamentoRecusado = "Redirecionamento para endereço sem TLS recusado: " + target;
  } else if (!SameText(next.Host, FHost) &&
             ((UseSSL() && FCertContext && !FCertContext->Vazio()) || FCredenciaisEnviadas)) {
    FRedirecionamentoRecusado = "Redirecionamento para outro servidor com credenciais recusado: " + target;
  }
  if (!FRedirecionamentoRecusado.empty()) {
    Trace("  " + FRedirecionamentoRecusado);
    return false;
  }

  ++FRedirections;
  int status = FHttpResultCode;
  SetURL(target);
  // A 307 repeats the request as it was; the others become a plain GET of the new address.
  if (status != 307) {
    FData.clear();
    FMimeType = "text/html";
  }
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  // A 303 turns any method into GET, a 301 or 302 only POST.
  if (status == 303 || ((status == 301 || status == 302) && FMethod == "POST")) FMethod = "GET";
  return true;
}

void TZUReWinReqResp::Execute(const std::string& dataToPost, std::string& resp) {
  SetData(dataToPost);
  SetMethod("POST");
  Execute(resp);
}

void TZUReWinReqResp::Execute(std::string& resp) {
  InitExecute();
  resp.clear();
  // Closes the connection on every way out, including the exceptions thrown by Fail and
  // CheckConnection.
  struct TFechar {
    TZUReWinReqResp* Self;
    ~TFechar() { Self->CloseConnection(); }
  } fechar{this};

  Trace("OpenSession, URL: " + FURL + ", Proxy: " + ProxyHostAndPort());
  // Has to run before the session opens, because InternalOpenSession hands the proxy to curl.
  CheckProxyParams();
  if (!InternalOpenSession()) Fail("Falha abrindo Sessão HTTP. %s");
  if (!SetConnectionTimeOut()) Fail("Falha ajustando Timeout da Conexão. %s");
  if (!SetConnectionSSL()) Fail("Falha ajustando SSL. %s");

  while (true) {
    Trace("OpenConnection, Port: " + FPort + ", Host: " + FHost);
    if (!InternalOpenConnection()) Fail("Falha abrindo Conexão HTTP. %s");
    Trace("OpenRequest, Method: " + FMethod + ", URI: " + FURI + ", UseSSL: " + (UseSSL() ? "True" : "False"));
    if (!InternalOpenRequest()) Fail("Falha abrindo Requisição HTTP. %s");
    // Certificate and proxy user are set again for each leg, since a redirection may change the
    // scheme.
    if (!SetConnectionCertificate()) Fail("Falha ajustando certificado na Conexão. %s");
    if (!SetConnectionSecurityFlags()) Fail("Falha ajustando parâmetros de segurança na Conexão. %s");
    if (!SetProxyUser()) Fail("Falha ajustando Usuário no Proxy. %s");

    Trace("Send");
    FHeaderBlock = BuildHeaderBlock();
    // Remembered for the whole exchange: FHeaderReq is already cleared when AdjustForRedirection
    // needs to know it.
    if (FHeaderReq.HasHeader("Authorization")) FCredenciaisEnviadas = true;
    if (!SetHeaderReq()) Fail("Falha ajustando o Cabeçalho da Requisição. %s");
    // The conversion goes into a separate body, leaving FData as given for a 307 to repeat.
    std::string body = FEncodeDataToUTF8 ? EnsureUtf8(FData) : FData;
    if (!SendData(body)) Fail("Falha Enviando a Requisição. %s");
    // The caller's lines go out once; a redirected leg carries only the standard ones.
    FHeaderReq.Clear();

    Trace("Receive");
    if (!ReceiveResponse()) Fail("Falha ao Receber Resposta. %s");
    // Each leg's answer replaces the previous one: the body of a redirection is not the answer.
    resp.clear();
    std::string buffer(BlocoLeitura, '\0');
    while (true) {
      int n = ReadData(buffer.data(), BlocoLeitura);
      Trace("  BytesRead: " + std::to_string(n));
      if (n < 0) Fail("Falha ao Ler Dados da Resposta. %s");
      if (n == 0) break;
      resp.append(buffer.data(), static_cast<std::size_t>(n));
    }
    Trace("  Response Data: " + std::to_string(resp.size()) + " bytes\n" + resp);

    FInternalErrorCode = 0;
    // The status must be taken while the request is open, because GetLastHttpResultCode gives 0
    // after CloseRequest.
    ReadCodes();
    int status = FHttpResultCode;
    // Ten redirections are followed at most; an eleventh is returned as the answer, without an
    // error.
    if ((status == 301 || status == 302 || status == 303 || status == 307) && FRedirections < 10 &&
        AdjustForRedirection()) {
      // Drops this leg's answer but keeps the session open, so the next leg reuses the same curl
      // handle.
      CloseRequest();
      continue;
    }
    break;
  }
}

// Only flags: the handles belong to the thread inside Execute, which closes them on its way out
// (and closes whatever is open at the start of the next exchange).
void TZUReWinReqResp::Abortar() { FAbortado.store(true); }

// ---- the libcurl form

TZUReWinHTTPReqResp::TZUReWinHTTPReqResp() : FTroca(std::make_unique<TCurlTroca>()) {}

TZUReWinHTTPReqResp::~TZUReWinHTTPReqResp() {
  // Destroying the engine aborts what it was doing.
  FTroca->Abortar();
}

std::string TZUReWinHTTPReqResp::UserAgent() const { return "WinHTTP ZURe/1.0"; }

void TZUReWinHTTPReqResp::Abortar() {
  // curl's handle belongs to the thread inside Execute: the transfer is told to stop and that thread
  // closes the handle on its way out.
  FTroca->Abortar();
  // The engine's flag covers the time between transfers, when CheckConnection is what notices an
  // abort.
  TZUReWinReqResp::Abortar();
}

// Also records the status, since an answer may have started to arrive before the failure.
void TZUReWinHTTPReqResp::SetFailure(const TRespostaCurl& r) {
  FUltimaFalha = r.Falha;
  FDetalheErro = r.Detalhe;
  FInternalErrorCode = CodigoErroWinInet(r.Falha);
  FHttpResultCode = GetLastHttpResultCode();
}

int TZUReWinHTTPReqResp::GetLastHttpResultCode() {
  return FRequestOpen ? static_cast<int>(FTroca->UltimoStatus()) : 0;
}

// An open curl handle is what counts as active, not a live socket; CheckConnection therefore
// passes only after InternalOpenSession.
bool TZUReWinHTTPReqResp::IsConnectionActive() { return FTroca->Aberta(); }

bool TZUReWinHTTPReqResp::InternalOpenSession() {
  if (!FTroca->Abrir()) {
    FInternalErrorCode = CodigoErroWinInet(TFalhaHttp::fhInterna);
    return false;
  }
  // An abort already flagged in the engine is repeated to the exchange, so that a transfer started
  // later also sees it.
  if (FAbortado.load()) FTroca->Abortar();
  FTroca->DefinirUserAgent(UserAgent());
  FTroca->DefinirArquivoCA(ArquivoCA());
  // CheckProxyParams has already filled in the environment's proxy, so an empty host means a
  // direct connection, and empty strings are passed to clear an earlier setting.
  if (!ProxyHost().empty()) {
    FProxyEmUso = ProxyHostAndPort();
    FSemProxy = Bypass(NoProxyFromEnvironment());
  } else {
    FProxyEmUso.clear();
    FSemProxy.clear();
  }
  FTroca->DefinirProxy(FProxyEmUso, FSemProxy);
  return true;
}

bool TZUReWinHTTPReqResp::SetConnectionTimeOut() {
  TZUReWinReqResp::SetConnectionTimeOut();
  FTroca->DefinirTimeOut(TimeOut() > 0 ? TimeOut() : 0);
  return true;
}

bool TZUReWinHTTPReqResp::SetConnectionSSL() {
  TZUReWinReqResp::SetConnectionSSL();
  // The versions below TLS 1.2 that the setting could name are not offered any more: those
  // settings, and "all", mean TLS 1.2 and later.
  switch (SSLType()) {
    case LT_TLSv1_2:
      FTroca->DefinirVersoesTLS(TVersoesTLS::tlsSo12);
      break;
    case LT_TLSv1_3:
      FTroca->DefinirVersoesTLS(TVersoesTLS::tlsSo13);
      break;
    default:
      FTroca->DefinirVersoesTLS(TVersoesTLS::tlsMinimo12);
      break;
  }
  return true;
}

bool TZUReWinHTTPReqResp::InternalOpenConnection() {
  TZUReWinReqResp::InternalOpenConnection();
  return true;
}

bool TZUReWinHTTPReqResp::InternalOpenRequest() {
  TZUReWinReqResp::InternalOpenRequest();
  if (!SameText(Prot(), "https") && !SameText(Prot(), "http")) {
    FUltimaFalha = TFalhaHttp::fhURLInvalida;
    FInternalErrorCode = CodigoErroWinInet(TFalhaHttp::fhURLInvalida);
    return false;
  }
  FRequestOpen = true;
  FResposta = TRespostaCurl();
  // Must be reset together with FResposta: ReadData subtracts it from the body's size, and an old
  // offset could make the unsigned result wrap.
  FLidos = 0;
  FFalhaNoRecebimento = false;
  return true;
}

bool TZUReWinHTTPReqResp::SetConnectionCertificate() {
  TZUReWinReqResp::SetConnectionCertificate();
  auto cert = CertContext();
  bool usar = UseSSL() && cert && !cert->Vazio();
  // Checked before the handshake, so the caller is told that the key is missing and not just that
  // TLS failed.
  if (usar && !cert->TemChave()) {
    FUltimaFalha = TFalhaHttp::fhSemChavePrivada;
    FInternalErrorCode = CodigoErroWinInet(FUltimaFalha);
    return false;
  }
  // Null is passed explicitly because TCurlTroca keeps its settings between requests. It holds the
  // pointer without owning it, so the engine's certificate must stay alive until the transfer
  // ends.
  FTroca->DefinirCertificado(usar ? cert.get() : nullptr);
  return true;
}

bool TZUReWinHTTPReqResp::SetProxyUser() {
  TZUReWinReqResp::SetProxyUser();
  std::string user = Trim(ProxyUser());
  std::string pass = Trim(ProxyPass());
  // Without a user the password is dropped.
  FTroca->DefinirUsuarioProxy(user, user.empty() ? std::string() : pass);
  return true;
}

// Performs the complete transfer, receiving included, and leaves the answer in FResposta. Any HTTP
// status counts as success here.
bool TZUReWinHTTPReqResp::SendData(const std::string& body) {
  TZUReWinReqResp::SendData(body);
  TRequisicaoCurl req;
  req.URL = Prot() + "://" + HostForURL(Host()) + ":" + Port() + URI();
  req.Metodo = Method();
  req.Corpo = body;
  // A POST sends a body even when it is empty; other methods only when there is one.
  req.EnviarCorpo = !body.empty() || Method() == "POST";
  // The header block is sent as built; curl's own defaults that the platform never sent are removed.
  THttpHeader lines;
  lines.SetText(FHeaderBlock);
  req.Cabecalho = lines.Lines();
  if (!lines.HasHeader("Content-Type")) req.Cabecalho.push_back("Content-Type:");
  if (!lines.HasHeader("Accept")) req.Cabecalho.push_back("Accept:");
  // Without this curl may hold back a larger body while it waits for a "100 Continue" from the
  // server.
  req.Cabecalho.push_back("Expect:");

  if (FTroca->Executar(req, FResposta)) return true;
  SetFailure(FResposta);
  // A failure after the whole request went out belongs to the receiving step.
  if (FResposta.RequisicaoEnviada) {
    FFalhaNoRecebimento = true;
    return true;
  }
  return false;
}

bool TZUReWinHTTPReqResp::ReceiveResponse() {
  TZUReWinReqResp::ReceiveResponse();
  // The codes stored by SetFailure are still in place, so Execute reports them under its receiving
  // message.
  if (FFalhaNoRecebimento) return false;
  // Parsed here so that AdjustForRedirection finds Location.
  MutableHeaderResp().SetText(FResposta.Cabecalho);
  Trace("  Response Header: " + std::to_string(FResposta.Cabecalho.size()) + " bytes\n" + FResposta.Cabecalho);
  return true;
}

// Hands out the stored body in slices, with FLidos as the position; once everything has been
// copied it returns 0, which ends the loop in Execute.
int TZUReWinHTTPReqResp::ReadData(char* buffer, int size) {
  TZUReWinReqResp::ReadData(buffer, size);
  std::size_t left = FResposta.Corpo.size() - FLidos;
  std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
  if (n > 0) std::memcpy(buffer, FResposta.Corpo.data() + FLidos, n);
  FLidos += n;
  return static_cast<int>(n);
}

void TZUReWinHTTPReqResp::CloseRequest() {
  FRequestOpen = false;
  FResposta = TRespostaCurl();
  FLidos = 0;
}

void TZUReWinHTTPReqResp::CloseConnection() {
  CloseRequest();
  FTroca->Fechar();
  // Cleared at the end, or the abort of this exchange would also stop the next one.
  FTroca->LimparAbortar();
}

// ---- the WinINet form

TZUReWinINetReqResp::TZUReWinINetReqResp() = default;
TZUReWinINetReqResp::~TZUReWinINetReqResp() = default;

std::string TZUReWinINetReqResp::UserAgent() const { return "WinINet ZURe/1.0"; }

// SSLType is not consulted in this form: whatever it names, TLS 1.2 and later are offered.
bool TZUReWinINetReqResp::SetConnectionSSL() {
  TZUReWinReqResp::SetConnectionSSL();
  Troca().DefinirVersoesTLS(TVersoesTLS::tlsMinimo12);
  return true;
}

}  // namespace tarvo
