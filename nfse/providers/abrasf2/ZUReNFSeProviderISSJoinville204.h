#pragma once

// ISSJoinville: the family's 2.04 messages sent as the SOAP body itself, in the city's namespaces
// of the environment, reading its schemas from a folder per environment; its batch query answers
// its messages in a list of the batch's and names each note's RPS in the note itself.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderISSJoinville204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSJoinville204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // The batch's messages (ListaMensagemRetornoLote / MensagemRetornoLote) and situation, then
  // each CompNfse of ListaNfse into the note of its InfNfse/NumeroRps (else a new one); X202 with
  // no list, X203 with no note in it, X803 for a note without its Nfse.
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
};

}  // namespace tarvo::nfse
