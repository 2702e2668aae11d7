#pragma once

// The RPS of the DSF layout: a flat "RPS" element of upper-camel-case children whose first,
// "Assinatura", is the SHA-1 (40 lower-case hexadecimal digits) of a fixed-width text made of
// the RPS's key fields. That digest is not the signed value the provider keeps in the note's
// Assinatura (TZUReNFSeProviderISSDSF::GerarAssinaturaRps); the document never carries that one.
// City codes are written as TOM codes. ISSCampinas and Siat speak the same layout and use this
// writer as it is.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

// Where the reader keeps the digest an RPS carries (its value: the text the digest covers, of the
// note read). Written back while the note is only read and written again (the writer's
// Opcoes().Emissao off) and the text is still that one.
inline constexpr const char* kCaminhoDigestLido = "RPS/Assinatura";

class TNFSeW_ISSDSF : public TNFSeWClass {
public:
  explicit TNFSeW_ISSDSF(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSDSF() override;

  bool GerarXml() override;

  // The text the digest covers: eleven pieces of fixed width (94 characters when each has its
  // letter), in the system's ANSI code page once digested; of the writer's note, or of a note
  // of the provider.
  std::string TextoDigest() const;
  static std::string TextoDigest(const TNFSe& ANFSe, TZUReNFSeXProvider& AProvedor);
  // The area code and the number of a telephone: 11 digits give the first 3 and the last 8,
  // 10 digits the first 2 and the last 8, any other count no area code and the last 8 digits.
  static void DividirTelefone(const std::string& Telefone, std::string& DDD, std::string& Numero);

protected:
  // The situation letter ("N", "C") and the collection letter ("A", "R") of the note written.
  std::string FPSituacao;
  std::string FPTipoRecolhimento;

private:
  TNoXml GerarDeducoes();
  TNoXml GerarItens();
};

}  // namespace tarvo::nfse
