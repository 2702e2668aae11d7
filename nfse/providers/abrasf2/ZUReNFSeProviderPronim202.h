#pragma once

// Pronim on the ABRASF 2.02 and 2.03 layouts: the 1.00 set's service shape with the message in
// CDATA and the header as the SOAP header, the messages without a namespace (checked against
// the schema through a copy that declares it). The 2.03 row differs in its versions only.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoPronim202();

// Whole amounts without decimals unless the city says otherwise; the rate for an issuer of the
// Simples or a withheld ISS, the withholding party only for a withheld ISS, the taker's country
// only abroad.
class TNFSeW_Pronim202 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Pronim202() override;

  bool GerarXml() override;
};

class TZUReNFSeProviderPronim202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderPronim202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The header from the row's versions.
  void Configuracao() override;

protected:
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
