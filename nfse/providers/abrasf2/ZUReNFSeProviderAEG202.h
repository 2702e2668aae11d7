#pragma once

// AEG 2.02: the ABRASF 2.02 messages, each rebuilt around its content under the root the system
// names for the operation, with a MetodoInfo block at its end carrying the issuer's access and
// authorisation keys (Seguranca) and the layout's version and method (Versao); nothing is
// signed and no certificate is presented. Each message goes escaped alone inside nfseDadosMsg
// of its urn operation. The answers list their outcomes as Resultado elements, each an error.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How AEG is called: the ten operations in the urn prefix, the action the namespace, "#" and
// the operation, the answer under return and DocumentElement.
const TServicoWSNFSe& ServicoAEG202();

class TZUReNFSeProviderAEG202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderAEG202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void AjustarMensagemEnvio(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The Resultado children of the node, each an error (ResultadoCodigo, ResultadoErro); a text
  // the service answered instead of its message list is the family's one message.
  void LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                           const std::string& ListTag, const std::string& MessageTag) override;
};

}  // namespace tarvo::nfse
