#pragma once

#include <memory>
#include <string>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

class TZUReWinReqResp;
struct TCertificadoCliente;

// HTTP back-end of the facade for httpIndy: the SOAP HTTP transport of the NF-e and CT-e
// components. It always posts, sends the SOAPAction header (empty when there is no action) and the
// call's content type, and judges the answer as that transport did: a status of 300 or above other
// than 500 fails, a 500 (the SOAP fault) is read like a success, and a text/plain or text/html answer
// (a proxy's or server's error page) fails.
class TDFeHttpIndy : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpIndy(TDFeSSL& ADFeSSL);
  ~TDFeHttpIndy() override;

  std::string ClassName() const override;
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ADFeSSL) const override;

  void ConfigConnection() override;
  // Why the last post failed: the transport's code and text, the refused status or content type.
  std::string GetLastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  TZUReWinReqResp& IndyReqResp();

private:
  void AntesDePostar();

  std::unique_ptr<TZUReWinReqResp> FIndyReqResp;
  std::shared_ptr<TCertificadoCliente> FCertificado;
  std::string FErro;  // the description of a failure that is not the transport's
};

}  // namespace tarvo
