#pragma once

// The service-status call (consStatServ… / retConsStatServ…), one shape for the document
// families: the answer's fields, the request, the log and the error text. The family gives
// the operation and address, the request's names (GerarPedido) and the reading of its answer,
// which ends in GuardarResposta.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/messages/ConsStatServ.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// TServico: the family's web service (derived from TDFeWebService).
template <class TServico>
class TStatusServicoDFe : public TServico {
public:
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
  using TServico::TServico;

  // The file-name stems and the answer emptied, the environment and state of the settings in
  // its place.
  void LimparResposta() {
    this->FPArqEnv = "ped-sta";
    this->FPArqResp = "sta";
    FRetorno.LimparRetorno(this->FPConfiguracoes);
    FTMed = 0;
    FdhRetorno = 0;
    FxObs.clear();
  }

  // The request of the configured environment and state (TConsStatServ's names).
  void GerarPedido(const std::string& ANameSpace, const std::string& AtagGrupoMsg, bool AGerarcUF) {
    TConsStatServ cons(this->FPVersaoServico, "xmlns=\"" + ANameSpace + "\"", AtagGrupoMsg, AGerarcUF);
    cons.tpAmb = this->Configuracoes().WebServices().Ambiente();
    cons.cUF = this->Configuracoes().WebServices().UFCodigo();
    this->FPDadosMsg = cons.GerarXML();
  }

  // The answer's fields kept; its mean time becomes the wait before the first lot-result query
  // when the settings ask for it.
  void GuardarResposta(const TRetConsStatServ& ARet) {
    FRetorno = ARet.Retorno();
    FTMed = ARet.tMed;
    FdhRetorno = ARet.dhRetorno;
    FxObs = ARet.xObs;
    this->FPMsg = FRetorno.xMotivo + "\r\n" + FxObs;
    TWebServicesConf& ws = this->Configuracoes().WebServices();
    if (ws.AjustaAguardaConsultaRet()) ws.SetAguardarConsultaRet(static_cast<unsigned>(FTMed > 0 ? FTMed : 0) * 1000u);
  }

  std::string GerarMsgLog() override {
    return FRetorno.TextoLogRetorno() + LinhaLog("Tempo Médio", std::to_string(FTMed)) +
           LinhaLog("Retorno", DataHoraLog(FdhRetorno)) + LinhaLog("Observação", FxObs);
  }

  std::string GerarMsgErro(const std::exception&) override {
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
  }

  // The answer's common fields, as last read.
  TRetornoDFe FRetorno;
  int FTMed = 0;
  TDateTime FdhRetorno = 0;
  std::string FxObs;
};

}  // namespace tarvo
