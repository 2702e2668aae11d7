/*
 * Finds a vehicle's fuel description by using its code, read as a number, as a position in a fixed
 * table.
 */
#include "nfe/model/NFeDet.h"

#include <iterator>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfe {

namespace {

// By the fuel code, from 1.
constexpr std::string_view kCombDescricoes[] = {
    "01 - ALCOOL",
    "02 - GASOLINA",
    "03 - DIESEL",
    "04 - GASOGENIO",
    "05 - GAS METANO",
    "06 - ELETRICO/FONTE INTERNA",
    "07 - ELETRICO/FONTE EXTERNA",
    "08 - GASOL/GAS NATURAL COMBUSTIVEL",
    "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
    "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
    "11 - VIDE/CAMPO/OBSERVACAO",
    "12 - ALCOOL/GAS NATURAL VEICULAR",
    "13 - GASOLINA/GAS NATURAL VEICULAR",
    "14 - DIESEL/GAS NATURAL VEICULAR",
    "15 - GAS NATURAL VEICULAR",
    "16 - ALCOOL/GASOLINA",
    "17 - GASOLINA/ALCOOL/GAS NATURAL",
    "18 - GASOLINA/ELETRICO",
};

}  // namespace

std::string TveicProd::CombDescricao() const {
  const int codigo = StrToIntDef(tpComb, 0);
  // Testing the lower bound first keeps negatives out of the unsigned cast; 0 and 19 both return
  // tpComb unchanged.
  if (codigo < 1 || static_cast<std::size_t>(codigo) > std::size(kCombDescricoes)) return tpComb;
  // Codes start at 1 and the table at 0, so "16" reads element 15, "16 - ALCOOL/GASOLINA";
  // reordering the table breaks this.
  return std::string(kCombDescricoes[codigo - 1]);
}

}  // namespace tarvo::nfe
