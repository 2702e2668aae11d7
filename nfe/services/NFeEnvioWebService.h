#pragma once

// The generic send: a request text of the caller's, posted unchanged (neither signed nor
// validated) inside the SOAP envelope to an address of the caller's, which must be https,
// under the caller's SOAP action. The answer is the content of the SOAP body; nothing is saved.

#include <string>

#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeEnvioWebService : public TNFeWebService {
public:
  explicit TNFeEnvioWebService(TRAVuZEv* AOwner);
  ~TNFeEnvioWebService() override;

  void Clear() override;

  // The first versao attribute of the request.
  const std::string& Versao() const { return FVersao; }
  const std::string& XMLEnvio() const { return FXMLEnvio; }
  void SetXMLEnvio(const std::string& v) { FXMLEnvio = v; }
  const std::string& URLEnvio() const { return FURLEnvio; }
  void SetURLEnvio(const std::string& v) { FURLEnvio = v; }
  const std::string& SoapActionEnvio() const { return FSoapActionEnvio; }
  void SetSoapActionEnvio(const std::string& v) { FSoapActionEnvio = v; }

protected:
  // URLEnvio; anything but an https address is refused.
  void DefinirURL() override;
  // The action as given; the operation namespace is the action up to the operation, which
  // for the authorities' actions is the segment that follows "/wsdl/" and its service name.
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  std::string GerarVersaoDadosSoap() override;
  // The address is checked again right before the post.
  void EnviarDados() override;
  bool TratarResposta() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FVersao;
  std::string FXMLEnvio;
  std::string FURLEnvio;
  std::string FSoapActionEnvio;
};

}  // namespace tarvo::nfe
