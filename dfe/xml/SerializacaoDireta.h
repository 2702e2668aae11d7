#pragma once

#include <string>

struct _xmlDoc;

namespace tarvo {

// The document as libxml2's xmlSaveDoc writes it to a UTF-8 buffer with the save options
// given (libxml2's XML_SAVE_* flags), byte for byte, written in one walk: libxml2 sends every
// name, bracket and text through its UTF-8 output converter, which for a generated note costs
// more than building the tree. Only the form the writers use is taken: no declaration, no
// indentation, no XHTML rules, a document of elements, texts, CDATA sections and comments in
// valid UTF-8 without a DTD. For anything else it returns false with saida untouched, and
// the caller asks libxml2.
bool SerializarDocumentoDireto(_xmlDoc* doc, int opcoes, std::string& saida);

}  // namespace tarvo
