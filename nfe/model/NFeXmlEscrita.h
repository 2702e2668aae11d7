#pragma once

#include <initializer_list>
#include <string>

#include "dfe/base/Currency.h"

// What the parts of TNFeXmlWriter (NFeXmlWriter*.cpp) share; not for the writer's callers.
namespace tarvo::nfe::escrita {

inline bool AcimaDeZero(Currency v) { return v > Currency(); }

// Whether any of the values is above zero: a group of amounts is written when one of them is.
template <class TValor>
bool AlgumAcimaDeZero(std::initializer_list<TValor> valores) {
  for (TValor v : valores)
    if (v > TValor()) return true;
  return false;
}

// The alert text of a list with more entries than its layout limit.
inline std::string MsgLimite(int limite) {
  return "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(limite);
}

}  // namespace tarvo::nfe::escrita
