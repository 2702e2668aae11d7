/*
 * Cleans, compares, searches, pads, parses and formats text, byte by byte where ASCII is enough
 * and by code point where accented letters or character counts matter. The code point side rests
 * on one decoder that steps a single byte over malformed input, so the loops built on it advance
 * whatever they are given. The number parsers trim first and must consume the whole remaining
 * text, answering failure with an empty optional or the caller's default. Formatting a double
 * tries an exact integer route first and falls back on rounding the digits of its text. Nothing is
 * kept between calls, so their order does not matter.
 */
#include "dfe/base/StrUtils.h"
#include "dfe/base/Encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

namespace tarvo {

namespace {

// The two ASCII cases lie 32 apart: 'a' (97) gives 'A' (65). Bytes from 0x80 on pass unchanged,
// which keeps UTF-8 sequences whole.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Without the cast, a signed char would make bytes from 0x80 on negative, and trimming would eat
// the ends of accented letters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Decodes one code point; on an invalid byte returns it as is with length 1.
std::size_t NextCp(std::string_view s, std::size_t i, unsigned& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length; a stray continuation byte (10xxxxxx) or one from 0xF8 on falls
  // to the last 1. The caller must pass i inside s.
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  // A sequence cut off by the end of the text is treated like an invalid byte, so nothing past s
  // is read.
  if (len == 1 || i + len > s.size()) { cp = c; return 1; }
  // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three, 0x07
  // for four. "é" is C3 A9: 3, then (3 << 6) | 0x29 = 0xE9.
  unsigned v = c & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) { cp = c; return 1; }
    v = (v << 6) | (cc & 0x3F);
  }
  cp = v;
  return len;
}


// Latin-1 upper/lower pairs: U+00C0..U+00DE <-> U+00E0..U+00FE, except × (D7) and ÷ (F7).
unsigned CpUpper(unsigned cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  // ÿ (0xFF) stays out of the range because its capital, U+0178, is not 32 below it.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  return cp;
}
unsigned CpLower(unsigned cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  return cp;
}

// Rebuilds the text by passing each decoded code point through f and encoding the result again.
template <class F>
std::string MapCp(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp;
    std::size_t len = NextCp(s, i, cp);
    // Length 1 with a high byte is how the decoder signals an invalid byte. It is copied raw:
    // encoding it would turn a lone E9 into the two bytes of "é".
    if (len == 1 && static_cast<unsigned char>(s[i]) >= 0x80) out += s[i];
    else AppendUtf8(out, f(cp));
    i += len;
  }
  return out;
}

}  // namespace

std::string_view TrimView(std::string_view s) {
  // The result is the half-open range [b, e). In a text of blanks b runs up to e, so the second
  // loop does nothing and the view is empty.
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// The result has the same length as s, byte for byte; StringReplace relies on this to use
// positions found in the upper-case copy on the original.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

std::string AnsiUpperCase(std::string_view s) { return MapCp(s, CpUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapCp(s, CpLower); }

bool SameText(std::string_view a, std::string_view b) {
  // ASCII case folding does not change lengths, so different sizes settle the answer. Accented
  // letters are compared as bytes, and "É" differs from "é".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  // The size test has to come first: the unsigned subtraction would wrap for a shorter s, and
  // substr would throw.
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view s, std::string_view sub) {
  // An empty sub is found at position 0, so the answer is then true.
  return UpperCase(s).find(UpperCase(sub)) != std::string::npos;
}

// No size test is needed, since substr clamps its count and a shorter s yields a piece that cannot
// equal the prefix.
bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }
bool EndsStr(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool all,
                          bool ignoreCase) {
  // An empty needle would match at pos without moving it, and the loop would not end.
  if (from.empty()) return std::string(s);
  // The folded copies serve the search alone; the output is cut from s, so text outside the
  // matches keeps its case.
  std::string hay = ignoreCase ? UpperCase(s) : std::string(s);
  std::string needle = ignoreCase ? UpperCase(from) : std::string(from);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = hay.find(needle, pos);
    if (hit == std::string::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Searching resumes after the match in the source, so inserted text is not scanned again and
    // matches do not overlap: "aaa" with "aa" → "b" gives "ba".
    pos = hit + from.size();
    if (!all) break;
  }
  out.append(s.substr(pos));
  return out;
}

std::size_t Pos(std::string_view sub, std::string_view s, std::size_t from) {
  if (sub.empty() || from == 0) return 0;
  // Shifts to the 0-based search and back: "b" in "abcb" from 3 searches from index 2, hits index
  // 3 and returns 4. A start past the end finds nothing and gives 0.
  std::size_t hit = s.find(sub, from - 1);
  return hit == std::string::npos ? 0 : hit + 1;
}

std::size_t Procurar(std::string_view s, std::string_view sub, std::size_t from) {
  // These three tests give the answers find would give at the edges and must keep their order: the
  // first keeps the subtraction in the third from wrapping. After them, memmem gets a non-empty
  // needle that fits in what is left.
  if (from > s.size()) return std::string::npos;
  if (sub.empty()) return from;
  if (s.size() - from < sub.size()) return std::string::npos;
  const void* hit = memmem(s.data() + from, s.size() - from, sub.data(), sub.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s.data()) : std::string::npos;
}

std::string OnlyNumbers(std::string_view s) {
  std::string r;
  for (char c : s) if (c >= '0' && c <= '9') r += c;
  return r;
}

std::string OnlyAlphaNum(std::string_view s) {
  std::string r;
  for (char c : s)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) r += c;
  return r;
}

bool IsAllDigits(std::string_view s) {
  // Without this test an empty text would pass, since the loop would find nothing to object to.
  if (s.empty()) return false;
  for (char c : s) if (c < '0' || c > '9') return false;
  return true;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    // An ASCII byte is one character: the decoder is for the others.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      unsigned cp;
      i += NextCp(s, i, cp);
    }
    ++n;
  }
  return n;
}

std::string Utf8Substr(std::string_view s, std::size_t start, std::size_t count) {
  std::size_t i = 0, idx = 0;
  // Characters vary in length, so the start is reached by walking from the front. A start past the
  // end stops at s.size() and yields an empty text instead of an exception.
  while (i < s.size() && idx < start) {
    unsigned cp;
    i += NextCp(s, i, cp);
    ++idx;
  }
  std::size_t b = i;
  std::size_t taken = 0;
  while (i < s.size() && taken < count) {
    unsigned cp;
    i += NextCp(s, i, cp);
    ++taken;
  }
  return std::string(s.substr(b, i - b));
}

std::string PadLeft(std::string_view s, std::size_t width, char fill) {
  std::size_t len = Utf8Length(s);
  // Taking this way out when len reaches width also keeps the unsigned width - len below from
  // wrapping.
  if (len >= width) return Utf8Substr(s, 0, width);
  return std::string(width - len, fill) + std::string(s);
}

std::string PadRight(std::string_view s, std::size_t width, char fill) {
  std::size_t len = Utf8Length(s);
  if (len >= width) return Utf8Substr(s, 0, width);
  return std::string(s) + std::string(width - len, fill);
}

std::string IntToStrZero(std::int64_t value, std::size_t width) {
  bool neg = value < 0;
  std::string digits = std::to_string(value);
  // The sign is taken off the text instead of negating the value, which would overflow for the
  // smallest int64. It does not count in the width: -5 with width 3 gives "-005". Longer numbers
  // are not cut.
  if (neg) digits.erase(0, 1);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return neg ? "-" + digits : digits;
}

namespace {

// Base letter of an accented Latin-1 letter, or nullptr.
const char* LetraSemAcento(unsigned cp) {
  // The table holds just the letters both accent removers treat alike. Null leaves the character
  // to the caller, whose extra rules differ.
  switch (cp) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: return "A";
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: return "a";
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return "E";
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return "e";
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return "I";
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return "i";
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: return "O";
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: return "o";
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return "U";
    case 0xF9: case 0xFA: case 0xFB: case 0xFC: return "u";
    case 0xC7: return "C";
    case 0xE7: return "c";
    case 0xD1: return "N";
    case 0xF1: return "n";
    case 0xDD: return "Y";
    case 0xFD: case 0xFF: return "y";
    default: return nullptr;
  }
}

}  // namespace

std::string RemoverAcentos(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp;
    std::size_t len = NextCp(s, i, cp);
    // An invalid byte is kept as it is. Without this, a lone E7 would be read as ç and come out as
    // "c", which is what RemoverAcentosAscii does by design.
    if (len == 1 && static_cast<unsigned char>(s[i]) >= 0x80) { out += s[i]; i += 1; continue; }
    const char* rep = LetraSemAcento(cp);
    // º and ª are handled here and not in the shared table because RemoverAcentosAscii turns them
    // into blanks.
    if (!rep && cp == 0xBA) rep = "o";
    if (!rep && cp == 0xAA) rep = "a";
    if (rep) out += rep;
    else out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string JuntarLinhasCRLF(std::string_view texto) {
  std::string out;
  out.reserve(texto.size() + texto.size() / 32 + 2);
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", i);
    if (fim == std::string_view::npos) {
      out.append(texto.substr(i));
      out += "\r\n";
      break;
    }
    out.append(texto.substr(i, fim - i));
    out += "\r\n";
    // CR LF is stepped over as one break, any other as one byte, so LF CR makes two. "a\n" and "a"
    // both give one ended line, and an empty text stays empty.
    i = fim + (texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n' ? 2 : 1);
  }
  return out;
}

std::string TrocarQuebrasDeLinha(std::string_view texto, std::string_view substituto) {
  if (Trim(texto).empty()) return std::string(texto);
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out.append(substituto);
    // The LF of a CR LF pair is skipped so that the pair yields a single substituto.
    if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
  }
  return out;
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t b = 0;
  while (true) {
    std::size_t e = s.find(sep, b);
    // The piece after the last separator is added even when empty: "a;b;" gives "a", "b" and "",
    // and an empty text gives one empty part.
    if (e == std::string::npos) { parts.emplace_back(s.substr(b)); break; }
    parts.emplace_back(s.substr(b, e - b));
    b = e + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

std::optional<std::int64_t> TryStrToInt64(std::string_view s) {
  std::string t = Trim(s);
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars takes a leading "-" but not a "+", so the plus is stepped over here.
  if (*b == '+') ++b;
  std::int64_t v = 0;
  auto r = std::from_chars(b, e, v);
  // Overflow is reported in ec; the ptr test refuses trailing characters, as in "12a".
  if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

std::optional<int> TryStrToInt(std::string_view s) {
  auto v = TryStrToInt64(s);
  // The range is checked while the value is still 64 bits wide: "3000000000" parses, but is
  // refused here instead of wrapping in the cast.
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

int StrToIntDef(std::string_view s, int def) { return TryStrToInt(s).value_or(def); }
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) { return TryStrToInt64(s).value_or(def); }

std::optional<double> TryStrToFloat(std::string_view s) {
  std::string t = Trim(s);
  if (t.empty()) return std::nullopt;
  bool dot = t.find('.') != std::string::npos, comma = t.find(',') != std::string::npos;
  // With both marks present, one would have to be grouping, which this parser does not accept. A
  // repeated mark, as in "1,2,3", is refused later, because parsing stops at the second point.
  if (dot && comma) return std::nullopt;
  for (auto& c : t) if (c == ',') c = '.';
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", hence the finiteness test.
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

double StrToFloatDef(std::string_view s, double def) { return TryStrToFloat(s).value_or(def); }

double ConverterTextoParaDecimal(std::string_view texto, double padrao) {
  const std::string t = Trim(texto);
  // With no separator this is npos, which no index in the loop equals. In "1.234,56" it is 5, so
  // the point at 1 is dropped and numero becomes "1234.56".
  const std::size_t separador = t.find_last_of(".,");
  std::string numero;
  numero.reserve(t.size());
  bool digito = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digito = true;
      numero += c;
    } else if (i == separador) {
      numero += '.';
    } else if ((c == '-' || c == '+') && i == 0) {
      // A leading "+" is dropped because from_chars would refuse it.
      if (c == '-') numero += c;
    } else if (c != '.' && c != ',') {
      return padrao;
    }
  }
  // Catches texts such as "-" or "," that pass the loop without a digit.
  if (!digito) return padrao;
  double valor = 0;
  const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), valor, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != numero.data() + numero.size() || !std::isfinite(valor)) return padrao;
  return valor;
}

std::string FormatarUnidades(std::uint64_t unidades, int casas, bool negativo) {
  if (casas < 0) casas = 0;
  // Written backwards from the end of room for it all (twenty digits at most before the
  // point): the decimals, the point, the whole part (at least "0"), the sign.
  char curto[48];
  std::string longo;
  char* fim = curto + sizeof curto;
  // The 22 are twenty digits, the point and the sign, so up to 26 decimals fit in the 48 bytes and
  // more go to the heap text.
  if (static_cast<std::size_t>(casas) + 22 > sizeof curto) {
    longo.resize(static_cast<std::size_t>(casas) + 22);
    fim = longo.data() + longo.size();
  }
  char* p = fim;
  // Runs casas times even after unidades reaches 0, which supplies the leading zeros: 5 with 2
  // writes "05", then the point, then "0".
  for (int i = 0; i < casas; ++i) {
    *--p = static_cast<char>('0' + unidades % 10);
    unidades /= 10;
  }
  if (casas > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + unidades % 10);
    unidades /= 10;
  } while (unidades != 0);
  if (negativo) *--p = '-';
  return std::string(p, static_cast<std::size_t>(fim - p));
}

namespace {

// The text of a value that is a whole number of units of its last decimal (12.5 with ten
// decimals, 25 with two), the usual money and quantity: when value times 10^decimals rounds to
// an integer N below 2^50, the shortest text of the value times 10^decimals lies within a
// quarter of N (the product's rounding and the text's distance from the value are each below
// an eighth of a unit there), so rounding the text gives N. False for any other value.
bool FormatarUnidadesExatas(double value, int decimals, std::string& out) {
  static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  // decimals indexes the table, so it must not be negative; FormatFloatFixed clamps it beforehand.
  // Zero is left to the general route, which drops the sign of -0.0.
  if (decimals >= static_cast<int>(std::size(kPotencias)) || value == 0) return false;
  const bool neg = value < 0;
  const double unidades = (neg ? -value : value) * kPotencias[decimals];
  // Half units go to the general route: 0.125 with two decimals is 12.5 here. The lower bound
  // means a minus sign is never put on a zero, and the upper one keeps the cast in range.
  if (!(unidades >= 1 && unidades < 0x1p50) || unidades != std::trunc(unidades)) return false;
  out = FormatarUnidades(static_cast<std::uint64_t>(unidades), decimals, neg);
  return true;
}

}  // namespace

std::string FormatFloatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return "0";
  if (std::string exato; FormatarUnidadesExatas(value, decimals, exato)) return exato;
  // Round on the shortest decimal text of the value, so 0.125 → "0.13" and 2.675 → "2.68",
  // as a person reading the stored value expects.
  // The longest such text of a double (the smallest subnormal, or the largest value with its
  // 309 digits) takes about 330 characters.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  const char* p = buf;
  const bool neg = *p == '-';
  if (neg) ++p;
  // Without a point, find returns the end, so the whole text is the integer part and fracao is
  // empty.
  const char* ponto = std::find(p, static_cast<const char*>(r.ptr), '.');
  const std::string_view inteira(p, static_cast<std::size_t>(ponto - p));
  const std::string_view fracao =
      ponto == r.ptr ? std::string_view() : std::string_view(ponto + 1, static_cast<std::size_t>(r.ptr - ponto - 1));
  const std::size_t casas = static_cast<std::size_t>(decimals);
  // The first dropped digit decides alone. The sign was set aside, so halves move away from zero
  // on both sides.
  const bool sobe = fracao.size() > casas && fracao[casas] >= '5';
  // Built in one text: a place for the sign, one for a carry out of the whole part, the digits
  // kept and the point; what is not used is cut off the front at the end.
  std::string out;
  out.reserve(inteira.size() + casas + 3);
  out += '-';
  out += '0';
  out += inteira;
  out += fracao.substr(0, casas);
  out.append(casas - std::min(casas, fracao.size()), '0');
  if (sobe) {
    // The carry turns nines into zeros leftwards and stops at the spare '0' at the latest. 9.996
    // with 2 goes from "-0999" to "-1000", then "10.00" once the point is in and the front is cut.
    std::size_t i = out.size();
    while (out[--i] == '9') out[i] = '0';
    ++out[i];
  }
  std::size_t inicio = out[1] == '0' ? 2 : 1;
  if (casas > 0) out.insert(out.size() - casas, 1, '.');
  // A negative value that rounds to nothing loses its sign: -0.004 with 2 gives "0.00".
  const bool zero = out.find_first_not_of("0.", inicio) == std::string::npos;
  if (neg && !zero) out[--inicio] = '-';
  out.erase(0, inicio);
  return out;
}

std::string RemoverAcentosAscii(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp;
    std::size_t len = NextCp(s, i, cp);
    // A byte that is not UTF-8 is a Windows-1252 character; from 0xA0 on that is Latin-1,
    // and 0x80-0x9F fall outside printable ASCII either way.
    const char* rep = LetraSemAcento(cp);
    if (!rep) {
      switch (cp) {
        case 0xC6: rep = "A"; break;  // Æ
        case 0xE6: rep = "a"; break;  // æ
        case 0xD0: rep = "D"; break;  // Ð
        case 0xF0: rep = "o"; break;  // ð
        case 0xD7: rep = "x"; break;  // ×
        case 0xD8: case 0xF8: rep = "0"; break;  // Ø ø
        case 0xDE: case 0xFE: rep = "b"; break;  // Þ þ
        case 0xDF: rep = "B"; break;  // ß
        case 0xF7: rep = "/"; break;  // ÷
        default: break;
      }
    }
    if (rep) out += rep;
    else if ((cp >= 32 && cp <= 126) || cp == 8 || cp == 10 || cp == 13) out += static_cast<char>(cp);
    else out += ' ';
    // Stepping over the whole sequence gives one output character for each input one: the three
    // bytes of "€" become a single blank.
    i += len;
  }
  return out;
}

std::string EscaparParametroURL(const std::string& valor) {
  std::string out;
  out.reserve(valor.size() * 3);
  // The unsigned type matters: a negative char would be widened and print as eight hex digits
  // instead of two.
  for (unsigned char c : valor) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // Escapes bytes, not characters, so "é" becomes "%C3%A9". The four bytes of buf hold "%",
      // two digits and the terminator.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace tarvo
