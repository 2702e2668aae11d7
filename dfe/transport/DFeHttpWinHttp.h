#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

class TZUReWinReqResp;
struct TCertificadoCliente;

// HTTP back-end of the facade for httpWinHttp and httpWinINet: a thin adapter over the request
// engine, in its WinINet form when the facade's library is httpWinINet, else its WinHTTP form.
class TDFeHttpWinHttp : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpWinHttp(TDFeSSL& ADFeSSL);
  ~TDFeHttpWinHttp() override;

  std::string ClassName() const override;
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ADFeSSL) const override;

  void ConfigConnection() override;
  // The engine's description of the internal code, with the TLS library's own words when they add
  // something, or why a redirection was refused.
  std::string GetLastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  TZUReWinReqResp& WinHTTPReqResp();

private:
  void EscolherMotor();

  std::mutex FMotorLock;  // Abortar may come from another thread while the engine is in use
  std::unique_ptr<TZUReWinReqResp> FWinHTTPReqResp;
  bool FMotorWinINet = false;
  std::shared_ptr<TCertificadoCliente> FCertificado;
};

}  // namespace tarvo
