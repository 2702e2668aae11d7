#pragma once

#include <memory>
#include <string>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

// Certificate back-end over OpenSSL for PKCS#12 (PFX) content: the facade's DadosPFX, a file
// or an address, opened with the facade's Senha. It has no store: loading by serial number,
// the store list and the selection refuse.
class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
  explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
  ~TDFeOpenSSL() override;

  std::string ClassName() const override;
  const TDFeCertContext* GetCertContextWinApi() override;
  void CarregarCertificadoDeDadosPFX() override;
  void Clear() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado) override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // The loaded certificate (null when none).
  x509_st* Certificado() const { return FContexto.Certificado(); }
  std::string OpenSSLVersion() const;
  // The library is older than 1.1.0.
  bool OpenSSLOldVersion();

protected:
  bool LerCertificadoPublico(const std::string& DadosX509Base64, TDFeCertContext& Contexto,
                             TDadosCertificado& Dados) override;
  bool VerificarHashAssinado(const TDFeCertContext& Contexto, std::istream& AStream, TSSLDgst Digest,
                             const std::string& Hash) override;

private:
  TDFeCertContext FContexto;
  std::string FVersao;
  bool FVersaoAntiga = false;
};

}  // namespace tarvo
