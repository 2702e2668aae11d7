#pragma once

// SilTecnologia on the ABRASF 2.03 layout: the family's messages, almost all signed, each in a
// CDATA section of the operation's xml element. Its row holds all of that; this class holds how
// an emission's answer is read when the system answers a refusal as the bare text of return
// instead of a message list: that text is the emission's one error.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderSilTecnologia203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSilTecnologia203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace tarvo::nfse
