#include "XmlSignTestSupport.h"

#include <stdexcept>

#include "SSLTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

std::string ArquivoNFe(const std::string& nome) {
  return tarvo::teste::SharedDir() + "/fixtures/nfe/" + nome;
}

std::string ArquivoSchemaNFe(const std::string& nome) {
  return tarvo::teste::SharedDir() + "/schemas/nfe/PL_010_V1.30/" + nome;
}

std::string NFeDezItens() {
  std::string xml = ReadFile(ArquivoNFe("nfe_layout4.xml"));
  std::size_t a = xml.find("<det nItem=\"1\">");
  std::size_t b = xml.find("</det>");
  if (a == std::string::npos || b == std::string::npos) throw std::runtime_error("nfe_layout4.xml sem det");
  b += 6;
  const std::string det = xml.substr(a, b - a);
  std::string itens;
  for (int i = 1; i <= 10; ++i) itens += StringReplace(det, "nItem=\"1\"", "nItem=\"" + std::to_string(i) + "\"");
  return xml.substr(0, a) + itens + xml.substr(b);
}

std::string EventoCancelamento() {
  std::string xml = ReadFile(ArquivoNFe("req_evento_cancela.xml"));
  std::size_t a = xml.find("<evento ");
  std::size_t b = xml.find("</evento>");
  if (a == std::string::npos || b == std::string::npos) throw std::runtime_error("req_evento_cancela.xml sem evento");
  return xml.substr(a, b + 9 - a);
}

std::string ConteudoDe(const std::string& xml, const std::string& elemento) {
  std::size_t a = xml.find("<" + elemento);
  if (a == std::string::npos) return {};
  a = xml.find('>', a);
  std::size_t b = xml.find("</" + elemento + ">", a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return xml.substr(a + 1, b - a - 1);
}

}  // namespace tarvo::teste
