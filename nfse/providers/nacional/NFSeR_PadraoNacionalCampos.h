#pragma once

// How the national reader takes one field's content: the first child of that local name in
// any namespace, read as empty when absent. A number is in the layout's form or refused naming
// the element; a malformed date reads as 0.

#include <string>
#include <string_view>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse::nacional {

inline const TZUReXmlNode* Filho(const TZUReXmlNode* pai, const std::string& nome) {
  return pai ? ObterFilho(pai, nome) : nullptr;
}

inline std::string Texto(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

inline int Inteiro(const TZUReXmlNode* pai, const std::string& nome) { return ObterInteiroFilho(pai, nome); }

// Every decimal of the layout has two decimals at most, after a point, and no sign; an empty or
// absent one is not informed (0).
inline double Decimal(const TZUReXmlNode* pai, const std::string& nome) {
  return LerDecimalLeiaute(ObterTextoFilho(pai, nome), nome, 2).value_or(0);
}

// The date and clock time as written; an offset is dropped without conversion.
inline TDateTime DataHora(const TZUReXmlNode* pai, const std::string& nome,
                          TZUReTipoCampo tipo = TZUReTipoCampo::tcDatHor) {
  try {
    return ObterDataHoraFilho(pai, nome, tipo);
  } catch (const EConvertError&) {
    return 0;
  }
}

inline TDateTime Data(const TZUReXmlNode* pai, const std::string& nome) {
  return DataHora(pai, nome, TZUReTipoCampo::tcDat);
}

// A code through its lookup conversion: a text outside the table gives the table's first value.
template <class E>
E Codigo(const TZUReXmlNode* pai, const std::string& nome, E (*conversao)(bool&, std::string_view)) {
  bool ok = false;
  return conversao(ok, Texto(pai, nome));
}

// An IBGE code as the city table's key; 0 when it is no number.
inline int CodigoInteiro(const std::string& codigo) { return TryStrToInt(codigo).value_or(0); }

}  // namespace tarvo::nfse::nacional
