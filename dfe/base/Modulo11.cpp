#include "dfe/base/Modulo11.h"

namespace tarvo {

int DigitoModulo11(int soma) {
  // A character below '0' in a text from outside makes the sum negative; the remainder is
  // still taken in 0 … 10.
  const int resto = ((soma % 11) + 11) % 11;
  return resto < 2 ? 0 : 11 - resto;
}

int SomaModulo11(std::string_view texto, int pesoMaximo, int pesoInicial) {
  int soma = 0, peso = pesoInicial;
  for (std::size_t i = texto.size(); i-- > 0;) {
    soma += (static_cast<unsigned char>(texto[i]) - 48) * peso;
    peso = peso == pesoMaximo ? pesoInicial : peso + 1;
  }
  return soma;
}

int DigitoModulo11(std::string_view texto, int pesoMaximo, int pesoInicial) {
  return DigitoModulo11(SomaModulo11(texto, pesoMaximo, pesoInicial));
}

}  // namespace tarvo
