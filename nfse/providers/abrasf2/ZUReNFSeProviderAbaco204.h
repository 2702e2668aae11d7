#pragma once

// Abaco on the ABRASF 2.04 layout is a row of the family's table; its procedures are those of
// the 1.00 set (ZUReNFSeProviderAbaco.h) with "A24_" before each name.

#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse {

// The eight procedures: no synchronous batch nor single RPS.
const TServicoWSNFSe& ServicoAbaco204();

}  // namespace tarvo::nfse
