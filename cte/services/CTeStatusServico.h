#pragma once

// Whether the authority's CT-e service is in operation (consStatServCTe / retConsStatServCTe);
// its average time can tune the wait of the lot result before its first query.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/DateTime.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo::cte {

class TCTeStatusServico : public TCTeWebService {
public:
  explicit TCTeStatusServico(TZUReCTe* AOwner);
  ~TCTeStatusServico() override;

  void Clear() override;

  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente tpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  int cUF() const { return FRetorno.cUF; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }
  int TMed() const { return FTMed; }
  TDateTime dhRetorno() const { return FdhRetorno; }
  const std::string& xObs() const { return FxObs; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  // True when the service is in operation (107, 113).
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  TRetornoDFe FRetorno;
  int FTMed = 0;
  TDateTime FdhRetorno = 0;
  std::string FxObs;
};

}  // namespace tarvo::cte
