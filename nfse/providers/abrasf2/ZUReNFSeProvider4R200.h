#pragma once

// Sistemas4R: the family's 2.00 messages, every RPS signed over its inner Rps group (the
// declaration has no Id), sent to one procedure per operation whose names differ between the
// environments.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProvider4R200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProvider4R200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;
};

}  // namespace tarvo::nfse
