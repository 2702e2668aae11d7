#pragma once

// The generic send: a request text of the caller's, posted unchanged (neither signed nor
// validated) inside the SOAP envelope to an address of the caller's, which must be https,
// under the caller's SOAP action. The answer is the content of the SOAP body; nothing is saved.

#include <string>

#include "dfe/transport/EnvioWebServiceDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeEnvioWebService : public TEnvioWebServiceDFe<TNFeWebService> {
public:
  explicit TNFeEnvioWebService(TRAVuZEv* AOwner);
  ~TNFeEnvioWebService() override;

  void Clear() override;

protected:
  // The action as given; the operation namespace is the action up to the operation, which
  // for the authorities' actions is the segment that follows "/wsdl/" and its service name.
  void DefinirServicoEAction() override;
  // The address is checked again right before the post.
  void EnviarDados() override;
  bool TratarResposta() override;
};

}  // namespace tarvo::nfe
