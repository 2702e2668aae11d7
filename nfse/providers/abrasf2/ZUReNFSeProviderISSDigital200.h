#pragma once

// ISSDigital 2.00 and ISSe 2.01: the family's messages escaped inside the xml element of a
// ws-prefixed operation, the answer under return. ISSDigital takes no client certificate and
// signs nothing: the issuer's password and pass phrase travel in every RPS and in the Prestador
// of the consultations. ISSe takes its operation namespace and its SOAP action base from the
// city's SoapAction of the environment.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoISSDigital200();
const TServicoWSNFSe& ServicoISSe201();

class TZUReNFSeProviderISSDigital200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSDigital200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // The password and the pass phrase, escaped, as the last children of the issuer's Prestador in
  // the consultations of the lot, by RPS, by range and of the services rendered.
  void AjustarMensagemEnvio(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
