#pragma once

#include <string>

#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DispositivoPKCS11.h"

namespace tarvo {

// Certificate back-end over the certificate store folder (TDFeCertStore), in place of the
// platform store of the current user, and over the tokens and smart cards present (A3, through
// PKCS#11, dfe/ssl/DispositivoPKCS11.h): NumeroSerie selects from the store folder and then
// from the tokens (from the tokens only with the smart-card location), LerCertificadosStore
// lists both, SelecionarCertificado asks the program's selection dialog; PKCS#12 content given
// directly (DadosPFX, a file, an address) is opened with the facade's Senha. Digests are
// OpenSSL's; RSA signatures are OpenSSL's for a file's key and the device's for a token's,
// whose key never leaves it (GetCertPFXData refuses it).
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
  // False when the configured location holds no files (a smart card); raises when it is not a
  // store this system has.
  bool AbrirStore();
  TOrigemPKCS11 OrigemPKCS11() const;
  // Loads the certificate of that serial number from the token that holds it; false when no
  // token present holds it.
  bool CarregarDoDispositivo(const std::string& NumeroSerie);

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

// Every certificate that can be selected by serial number: those of the store folder (when
// comPasta) in file-name order, then those on the tokens of origem (Tipo tpcA3, the token's
// label in Dispositivo). When the tokens cannot be read the list keeps the folder's and the
// failure is raised.
void ListarCertificadosDisponiveis(const std::string& Pasta, bool comPasta, const TOrigemPKCS11& origem,
                                   TListaCertificados& Lista);

// Routines of the back-end over a certificate context, for the signers and HTTP back-ends.

// Opens PKCS#12 content into ctx, raising the store's texts (a wrong password, content that is no PKCS#12, no private key).
void PFXDataToCertContextWinApi(const std::string& DadosPFX, const std::string& Senha,
                                TDFeCertContext& ctx);
// PKCS#12 content of the context (key, certificate and chain) protected with the password;
// EZUReDFeExceptionNoPrivateKey when it has no private key.
std::string ExportCertStoreToPFXData(const TDFeCertContext& ctx, const std::string& Senha);
// The context's key lives on a token or smart card (A3).
bool GetCertIsHardware(const TDFeCertContext& ctx);
// Handing a PIN to a smart card: a key on a device was opened with its PIN when it was loaded,
// so there is nothing more to hand; a context without one has no card, and with Raise that is
// reported.
void SetCertificatePIN(const TDFeCertContext& ctx, const std::string& PIN, bool Raise);

}  // namespace tarvo
