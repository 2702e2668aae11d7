/*
 * Checks the two final digits of a CNPJ or CPF. Each validator tests length and characters first,
 * then recomputes both digits with DigitoModulo11, the second over the text with the first
 * computed digit added.
 */
#include "dfe/ssl/DocumentoValidador.h"

#include <string>

namespace tarvo {

namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }

// Weights 2..9 from the right, repeating; 0 when the remainder is 0 or 1.
int DigitoModulo11(std::string_view s, int pesoMax) {
  int soma = 0, peso = 2;
  for (std::size_t i = s.size(); i-- > 0;) {
    // In a CNPJ, 'A' (code 65) counts as 17. For the CPF digits 111444777 the sum is 162, the
    // remainder 8 and the digit 3.
    soma += (static_cast<unsigned char>(s[i]) - 48) * peso;
    peso = peso == pesoMax ? 2 : peso + 1;
  }
  int r = soma % 11;
  return r < 2 ? 0 : 11 - r;
}

// Needs a non-empty text, so callers test the length first. Repeated digits must be refused apart:
// 11111111111 has matching check digits.
bool TodosIguais(std::string_view s) { return s.find_first_not_of(s[0]) == std::string_view::npos; }

}  // namespace

bool CNPJValido(std::string_view cnpj) {
  if (cnpj.size() != 14 || !Digito(cnpj[12]) || !Digito(cnpj[13])) return false;
  for (std::size_t i = 0; i < 12; ++i) {
    char c = cnpj[i];
    if (!Digito(c) && !(c >= 'A' && c <= 'Z')) return false;
  }
  if (TodosIguais(cnpj)) return false;
  int d1 = DigitoModulo11(cnpj.substr(0, 12), 9);
  int d2 = DigitoModulo11(std::string(cnpj.substr(0, 12)) + static_cast<char>('0' + d1), 9);
  return cnpj[12] - '0' == d1 && cnpj[13] - '0' == d2;
}

bool CPFValido(std::string_view cpf) {
  if (cpf.size() != 11) return false;
  for (char c : cpf)
    if (!Digito(c)) return false;
  if (TodosIguais(cpf)) return false;
  int d1 = DigitoModulo11(cpf.substr(0, 9), 11);
  int d2 = DigitoModulo11(std::string(cpf.substr(0, 9)) + static_cast<char>('0' + d1), 11);
  return cpf[9] - '0' == d1 && cpf[10] - '0' == d2;
}

}  // namespace tarvo
