#pragma once

// Enumerations whose member names are texts of the program: the provider table keys on the
// members of TnfseProvedor, StrToProvedor finds a member by its name, the settings window shows
// a provider by its name and the stored settings name members ("proNenhum", "ve100"). Each
// enumeration is declared once, through TARVO_ENUMERADO_NFSE, which also gives it the table of
// its member names taken from the declaration itself, so the two cannot drift apart.
//
// The members take the ordinals 0, 1, 2… of their position; tables indexed by ordinal rely on
// that, so members are never reordered and never given values.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvo::nfse::detalhe {

constexpr bool CaractereDeNome(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::size_t ContarMembros(std::string_view lista) {
  std::size_t n = 1;
  for (char c : lista)
    if (c == ',') ++n;
  return n;
}

// Splits the stringised member list ("a, b, c") into the names. A member written with a value or
// anything but a bare name stops the compilation here.
template <std::size_t N>
consteval std::array<std::string_view, N> SepararMembros(std::string_view lista) {
  std::array<std::string_view, N> nomes{};
  std::size_t i = 0;
  for (std::size_t n = 0; n < N; ++n) {
    while (i < lista.size() && lista[i] == ' ') ++i;
    const std::size_t inicio = i;
    while (i < lista.size() && CaractereDeNome(lista[i])) ++i;
    if (i == inicio) throw "an enumeration member without a name";
    nomes[n] = lista.substr(inicio, i - inicio);
    while (i < lista.size() && lista[i] == ' ') ++i;
    if (i < lista.size() && lista[i] != ',') throw "an enumeration member that is not a bare name";
    ++i;
  }
  return nomes;
}

}  // namespace tarvo::nfse::detalhe

// Declares `enum class Tipo : int { members }` in the current namespace together with
// NomesMembros(Tipo), the names of its members by ordinal.
#define TARVO_ENUMERADO_NFSE(Tipo, ...)                                                         \
  enum class Tipo : int { __VA_ARGS__ };                                                        \
  inline constexpr auto NomesMembros_##Tipo =                                                   \
      ::tarvo::nfse::detalhe::SepararMembros<::tarvo::nfse::detalhe::ContarMembros(#__VA_ARGS__)>( \
          #__VA_ARGS__);                                                                        \
  constexpr std::span<const std::string_view> NomesMembros(Tipo) { return NomesMembros_##Tipo; }

namespace tarvo::nfse {

template <class E>
constexpr std::size_t QuantidadeMembrosNFSe() {
  return NomesMembros(E{}).size();
}

// The member's name ("proGinfes"); the empty text for a value outside the enumeration.
template <class E>
std::string NomeMembro(E valor) {
  const auto nomes = NomesMembros(E{});
  const auto i = static_cast<std::size_t>(valor);
  return i < nomes.size() ? std::string(nomes[i]) : std::string();
}

// The member of that name, compared exactly or without regard to (ASCII) letter case; nothing
// when no member has it. Blanks are not trimmed.
template <class E>
std::optional<E> MembroPorNome(std::string_view nome, bool ignorarCaixa = false) {
  const auto nomes = NomesMembros(E{});
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    const std::string_view m = nomes[i];
    bool igual = m.size() == nome.size();
    for (std::size_t j = 0; igual && j < m.size(); ++j) {
      char a = m[j], b = nome[j];
      if (ignorarCaixa) {
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
      }
      igual = a == b;
    }
    if (igual) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace tarvo::nfse
