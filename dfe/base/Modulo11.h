#pragma once

#include <string_view>

namespace tarvo {

// The modulo-11 check digit of the fiscal numbers (access keys, CNPJ, CPF, drawback acts,
// RECOPI, state registrations): 11 minus the remainder of the weighted sum by 11, and 0 where
// the remainder is 0 or 1.

// The digit of a weighted sum (the state-registration rules weigh in their own ways).
int DigitoModulo11(int soma);

// The weighted sum of the text: each character counts as its code minus 48 (the digit for
// digits, and the official value of a letter of the alphanumeric CNPJ); the weights run from
// the rightmost character leftwards, pesoInicial, pesoInicial + 1, … up to pesoMaximo, then
// start again at pesoInicial. pesoMaximo 0: they never start again.
int SomaModulo11(std::string_view texto, int pesoMaximo = 9, int pesoInicial = 2);

// The digit of that sum: with the defaults, the access key's and the CNPJ's rule.
int DigitoModulo11(std::string_view texto, int pesoMaximo = 9, int pesoInicial = 2);

}  // namespace tarvo
