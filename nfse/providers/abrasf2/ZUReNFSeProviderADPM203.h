#pragma once

// ADPM 2.03: the ABRASF 2.03 messages over the ABRASF request wrapper, the issuer's
// authorisation key in the HTTP header "Authorization" of every call. A row (its service here).

#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse {

// The ten ABRASF request elements in the nfse prefix of the service namespace, the action that
// namespace, "/" and the operation, the answer under outputXML, decoded once.
const TServicoWSNFSe& ServicoADPM203();

}  // namespace tarvo::nfse
