#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo {

// Text helpers over UTF-8 std::string. Case functions change ASCII letters only, unless the
// name says otherwise; lengths count characters where the name says so.

std::string Trim(std::string_view s);       // blanks and control characters (<= ' ')
// The same as a view into s, without a copy.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string UpperCase(std::string_view s);  // ASCII letters
std::string LowerCase(std::string_view s);
// Also the accented Latin-1 letters (á → Á, ç → Ç).
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);

// Replaces every occurrence (or only the first), optionally ignoring ASCII case.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to,
                          bool all = true, bool ignoreCase = false);

// 1-based position of sub in s (0 when absent), as the original code counted.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t from = 1);

// s.find(sub, from) through the C library's memmem, which skips ahead over a long text where
// find stops at every occurrence of sub's first character (every "<" of an XML text).
std::size_t Procurar(std::string_view s, std::string_view sub, std::size_t from = 0);

// The first position at or after de where padrao stands in a text, remembered: asked again from
// a point between the last search's start and its answer, it is given without a new search, so
// that searches of one text from points that go forward walk it once between them.
class TBuscaLembrada {
public:
  explicit TBuscaLembrada(std::string padrao) : FPadrao(std::move(padrao)) {}
  std::size_t Achar(std::string_view t, std::size_t de) {
    if (FFeita && de >= FDe && (FAchado == std::string_view::npos || de <= FAchado)) return FAchado;
    FFeita = true;
    FDe = de;
    FAchado = Procurar(t, FPadrao, de);
    return FAchado;
  }

private:
  std::string FPadrao;
  bool FFeita = false;
  std::size_t FDe = 0;
  std::size_t FAchado = std::string_view::npos;
};

// Keeps only the ASCII digits.
std::string OnlyNumbers(std::string_view s);
// Keeps only ASCII letters and digits.
std::string OnlyAlphaNum(std::string_view s);
bool IsAllDigits(std::string_view s);  // non-empty and only digits

// Number of characters (code points) of a UTF-8 text; invalid bytes count one each.
std::size_t Utf8Length(std::string_view s);
// Characters [start, start+count) by code point, 0-based.
std::string Utf8Substr(std::string_view s, std::size_t start, std::size_t count = std::string::npos);

// Pads to a number of characters with a fill character (cut when longer, keeping the left).
std::string PadLeft(std::string_view s, std::size_t width, char fill = ' ');
std::string PadRight(std::string_view s, std::size_t width, char fill = ' ');
// Integer with leading zeros to the width.
std::string IntToStrZero(std::int64_t value, std::size_t width);

// Replaces accented Latin letters by their bare forms (á → a, Ç → C, º → o, ª → a).
std::string RemoverAcentos(std::string_view s);

// The text as lines joined by CR LF, with a line break after the last one (CR, LF and CR LF
// all end a line).
std::string JuntarLinhasCRLF(std::string_view texto);
// CR LF and a lone CR read as LF, then every LF replaced by substituto (removed when it is
// empty). A text that is blank when trimmed comes back unchanged.
std::string TrocarQuebrasDeLinha(std::string_view texto, std::string_view substituto);
// The line break of the program's messages and of the texts it joins by lines.
inline constexpr const char* kCRLF = "\r\n";

std::vector<std::string> Split(std::string_view s, char sep);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// Decimal integers, optionally signed, with surrounding blanks allowed; no other characters.
std::optional<std::int64_t> TryStrToInt64(std::string_view s);
std::optional<int> TryStrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int def);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
// Decimal numbers with '.' or ',' as separator (not both), no grouping, optional exponent.
std::optional<double> TryStrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double def);
// A number as the services write it: trimmed, with "." and "," both read as the decimal
// separator and only the last one kept ("1.234,56" and "1,234.56" are 1234.56, "1.0.0" is
// 10.0); an optional sign, then digits with at most that one separator. The default for an
// empty text or any other (an exponent, "NaN", "--1", blanks inside); never the machine's
// locale.
double ConverterTextoParaDecimal(std::string_view texto, double padrao = 0.0);

// A count of units of the last of casas decimals as a decimal text: 1250 with 2 is "12.50",
// 5 with 2 "0.05"; "-" before it when negativo.
std::string FormatarUnidades(std::uint64_t unidades, int casas, bool negativo = false);
// Fixed decimals with '.' as separator, rounding half away from zero on the decimal value.
std::string FormatFloatFixed(double value, int decimals);

// The accent removal of the XML writers: each Windows-1252 letter with a diacritic becomes its
// base letter (as RemoverAcentos, plus Æ/æ → A/a, Ð → D, ð → o, × → x, Ø/ø → 0, Þ/þ → b,
// ß → B, ÷ → /), and every other character outside printable ASCII, except backspace, LF
// and CR, becomes one blank (º and ª included). Bytes that are not UTF-8 are read as
// Windows-1252.
std::string RemoverAcentosAscii(std::string_view s);
// The same rule under the name of the NFS-e services' answer handling. A character that
// Windows-1252 cannot hold becomes a blank like any other outside printable ASCII.
inline std::string RemoverAcentosTexto(std::string_view s) { return RemoverAcentosAscii(s); }

// Percent-escapes everything but the unreserved characters of a URL: a Base64 "+" left as it
// stands is read as a blank by a consultation page, and "/" and "=" break the parameter.
std::string EscaparParametroURL(const std::string& valor);

}  // namespace tarvo
