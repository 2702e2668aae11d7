#pragma once

// Betha on the ABRASF 2.02 layout: the family's messages in the system's namespace, each
// escaped inside nfseCabecMsg and nfseDadosMsg of a tns-prefixed operation, the SOAP action the
// bare name of the message; the batch Id "lote" and its number, the declaration Id "rps" and
// the RPS number's digits.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The ten operations, each answered under return and its answer root.
const TServicoWSNFSe& ServicoBetha202();

class TNFSeW_Betha202 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Betha202() override;

  // ResponsavelRetencao only for a withheld ISS; the taker's CodigoPais only for a taker abroad.
  bool GerarXml() override;

protected:
  void DefinirIDDeclaracao() override;
};

class TZUReNFSeProviderBetha202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderBetha202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
};

}  // namespace tarvo::nfse
