/*
 * Connects the facade to its HTTP back-ends: a factory turns the library value into an object, and
 * the facade receives that factory before a library is chosen. It also packs the loaded
 * certificate for the TLS exchange.
 */
#include "dfe/transport/DFeHttpBackends.h"

#include "dfe/ssl/CertContext.h"
#include "dfe/transport/DFeHttpIndy.h"
#include "dfe/transport/DFeHttpOpenSSL.h"
#include "dfe/transport/DFeHttpWinHttp.h"
#include "dfe/transport/HttpCurl.h"

namespace tarvo {

std::unique_ptr<TDFeSSLHttpClass> CriarDFeSSLHttpClass(TSSLHttpLib lib, TDFeSSL& ssl) {
  switch (lib) {
    case httpWinINet:
    case httpWinHttp:
      return std::make_unique<TDFeHttpWinHttp>(ssl);
    case httpOpenSSL:
      return std::make_unique<TDFeHttpOpenSSL>(ssl);
    case httpIndy:
      return std::make_unique<TDFeHttpIndy>(ssl);
    case httpNone:
      break;
  }
  // Reached for httpNone and for a number outside the enumeration, so the result is not null.
  return std::make_unique<TDFeSSLHttpClass>(ssl);
}

void UsarBackendsHttp(TDFeSSL& ssl) { ssl.SetFabricaHttp(CriarDFeSSLHttpClass); }

void UsarSSLHttpLib(TDFeSSL& ssl, TSSLHttpLib lib) {
  UsarBackendsHttp(ssl);
  ssl.SetSSLHttpLib(lib);
}

std::shared_ptr<TCertificadoCliente> CertificadoClienteHttp(TDFeSSL& ssl) {
  const TDFeCertContext* ctx = ssl.CertContextWinApi();
  // Only the context is tested here, not its private key; TDFeHttpIndy checks TemChave itself.
  if (!ctx || ctx->Vazio()) return nullptr;
  auto cert = std::make_shared<TCertificadoCliente>();
  // Shared, so that the exchange keeps its objects even if the certificate is unloaded meanwhile.
  cert->Objetos = ctx->Compartilhar();
  return cert;
}

}  // namespace tarvo
