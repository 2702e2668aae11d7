#pragma once

#include <memory>
#include <string>
#include <vector>

// OpenSSL's own tags, so that includers need no OpenSSL header.
struct x509_st;
struct evp_pkey_st;

namespace tarvo {

// The token or smart card on which a certificate's private key lives. While a context holds
// one, what the key needs on the device (its module, its session) stays open.
class TDispositivoChave {
public:
  TDispositivoChave(std::string token, std::string serie) : Token(std::move(token)), Serie(std::move(serie)) {}
  virtual ~TDispositivoChave();
  TDispositivoChave(const TDispositivoChave&) = delete;
  TDispositivoChave& operator=(const TDispositivoChave&) = delete;

  // What the device answered when it last failed in a way that leaves the key unusable (taken
  // out, its session lost); empty while it works. A TLS handshake that failed tells by it that
  // the device was the cause.
  virtual std::string Falha() const { return {}; }

  const std::string Token;  // the token's label
  const std::string Serie;  // the token's serial number
};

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
  // The private key is on a token or smart card: the key object signs there, and nothing of
  // the key can be written out.
  bool ChaveNoDispositivo() const { return static_cast<bool>(FDispositivo); }
  const std::shared_ptr<const TDispositivoChave>& Dispositivo() const { return FDispositivo; }

  // PEM texts for libraries that take their client certificate that way: the certificate
  // followed by the chain, and the private key unencrypted (wipe it after use). A key on a
  // device gives an empty text.
  std::string CertificadoPEM() const;
  std::string ChavePrivadaPEM() const;

  // A context of the same certificate, key and chain (OpenSSL's objects shared, each counted
  // once more) that stays usable after this one is unloaded: a TLS exchange presents it.
  std::shared_ptr<const TDFeCertContext> Compartilhar() const;

  // Takes ownership of what it is given; frees what it held. A key on a device comes with its
  // device, which the context keeps until the key is freed.
  void Assumir(x509_st* certificado, evp_pkey_st* chave, std::vector<x509_st*> cadeia,
               std::shared_ptr<const TDispositivoChave> dispositivo = nullptr);
  void Liberar();

private:
  x509_st* FCertificado = nullptr;
  evp_pkey_st* FChavePrivada = nullptr;
  std::vector<x509_st*> FCadeia;
  std::shared_ptr<const TDispositivoChave> FDispositivo;
};

}  // namespace tarvo
