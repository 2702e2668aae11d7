#pragma once

// The number-range invalidation service (inutNFe / retInutNFe): the signed request for one
// series and range, and, when the authorizer invalidated the range (102, or 563 for a range
// invalidated before), the processed document ProcInutNFe saved as "<Id>-procInutNFe.xml".

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/transport/InutilizacaoServicoDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeInutilizacao : public TInutilizacaoServicoDFe<TNFeWebService> {
public:
  explicit TNFeInutilizacao(TRAVuZEv* AOwner);
  ~TNFeInutilizacao() override;

  // The answer emptied; the request fields, ID and NomeArquivo stay.
  void Clear() override;

  // The processed document (declaration, ProcInutNFe with the signed request and the answer).
  const std::string& XML_ProcInutNFe() const { return FXML_ProcInutNFe; }

protected:
  // Model 55 or 65 only; the configured state's address, never a contingency authorizer's.
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;

private:
  std::string FXML_ProcInutNFe;
};

}  // namespace tarvo::nfe
