/*
 * Asks the authority whether its CT-e service is running, by filling in the steps of the shared
 * status query. The configured layout version picks the operation, the SOAP header element and the
 * root of the request, so the three have to change together. The answer is brought to one root
 * spelling before it is read and stored.
 */
#include "cte/services/CTeStatusServico.h"

#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsStatServ.h"

namespace tarvo::cte {

TCTeStatusServico::TCTeStatusServico(TZUReCTe* AOwner) : TStatusServicoDFe(AOwner) {}

TCTeStatusServico::~TCTeStatusServico() = default;

void TCTeStatusServico::Clear() {
  TCTeWebService::Clear();
  // Has to follow the base's Clear, which puts the status back to stCTeIdle.
  FPStatus = TStatusZUReCTe::stCTeStatusServico;
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  LimparResposta();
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
  // Layout 4.00 names its root consStatServCTe and carries the state; the older, consStatServCte.
  const bool v4 = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400;
  GerarPedido(NAMESPACE_CTE, v4 ? "CTe" : "Cte", v4);
}

bool TCTeStatusServico::TratarResposta() {
  ExtrairResultado({"cteStatusServicoCTResult"}, {{"retConsStatServCTe"}, NAMESPACE_CTE});
  // Some authorities name the answer's root in the older case; it is read alike.
  const bool renomeado = FPRetWS.find("retConsStatServCte") != std::string::npos;
  if (renomeado) FPRetWS = StringReplace(FPRetWS, "retConsStatServCte", "retConsStatServCTe");

  TRetConsStatServ ret("CTe");
  ret.XmlRetorno = FPRetWS;
  // The node is used only while the text stands as received; after the rename above, the corrected
  // text is the one to read.
  ret.LerXml(renomeado ? nullptr : RetWSNo());
  // Must run before the return, which tests FRetorno and not the local ret.
  GuardarResposta(ret);
  return FRetorno.cStat == 107 || FRetorno.cStat == 113;
}

}  // namespace tarvo::cte
