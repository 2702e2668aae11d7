/*
 * Narrows the common generic send to CT-e: it names the header element, refuses an unsuitable
 * address and takes the SOAP body as the result.
 */
#include "cte/services/CTeEnvioWebService.h"

#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"

namespace tarvo::cte {

TCTeEnvioWebService::TCTeEnvioWebService(TZUReCTe* AOwner) : TEnvioWebServiceDFe(AOwner) {}

TCTeEnvioWebService::~TCTeEnvioWebService() = default;

void TCTeEnvioWebService::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeIdle;
  FPArqEnv.clear();
  FPArqResp.clear();
  FVersao.clear();
}

void TCTeEnvioWebService::DefinirURL() {
  FPHeaderElement = "cteCabecMsg";
  TEnvioWebServiceDFe::DefinirURL();
}

void TCTeEnvioWebService::EnviarDados() {
  if (!EnderecoEnvioSeguro(FPURL)) throw EZUReCTeException(MensagemEnderecoEnvioRecusado(FPURL));
  TCTeWebService::EnviarDados();
}

bool TCTeEnvioWebService::TratarResposta() {
  // Trimmed before the test, so a body of nothing but blanks also counts as empty and ends in
  // FPMsg.
  FPRetWS = Trim(ExtrairResultadoSoap(FPRetornoWS, {"Body"}));
  if (!FPRetWS.empty()) return true;
  FPMsg = "Resposta vazia do WebService: " + FPServico;
  return false;
}

}  // namespace tarvo::cte
