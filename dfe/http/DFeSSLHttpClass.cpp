/*
 * Holds the common half of an HTTP exchange and leaves the transfer itself to virtual methods.
 * Enviar fills the request fields and calls HTTPMethod, which stores method and address and runs
 * Execute; the answer comes back through FDataResp and the two result codes. The base Execute only
 * resets those results, so a real transfer needs an override.
 */
#include "dfe/http/DFeSSLHttpClass.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

std::string URLSemCredenciais(const std::string& URL) {
  std::size_t esquema = URL.find("://");
  std::size_t ini = esquema == std::string::npos ? 0 : esquema + 3;
  std::size_t fimHost = URL.find_first_of("/?#", ini);
  std::size_t arroba = URL.rfind('@', fimHost == std::string::npos ? std::string::npos : fimHost);
  if (arroba == std::string::npos || arroba < ini) return URL;
  return URL.substr(0, ini) + URL.substr(arroba + 1);
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) { Clear(); }
TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

std::string TDFeSSLHttpClass::ClassName() const { return "TDFeSSLHttpClass"; }

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia(TDFeSSL& ADFeSSL) const {
  return std::make_unique<TDFeSSLHttpClass>(ADFeSSL);
}

// Resets results only: the request fields are already filled when Execute gets here.
void TDFeSSLHttpClass::ConfigConnection() {
  FDataResp.clear();
  FpHTTPResultCode = 0;
  FpInternalErrorCode = 0;
}

std::string TDFeSSLHttpClass::GetLastErrorDesc() { return {}; }

void TDFeSSLHttpClass::Execute() { ConfigConnection(); }

void TDFeSSLHttpClass::Abortar() {}

void TDFeSSLHttpClass::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  FMethod = AMethod;
  FURL = AURL;
  Execute();
}

std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader,
                                     bool AValidateReturnCode) {
  FDataReq.clear();
  std::string metodo = "GET";
  if (!ConteudoXML.empty()) {
    metodo = "POST";
    FDataReq = ConteudoXML;
  }
  // Headers a caller put in HeaderReq beforehand are dropped here and do not reach this exchange.
  FHeaderReq.Clear();
  if (!AAuthorizationHeader.empty()) FHeaderReq.AddHeader("Authorization", AAuthorizationHeader);
  FSoapAction = ASoapAction;
  FMimeType = AMimeType;
  std::string resultado;
  try {
    HTTPMethod(metodo, AURL);
    // Copied before the status check so that the error text can include the body of a refused
    // answer.
    resultado = FDataResp;
    if (AValidateReturnCode && (FpHTTPResultCode < 200 || FpHTTPResultCode > 202))
      throw EZUReDFeException("HTTP " + std::to_string(FpHTTPResultCode));
  } catch (const std::exception&) {
    // The status failure thrown above also lands here, so it gets the same layout as a transport
    // failure.
    throw EZUReDFeException("Erro Interno: " + std::to_string(FpInternalErrorCode) + kCRLF +
                            "Erro HTTP: " + std::to_string(FpHTTPResultCode) + kCRLF +
                            "URL: " + URLSemCredenciais(AURL) + kCRLF + GetLastErrorDesc() + kCRLF +
                            resultado);
  }
  return resultado;
}

void TDFeSSLHttpClass::Clear() {
  FDataReq.clear();
  FDataResp.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  FpHTTPResultCode = 0;
  FpInternalErrorCode = 0;
  FURL.clear();
  FMethod.clear();
  FSoapAction.clear();
  FMimeType.clear();
}

}  // namespace tarvo
