#pragma once

#include <string_view>

namespace tarvo {

// Check digits of the holder numbers a certificate carries. A CNPJ is 12 letters or digits
// and 2 check digits computed over each character's code minus 48; a CPF is 11 digits.
bool CNPJValido(std::string_view cnpj);
bool CPFValido(std::string_view cpf);

}  // namespace tarvo
