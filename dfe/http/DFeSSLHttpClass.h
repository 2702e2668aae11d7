#pragma once

#include <memory>
#include <string>

#include "dfe/http/HttpHeader.h"

namespace tarvo {

// The certificate and signing facade that owns the exchange. The client base holds it by reference
// only, for the back-ends, which read its settings and client certificate; nothing here calls it.
class TDFeSSL;

// HTTP back-end: one request/response exchange. A back-end overrides ConfigConnection,
// Execute (which must leave DataResp holding the answer body and set HTTPResultCode, and
// InternalErrorCode on a transport failure), GetLastErrorDesc, Abortar (callable from
// another thread while Execute runs) and NovaInstancia.
class TDFeSSLHttpClass {
public:
  explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual std::string ClassName() const;
  // A new object of the same class, for the facade's send thread.
  virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ADFeSSL) const;

  virtual void ConfigConnection();
  virtual std::string GetLastErrorDesc();
  virtual void Execute();
  virtual void Abortar();

  // POST of ConteudoXML (GET when empty) with the content type, SOAP action and, when not
  // empty, an "Authorization" header; with AValidateReturnCode a status other than 200–202
  // fails. Failures are raised as EZUReDFeException with the codes, the address, the
  // back-end's error text and the answer received.
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType,
                     const std::string& AAuthorizationHeader, bool AValidateReturnCode);
  // Stores method and address and runs Execute with the request already in place.
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  void Clear();

  std::string& DataReq() { return FDataReq; }
  std::string& DataResp() { return FDataResp; }
  THttpHeader& HeaderReq() { return FHeaderReq; }
  THttpHeader& HeaderResp() { return FHeaderResp; }
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v) { FURL = v; }
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v) { FMethod = v; }
  const std::string& MimeType() const { return FMimeType; }
  void SetMimeType(const std::string& v) { FMimeType = v; }
  const std::string& SoapAction() const { return FSoapAction; }
  void SetSoapAction(const std::string& v) { FSoapAction = v; }
  int HTTPResultCode() const { return FpHTTPResultCode; }
  int InternalErrorCode() const { return FpInternalErrorCode; }
  std::string LastErrorDesc() { return GetLastErrorDesc(); }
  TDFeSSL& DFeSSL() const { return FpDFeSSL; }

protected:
  TDFeSSL& FpDFeSSL;
  std::string FDataReq;
  std::string FDataResp;
  THttpHeader FHeaderReq;
  THttpHeader FHeaderResp;
  std::string FURL;
  std::string FMethod;
  std::string FMimeType;
  std::string FSoapAction;
  int FpHTTPResultCode = 0;
  int FpInternalErrorCode = 0;
};

// An address without the user and password it may carry, for messages.
std::string URLSemCredenciais(const std::string& URL);

}  // namespace tarvo
