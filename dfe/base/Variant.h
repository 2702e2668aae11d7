#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo {

// The loosely typed value that the typed writers take and the typed readers hand back.
// A date-time is a kind of its own (a TDateTime is a double, so it is wrapped), as the
// original platform's variant kept dates apart from numbers.
class Variant {
public:
  enum class Kind { Empty, Bool, Int, Double, Currency, Date, String };

  struct Date {
    TDateTime Value;
  };

  Variant() = default;
  Variant(bool v) : FValue(v) {}
  Variant(int v) : FValue(static_cast<std::int64_t>(v)) {}
  Variant(long v) : FValue(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : FValue(static_cast<std::int64_t>(v)) {}
  Variant(unsigned v) : FValue(static_cast<std::int64_t>(v)) {}
  Variant(double v) : FValue(v) {}
  Variant(tarvo::Currency v) : FValue(v) {}
  Variant(Date v) : FValue(v) {}
  Variant(std::string v) : FValue(std::move(v)) {}
  Variant(const char* v) : FValue(std::string(v)) {}

  static Variant FromDateTime(TDateTime dt) { return Variant(Date{dt}); }

  Kind GetKind() const { return static_cast<Kind>(FValue.index()); }
  bool IsEmpty() const { return GetKind() == Kind::Empty; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsNumeric() const {
    auto k = GetKind();
    return k == Kind::Int || k == Kind::Double || k == Kind::Currency;
  }

  // Conversions; a text that does not convert throws EConvertError. Empty converts to 0,
  // "" and false.
  std::string AsString() const&;
  // A text held is handed over rather than copied: a read value is often a long one.
  std::string AsString() &&;
  // The text held, without a copy; nullptr when the value is no text.
  const std::string* StringIf() const noexcept { return std::get_if<std::string>(&FValue); }
  std::int64_t AsInt64() const;
  int AsInteger() const;
  double AsDouble() const;
  tarvo::Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  friend bool operator==(const Variant& a, const Variant& b);

private:
  std::variant<std::monostate, bool, std::int64_t, double, tarvo::Currency, Date, std::string> FValue;
};

}  // namespace tarvo
