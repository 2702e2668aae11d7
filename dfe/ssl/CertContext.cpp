/*
 * Holds a certificate, its key and its chain by OpenSSL reference count. Assumir takes over
 * references, Liberar gives them back, and Compartilhar makes a second owner; the PEM methods
 * write the same objects out as text through a memory BIO.
 */
#include "dfe/ssl/CertContext.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace tarvo {

namespace {

std::string LerBio(BIO* bio) {
  char* p = nullptr;
  // The pointer belongs to the BIO, so the bytes are copied out before the caller frees it.
  long n = BIO_get_mem_data(bio, &p);
  return n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

TDispositivoChave::~TDispositivoChave() = default;

TDFeCertContext::~TDFeCertContext() { Liberar(); }

void TDFeCertContext::Assumir(x509_st* certificado, evp_pkey_st* chave, std::vector<x509_st*> cadeia,
                              std::shared_ptr<const TDispositivoChave> dispositivo) {
  // What was held is released first, so the caller must pass references of its own, not pointers
  // borrowed from this object.
  Liberar();
  FCertificado = certificado;
  FChavePrivada = chave;
  FCadeia = std::move(cadeia);
  FDispositivo = std::move(dispositivo);
}

void TDFeCertContext::Liberar() {
  for (X509* c : FCadeia) X509_free(c);
  FCadeia.clear();
  X509_free(FCertificado);
  FCertificado = nullptr;
  // The key on a device goes before its device: its handles live in the device's session.
  EVP_PKEY_free(FChavePrivada);
  FChavePrivada = nullptr;
  FDispositivo.reset();
}

std::shared_ptr<const TDFeCertContext> TDFeCertContext::Compartilhar() const {
  auto copia = std::make_shared<TDFeCertContext>();
  // Each object gains a reference because the copy's Liberar drops one; without it the first owner
  // to go would free objects the other still uses.
  if (FCertificado) X509_up_ref(FCertificado);
  if (FChavePrivada) EVP_PKEY_up_ref(FChavePrivada);
  std::vector<X509*> cadeia;
  for (X509* c : FCadeia) {
    X509_up_ref(c);
    cadeia.push_back(c);
  }
  copia->Assumir(FCertificado, FChavePrivada, std::move(cadeia), FDispositivo);
  return copia;
}

std::string TDFeCertContext::CertificadoPEM() const {
  if (!FCertificado) return {};
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  bool ok = PEM_write_bio_X509(bio, FCertificado) == 1;
  // One certificate that fails to write makes the whole text empty, not a partial chain.
  for (X509* c : FCadeia) ok = ok && PEM_write_bio_X509(bio, c) == 1;
  std::string out = ok ? LerBio(bio) : std::string();
  BIO_free(bio);
  return out;
}

std::string TDFeCertContext::ChavePrivadaPEM() const {
  if (!FChavePrivada || FDispositivo) return {};
  // A secure-memory BIO would not help: the caller needs the text in ordinary memory.
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  bool ok = PEM_write_bio_PrivateKey(bio, FChavePrivada, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::string out = ok ? LerBio(bio) : std::string();
  char* p = nullptr;
  long n = BIO_get_mem_data(bio, &p);
  // Wipes the BIO's copy of the unencrypted key before its memory is released, also when the
  // writing failed midway.
  if (n > 0) OPENSSL_cleanse(p, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

}  // namespace tarvo
