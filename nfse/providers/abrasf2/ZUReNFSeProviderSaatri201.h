#pragma once

// Saatri 2.01 and 2.03: the ABRASF messages (every RPS, the lot, the cancellation and the
// substitution's RPS signed), each escaped inside nfseCabecMsg/nfseDadosMsg of its nfse request
// element, the action under "/Infse/", and the caller authenticated by a WS-Security
// UsernameToken with the issuer's user and password, made for every call. The RPS is named
// after its number, series and type, the declaration after the issuer's document.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSaatri201();

// The Ids of Saatri's RPS: "rps" + the digits of the number + the series + the provider's code
// of the type; "Declaracao_" + the digits of the issuer's CNPJ or CPF.
class TNFSeW_Saatri201 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Saatri201() override;

protected:
  void DefinirIDDeclaracao() override;
};

class TZUReNFSeProviderSaatri201 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSaatri201() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
