#pragma once

// SiapSistemas: each operation a procedure of the city's namespace (its alias followed by "RPS"),
// holding its own header and the message as markup; the messages' roots of its own names and a
// batch laid out its way: the issuer's document and registration beside the number, the Id and
// the version as elements after the list.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderSiapSistemas203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSiapSistemas203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  // A batch, synchronous or not, and a test batch in the system's layout; a unit send the RPS
  // alone inside its root.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace tarvo::nfse
