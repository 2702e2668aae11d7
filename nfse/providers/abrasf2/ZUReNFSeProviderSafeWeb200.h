#pragma once

// SafeWeb 2.00: asynchronous lots of the ABRASF messages (every RPS, the lot, the cancellation
// and the substitution's RPS signed), each escaped beside the system's own CabecalhoEnvio
// inside an operation element of the service namespace, .NET style; the header carries the
// environment, the issuer's user and the city, made for every call. The RPS is named "rps" +
// its number and series; the declaration carries no Id.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSafeWeb200();

class TNFSeW_SafeWeb200 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_SafeWeb200() override;

protected:
  void DefinirIDDeclaracao() override;
};

class TZUReNFSeProviderSafeWeb200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSafeWeb200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
