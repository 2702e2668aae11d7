#pragma once

#include <string>
#include <vector>

// OpenSSL's own tags, so that includers need no OpenSSL header.
struct x509_st;
struct evp_pkey_st;

namespace tarvo {

// The loaded certificate as the certificate back-ends hold it: OpenSSL's certificate, its
// private key (none for a public certificate) and the other certificates that came in the
// same PKCS#12 file. The HTTP back-ends present it as the TLS client certificate; it is
// what CertContextWinApi hands out. It belongs to the certificate back-end and lives until
// that unloads.
class TDFeCertContext {
public:
  TDFeCertContext() = default;
  ~TDFeCertContext();
  TDFeCertContext(const TDFeCertContext&) = delete;
  TDFeCertContext& operator=(const TDFeCertContext&) = delete;

  x509_st* Certificado() const { return FCertificado; }
  evp_pkey_st* ChavePrivada() const { return FChavePrivada; }
  const std::vector<x509_st*>& Cadeia() const { return FCadeia; }
  bool Vazio() const { return FCertificado == nullptr; }

  // PEM texts for libraries that take their client certificate that way: the certificate
  // followed by the chain, and the private key unencrypted (wipe it after use).
  std::string CertificadoPEM() const;
  std::string ChavePrivadaPEM() const;

  // Takes ownership of what it is given; frees what it held.
  void Assumir(x509_st* certificado, evp_pkey_st* chave, std::vector<x509_st*> cadeia);
  void Liberar();

private:
  x509_st* FCertificado = nullptr;
  evp_pkey_st* FChavePrivada = nullptr;
  std::vector<x509_st*> FCadeia;
};

}  // namespace tarvo
