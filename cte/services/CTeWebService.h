#pragma once

// The CT-e specialisation of the SOAP call template: every CT-e service of the component
// derives from TCTeWebService. It names the SOAP header and body elements of the CT-e
// services, finds the service's address and version through the component's service-address
// table, writes the versaoDados header field, and reports the component's status while the
// call runs.

#include <string>

#include "cte/model/ConversaoCTe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo::cte {

class TZUReCTe;
class TConfiguracoesCTe;

class TCTeWebService : public TDFeWebService {
public:
  explicit TCTeWebService(TZUReCTe* AOwner);
  ~TCTeWebService() override;

  // The base's Clear, the status back to stCTeIdle and the facade set to present the client
  // certificate. Each service sets its own status and layout on top.
  void Clear() override;

  TStatusZUReCTe Status() const { return FPStatus; }
  TLayOutCTe Layout() const { return FPLayout; }

protected:
  // The base's start of a call; then the component takes the service's status.
  void InicializarServico() override;
  // Address and version of Layout for the configured model, authority and environment.
  void DefinirURL() override;
  // "<versaoDados>" + the service version (looked up when DefinirURL found none) + "</versaoDados>".
  std::string GerarVersaoDadosSoap() override;
  // The base's end of a call; then the component goes back to stCTeIdle.
  void FinalizarServico() override;

  TZUReCTe& ZUReCTe() const;
  TConfiguracoesCTe& ConfiguracoesCTe() const;

  TStatusZUReCTe FPStatus = TStatusZUReCTe::stCTeIdle;
  TLayOutCTe FPLayout = TLayOutCTe::LayCTeStatusServico;
  TZUReCTe* FPZUReCTe = nullptr;
};

}  // namespace tarvo::cte
