#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// Base64 of the SHA-1 of the canonical form (C14N 1.0) of the first element of that local
// name in the XML text: the digest an enveloped signature of that element carries, computed
// from the element itself. Empty when the text does not parse or holds no such element.
std::string DigestSHA1DoElemento(std::string_view AXml, const std::string& AElemento);

}  // namespace tarvo
