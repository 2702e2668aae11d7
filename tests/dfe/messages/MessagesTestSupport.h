#pragma once

#include <string>

namespace tarvo::teste {

// The NF-e namespace, and the attribute declaring it as the message classes take it.
inline const std::string kNFe = "http://www.portalfiscal.inf.br/nfe";
inline const std::string kAtributoNFe = "xmlns=\"" + kNFe + "\"";

}  // namespace tarvo::teste
