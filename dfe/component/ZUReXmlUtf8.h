#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// The declaration every XML text gets before it is saved or sent.
inline constexpr const char* kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// True when the first 50 characters, in lower case, hold "encoding" and, after it, "utf-8".
bool XmlDeclaraUTF8(std::string_view xml);
// The text without a leading XML declaration (blanks and a byte-order mark before it are
// dropped with it); unchanged when it has none.
std::string RemoverDeclaracaoXml(std::string_view xml);
// The same as a view into xml, without a copy.
std::string_view SemDeclaracaoXml(std::string_view xml);
// Unchanged when it declares UTF-8; otherwise its declaration is dropped, the text is taken
// as UTF-8 (as Windows-1252 when it is not valid UTF-8) and the UTF-8 declaration is put in
// front.
std::string ConverterXmlParaUTF8(std::string_view xml);

}  // namespace tarvo
