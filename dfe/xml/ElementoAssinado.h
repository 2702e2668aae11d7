#pragma once

// Where a signed document keeps the element its signature covers. A signature vouches for the
// element its Reference names, wherever that element stands; a reader that took the first
// element of that name could read a forged one put before it. Both the signature check and the
// readers keep to one rule: the document element holds exactly one element of that local name
// in its whole subtree, and it is a child of the document element (or the document element
// itself).

#include <string>
#include <string_view>

struct _xmlNode;

namespace tarvo {

class TZUReXmlNode;

// Empty when the document element documento keeps one element named nome as the rule says
// (achado gets it, null when there is none); else the reason, and achado is null.
std::string MotivoElementoAssinado(const _xmlNode* documento, std::string_view nome, const _xmlNode** achado);

// The signed element of the document element, as the rule says; null when it has none. Raises
// EZUReException with the reason when the document breaks the rule: a document refused before
// any of its fields is read.
const TZUReXmlNode* ElementoAssinado(const TZUReXmlNode* documento, std::string_view nome);

}  // namespace tarvo
