#include "cte/services/CTeEnvioWebService.h"

#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"

namespace tarvo::cte {

TCTeEnvioWebService::TCTeEnvioWebService(TZUReCTe* AOwner) : TCTeWebService(AOwner) {}

TCTeEnvioWebService::~TCTeEnvioWebService() = default;

void TCTeEnvioWebService::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeIdle;
  FPArqEnv.clear();
  FPArqResp.clear();
  FVersao.clear();
}

void TCTeEnvioWebService::DefinirURL() {
  FPURL.clear();
  FPHeaderElement = "cteCabecMsg";
  if (!EnderecoEnvioSeguro(FURLEnvio)) {
    GerarException(MensagemEnderecoEnvioRecusado(FURLEnvio));
    return;
  }
  FPURL = Trim(FURLEnvio);
}

void TCTeEnvioWebService::DefinirServicoEAction() {
  FPSoapAction = Trim(FSoapActionEnvio);
  FPServico = FPSoapAction;
}

void TCTeEnvioWebService::DefinirDadosMsg() {
  FVersao = VersaoDaMensagem(FXMLEnvio);
  // A declaration inside the SOAP body would make the envelope no XML at all.
  FPDadosMsg = RemoverDeclaracaoXml(FXMLEnvio);
}

std::string TCTeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

void TCTeEnvioWebService::EnviarDados() {
  if (!EnderecoEnvioSeguro(FPURL)) throw EZUReCTeException(MensagemEnderecoEnvioRecusado(FPURL));
  TCTeWebService::EnviarDados();
}

bool TCTeEnvioWebService::TratarResposta() {
  FPRetWS = Trim(ExtrairResultadoSoap(FPRetornoWS, {"Body"}));
  if (!FPRetWS.empty()) return true;
  FPMsg = "Resposta vazia do WebService: " + FPServico;
  return false;
}

std::string TCTeEnvioWebService::GerarMsgErro(const std::exception&) {
  return "WebService: " + FPServico + "\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace tarvo::cte
