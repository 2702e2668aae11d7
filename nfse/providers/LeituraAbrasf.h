#pragma once

// Small reading rules the ABRASF readers of both layout generations share.

#include <string>

#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

// The text with "&amp;" read as "&": names and links the cities escape twice.
std::string SemAmpEscapado(const std::string& Texto);
// Every occurrence of the city's line-break text as CR LF (the text unchanged without one).
std::string RestaurarQuebrasDeLinha(const std::string& Texto, const std::string& Quebra);
// The digits of the child's text as a number; 0 without digits or beyond an int.
int InteiroDosDigitos(const TZUReXmlNode* APai, const std::string& ANome);
// The child's decimal number ("." or "," as the separator); 0 when absent.
double DecimalFilho(const TZUReXmlNode* APai, const std::string& ANome);

}  // namespace tarvo::nfse
