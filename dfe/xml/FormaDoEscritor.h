#pragma once

#include <string>
#include <string_view>

struct _xmlDoc;

namespace tarvo {

// Whether a parsed document has the form the typed writers give a document, so that its text
// can stand for what a writer would write of what was read from it: the root named raiz with
// the default namespace declared on it alone, no prefix anywhere; elements holding either
// elements or one text, none empty; texts without blanks at either end, runs of blanks, tabs
// or line breaks; no comment, CDATA section, processing instruction or entity reference; at
// most one attribute an element, except for the elements of atributosEmOrdem (lines of
// "element attribute attribute..."), whose attributes are those, in that order. soAscii tells
// whether every text and attribute is plain ASCII (a writer that replaces accented letters
// keeps the others).
bool DocumentoNaFormaDoEscritor(_xmlDoc* doc, std::string_view raiz, std::string_view ns,
                                std::string_view atributosEmOrdem, bool& soAscii);

// The content of the text of the first element nome below the element grupo, the root's child,
// replaced in the tree and in its text by valor (plain text needing no escape). False, with
// both untouched, when the element or its place in the text is not found.
bool SubstituirTextoDoElemento(_xmlDoc* doc, std::string& texto, std::string_view grupo, std::string_view nome,
                               std::string_view valor);

}  // namespace tarvo
