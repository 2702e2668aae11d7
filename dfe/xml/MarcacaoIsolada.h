#pragma once

#include <string>

struct _xmlNode;

namespace tarvo {

class TZUReXmlNode;

// The element's markup with every namespace it uses declared on it, without XML declaration:
// an element cut out of an answer stays readable on its own. Empty without a node.
std::string MarcacaoIsoladaXml(const TZUReXmlNode* no);
// The same for a libxml2 element.
std::string MarcacaoIsolada(_xmlNode* no);

}  // namespace tarvo
