#pragma once

// The published check-digit rules of the Brazilian registration numbers and of GTIN. Each
// check gives the empty text when the number is valid and the reason otherwise; none raises.
// ZUReDFeUtil.h has the yes/no forms the document writers use.

#include <string>
#include <string_view>

namespace tarvo {

class TZUReValidador {
public:
  // CNPJ in the layout in force: 12 letters or digits and 2 check digits, each character
  // counted as its code minus 48 (the old all-digit CNPJ is the same rule). Punctuation is
  // dropped, letters are taken in upper case and a shorter number is padded with zeros on
  // the left, never on the right. An empty text is not a CNPJ.
  static std::string ValidarCNPJ(std::string_view documento);
  // CPF: 11 digits, two modulo-11 check digits; punctuation dropped, padded on the left.
  static std::string ValidarCPF(std::string_view documento);
  // The CNPJ rule when the text has more than 11 letters or digits, else the CPF rule.
  static std::string ValidarCNPJouCPF(std::string_view documento);
  // State registration by the rules each state publishes; "ISENTO" is accepted for any state.
  static std::string ValidarIE(std::string_view ie, std::string_view uf);
  // GTIN-8, -12, -13 or -14 with its modulo-10 check digit.
  static std::string ValidarGTIN(std::string_view gtin);
  // The GS1 prefix of a GTIN: refused when it belongs to no GS1 member organisation, or to
  // restricted circulation (in-store numbers, coupons).
  static std::string ValidarPrefixoGTIN(std::string_view gtin);

  // Letters and digits of a CNPJ (letters in upper case), padded with zeros on the left to 14
  // when shorter; the text as it is when longer.
  static std::string NormalizarCNPJ(std::string_view documento);
  // The two check characters of a CNPJ base of 12 letters or digits; empty for another text.
  static std::string CalcularDigitosCNPJ(std::string_view base12);
};

}  // namespace tarvo
