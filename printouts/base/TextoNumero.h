#pragma once

// Number and document texts of the print-outs, written the Brazilian way whatever the
// machine's locale: comma as decimal separator, full stop between thousands.

#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"

namespace tarvo {
class Currency;
}

namespace tarvo::printouts {

// A number with a format mask: "0" a digit always shown, "#" a digit shown only when
// significant, "." the place of the decimal separator, a "," anywhere before it asking for
// thousands separators. Rounded half away from zero to the mask's decimals; an empty mask is
// ",0.00". 1234.5 with ",0.00" gives "1.234,50".
std::string FormatarNumeroBR(double valor, std::string_view mascara = ",0.00");

// The mask of n decimals: "0" for n <= 0, else "," + "0." + n zeros.
std::string MascaraDecimais(int casas);

// Money as the print-outs' data sets hold it: the value with ",0.00".
std::string FormatarDinheiro(double valor);
std::string FormatarDinheiro(const Currency& valor);
// dd/mm/yyyy and dd/mm/yyyy hh:nn:ss; empty for no date (0).
std::string FormatarData(TDateTime data);
std::string FormatarDataHora(TDateTime data);

// 99.999.999/9999-99 for 14 letters or digits, 999.999.999-99 for 11; anything else unchanged.
std::string FormatarCNPJouCPF(std::string_view documento);

// 99999-999 from the digits (padded with zeros on the left to eight); empty for no digits.
std::string FormatarCEP(std::string_view cep);
// A telephone from its digits: "(AA)NNNN-NNNN" for 10 and 11 digits, with "+PP" in front for
// 12 or more, "NNNN-NNNN" without an area code; four digits or fewer unchanged.
std::string FormatarFone(std::string_view fone);

// -- Masks of the service-note print-out. A mask is filled from its right end: each "*" takes
// the next character of the trimmed value from the value's right end, or "0" when the value is
// used up; every other character of the mask is copied; what the "*" do not hold is dropped.
std::string PreencherMascara(std::string_view valor, std::string_view mascara);

// 99.999.999/9999-99 from the letters and digits, zero-padded on the left to 14 (a longer value
// keeps its first 14); empty for no letters or digits.
std::string MascararCNPJ(std::string_view cnpj);
// 999.999.999-99 from the digits, zero-padded on the left to 11 (or cut to the first 11);
// empty for no digits.
std::string MascararCPF(std::string_view cpf);
// A person's number (at most 11 letters or digits) as a CPF, any other as a CNPJ; empty stays
// empty.
std::string MascararCPFouCNPJ(std::string_view documento);
// 99999-999 from the digits: fewer than five are zero-padded on the left to five, five (a
// city's general code) get "000" after them, any other count is zero-padded on the left to
// eight or cut to the first eight. Empty for no digits.
std::string MascararCEP(std::string_view cep);
// A telephone from its digits without the leading zeros of the trunk prefix: "****-****" up to
// eight digits, "*****-****" for nine, "(**)****-****" for ten ("****-***-****" for a free-call
// number dialled 0800), "(**)*****-****" for eleven, "+**(**)****-****" for twelve and
// "+**(**)*****-****" for more, where the zeros dialled after a country code are dropped. No
// area code is made up; empty for no significant digit.
std::string MascararFone(std::string_view fone);
// The state registration in the layout of its state ("ISENTO" unchanged, empty stays empty);
// a state without a published layout keeps as many characters as the value has.
std::string MascararInscricaoEstadual(std::string_view ie, std::string_view uf);
// A note or RPS number in the grouped form: zero-padded on the left to 15 (a longer one keeps
// its first 15), written as 4 characters, "." and the other 11.
std::string NumeroDocumentoAgrupado(std::string_view numero);

}  // namespace tarvo::printouts
