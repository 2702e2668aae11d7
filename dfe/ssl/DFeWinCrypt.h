#pragma once

#include <string>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

// Certificate back-end over the certificate store folder (TDFeCertStore), in place of the
// platform store of the current user: NumeroSerie selects from the store, LerCertificadosStore
// lists it, SelecionarCertificado asks the program's selection dialog; PKCS#12 content given
// directly (DadosPFX, a file, an address) is opened with the facade's Senha. Digests and
// RSA signatures are OpenSSL's. A3 (smart-card) certificates are not supported: the store
// holds none, and a smart-card location has no certificates.
class TDFeWinCrypt : public TDFeSSLCryptClass {
public:
  explicit TDFeWinCrypt(TDFeSSL& ADFeSSL);
  ~TDFeWinCrypt() override;

  std::string ClassName() const override;
  const TDFeCertContext* GetCertContextWinApi() override;
  std::string GetCertPFXData() override;
  void CarregarCertificadoDeDadosPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void LerInfoCertificadoCarregado() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado) override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // The loaded certificate context (empty when none).
  const TDFeCertContext& Certificado() const { return FContexto; }

protected:
  bool LerCertificadoPublico(const std::string& DadosX509Base64, TDFeCertContext& Contexto,
                             TDadosCertificado& Dados) override;
  bool VerificarHashAssinado(const TDFeCertContext& Contexto, std::istream& AStream, TSSLDgst Digest,
                             const std::string& Hash) override;
  // False when the configured location holds no certificates (a smart card); raises when it
  // is not a store this system has.
  bool AbrirStore();

  TDFeCertContext FContexto;
  std::string FPFXCache;
};

// The same back-end under the name the NF-e and CT-e settings choose (cryCapicom).
class TDFeCapicom : public TDFeWinCrypt {
public:
  using TDFeWinCrypt::TDFeWinCrypt;
  ~TDFeCapicom() override;
  std::string ClassName() const override;
};

// Routines of the back-end over a certificate context, for the signers and HTTP back-ends.

// Opens PKCS#12 content into ctx, raising the store's texts (a wrong password, content that is no PKCS#12, no private key).
void PFXDataToCertContextWinApi(const std::string& DadosPFX, const std::string& Senha,
                                TDFeCertContext& ctx);
// PKCS#12 content of the context (key, certificate and chain) protected with the password;
// EZUReDFeExceptionNoPrivateKey when it has no private key.
std::string ExportCertStoreToPFXData(const TDFeCertContext& ctx, const std::string& Senha);
// A3 certificates (smart card, token) are not supported: no key lives on hardware here.
bool GetCertIsHardware(const TDFeCertContext& ctx);
// Handing a PIN to a smart card: there is none, so with Raise it reports that no A3
// certificate is present, and without it does nothing.
void SetCertificatePIN(const TDFeCertContext& ctx, const std::string& PIN, bool Raise);

}  // namespace tarvo
