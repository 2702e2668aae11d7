#pragma once

// CIGA on the ABRASF 1.00 messages: its cancellation answer states the request and the moment
// at the level of its Cancelamento (or RetCancelamento), with no Confirmacao around them.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderCIGA : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderCIGA() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

protected:
  // The messages; X209 without Cancelamento or RetCancelamento; the moment (DataHoraCancelamento,
  // else DataHora), the request's Id, code and note, and the confirmation's Sucesso and DataHora
  // where the answer has them.
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
