#pragma once

// Fiorilli 2.00: the ABRASF 2.00 messages, unescaped, inside lower-case operation elements and
// followed by the issuer's web-service user and password (escaped); everything signed unless the
// component or the city says otherwise; the lot number checked as digits; the answers' line
// breaks carried as the system's own "\s\n".

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How Fiorilli is called: "ws:<operation>" with the message and the login, the action the
// operation's name, the answer under its root.
const TServicoWSNFSe& ServicoFiorilli200();

class TZUReNFSeProviderFiorilli200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderFiorilli200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The family's set-up; then the RPS, the lot, the cancellation and the substitution signed
  // when the component leaves signing to the provider and the city's Params do not hold
  // "Assinar:NaoAssinar".
  void Configuracao() override;

protected:
  // The lot number trimmed and without its leading zeros; X111 when it is empty or not digits.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace tarvo::nfse
