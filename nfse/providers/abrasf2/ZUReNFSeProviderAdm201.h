#pragma once

// Adm 2.01: the ABRASF messages in the namespace of the system's schema, the access key, the
// authorisation key and the user name inside them (Key, Auth, RequestId) and a Resposta flag in
// the batches; the messages go escaped inside nfseCabecMsg and nfseDadosMsg of a request element
// in the namespace the city's table gives for the environment, with no SOAP action.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How Adm is called: the ten ABRASF request elements, each answer under its Result element.
const TServicoWSNFSe& ServicoAdm201();

class TZUReNFSeProviderAdm201 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderAdm201() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // The credentials, escaped, before QuantidadeRps (and Resposta before ListaRps) of a batch, as
  // the last children of Prestador in a consultation, before CodigoMunicipio in a cancellation;
  // inside the elements the batch and the cancellation sign, so they are put before signing.
  void AjustarMensagemEnvio(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
