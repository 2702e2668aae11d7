#pragma once

// Text helpers of the message classes, which write their bodies by concatenation.

#include <string>
#include <string_view>

namespace tarvo {

// The text between the first occurrence of inicio and the next occurrence of fim after it,
// markers excluded; empty when either is missing.
std::string RetornarConteudoEntre(std::string_view texto, std::string_view inicio, std::string_view fim);

// Escapes the five XML special characters, so a value can be placed in an element's content
// or in a quoted attribute.
std::string EscaparXml(std::string_view valor);

// "<nome>" + the escaped value + "</nome>".
std::string ElementoXml(std::string_view nome, std::string_view valor);

}  // namespace tarvo
