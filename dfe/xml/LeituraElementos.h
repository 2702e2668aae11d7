#pragma once

// The element helpers the document readers share: a child or the children of a node, looked up
// among its direct children by local name (any prefix) or by the name as stored ("Exato"), and
// their typed values. A null parent counts as one without children; an absent element reads as
// the empty value. Numbers are each family's own (how many decimals, which are required, what
// a model keeps), so they stay with its reader.

#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::elementos {

using N = const TZUReXmlNode*;

N Filho(N no, std::string_view nome);
N FilhoExato(N no, std::string_view nome);
TZUReXmlNodeArray Filhos(N no, std::string_view nome);

// The text of an element, its content trimmed.
std::string TextoNo(N no);
std::string Texto(N no, std::string_view nome);
std::string TextoExato(N no, std::string_view nome);

// A date (AAAA-MM-DD) or date-time of the layouts; 0 when empty, EConvertError for a text that
// is none (for a date-time, a time without its day too).
TDateTime Data(N no, std::string_view nome);
TDateTime DataHora(N no, std::string_view nome);

// The text of the child CNPJ; when that is blank or absent, of the child CPF.
std::string CNPJCPF(N no);

// A coded element through a converter with success flag; a code outside its table gives what
// the converter gives then (its first member).
template <class F>
auto Codigo(N no, std::string_view nome, F conversor) {
  bool ok = false;
  return conversor(ok, Texto(no, nome));
}

}  // namespace tarvo::elementos
