#pragma once

// Code tables of the family converters, as rows of (code, member), and the lookups over them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"

namespace tarvo {

template <class E>
struct TCodigo {
  std::string_view Texto;
  E Valor;
};

// The pair lookups of the foundation: case-insensitive, the last equal row wins, nothing equal
// gives ok false and the member of the first row.
template <class E, std::size_t N>
E Procurar(bool& ok, std::string_view s, const TCodigo<E> (&tabela)[N]) {
  std::array<std::string_view, N> textos;
  std::array<int, N> membros;
  for (std::size_t i = 0; i < N; ++i) {
    textos[i] = tabela[i].Texto;
    membros[i] = static_cast<int>(tabela[i].Valor);
  }
  return static_cast<E>(StrToEnumerado(ok, s, textos, membros));
}

// The code of the last row that holds the member; the empty text when none does.
template <class E, std::size_t N>
std::string Codigo(E valor, const TCodigo<E> (&tabela)[N]) {
  std::array<std::string_view, N> textos;
  std::array<int, N> membros;
  for (std::size_t i = 0; i < N; ++i) {
    textos[i] = tabela[i].Texto;
    membros[i] = static_cast<int>(tabela[i].Valor);
  }
  return EnumeradoToStr(static_cast<int>(valor), textos, membros);
}

// Tables indexed by the member's ordinal (the strict converters).
template <class E, class T, std::size_t N>
std::string CodigoIndexado(E valor, const T (&tabela)[N]) {
  static_assert(N == QuantidadeMembros<E>(), "one code per member");
  const auto i = static_cast<std::size_t>(valor);
  return i < N ? std::string(std::string_view(tabela[i])) : std::string();
}

template <class E, class T, std::size_t N>
E ProcurarExato(std::string_view s, const T (&tabela)[N], const char* nomeTipo) {
  static_assert(N == QuantidadeMembros<E>(), "one code per member");
  for (std::size_t i = 0; i < N; ++i)
    if (s == std::string_view(tabela[i])) return static_cast<E>(i);
  throw EZUReException(std::string("Valor string inválido para ") + nomeTipo + ": " +
                       std::string(s));
}

}  // namespace tarvo
