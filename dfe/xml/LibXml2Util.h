#pragma once

// Routines over libxml2 shared by the XML signers and the schema cache. Their documents are
// parsed by the one parse of outside text (dfe/xml/LeituraXml.h).

#include <string>

#include "dfe/xml/LeituraXml.h"

namespace tarvo {

// text + " --> " + code + " - " + message; the text alone when there is no error.
std::string TextoErroLibXml2(const std::string& texto, const TErroLibXml2& erro);

}  // namespace tarvo
