#include "dfe/ssl/CertContext.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace tarvo {

namespace {

std::string LerBio(BIO* bio) {
  char* p = nullptr;
  long n = BIO_get_mem_data(bio, &p);
  return n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

TDFeCertContext::~TDFeCertContext() { Liberar(); }

void TDFeCertContext::Assumir(x509_st* certificado, evp_pkey_st* chave, std::vector<x509_st*> cadeia) {
  Liberar();
  FCertificado = certificado;
  FChavePrivada = chave;
  FCadeia = std::move(cadeia);
}

void TDFeCertContext::Liberar() {
  for (X509* c : FCadeia) X509_free(c);
  FCadeia.clear();
  X509_free(FCertificado);
  FCertificado = nullptr;
  EVP_PKEY_free(FChavePrivada);
  FChavePrivada = nullptr;
}

std::string TDFeCertContext::CertificadoPEM() const {
  if (!FCertificado) return {};
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  bool ok = PEM_write_bio_X509(bio, FCertificado) == 1;
  for (X509* c : FCadeia) ok = ok && PEM_write_bio_X509(bio, c) == 1;
  std::string out = ok ? LerBio(bio) : std::string();
  BIO_free(bio);
  return out;
}

std::string TDFeCertContext::ChavePrivadaPEM() const {
  if (!FChavePrivada) return {};
  // A secure-memory BIO would not help: the caller needs the text in ordinary memory.
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  bool ok = PEM_write_bio_PrivateKey(bio, FChavePrivada, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::string out = ok ? LerBio(bio) : std::string();
  char* p = nullptr;
  long n = BIO_get_mem_data(bio, &p);
  if (n > 0) OPENSSL_cleanse(p, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

}  // namespace tarvo
