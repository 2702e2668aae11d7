/*
 * Keeps money as whole ten-thousandths, so 1.5 is held as 15000 and sums need no rounding. Text
 * and doubles are converted to that count on the way in, and values out of range are refused.
 * Products and quotients go through a 128-bit intermediate and round half to even, while Round,
 * and ToString through it, rounds half away from zero, so the two rules part on exact halves.
 */
#include "dfe/base/Currency.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// Divides rounding half to even.
std::int64_t DivRoundEven(__int128 num, __int128 den) {
  // The sign moves to num, so the comparison of twice with den also holds for negative divisors.
  if (den < 0) { num = -num; den = -den; }
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) { r = -r; }
  __int128 twice = r * 2;
  // The sign is read from num because q may be 0: -7 / 10 gives q = 0 and r = 7, and must still
  // step to -1.
  bool negative = num < 0;
  if (twice > den || (twice == den && (q % 2 != 0))) q += negative ? -1 : 1;
  return static_cast<std::int64_t>(q);
}

}  // namespace

Currency Currency::FromDouble(double value) {
  if (!std::isfinite(value)) throw EConvertError("Valor monetário inválido");
  double scaled = value * Scale;
  // The bound sits just under 2^63 (about 9.223e18), so the cast below stays in range.
  if (std::fabs(scaled) > 9.2e18) throw EConvertError("Valor monetário fora dos limites");
  // Round to nearest, ties to even, on the scaled binary value, as the original FPU did.
  double r = std::nearbyint(scaled);
  return FromRaw(static_cast<std::int64_t>(r));
}

bool Currency::TryFromString(const std::string& text, Currency& out) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (i == n) return false;
  bool neg = false;
  if (text[i] == '-' || text[i] == '+') { neg = text[i] == '-'; ++i; }
  __int128 whole = 0;
  bool digits = false;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    whole = whole * 10 + (text[i] - '0');
    if (whole > std::numeric_limits<std::int64_t>::max() / Scale) return false;
    digits = true;
    ++i;
  }
  __int128 frac = 0;
  int fracDigits = 0;
  bool roundUp = false, sticky = false;
  int nextDigit = -1;
  if (i < n && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      if (fracDigits < 4) { frac = frac * 10 + (text[i] - '0'); ++fracDigits; }
      else if (nextDigit < 0) nextDigit = text[i] - '0';
      else if (text[i] != '0') sticky = true;
      digits = true;
      ++i;
    }
  }
  if (i != n || !digits) return false;
  while (fracDigits < 4) { frac *= 10; ++fracDigits; }
  __int128 raw = whole * Scale + frac;
  // The fifth decimal decides, and sticky records any nonzero digit after it: 0.00015 has raw 1
  // and goes to 2, 0.00025 stays at 2, 0.000251 goes to 3.
  if (nextDigit > 5 || (nextDigit == 5 && (sticky || (raw % 2 != 0)))) roundUp = true;
  if (roundUp) ++raw;
  // The whole units fit, but with their decimals the count may not: 922337203685477.99 would
  // wrap round to a negative amount.
  const __int128 limit = neg ? -static_cast<__int128>(std::numeric_limits<std::int64_t>::min())
                              : std::numeric_limits<std::int64_t>::max();
  if (raw > limit) return false;
  out = FromRaw(static_cast<std::int64_t>(neg ? -raw : raw));
  return true;
}

Currency Currency::FromString(const std::string& text) {
  Currency c;
  if (!TryFromString(text, c)) throw EConvertError("'" + text + "' não é um valor monetário válido");
  return c;
}

Currency Currency::Round(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals < 0) decimals = 0;
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  std::int64_t a = FValue < 0 ? -FValue : FValue;
  // For 1.2350 at two decimals, unit is 100 and (12350 + 50) / 100 * 100 gives 12400, or 1.24.
  std::int64_t q = (a + unit / 2) / unit * unit;
  return FromRaw(FValue < 0 ? -q : q);
}

std::string Currency::ToString(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::int64_t v = Round(decimals).FValue;
  bool neg = v < 0;
  // Adding 1 before negating keeps the most negative count from overflowing.
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  // In units of the last decimal kept: the value is rounded to it already.
  for (int i = decimals; i < 4; ++i) a /= 10;
  return FormatarUnidades(a, decimals, neg);
}

Currency operator*(Currency a, Currency b) {
  return Currency::FromRaw(DivRoundEven(static_cast<__int128>(a.FValue) * b.FValue, Currency::Scale));
}

Currency operator/(Currency a, Currency b) {
  if (b.FValue == 0) throw EZUReException("Divisão por zero");
  // Scaling the dividend first keeps four decimals: 1 / 3 is 10000 * 10000 / 30000 = 3333, or
  // 0.3333.
  return Currency::FromRaw(DivRoundEven(static_cast<__int128>(a.FValue) * Currency::Scale, b.FValue));
}

}  // namespace tarvo
