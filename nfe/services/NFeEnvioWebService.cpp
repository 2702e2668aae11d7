#include "nfe/services/NFeEnvioWebService.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/Leitor.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

// The request and the answer may carry a certificate's data or a security code: only a
// connection that authenticates the server may carry them.
bool EnderecoSeguro(const std::string& url) { return StartsText("https://", Trim(url)) && Trim(url).size() > 8; }

std::string MensagemEnderecoRecusado(const std::string& url) {
  return "Endereço recusado para o envio: " + url + " (somente endereços https são aceitos)";
}

}  // namespace

TNFeEnvioWebService::TNFeEnvioWebService(TRAVuZEv* AOwner) : TNFeWebService(AOwner) {}

TNFeEnvioWebService::~TNFeEnvioWebService() = default;

void TNFeEnvioWebService::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stEnvioWebService;
  FVersao.clear();
}

void TNFeEnvioWebService::DefinirURL() {
  FPURL.clear();
  if (!EnderecoSeguro(FURLEnvio)) {
    GerarException(MensagemEnderecoRecusado(FURLEnvio));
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
  TLeitor leitor;
  leitor.Arquivo = FXMLEnvio;
  leitor.Grupo = FXMLEnvio;
  FVersao = leitor.rAtributo("versao").AsString();
  // A declaration inside the SOAP body would make the envelope no XML at all.
  FPDadosMsg = RemoverDeclaracaoXml(FXMLEnvio);
}

std::string TNFeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

void TNFeEnvioWebService::EnviarDados() {
  if (!EnderecoSeguro(FPURL)) throw EZUReDFeException(MensagemEnderecoRecusado(FPURL));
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
