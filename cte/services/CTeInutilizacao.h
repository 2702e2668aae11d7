#pragma once

// The CT-e number-range invalidation service (inutCTe / retInutCTe): the signed request for one
// model, series and range, and, when the authority answers 102 (range invalidated) or 682, the
// processed invalidation ProcInutCTe, saved as "<Id digits>-procInutCTe.xml" in the
// invalidation folder. From layout 4.00 the authority offers no such service: the request is
// refused before anything is sent.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/transport/InutilizacaoServicoDFe.h"

namespace tarvo::cte {

class TCTeInutilizacao : public TInutilizacaoServicoDFe<TCTeWebService> {
public:
  explicit TCTeInutilizacao(TZUReCTe* AOwner);
  ~TCTeInutilizacao() override;

  // The answer emptied; the request fields, ID, Protocolo and NomeArquivo stay.
  void Clear() override;

  const std::string& XML_procInutCTe() const { return FXML_procInutCTe; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;

private:
  std::string FXML_procInutCTe;
};

}  // namespace tarvo::cte
