#pragma once

// Whether the authority's CT-e service is in operation (consStatServCTe / retConsStatServCTe);
// its average time can tune the wait of the lot result before its first query.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/DateTime.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/StatusServicoDFe.h"

namespace tarvo::cte {

class TCTeStatusServico : public TStatusServicoDFe<TCTeWebService> {
public:
  explicit TCTeStatusServico(TZUReCTe* AOwner);
  ~TCTeStatusServico() override;

  void Clear() override;

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  // True when the service is in operation (107, 113).
  bool TratarResposta() override;
};

}  // namespace tarvo::cte
