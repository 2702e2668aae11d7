#include "nfe/services/WebServicesNFe.h"

#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TWebServices::TWebServices(TRAVuZEv* AOwner)
    : FRAVuZEv(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)) {
  FEnvEvento = std::make_unique<TNFeEnvEvento>(AOwner, AOwner->EventoNFe());
}

// Freed in the order of creation.
TWebServices::~TWebServices() {
  FStatusServico.reset();
  FEnvEvento.reset();
}

}  // namespace tarvo::nfe
