#include "cte/services/CTeStatusServico.h"

#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsStatServ.h"

namespace tarvo::cte {

TCTeStatusServico::TCTeStatusServico(TZUReCTe* AOwner) : TCTeWebService(AOwner) {}

TCTeStatusServico::~TCTeStatusServico() = default;

void TCTeStatusServico::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeStatusServico;
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  FRetorno.LimparRetorno();
  FTMed = 0;
  FdhRetorno = 0;
  FxObs.clear();
  if (FPConfiguracoes) {
    FRetorno.tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    FRetorno.cUF = ConfiguracoesCTe().WebServices().UFCodigo();
  }
}

void TCTeStatusServico::DefinirServicoEAction() {
  const bool v4 = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400;
  FPServico = GetUrlWsd() + (v4 ? "CTeStatusServicoV4" : "CteStatusServico");
  FPSoapAction = FPServico + "/cteStatusServicoCT";
}

void TCTeStatusServico::DefinirURL() {
  TCTeWebService::DefinirURL();
  FPHeaderElement = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400 ? "" : "cteCabecMsg";
}

void TCTeStatusServico::DefinirDadosMsg() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  const bool v4 = c.Geral().VersaoDF() == TVersaoCTe::ve400;
  TConsStatServ cons(FPVersaoServico, std::string("xmlns=\"") + NAMESPACE_CTE + "\"", v4 ? "CTe" : "Cte", v4);
  cons.tpAmb = c.WebServices().Ambiente();
  cons.cUF = c.WebServices().UFCodigo();
  FPDadosMsg = cons.GerarXML();
}

bool TCTeStatusServico::TratarResposta() {
  ExtrairResultado({"cteStatusServicoCTResult"});
  // Some authorities name the answer's root in the older case; it is read alike.
  const bool renomeado = FPRetWS.find("retConsStatServCte") != std::string::npos;
  if (renomeado) FPRetWS = StringReplace(FPRetWS, "retConsStatServCte", "retConsStatServCTe");

  TRetConsStatServ ret("CTe");
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(renomeado ? nullptr : RetWSNo());
  FRetorno = ret.Retorno();
  FTMed = ret.tMed;
  FdhRetorno = ret.dhRetorno;
  FxObs = ret.xObs;
  FPMsg = FRetorno.xMotivo + "\r\n" + FxObs;

  TWebServicesConf& ws = ConfiguracoesCTe().WebServices();
  if (ws.AjustaAguardaConsultaRet()) ws.SetAguardarConsultaRet(static_cast<unsigned>(FTMed > 0 ? FTMed : 0) * 1000u);
  return FRetorno.cStat == 107 || FRetorno.cStat == 113;
}

std::string TCTeStatusServico::GerarMsgLog() {
  return FRetorno.TextoLogRetorno() + LinhaLog("Tempo Médio", std::to_string(FTMed)) +
         LinhaLog("Retorno", DataHoraLog(FdhRetorno)) + LinhaLog("Observação", FxObs);
}

std::string TCTeStatusServico::GerarMsgErro(const std::exception&) {
  return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace tarvo::cte
