#pragma once

// The pieces of the fixed-width texts that the own layouts digest or sign (the DSF and São Paulo
// RPS texts): each piece has its width and fill, and a value longer than its piece keeps its
// first characters, never widening the text.

#include <cstddef>
#include <string>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

// Aligned to the right, filled on the left (numbers, with "0").
inline std::string CampoADireita(const std::string& texto, std::size_t largura, char preenchimento = '0') {
  return texto.size() >= largura ? texto.substr(0, largura) : PadLeft(texto, largura, preenchimento);
}
// Aligned to the left, filled on the right (texts, with blanks).
inline std::string CampoAEsquerda(const std::string& texto, std::size_t largura, char preenchimento = ' ') {
  return texto.size() >= largura ? texto.substr(0, largura) : PadRight(texto, largura, preenchimento);
}
// An amount as its cents, digits only: rounded to two decimals, its sign and separator dropped.
inline std::string CentavosDe(double valor) { return OnlyNumbers(FormatFloatFixed(valor, 2)); }

}  // namespace tarvo::nfse
