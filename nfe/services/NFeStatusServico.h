#pragma once

// The service-status call (consStatServ / retConsStatServ): true when the authorizer answers
// 107, "service in operation"; its average processing time may become the wait before the
// first batch-result query.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeStatusServico : public TNFeWebService {
public:
  explicit TNFeStatusServico(TRAVuZEv* AOwner);
  ~TNFeStatusServico() override;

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
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  // The answer's common fields, as last read (the environment and state of the settings before).
  TRetornoDFe FRetorno;
  int FTMed = 0;
  TDateTime FdhRetorno = 0;
  std::string FxObs;
};

// The reception time of a status answer, corrected for the one authorizer whose clock has run
// an hour ahead outside summer time: an answer from the SVRS host (any of its endpoints) more
// than 50 whole minutes away from the local clock, for a state then outside summer time, is
// taken 60 minutes earlier. Any other answer is returned unchanged.
TDateTime AjustarDhRecbtoStatus(const std::string& URL, TDateTime dhRecbto, int cUF, TDateTime Agora);

}  // namespace tarvo::nfe
