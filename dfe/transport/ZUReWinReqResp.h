#pragma once

// The HTTP request engine: one exchange run step by step (session, connection, request, headers,
// send, receive, redirections), with the platform's error codes and texts kept. The steps are
// virtual; TZUReWinHTTPReqResp and TZUReWinINetReqResp are its two forms, both over libcurl.

#include <atomic>
#include <memory>
#include <string>

#include "dfe/base/Exceptions.h"
#include "dfe/http/HttpHeader.h"
#include "dfe/ssl/SSLTypes.h"
#include "dfe/transport/HttpCurl.h"

namespace tarvo {

// The parts of an address as the engine reads it: protocol (default "http"), host (without the
// brackets of an IPv6 address; "localhost" when empty), port (default 443 for https, else 80) and
// the URI ("/" + path and query). A user and password before an at sign are dropped.
struct TPartesURL {
  std::string Prot, Host, Port, URI;
};
TPartesURL SepararURL(const std::string& url);

class EZUReWinReqResp : public EZUReException {
public:
  explicit EZUReWinReqResp(const std::string& msg) : EZUReException(msg) {}
  ~EZUReWinReqResp() override;
};

class TZUReWinReqResp {
public:
  TZUReWinReqResp();
  virtual ~TZUReWinReqResp();
  TZUReWinReqResp(const TZUReWinReqResp&) = delete;
  TZUReWinReqResp& operator=(const TZUReWinReqResp&) = delete;

  void Clear();
  // Runs one exchange and writes the answer's body into resp (also on an answer with an error status).
  void Execute(std::string& resp);
  // Sets Data and the method "POST", then runs the exchange.
  void Execute(const std::string& dataToPost, std::string& resp);
  // Ends the exchange in progress; safe to call from another thread than the one in Execute.
  virtual void Abortar();
  // "Erro: <code> - <text>", without the code part for 0, empty when both are empty.
  std::string GetWinInetError(int errorCode) const;

  const std::string& LogFile() const { return FLogFile; }
  void SetLogFile(const std::string& v) { FLogFile = v; }
  // The client certificate to present over https; none means no client certificate.
  std::shared_ptr<const TCertificadoCliente> CertContext() const { return FCertContext; }
  void SetCertContext(std::shared_ptr<const TCertificadoCliente> v) { FCertContext = std::move(v); }
  const std::string& SOAPAction() const { return FSOAPAction; }
  void SetSOAPAction(const std::string& v) { FSOAPAction = v; }
  const std::string& MimeType() const { return FMimeType; }
  void SetMimeType(const std::string& v) { FMimeType = v; }
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v);
  const std::string& Charsets() const { return FCharsets; }
  void SetCharsets(const std::string& v) { FCharsets = v; }
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v);
  const std::string& Data() const { return FData; }
  void SetData(const std::string& v) { FData = v; }
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  bool EncodeDataToUTF8() const { return FEncodeDataToUTF8; }
  void SetEncodeDataToUTF8(bool v) { FEncodeDataToUTF8 = v; }
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v) { FTimeOut = v; }
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v) { FSSLType = v; }
  // A CA bundle file that the server's certificate must chain to; empty: the system's bundle.
  const std::string& ArquivoCA() const { return FArquivoCA; }
  void SetArquivoCA(const std::string& v) { FArquivoCA = v; }

  THttpHeader& HeaderReq() { return FHeaderReq; }
  const THttpHeader& HeaderResp() const { return FHeaderResp; }
  const std::string& URI() const { return FURI; }
  const std::string& Prot() const { return FProt; }
  const std::string& Host() const { return FHost; }
  const std::string& Port() const { return FPort; }
  int PortNumber() const;
  std::string ProxyHostAndPort() const;
  int HttpResultCode() const { return FHttpResultCode; }
  int InternalErrorCode() const { return FInternalErrorCode; }
  int Redirections() const { return FRedirections; }
  bool UseSSL() const;

  // Of the last failure: its kind, and the library's own description (empty when ours says it all).
  TFalhaHttp UltimaFalha() const { return FUltimaFalha; }
  const std::string& DetalheErro() const { return FDetalheErro; }
  // Set when a redirection was not followed because of the safety rules (to plain http, or to another
  // host with a client certificate or credentials attached); empty otherwise.
  const std::string& RedirecionamentoRecusado() const { return FRedirecionamentoRecusado; }

protected:
  virtual int GetLastHttpResultCode();
  virtual bool IsConnectionActive();
  virtual void InitExecute();
  virtual bool InternalOpenSession();
  virtual bool InternalOpenConnection();
  virtual bool InternalOpenRequest();
  virtual bool SetHeaderReq();
  virtual bool SendData(const std::string& body);
  virtual bool ReceiveResponse();
  virtual int ReadData(char* buffer, int size);
  virtual bool SetConnectionTimeOut();
  virtual bool SetConnectionSSL();
  virtual bool SetConnectionCertificate();
  virtual bool SetConnectionSecurityFlags();
  virtual bool SetProxyUser();
  virtual void CloseConnection();
  // Closes the request and connection of one leg of the exchange, keeping the session (redirections).
  virtual void CloseRequest();

  // The connection check of every step: raises "Conexão foi abortada" without a session.
  void CheckConnection();
  void Trace(const std::string& text) const;
  THttpHeader& MutableHeaderResp() { return FHeaderResp; }
  // Codes read after a failed step.
  void ReadCodes();
  // The request header block of this send, in the order the peers expect.
  virtual std::string BuildHeaderBlock() const;
  std::string BuildStandardHeaderBlock() const;
  std::string HostHeaderLine() const;  // "Host: host[:port]", the port only when not the default
  // The proxy of the environment for this address ("host:port"), as the per-user setting.
  virtual std::string FindProxy() const;

  // Set by the forms.
  TFalhaHttp FUltimaFalha = TFalhaHttp::fhNenhuma;
  std::string FDetalheErro;
  std::string FHeaderBlock;
  std::atomic<bool> FAbortado{false};
  int FInternalErrorCode = 0;
  int FHttpResultCode = 0;

private:
  void CheckProxyParams();
  bool AdjustForRedirection();
  void Fail(const char* message);

  std::shared_ptr<const TCertificadoCliente> FCertContext;
  THttpHeader FHeaderReq, FHeaderResp;
  int FRedirections = 0;
  bool FEncodeDataToUTF8 = false;
  std::string FLogFile, FMethod, FSOAPAction, FMimeType, FCharsets, FData;
  std::string FProxyHost, FProxyPass, FProxyPort, FProxyUser;
  TSSLType FSSLType = LT_all;
  int FTimeOut = 10000;
  std::string FURL, FURI, FProt, FHost, FPort;
  std::string FArquivoCA;
  std::string FRedirecionamentoRecusado;
  bool FCredenciaisEnviadas = false;  // an Authorization line went with this exchange
};

// The form over WinHTTP on the original platform: here libcurl, with the TLS versions chosen by
// SSLType (never below TLS 1.2).
class TZUReWinHTTPReqResp : public TZUReWinReqResp {
public:
  TZUReWinHTTPReqResp();
  ~TZUReWinHTTPReqResp() override;
  void Abortar() override;
  using TZUReWinReqResp::SetProxyUser;  // the property's setter, beside the step

protected:
  int GetLastHttpResultCode() override;
  bool IsConnectionActive() override;
  bool InternalOpenSession() override;
  bool InternalOpenConnection() override;
  bool InternalOpenRequest() override;
  bool SendData(const std::string& body) override;
  bool ReceiveResponse() override;
  int ReadData(char* buffer, int size) override;
  bool SetConnectionTimeOut() override;
  bool SetConnectionSSL() override;
  bool SetConnectionCertificate() override;
  bool SetProxyUser() override;
  void CloseConnection() override;
  void CloseRequest() override;

  virtual std::string UserAgent() const;
  TCurlTroca& Troca() { return *FTroca; }

private:
  void SetFailure(const TRespostaCurl& r);

  std::unique_ptr<TCurlTroca> FTroca;
  std::string FProxyEmUso, FSemProxy;
  TRespostaCurl FResposta;
  std::size_t FLidos = 0;
  bool FRequestOpen = false;
  bool FFalhaNoRecebimento = false;
};

// The form over WinINet on the original platform: the platform's own TLS versions (TLS 1.2 and later
// here), whatever SSLType says.
class TZUReWinINetReqResp : public TZUReWinHTTPReqResp {
public:
  TZUReWinINetReqResp();
  ~TZUReWinINetReqResp() override;

protected:
  bool SetConnectionSSL() override;
  std::string UserAgent() const override;
};

}  // namespace tarvo
