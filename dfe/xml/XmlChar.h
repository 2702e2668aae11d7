#pragma once

// The casts between libxml2's xmlChar strings and the program's text, for the sources that
// work on libxml2's tree directly. Not for the document libraries' headers: it brings
// libxml2's.

#include <libxml/xmlstring.h>

#include <string>

namespace tarvo {

// The same bytes as libxml2 takes them: both sides hold UTF-8. The pointer is valid while the
// text lives unchanged.
inline const xmlChar* ParaXmlChar(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
inline const xmlChar* ParaXmlChar(const std::string& s) { return ParaXmlChar(s.c_str()); }

// libxml2's text as a string; empty for a null one (no name, prefix or content).
inline std::string TextoDeXmlChar(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

}  // namespace tarvo
