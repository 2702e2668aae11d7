#pragma once

// Municipality codes: the program names a municipality by its 7-digit IBGE code; some municipal
// NFS-e layouts carry the 4-digit TOM code of the Receita Federal (its SIAFI table) instead and
// convert at their edge. One row per municipality, each converting both ways; the table is
// constant data of the program.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo::nfse {

// The TOM code of the municipality ("0033" for 1100015); the empty text for a code without a
// row (the code itself is never passed through as a TOM code).
std::string CodIBGEToCodTOM(int codIBGE);

// The IBGE code of the TOM code as decimal text ("1100015" for "0033" and for "33"); "-1" for a
// text that is not a whole decimal number (leading blanks and a sign are allowed, nothing after
// the digits) or a number without a row.
std::string CodTOMToCodIBGE(std::string_view codTOM);

// Number of rows of the table.
std::size_t QuantidadeMunicipiosTOM();

}  // namespace tarvo::nfse
