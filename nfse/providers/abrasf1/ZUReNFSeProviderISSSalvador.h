#pragma once

// ISSSalvador on the ABRASF 1.00 messages: the RPS Id is "rps" and the number's digits, values
// without a fraction are written as integers, the receipt's date comes as day/month/year, and the
// system cancels no note through its services.

#include <memory>

#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TNFSeW_ISSSalvador : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_ISSSalvador() override;

  bool GerarXml() override;

protected:
  void DefinirIDRps() override;
};

class TZUReNFSeProviderISSSalvador : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderISSSalvador() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  void Configuracao() override;

protected:
  // X001: nothing is sent.
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
