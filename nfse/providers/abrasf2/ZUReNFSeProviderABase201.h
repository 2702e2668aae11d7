#pragma once

// ABase 2.01: four operations (the asynchronous batch, its consultation, the consultation by
// RPS and the cancellation) over SOAP 1.1, the header and the message escaped inside the
// prefixed nfs:nfseCabecMsg and nfs:nfseDadosMsg, no client certificate. Its answer to the
// consultation by RPS carries the RPS under InfNfse and the cancellation beside the note, and is
// read here.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How ABase is called: its four operations in the nfs prefix, each answer under its Result
// element and root, decoded once.
const TServicoWSNFSe& ServicoABase201();

class TZUReNFSeProviderABase201 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderABase201() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  // The returned CompNfse (under ListaNfse or the root): its cancellation date, then its note,
  // matched by NFS-e number, else by the RPS number under InfNfse, else kept as a new note. A
  // level the answer lacks is an error: X204 for a cancellation without its confirmation, X203
  // for a note without Nfse or InfNfse.
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
};

}  // namespace tarvo::nfse
