#pragma once

#include <string>

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

// What the readers of the CT-e services' requests and answers share.
namespace tarvo::cte::leitura {

// The attribute's value trimmed; empty for a missing node or attribute.
inline std::string Atributo(const TZUReXmlNode* no, const char* nome) {
  return no ? ObterConteudoAtributo(no->Attributes().GetItem(nome)) : std::string();
}

}  // namespace tarvo::cte::leitura
