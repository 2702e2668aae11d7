#pragma once

// Thema on the ABRASF 1.00 messages: the synchronous batch is the asynchronous batch's message,
// and a batch of a few RPS goes to the "…Limitado" operation of its mode.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderThema : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderThema() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  void Configuracao() override;

protected:
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
