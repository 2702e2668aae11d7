#pragma once

#include <string>

#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/DadosCertificado.h"

namespace tarvo {

// The certificate store folder: PKCS#12 files imported with their password, which is kept
// in protected form (dfe/base/Secret.h). Each certificate is three files named by its SHA-1
// thumbprint: ".pfx" (the content as imported), ".senha" (the protected password) and
// ".cer" (the public certificate, so the store lists without opening any key). The folder
// is mode 0700 and every file 0600. A certificate is found by serial number, as in a
// platform store. Certificates on tokens and smart cards (A3) are not kept here: they are
// found on the devices themselves (dfe/ssl/DispositivoPKCS11.h).
class TDFeCertStore {
public:
  // An empty folder means PastaPadrao(); an empty key file, the installation's
  // (ArquivoChaveSegredos()).
  explicit TDFeCertStore(const std::string& Pasta = "", const std::string& ArquivoChave = "");
  virtual ~TDFeCertStore();

  // $XDG_DATA_HOME/Tarvo/certificados, else ~/.local/share/Tarvo/certificados.
  static std::string PastaPadrao();
  const std::string& Pasta() const { return FPasta; }

  // Adds the content (replacing an earlier import of the same certificate) and gives its
  // description. The content must open with the password and hold the private key of its
  // certificate; otherwise it raises the texts of the PFX import.
  TDadosCertificado Importar(const std::string& DadosPFX, const std::string& Senha);

  // Describes every certificate of the store, in file-name order (Tipo stays unknown).
  void Listar(TListaCertificados& Lista) const;

  // The content and the clear password of the first certificate with that serial number;
  // false when the store has none.
  bool Localizar(const std::string& NumeroSerie, std::string& DadosPFX, std::string& Senha) const;

  // Whether a certificate with that serial number is in the store (no password is opened).
  bool Contem(const std::string& NumeroSerie) const;

  // Removes every certificate with that serial number; false when there was none.
  bool Remover(const std::string& NumeroSerie);

  // Opens PKCS#12 content into ctx, raising the import's texts: content that is not PKCS#12,
  // a wrong password, no private key for the certificate.
  static void AbrirPKCS12(const std::string& DadosPFX, const std::string& Senha, TDFeCertContext& ctx);

private:
  std::string ArquivoBase(const std::string& ThumbPrint) const;

  std::string FPasta;
  std::string FArquivoChave;
};

}  // namespace tarvo
