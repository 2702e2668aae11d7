#pragma once

// A provider's own codes of an enumeration as a table of rows, read both ways as the provider
// base reads its tables: the code of a value is that of its last row (empty without one); a text
// gives the value of the first row whose code it equals, letter case aside, else ok false and
// the first row's value. A table whose rows also carry the text shown to the user for a value
// (`TCodigoDescritoNFSe`) reads its description the way it reads its code.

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
struct TCodigoDescritoNFSe {
  E Valor;
  std::string_view Codigo;
  std::string_view Descricao;
};

namespace detalhe_tabela_nfse {

template <class L, class E, class C>
std::string UltimoDaTabelaNFSe(E AValor, std::span<const L> ATabela, C ACampo) {
  std::string_view texto;
  for (const L& l : ATabela)
    if (l.Valor == AValor) texto = l.*ACampo;
  return std::string(texto);
}

template <class L, class E>
E ValorDasLinhasNFSe(bool& ok, std::string_view ACodigo, std::span<const L> ATabela) {
  for (const L& l : ATabela)
    if (MesmoTextoNFSe(l.Codigo, ACodigo)) {
      ok = true;
      return l.Valor;
    }
  ok = false;
  return ATabela.front().Valor;
}

}  // namespace detalhe_tabela_nfse

template <class E>
std::string CodigoDaTabelaNFSe(E AValor, std::span<const TCodigoNFSe<E>> ATabela) {
  return detalhe_tabela_nfse::UltimoDaTabelaNFSe(AValor, ATabela, &TCodigoNFSe<E>::Codigo);
}

template <class E>
E ValorDaTabelaNFSe(bool& ok, std::string_view ACodigo, std::span<const TCodigoNFSe<E>> ATabela) {
  return detalhe_tabela_nfse::ValorDasLinhasNFSe<TCodigoNFSe<E>, E>(ok, ACodigo, ATabela);
}

template <class E>
std::string CodigoDaTabelaNFSe(E AValor, std::span<const TCodigoDescritoNFSe<E>> ATabela) {
  return detalhe_tabela_nfse::UltimoDaTabelaNFSe(AValor, ATabela, &TCodigoDescritoNFSe<E>::Codigo);
}

template <class E>
E ValorDaTabelaNFSe(bool& ok, std::string_view ACodigo, std::span<const TCodigoDescritoNFSe<E>> ATabela) {
  return detalhe_tabela_nfse::ValorDasLinhasNFSe<TCodigoDescritoNFSe<E>, E>(ok, ACodigo, ATabela);
}

template <class E>
std::string DescricaoDaTabelaNFSe(E AValor, std::span<const TCodigoDescritoNFSe<E>> ATabela) {
  return detalhe_tabela_nfse::UltimoDaTabelaNFSe(AValor, ATabela, &TCodigoDescritoNFSe<E>::Descricao);
}

}  // namespace tarvo::nfse
