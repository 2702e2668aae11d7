#pragma once

// The generic send, one shape for the document families: a request text of the caller's, posted
// unchanged (neither signed nor validated) inside the SOAP envelope to an address of the
// caller's, which must be https, under the caller's SOAP action. The family gives its own
// reading of the answer and the exception that refuses an address right before the post.

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// TServico: the family's web service (derived from TDFeWebService).
template <class TServico>
class TEnvioWebServiceDFe : public TServico {
public:
  // The first versao attribute of the request.
  const std::string& Versao() const { return FVersao; }
  const std::string& XMLEnvio() const { return FXMLEnvio; }
  void SetXMLEnvio(const std::string& v) { FXMLEnvio = v; }
  const std::string& URLEnvio() const { return FURLEnvio; }
  void SetURLEnvio(const std::string& v) { FURLEnvio = v; }
  const std::string& SoapActionEnvio() const { return FSoapActionEnvio; }
  void SetSoapActionEnvio(const std::string& v) { FSoapActionEnvio = v; }

protected:
  using TServico::TServico;

  // URLEnvio; anything but an https address is refused.
  void DefinirURL() override {
    this->FPURL.clear();
    if (!EnderecoEnvioSeguro(FURLEnvio)) {
      this->GerarException(MensagemEnderecoEnvioRecusado(FURLEnvio));
      return;
    }
    this->FPURL = Trim(FURLEnvio);
  }
  // The action as given, which is also the operation.
  void DefinirServicoEAction() override {
    this->FPSoapAction = Trim(FSoapActionEnvio);
    this->FPServico = this->FPSoapAction;
  }
  void DefinirDadosMsg() override {
    FVersao = VersaoDaMensagem(FXMLEnvio);
    // A declaration inside the SOAP body would make the envelope no XML at all.
    this->FPDadosMsg = RemoverDeclaracaoXml(FXMLEnvio);
  }
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + FVersao + "</versaoDados>"; }
  std::string GerarMsgErro(const std::exception&) override {
    return "WebService: " + this->FPServico + "\r\n- Inativo ou Inoperante tente novamente.";
  }

  std::string FVersao;

private:
  std::string FXMLEnvio;
  std::string FURLEnvio;
  std::string FSoapActionEnvio;
};

}  // namespace tarvo
