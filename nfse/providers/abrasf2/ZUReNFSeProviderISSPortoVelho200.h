#pragma once

// ISSPortoVelho: the family's messages and steps with a code table of its own for the special
// tax regime, which its RPS always carries.

#include <memory>
#include <string>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderISSPortoVelho200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSPortoVelho200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The system's codes: 1 to 4 and 6 to 9, no 5; any other regime has no code.
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;
};

}  // namespace tarvo::nfse
