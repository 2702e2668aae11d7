#pragma once

// Elmar: the RPS of the ABRASF 2.02 layout posted over REST as one bare LoteRps to the route of
// the taxpayer ("/<WSUser>/api/Rps/Xml/<CNPJ>", each segment percent-encoded), with the issuer's
// access key as a bearer token. Only the sending is offered: the system publishes no route for
// the queries, the cancellation or the substitution. Its answer is read as the family's
// messages, protocol and notes, whichever of them it holds.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The REST service: the bare LoteRps (the synchronous mode in the ABRASF request wrapper) to the
// taxpayer's route, the bearer header, the answer as it came.
const TServicoWSNFSe& ServicoElmar202();

class TZUReNFSeProviderElmar202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderElmar202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // X002 and X003 (no batch number: the message has none), X119 without the user that names
  // the route; then "<LoteRps>" and the RPS, nothing else.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // X201 for an empty answer; the messages, the protocol and the notes the answer holds; X202
  // when it holds none of them, since nothing then says the batch was taken.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace tarvo::nfse
