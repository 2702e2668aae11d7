#pragma once

#include <memory>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

struct TCertificadoCliente;

// The HTTP back-end object of each library value: TDFeHttpWinHttp for httpWinINet and httpWinHttp,
// TDFeHttpOpenSSL for httpOpenSSL, TDFeHttpIndy for httpIndy, the abstract base for httpNone.
std::unique_ptr<TDFeSSLHttpClass> CriarDFeSSLHttpClass(TSSLHttpLib lib, TDFeSSL& ssl);

// Gives a facade these back-ends for its HTTP library values, as a document component does for its
// own facade.
void UsarBackendsHttp(TDFeSSL& ssl);

// Chooses the HTTP library of a facade and puts the matching back-end in place.
void UsarSSLHttpLib(TDFeSSL& ssl, TSSLHttpLib lib);

// The facade's loaded certificate as the TLS layer takes it (OpenSSL's objects of the certificate,
// its chain and its key, wherever the key lives); null when the certificate back-end holds none.
std::shared_ptr<TCertificadoCliente> CertificadoClienteHttp(TDFeSSL& ssl);

}  // namespace tarvo
