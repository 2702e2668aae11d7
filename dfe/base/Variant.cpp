/*
 * Turns a held value of one kind into another: text, whole number, double, money, date or boolean.
 * Each conversion switches on the kind in FValue; kinds without a branch of their own in
 * AsCurrency, AsDateTime and AsBoolean go through AsDouble, and AsInteger narrows what AsInt64
 * gives. Nothing here changes the value except AsString on a temporary, which moves its text out.
 * Text that does not convert ends in an EConvertError that carries the text.
 */
#include "dfe/base/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

std::string DoubleToText(double v) {
  // A whole number below 1e15 is printed without decimals. Others get ten decimals and lose the
  // trailing zeros: 2.5 goes from "2.5000000000" to "2.5", and the point stops the loop, so the
  // zeros of 1e15 itself survive.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
  std::string s = FormatFloatFixed(v, 10);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

[[noreturn]] void Fail(const std::string& text, const char* type) {
  throw EConvertError("Não foi possível converter '" + text + "' para " + type);
}

// A floating value to a whole number, rounded half to even; one that no 64-bit integer holds
// raises (the bare cast of it is undefined).
std::int64_t Inteiro64(double d, const std::string& text) {
  if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
    throw EConvertError("Valor fora do intervalo permitido para inteiro (-9223372036854775808 a "
                        "9223372036854775807): " + text);
  const double r = std::nearbyint(d);
  if (r >= 9223372036854775808.0) Fail(text, "inteiro");
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::string Variant::AsString() && {
  if (GetKind() == Kind::String) return std::move(std::get<std::string>(FValue));
  return std::as_const(*this).AsString();
}

std::string Variant::AsString() const& {
  switch (GetKind()) {
    case Kind::Empty: return "";
    case Kind::Bool: return std::get<bool>(FValue) ? "True" : "False";
    case Kind::Int: return std::to_string(std::get<std::int64_t>(FValue));
    case Kind::Double: return DoubleToText(std::get<double>(FValue));
    case Kind::Currency: {
      std::string s = std::get<tarvo::Currency>(FValue).ToString(4);
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
      return s;
    }
    case Kind::Date: {
      TDateTime dt = std::get<Date>(FValue).Value;
      // Midnight counts as a date without a time, so a date-time at exactly 00:00:00 is written as
      // the day alone.
      if (TimeOf(dt) == 0) return FormatDateTime("dd/mm/yyyy", dt);
      return FormatDateTime("dd/mm/yyyy hh:nn:ss", dt);
    }
    case Kind::String: return std::get<std::string>(FValue);
  }
  return "";
}

std::int64_t Variant::AsInt64() const {
  switch (GetKind()) {
    case Kind::Empty: return 0;
    // True is -1 as a number, here and in AsDouble, so a caller should test for non-zero rather
    // than for 1.
    case Kind::Bool: return std::get<bool>(FValue) ? -1 : 0;
    case Kind::Int: return std::get<std::int64_t>(FValue);
    case Kind::Double: {
      double d = std::get<double>(FValue);
      return Inteiro64(d, std::isfinite(d) ? DoubleToText(d) : std::to_string(d));
    }
    case Kind::Currency: {
      auto raw = std::get<tarvo::Currency>(FValue).Raw();
      return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(raw) / tarvo::Currency::Scale));
    }
    case Kind::Date: {
      // The time of day is cut, not rounded: 45000.75 gives day 45000, where rounding would give
      // the next day.
      const double d = std::trunc(std::get<Date>(FValue).Value);
      return Inteiro64(d, std::to_string(d));
    }
    case Kind::String: {
      const auto& s = std::get<std::string>(FValue);
      // Whole-number parsing comes first because a double holds every integer exactly only up to
      // 2^53; a longer number could lose its last digits on the second path.
      if (auto v = TryStrToInt64(s)) return *v;
      if (auto d = TryStrToFloat(s)) return Inteiro64(*d, s);
      Fail(s, "inteiro");
    }
  }
  return 0;
}

int Variant::AsInteger() const {
  std::int64_t v = AsInt64();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    Fail(std::to_string(v), "inteiro");
  return static_cast<int>(v);
}

double Variant::AsDouble() const {
  switch (GetKind()) {
    case Kind::Empty: return 0;
    case Kind::Bool: return std::get<bool>(FValue) ? -1 : 0;
    case Kind::Int: return static_cast<double>(std::get<std::int64_t>(FValue));
    case Kind::Double: return std::get<double>(FValue);
    case Kind::Currency: return std::get<tarvo::Currency>(FValue).ToDouble();
    case Kind::Date: return std::get<Date>(FValue).Value;
    case Kind::String: {
      const auto& s = std::get<std::string>(FValue);
      if (auto d = TryStrToFloat(s)) return *d;
      Fail(s, "número");
    }
  }
  return 0;
}

tarvo::Currency Variant::AsCurrency() const {
  switch (GetKind()) {
    case Kind::Currency: return std::get<tarvo::Currency>(FValue);
    case Kind::Int: return tarvo::Currency::FromRaw(std::get<std::int64_t>(FValue) * tarvo::Currency::Scale);
    case Kind::String: {
      const auto& s = std::get<std::string>(FValue);
      tarvo::Currency c;
      if (tarvo::Currency::TryFromString(s, c)) return c;
      Fail(s, "moeda");
    }
    default: return tarvo::Currency::FromDouble(AsDouble());
  }
}

TDateTime Variant::AsDateTime() const {
  switch (GetKind()) {
    case Kind::Date: return std::get<Date>(FValue).Value;
    case Kind::String: {
      const auto& s = std::get<std::string>(FValue);
      // Blank text is the zero date; other text raises, even one that AsString wrote from a date.
      if (Trim(s).empty()) return 0;
      Fail(s, "data");
    }
    default: return AsDouble();
  }
}

bool Variant::AsBoolean() const {
  switch (GetKind()) {
    case Kind::Empty: return false;
    case Kind::Bool: return std::get<bool>(FValue);
    case Kind::String: {
      const auto& s = std::get<std::string>(FValue);
      if (SameText(s, "true")) return true;
      if (SameText(s, "false")) return false;
      if (auto v = TryStrToFloat(s)) return *v != 0;
      Fail(s, "booleano");
    }
    default: return AsDouble() != 0;
  }
}

bool operator==(const Variant& a, const Variant& b) {
  // Kinds must match first: Int 1 and Double 1.0 are not equal.
  if (a.GetKind() != b.GetKind()) return false;
  // Date has no comparison of its own, so comparing FValue would convert both dates back to
  // Variant and call this operator again without end.
  if (a.GetKind() == Variant::Kind::Date)
    return std::get<Variant::Date>(a.FValue).Value == std::get<Variant::Date>(b.FValue).Value;
  return a.FValue == b.FValue;
}

}  // namespace tarvo
