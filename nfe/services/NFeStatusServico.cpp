/*
 * Asks an authorizer whether its service is running and reads the time and state it reports. The
 * operation names depend on layout, state, model and emission form. The reported time is compared
 * with the local clock, using the address the call went to, before it is kept.
 */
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
  // A time of 0 means none was given, and shifting it would turn it into a false date.
  if (dhRecbto == 0 || !ContainsText(URL, HostSVRS)) return dhRecbto;
  // Times count in days, hence the factors 24 and 60. The small addition keeps an exact 51
  // minutes, held as 50.99999999, from being cut to 50. An answer of 11:00 at 10:00 local time is
  // 60 minutes off and becomes 10:00; a gap of 50 stays.
  const double minutos = std::trunc(std::fabs(dhRecbto - Agora) * 24.0 * 60.0 + 1e-7);
  if (minutos > 50 && !IsHorarioDeVerao(SiglaDaUF(cUF), dhRecbto)) return IncMinute(dhRecbto, -60);
  return dhRecbto;
}

TNFeStatusServico::TNFeStatusServico(TRAVuZEv* AOwner) : TStatusServicoDFe(AOwner) {}

TNFeStatusServico::~TNFeStatusServico() = default;

void TNFeStatusServico::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeStatusServico;
  FPLayout = TLayOut::LayNfeStatusServico;
  LimparResposta();
}

void TNFeStatusServico::DefinirServicoEAction() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  const TdfeVersaoDF versao = c.Geral().VersaoDF();
  if (versao == TdfeVersaoDF::ve400) {
    // Keeps a service or action found with the address; the two branches below always build both
    // themselves.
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

void TNFeStatusServico::DefinirDadosMsg() { GerarPedido(NAMESPACE_NFE, "", true); }

bool TNFeStatusServico::TratarResposta() {
  ExtrairRetWS({"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"}, {"retConsStatServ"});
  VerificarSemResposta();

  TRetConsStatServ ret;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());
  GuardarResposta(ret);
  // Follows GuardarResposta so that the adjusted time is the one left in FRetorno.
  FRetorno.dhRecbto = AjustarDhRecbtoStatus(FPURL, ret.dhRecbto, ret.cUF, Now());
  return FRetorno.cStat == 107;
}

}  // namespace tarvo::nfe
