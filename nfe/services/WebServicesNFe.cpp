#include "nfe/services/WebServicesNFe.h"

#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TWebServices::TWebServices(TRAVuZEv* AOwner)
    : FRAVuZEv(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)) {}

// Freed in the order of creation.
TWebServices::~TWebServices() { FStatusServico.reset(); }

}  // namespace tarvo::nfe
