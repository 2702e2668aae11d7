#pragma once

// The generic send of the CT-e component: a message the caller has written, posted unchanged
// (neither signed nor validated) to an https address of the caller's under the caller's SOAP
// action, with the CT-e header (the configured state and the message's version). The answer
// is the content of the SOAP body; nothing is saved.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/transport/EnvioWebServiceDFe.h"

namespace tarvo::cte {

class TCTeEnvioWebService : public TEnvioWebServiceDFe<TCTeWebService> {
public:
  explicit TCTeEnvioWebService(TZUReCTe* AOwner);
  ~TCTeEnvioWebService() override;

  void Clear() override;

protected:
  // The CT-e header, then URLEnvio; anything but an https address is refused.
  void DefinirURL() override;
  // The address is checked again right before the post.
  void EnviarDados() override;
  // False, with a message, for an answer whose body is empty.
  bool TratarResposta() override;
};

}  // namespace tarvo::cte
