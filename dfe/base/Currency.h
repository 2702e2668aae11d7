#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

// Money: a 64-bit count of ten-thousandths with exact decimal arithmetic. A conversion from
// a floating value rounds half to even, as the original platform did.
class Currency {
public:
  static constexpr std::int64_t Scale = 10000;

  constexpr Currency() = default;
  // From a whole number of units.
  constexpr Currency(int units) : FValue(static_cast<std::int64_t>(units) * Scale) {}
  static constexpr Currency FromRaw(std::int64_t tenThousandths) {
    Currency c;
    c.FValue = tenThousandths;
    return c;
  }
  // Rounds half to even at the fourth decimal.
  static Currency FromDouble(double value);
  // Reads "123", "-1.5", "0,25" (either separator); throws EConvertError on anything else.
  static Currency FromString(const std::string& text);
  static bool TryFromString(const std::string& text, Currency& out);

  constexpr std::int64_t Raw() const { return FValue; }
  double ToDouble() const { return static_cast<double>(FValue) / Scale; }
  bool IsZero() const { return FValue == 0; }

  // Fixed decimals (0 to 4, rounding half away from zero beyond the kept digits, as the
  // layouts expect), '.' as separator, no thousands grouping.
  std::string ToString(int decimals = 2) const;

  // Rounds to the given number of decimals (0 to 4), half away from zero.
  Currency Round(int decimals) const;

  Currency operator-() const { return FromRaw(-FValue); }
  Currency& operator+=(Currency o) { FValue += o.FValue; return *this; }
  Currency& operator-=(Currency o) { FValue -= o.FValue; return *this; }
  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  // Products and quotients are rounded half to even at the fourth decimal.
  friend Currency operator*(Currency a, Currency b);
  friend Currency operator*(Currency a, std::int64_t n) { return FromRaw(a.FValue * n); }
  friend Currency operator/(Currency a, Currency b);

  friend constexpr bool operator==(Currency a, Currency b) { return a.FValue == b.FValue; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.FValue <=> b.FValue; }

private:
  std::int64_t FValue = 0;
};

}  // namespace tarvo
