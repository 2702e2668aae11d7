#pragma once

// Text helpers of the message classes, which write their bodies by concatenation.

#include <string>
#include <string_view>

namespace tarvo {

// The text between the first occurrence of inicio and the next occurrence of fim after it,
// markers excluded; empty when either is missing.
std::string RetornarConteudoEntre(std::string_view texto, std::string_view inicio, std::string_view fim);

// The first element of that name in a text, tags included, as written (unprefixed name); empty
// when absent or unclosed. For texts this program wrote or signed itself.
std::string ElementoNoTexto(std::string_view xml, std::string_view nome);

// The content of an element given with its tags; empty when it has none.
std::string ConteudoDoElemento(std::string_view elemento);

// The element of that name rebuilt from a text: the content between its first "<nome>" and the
// next "</nome>", as written there, between tags without attributes; an empty element when the
// text has none.
std::string RecortarElemento(std::string_view texto, std::string_view nome);

}  // namespace tarvo
