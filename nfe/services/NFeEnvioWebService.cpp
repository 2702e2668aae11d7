#include "nfe/services/NFeEnvioWebService.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TNFeEnvioWebService::TNFeEnvioWebService(TRAVuZEv* AOwner) : TNFeWebService(AOwner) {}

TNFeEnvioWebService::~TNFeEnvioWebService() = default;

void TNFeEnvioWebService::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stEnvioWebService;
  FVersao.clear();
}

void TNFeEnvioWebService::DefinirURL() {
  FPURL.clear();
  if (!EnderecoEnvioSeguro(FURLEnvio)) {
    GerarException(MensagemEnderecoEnvioRecusado(FURLEnvio));
    return;
  }
  FPURL = Trim(FURLEnvio);
}

void TNFeEnvioWebService::DefinirServicoEAction() {
  FPSoapAction = Trim(FSoapActionEnvio);
  FPServico = FPSoapAction;
  const std::string marca = "/wsdl/";
  std::size_t p = FPServico.find(marca);
  if (p != std::string::npos) {
    std::size_t fim = FPServico.find('/', p + marca.size());
    if (fim != std::string::npos) FPServico.erase(fim);
  }
}

void TNFeEnvioWebService::DefinirDadosMsg() {
  FVersao = VersaoDaMensagem(FXMLEnvio);
  // A declaration inside the SOAP body would make the envelope no XML at all.
  FPDadosMsg = RemoverDeclaracaoXml(FXMLEnvio);
}

std::string TNFeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

void TNFeEnvioWebService::EnviarDados() {
  if (!EnderecoEnvioSeguro(FPURL)) throw EZUReDFeException(MensagemEnderecoEnvioRecusado(FPURL));
  TNFeWebService::EnviarDados();
}

bool TNFeEnvioWebService::TratarResposta() {
  FPRetWS = Trim(ExtrairResultadoSoap(FPRetornoWS, {"Body"}));
  VerificarSemResposta();
  return true;
}

std::string TNFeEnvioWebService::GerarMsgErro(const std::exception&) {
  return "WebService: " + FPServico + "\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace tarvo::nfe
