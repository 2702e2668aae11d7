#pragma once

// SmarAPD on the ABRASF 2.04 layout: the family's messages, with the form of the calls chosen by
// the city's parameter "SubVersao" (a number; absent, empty or no number is 0). 1 is the form of
// SmarAPD 2.03, the message in a CDATA section of the lower-case operation's xml, without a
// header or an action; any other value the ABRASF request elements, the header and the message
// escaped. Only 0 signs each RPS, with the Id in the reference. The rest is the row's.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderSmarAPD204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSmarAPD204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The city's "SubVersao".
  int SubVersao() const;
};

}  // namespace tarvo::nfse
