/*
 * Puts XML text under a UTF-8 declaration. A text whose head already declares UTF-8 is returned as
 * it is; otherwise the old declaration is cut off as a view, and the result is built from the new
 * one and the body.
 */
#include "dfe/component/ZUReXmlUtf8.h"

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

bool XmlDeclaraUTF8(std::string_view xml) {
  std::string inicio = LowerCase(xml.substr(0, 50));
  std::size_t p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

std::string_view SemDeclaracaoXml(std::string_view xml) {
  std::string_view s = StripUtf8Bom(xml);
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  // Returns xml rather than s, so a text without a declaration keeps its byte-order mark and
  // leading blanks.
  if (s.substr(i, 5) != "<?xml") return xml;
  std::size_t fim = s.find("?>", i);
  if (fim == std::string_view::npos) return xml;
  return s.substr(fim + 2);
}

std::string RemoverDeclaracaoXml(std::string_view xml) { return std::string(SemDeclaracaoXml(xml)); }

std::string ConverterXmlParaUTF8(std::string_view xml) {
  if (XmlDeclaraUTF8(xml)) return std::string(xml);
  // The declaration and the body in one allocation (a note is converted several times).
  const std::string_view corpo = SemDeclaracaoXml(xml);
  // The bytes of the body decide the conversion, whatever encoding the dropped declaration named.
  if (!IsValidUtf8(corpo)) return std::string(kDeclaracaoUTF8) + Win1252ToUtf8(corpo);
  const std::string_view declaracao = kDeclaracaoUTF8;
  std::string r;
  r.reserve(declaracao.size() + corpo.size());
  r += declaracao;
  r += corpo;
  return r;
}

}  // namespace tarvo
