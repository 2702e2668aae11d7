#pragma once

// DSF on the ABRASF 1.00 layout: the family's messages in the namespace as the system spells
// it, with one slash after the scheme, and the version-3 header of that namespace. The messages
// are built, signed and sent in that spelling, so every signature holds over the text that
// leaves; only the check against the published schema reads them in the published spelling.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderDSF : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderDSF() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The layout's namespace as the system writes it.
  static constexpr const char* NameSpace = "http:/www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

protected:
  // The message as it is sent, checked in the published namespace its schema declares.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
