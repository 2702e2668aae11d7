#pragma once

// The generic send of the CT-e component: a message the caller has written, posted unchanged
// (neither signed nor validated) to an https address of the caller's under the caller's SOAP
// action, with the CT-e header (the configured state and the message's version). The answer
// is the content of the SOAP body; nothing is saved.

#include <string>

#include "cte/services/CTeWebService.h"

namespace tarvo::cte {

class TCTeEnvioWebService : public TCTeWebService {
public:
  explicit TCTeEnvioWebService(TZUReCTe* AOwner);
  ~TCTeEnvioWebService() override;

  void Clear() override;

  // The first versao attribute of the message.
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
  // Both the service name and the action are SoapActionEnvio.
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  std::string GerarVersaoDadosSoap() override;
  // The address is checked again right before the post.
  void EnviarDados() override;
  // False, with a message, for an answer whose body is empty.
  bool TratarResposta() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FVersao;
  std::string FXMLEnvio;
  std::string FURLEnvio;
  std::string FSoapActionEnvio;
};

}  // namespace tarvo::cte
