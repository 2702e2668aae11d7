#pragma once

#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace tarvo {

// Canonical XML 1.0 without comments of the subtree of apice in its document, leaving out the
// subtree of excluido (an enveloped signature) when it lies inside: the bytes libxml2's
// xmlC14NExecute gives for that node set, made in one walk of the subtree. libxml2 walks the
// whole document and sorts namespaces and attributes through lists for every element, which
// for a note's infNFe costs more than its digest and parse together.
//
// Only the documents this system signs are taken: elements, texts, CDATA sections and
// comments inside the subtree; attributes without a namespace; namespace names that are
// absolute URIs; no xml: attributes above the apex. For anything else (and for a node set
// libxml2 would refuse) it returns false with saida untouched, and the caller asks libxml2.
bool CanonicalizarSubarvore(_xmlDoc* doc, _xmlNode* apice, _xmlNode* excluido, std::string& saida);

}  // namespace tarvo
