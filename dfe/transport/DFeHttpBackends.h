#pragma once

#include <memory>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

struct TCertificadoCliente;

// Chooses the HTTP library of a facade and puts the matching back-end in place.
void UsarSSLHttpLib(TDFeSSL& ssl, TSSLHttpLib lib);

// The facade's loaded certificate as the TLS layer takes it (certificate and chain, and the key, in
// PEM); null when the certificate back-end holds none.
std::shared_ptr<TCertificadoCliente> CertificadoClienteHttp(TDFeSSL& ssl);

}  // namespace tarvo
