#pragma once

#include <memory>
#include <string>

#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

class TCurlTroca;
struct TCertificadoCliente;

// HTTP back-end of the facade for httpOpenSSL: one exchange with OpenSSL's TLS, presenting the
// certificate's PKCS#12 data as the client certificate. It reports socket-level codes (10060 for a
// time-out, 10061 refused, 11001 host not found, …) and follows no redirection.
class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpOpenSSL(TDFeSSL& ADFeSSL);
  ~TDFeHttpOpenSSL() override;

  std::string ClassName() const override;
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ADFeSSL) const override;

  void ConfigConnection() override;
  // The socket's last error text, or this back-end's own last error when that is empty.
  std::string GetLastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

private:
  std::unique_ptr<TCurlTroca> FHTTPSend;
  std::vector<std::string> FCabecalho;
  std::shared_ptr<TCertificadoCliente> FCertificado;
  std::string FUltimoErro;
  std::string FErroSocketTexto;
  int FErroSocket = 0;
};

}  // namespace tarvo
