#include "nfe/services/NFeStatusServico.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/ConsStatServ.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {
// Every endpoint of the virtual authorizer of Rio Grande do Sul lives under this domain.
constexpr const char* HostSVRS = "svrs.rs.gov.br";
}  // namespace

TDateTime AjustarDhRecbtoStatus(const std::string& URL, TDateTime dhRecbto, int cUF, TDateTime Agora) {
  if (dhRecbto == 0 || !ContainsText(URL, HostSVRS)) return dhRecbto;
  const double minutos = std::trunc(std::fabs(dhRecbto - Agora) * 24.0 * 60.0 + 1e-7);
  if (minutos > 50 && !IsHorarioDeVerao(SiglaDaUF(cUF), dhRecbto)) return IncMinute(dhRecbto, -60);
  return dhRecbto;
}

TNFeStatusServico::TNFeStatusServico(TRAVuZEv* AOwner) : TNFeWebService(AOwner) {}

TNFeStatusServico::~TNFeStatusServico() = default;

void TNFeStatusServico::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeStatusServico;
  FPLayout = TLayOut::LayNfeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  FRetorno.LimparRetorno();
  FTMed = 0;
  FdhRetorno = 0;
  FxObs.clear();
  if (FPConfiguracoes) {
    FRetorno.tpAmb = FPConfiguracoes->WebServices().Ambiente();
    FRetorno.cUF = FPConfiguracoes->WebServices().UFCodigo();
  }
}

void TNFeStatusServico::DefinirServicoEAction() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  const TdfeVersaoDF versao = c.Geral().VersaoDF();
  if (versao == TdfeVersaoDF::ve400) {
    DefinirServicoEActionPadrao("NFeStatusServico4", "nfeStatusServicoNF", "NfeStatusServico2");
  } else if (versao == TdfeVersaoDF::ve310 && c.WebServices().UFCodigo() == 29 &&
             c.Geral().ModeloDF() == TdfeModeloDF::moNFe && c.Geral().FormaEmissao() == TZUReTipoEmissao::teNormal) {
    // Bahia's own 3.10 operation names.
    FPServico = GetUrlWsd() + "NfeStatusServico";
    FPSoapAction = FPServico + "/NfeStatusServicoNF";
  } else {
    FPServico = GetUrlWsd() + "NfeStatusServico2";
    FPSoapAction = FPServico;
  }
}

void TNFeStatusServico::DefinirDadosIntegrador() { DefinirDadosIntegradorMetodo("NfeStatusServico2Soap12"); }

void TNFeStatusServico::DefinirDadosMsg() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  TConsStatServ cons(FPVersaoServico, std::string("xmlns=\"") + NAMESPACE_NFE + "\"", "", true);
  cons.tpAmb = c.WebServices().Ambiente();
  cons.cUF = c.WebServices().UFCodigo();
  FPDadosMsg = cons.GerarXML();
}

bool TNFeStatusServico::TratarResposta() {
  ExtrairRetWS({"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
  VerificarSemResposta();

  TRetConsStatServ ret;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());
  FRetorno = ret.Retorno();
  FRetorno.dhRecbto = AjustarDhRecbtoStatus(FPURL, ret.dhRecbto, ret.cUF, Now());
  FTMed = ret.tMed;
  FdhRetorno = ret.dhRetorno;
  FxObs = ret.xObs;
  FPMsg = FRetorno.xMotivo + "\r\n" + FxObs;

  TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
  if (ws.AjustaAguardaConsultaRet()) ws.SetAguardarConsultaRet(static_cast<unsigned>(FTMed > 0 ? FTMed : 0) * 1000u);
  return FRetorno.cStat == 107;
}

std::string TNFeStatusServico::GerarMsgLog() {
  return FRetorno.TextoLogRetorno() + LinhaLog("Tempo Médio", std::to_string(FTMed)) +
         LinhaLog("Retorno", DataHoraLog(FdhRetorno)) + LinhaLog("Observação", FxObs);
}

std::string TNFeStatusServico::GerarMsgErro(const std::exception&) {
  return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace tarvo::nfe
