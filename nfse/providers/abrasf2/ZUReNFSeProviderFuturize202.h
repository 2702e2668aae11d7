#pragma once

// Futurize 2.02: the ABRASF request wrapper with the escaped header and message, one RPS per
// call by default, the synchronous batch under the asynchronous batch's root, no client
// certificate.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The ten ABRASF request elements in the nfse prefix, the synchronous batch answered as the
// asynchronous one, the answer under outputXML out of its CDATA.
const TServicoWSNFSe& ServicoFuturize202();

class TZUReNFSeProviderFuturize202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderFuturize202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The family's set-up, the synchronous batch's root that of the asynchronous one.
  void Configuracao() override;
};

}  // namespace tarvo::nfse
