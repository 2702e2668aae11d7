/*
 * Converts municipality codes between IBGE and TOM from one table compiled into the program. The
 * rows, sorted by IBGE code, are bisected for one direction; GerarPorTOM spreads the same rows
 * into an array indexed by TOM number for the other, which then needs a single read once the text
 * is parsed. Malformed rows stop the build, not a run.
 */
#include "nfse/model/CodigosMunicipio.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

namespace {

struct TLinhaTOM {
  std::int32_t IBGE;
  std::int16_t TOM;
};

// Ascending by IBGE code.
constexpr TLinhaTOM kLinhas[] = {
#include "nfse/model/CodigosTOMTabela.inc"
};

constexpr int kMaiorTOM = 9997;
constexpr int kSemMunicipio = 0;

constexpr bool OrdenadaSemRepeticao() {
  for (std::size_t i = 1; i < std::size(kLinhas); ++i)
    if (kLinhas[i].IBGE <= kLinhas[i - 1].IBGE) return false;
  return true;
}
static_assert(OrdenadaSemRepeticao(), "the rows are searched by bisection");

// The TOM side: one slot per TOM number, holding the IBGE code of its row.
constexpr std::array<std::int32_t, kMaiorTOM + 1> GerarPorTOM() {
  std::array<std::int32_t, kMaiorTOM + 1> slots{};
  for (const auto& l : kLinhas) {
    // A throw reached while the constexpr kPorTOM is being initialised is a compile error, so a
    // bad row cannot get into the program.
    if (l.TOM < 0 || l.TOM > kMaiorTOM) throw "a TOM code outside 0000-9997";
    if (slots[l.TOM] != kSemMunicipio) throw "a TOM code in two rows";
    slots[l.TOM] = l.IBGE;
  }
  return slots;
}
constexpr auto kPorTOM = GerarPorTOM();

}  // namespace

std::string CodIBGEToCodTOM(int codIBGE) {
  const auto* fim = std::end(kLinhas);
  const auto* l = std::lower_bound(std::begin(kLinhas), fim, codIBGE,
                                   [](const TLinhaTOM& a, int c) { return a.IBGE < c; });
  // The search yields the first row not below codIBGE, which may be the next municipality, hence
  // the test for equality.
  if (l == fim || l->IBGE != codIBGE) return {};
  return IntToStrZero(l->TOM, 4);
}

std::string CodTOMToCodIBGE(std::string_view codTOM) {
  std::size_t i = 0;
  while (i < codTOM.size() && codTOM[i] == ' ') ++i;
  bool negativo = false;
  if (i < codTOM.size() && (codTOM[i] == '+' || codTOM[i] == '-')) negativo = codTOM[i++] == '-';
  if (i == codTOM.size()) return "-1";
  long long n = 0;
  for (; i < codTOM.size(); ++i) {
    const char c = codTOM[i];
    if (c < '0' || c > '9') return "-1";
    // n stops growing at 99979 at most, so a long run of digits cannot overflow; the loop still
    // goes on, to reject a later non-digit.
    if (n <= kMaiorTOM) n = n * 10 + (c - '0');  // beyond the table any larger number is a miss
  }
  // "-33" is a miss, while "-0" is read as 0.
  if (n > kMaiorTOM || (negativo && n != 0)) return "-1";
  const std::int32_t ibge = kPorTOM[static_cast<std::size_t>(n)];
  return ibge == kSemMunicipio ? "-1" : std::to_string(ibge);
}

std::size_t QuantidadeMunicipiosTOM() { return std::size(kLinhas); }

}  // namespace tarvo::nfse
