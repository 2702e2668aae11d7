#pragma once

// Routines over OpenSSL shared by the certificate back-ends (and by any back-end that needs
// the loaded certificate as OpenSSL objects). Not for the document libraries' headers: it
// brings OpenSSL's.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <istream>
#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/DadosCertificado.h"

namespace tarvo {

// Loads OpenSSL's default and legacy providers into the default library context, once per
// process. Some A1 files still use RC2 or 3DES, which OpenSSL 3 opens only with the legacy
// provider. False when the legacy provider is not installed (modern files still open).
bool InicializarOpenSSL();

// Drains OpenSSL's error queue of this thread into one text (entries separated by "; ");
// empty when the queue is empty. The code of the first entry goes to primeiroCodigo.
std::string ErroOpenSSL(unsigned long* primeiroCodigo = nullptr);

enum class TResultadoPKCS12 { Ok, Invalido, SenhaErrada, SemChavePrivada, Falha };

// Opens PKCS#12 content with its password into ctx (emptied first). erro gets OpenSSL's
// text when the result is not Ok. A file whose key and certificate do not match counts as
// having no private key.
TResultadoPKCS12 LerPKCS12(std::string_view dados, const std::string& senha, TDFeCertContext& ctx,
                           std::string& erro);

// A DER certificate, or null.
X509* LerCertificadoDER(std::string_view der);
std::string DERCertificado(X509* cert);

// PKCS#12 content of the context (key, certificate and chain) protected with the password,
// with OpenSSL's current defaults (AES-256-CBC, SHA-256 MAC). Empty on failure.
std::string ExportarPKCS12(const TDFeCertContext& ctx, const std::string& senha);

// Two upper-case hexadecimal digits per byte.
std::string BytesParaHexa(std::string_view bytes);
// Serial number bytes from the most significant on, as hexadecimal.
std::string NumeroSerieCertificado(const X509* cert);
// Serial numbers compare without the leading zero bytes that some stores write for the sign.
bool MesmoNumeroSerie(std::string_view a, std::string_view b);

// Distinguished name with entries separated by ", " (short names, UTF-8).
std::string NomeX509(const X509_NAME* nome);
// Validity time as local time; 0 when unreadable.
TDateTime TempoASN1ParaLocal(const ASN1_TIME* t);
// Holder's CNPJ (or CPF) from the extensions of an ICP-Brasil certificate; empty when none.
std::string CNPJDasExtensoes(X509* cert);

// Fills every field of the description but Tipo.
void DescreverCertificado(X509* cert, TDadosCertificado& dados);

// Digest of the whole stream (from its start, in 32 KB blocks), or its RSA PKCS#1 v1.5
// signature when a key is given. Empty with erro set on failure.
std::string HashStream(std::istream& s, const EVP_MD* md, EVP_PKEY* chave, std::string& erro,
                       unsigned long* codigo = nullptr);
// Checks an RSA signature of the stream under the certificate's public key.
bool VerificarAssinaturaStream(std::istream& s, const EVP_MD* md, X509* cert,
                               const std::string& assinatura, std::string& erro,
                               unsigned long* codigo = nullptr);

}  // namespace tarvo
