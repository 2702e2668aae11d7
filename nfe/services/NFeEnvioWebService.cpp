/*
 * Posts a caller's own text and hands back whatever the SOAP body holds. The operation namespace
 * is cut out of the caller's action, and the address is tested at the moment of sending. No status
 * code is read from the answer.
 */
#include "nfe/services/NFeEnvioWebService.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TNFeEnvioWebService::TNFeEnvioWebService(TRAVuZEv* AOwner) : TEnvioWebServiceDFe(AOwner) {}

TNFeEnvioWebService::~TNFeEnvioWebService() = default;

void TNFeEnvioWebService::Clear() {
  TNFeWebService::Clear();
  // Has to follow the base Clear, which puts the status back to stIdle.
  FPStatus = TStatusRAVuZEv::stEnvioWebService;
  FVersao.clear();
}

void TNFeEnvioWebService::DefinirServicoEAction() {
  TEnvioWebServiceDFe::DefinirServicoEAction();
  const std::string marca = "/wsdl/";
  std::size_t p = FPServico.find(marca);
  if (p != std::string::npos) {
    // An action ending in "/wsdl/NFeStatusServico4/nfeStatusServicoNF" is cut at the slash after
    // the service name, leaving "NFeStatusServico4" at the end. Without the marker or a later
    // slash, the text stays whole.
    std::size_t fim = FPServico.find('/', p + marca.size());
    if (fim != std::string::npos) FPServico.erase(fim);
  }
}

void TNFeEnvioWebService::EnviarDados() {
  if (!EnderecoEnvioSeguro(FPURL)) throw EZUReDFeException(MensagemEnderecoEnvioRecusado(FPURL));
  TNFeWebService::EnviarDados();
}

bool TNFeEnvioWebService::TratarResposta() {
  FPRetWS = Trim(ExtrairResultadoSoap(FPRetornoWS, {"Body"}));
  VerificarSemResposta();
  // True says nothing about the authority's verdict; the caller has to read it from the content.
  return true;
}

}  // namespace tarvo::nfe
