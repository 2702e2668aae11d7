#pragma once

// A provider's own codes of an enumeration as a table of rows, read both ways as the provider
// base reads its tables: the code of a value is that of its last row (empty without one); a text
// gives the value of the first row whose code it equals, letter case aside, else ok false and
// the first row's value.

#include <span>
#include <string>
#include <string_view>

#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

template <class E>
struct TCodigoNFSe {
  E Valor;
  std::string_view Codigo;
};

template <class E>
std::string CodigoDaTabelaNFSe(E AValor, std::span<const TCodigoNFSe<E>> ATabela) {
  std::string_view codigo;
  for (const TCodigoNFSe<E>& l : ATabela)
    if (l.Valor == AValor) codigo = l.Codigo;
  return std::string(codigo);
}

template <class E>
E ValorDaTabelaNFSe(bool& ok, std::string_view ACodigo, std::span<const TCodigoNFSe<E>> ATabela) {
  for (const TCodigoNFSe<E>& l : ATabela)
    if (MesmoTextoNFSe(l.Codigo, ACodigo)) {
      ok = true;
      return l.Valor;
    }
  ok = false;
  return ATabela.front().Valor;
}

}  // namespace tarvo::nfse
