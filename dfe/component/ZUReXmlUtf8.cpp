#include "dfe/component/ZUReXmlUtf8.h"

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

bool XmlDeclaraUTF8(std::string_view xml) {
  std::string inicio = LowerCase(xml.substr(0, 50));
  std::size_t p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

std::string RemoverDeclaracaoXml(std::string_view xml) {
  std::string_view s = StripUtf8Bom(xml);
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  if (s.substr(i, 5) != "<?xml") return std::string(xml);
  std::size_t fim = s.find("?>", i);
  if (fim == std::string_view::npos) return std::string(xml);
  return std::string(s.substr(fim + 2));
}

std::string ConverterXmlParaUTF8(std::string_view xml) {
  if (XmlDeclaraUTF8(xml)) return std::string(xml);
  return std::string(kDeclaracaoUTF8) + EnsureUtf8(RemoverDeclaracaoXml(xml));
}

}  // namespace tarvo
