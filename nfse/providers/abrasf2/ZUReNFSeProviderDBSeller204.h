#pragma once

// DBSeller on the ABRASF 2.04 layout: each operation of the city's e namespace carries the
// message escaped in xml, with no SOAP action, and is answered under return; the messages are
// in the ABRASF 1.x namespace; the services rendered are queried with an inner
// ConsultarNfseEnvio; the system's ErroWebServiceResposta is one error, as in 1.00.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoDBSeller204();

class TZUReNFSeProviderDBSeller204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderDBSeller204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                 TNFSeParamsResponse& Params) override;
  void LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                           const std::string& ListTag = "ListaMensagemRetorno",
                           const std::string& MessageTag = "MensagemRetorno") override;
};

}  // namespace tarvo::nfse
