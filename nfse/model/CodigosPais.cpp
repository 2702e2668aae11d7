/*
 * Translates country codes among the BACEN, alpha-2 and numeric columns of one compile-time table.
 * Each of the four lookups is a linear scan that stops at its first hit; SemRepeticao guarantees
 * that there is no second one, so a code converted to another column converts back to itself.
 */
#include "nfse/model/CodigosPais.h"

#include <cstddef>
#include <iterator>

namespace tarvo::nfse {

namespace {

struct TLinhaPais {
  int Bacen;
  std::string_view Sigla;
  int ISO;
};

constexpr TLinhaPais kPaises[] = {
#include "nfse/model/CodigosPaisTabela.inc"
};

// Compares each row with the rows before it, column by column; a single shared value stops the
// build.
constexpr bool SemRepeticao() {
  for (std::size_t i = 0; i < std::size(kPaises); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (kPaises[i].Bacen == kPaises[j].Bacen || kPaises[i].Sigla == kPaises[j].Sigla ||
          kPaises[i].ISO == kPaises[j].ISO)
        return false;
  return true;
}
// The answers of the lookups do not depend on the order of the rows.
static_assert(SemRepeticao());

}  // namespace

std::string CodPaisToSiglaISO(int codPais) {
  for (const auto& p : kPaises)
    if (p.Bacen == codPais) return std::string(p.Sigla);
  return "ZZ";
}

int SiglaISOToCodPais(std::string_view sigla) {
  for (const auto& p : kPaises)
    if (p.Sigla == sigla) return p.Bacen;
  return 0;
}

int CodPaisToCodISO(int codPais) {
  for (const auto& p : kPaises)
    if (p.Bacen == codPais) return p.ISO;
  return 0;
}

int CodISOToCodPais(int codISO) {
  for (const auto& p : kPaises)
    if (p.ISO == codISO) return p.Bacen;
  return 0;
}

}  // namespace tarvo::nfse
