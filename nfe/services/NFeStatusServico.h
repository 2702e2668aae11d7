#pragma once

// The service-status call (consStatServ / retConsStatServ): true when the authorizer answers
// 107, "service in operation"; its average processing time may become the wait before the
// first batch-result query.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/transport/StatusServicoDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeStatusServico : public TStatusServicoDFe<TNFeWebService> {
public:
  explicit TNFeStatusServico(TRAVuZEv* AOwner);
  ~TNFeStatusServico() override;

  void Clear() override;

protected:
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

// The reception time of a status answer, corrected for the one authorizer whose clock has run
// an hour ahead outside summer time: an answer from the SVRS host (any of its endpoints) more
// than 50 whole minutes away from the local clock, for a state then outside summer time, is
// taken 60 minutes earlier. Any other answer is returned unchanged.
TDateTime AjustarDhRecbtoStatus(const std::string& URL, TDateTime dhRecbto, int cUF, TDateTime Agora);

}  // namespace tarvo::nfe
