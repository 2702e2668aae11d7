#pragma once

// MegaSoft: the unit emission and the query by RPS only, over the ABRASF request wrapper. Its RPS
// is the family's reduced by the row's adjustments and, where data cannot say it, by this writer:
// no taker Contato and no Status. Its query by RPS identifies the RPS by its number alone.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How MegaSoft is called: GerarNfse and ConsultarNfsePorRps under the "ws" prefix.
const TServicoWSNFSe& ServicoMegaSoft200();

class TNFSeW_MegaSoft200 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

protected:
  TNoXml GerarContato() override;
  TNoXml GerarStatus() override;
};

class TZUReNFSeProviderMegaSoft200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderMegaSoft200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                        TNFSeParamsResponse& Params) override;
};

}  // namespace tarvo::nfse
