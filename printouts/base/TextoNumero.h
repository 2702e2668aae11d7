#pragma once

// Number and document texts of the print-outs, written the Brazilian way whatever the
// machine's locale: comma as decimal separator, full stop between thousands.

#include <string>
#include <string_view>

namespace tarvo::printouts {

// A number with a format mask: "0" a digit always shown, "#" a digit shown only when
// significant, "." the place of the decimal separator, a "," anywhere before it asking for
// thousands separators. Rounded half away from zero to the mask's decimals; an empty mask is
// ",0.00". 1234.5 with ",0.00" gives "1.234,50".
std::string FormatarNumeroBR(double valor, std::string_view mascara = ",0.00");

// The mask of n decimals: "0" for n <= 0, else "," + "0." + n zeros.
std::string MascaraDecimais(int casas);

// 99.999.999/9999-99 for 14 letters or digits, 999.999.999-99 for 11; anything else unchanged.
std::string FormatarCNPJouCPF(std::string_view documento);

// 99999-999 from the digits (padded with zeros on the left to eight); empty for no digits.
std::string FormatarCEP(std::string_view cep);
// A telephone from its digits: "(AA)NNNN-NNNN" for 10 and 11 digits, with "+PP" in front for
// 12 or more, "NNNN-NNNN" without an area code; four digits or fewer unchanged.
std::string FormatarFone(std::string_view fone);

}  // namespace tarvo::printouts
