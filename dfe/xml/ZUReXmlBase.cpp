/*
 * Converts the text of XML nodes into typed values and cleans raw XML text before it is parsed.
 * The node readers take a node's trimmed text, treat a missing node as empty, and hand the text to
 * the parser its field type calls for. Decimals share one path: TextoDecimalLeiaute checks the
 * text and rewrites it with a point, and the result then becomes a double or a Currency. Dates go
 * through LerDataHora or, for fixed-width layouts, are cut out by character position. Malformed
 * input raises EConvertError rather than falling back to a default, except in LerDecimal. The
 * functions keep no state between calls.
 */
#include "dfe/xml/ZUReXmlBase.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// Callers pass the whole original text, not the part that failed, so the message shows what the
// document held. Being noreturn, it lets them use the checked value right after the test.
[[noreturn]] void DataInvalida(const std::string& texto) {
  throw EConvertError("'" + texto + "' não é uma data e hora válida");
}

// Converts parte; texto serves only the error message. The digit test comes first so that a sign
// or blank is refused, and TryStrToInt then catches a run of digits too long for an int.
int ParteNumerica(const std::string& texto, const std::string& parte) {
  if (parte.empty() || !IsAllDigits(parte)) DataInvalida(texto);
  auto v = TryStrToInt(parte);
  if (!v) DataInvalida(texto);
  return *v;
}

// Characters [from, from+count) by 1-based position, as the layouts number them.
std::string Trecho(const std::string& s, std::size_t from, std::size_t count) {
  // The 1-based position is tested before the subtraction, as 0 would wrap around and a start past
  // the end would make substr throw. A text that ends early yields a shorter or empty piece, which
  // ParteNumerica or the caller then judges.
  if (from < 1 || from > s.size()) return {};
  return s.substr(from - 1, count);
}

// Reads two digits at each given position and never looks at what lies between them: 1, 4, 7 fit
// "14:30:05" and 1, 3, 5 fit "143005". Hour and minute are required.
TDateTime HoraPosicional(const std::string& texto, std::size_t ph, std::size_t pm, std::size_t ps) {
  int h = ParteNumerica(texto, Trecho(texto, ph, 2));
  int m = ParteNumerica(texto, Trecho(texto, pm, 2));
  std::string sec = Trecho(texto, ps, 2);
  // Missing or non-numeric seconds count as 0, so "14:30" is accepted where a bad hour or minute
  // raises.
  int s = IsAllDigits(sec) ? StrToIntDef(sec, 0) : 0;
  TDateTime t;
  if (!TryEncodeTime(h, m, s, 0, t)) DataInvalida(texto);
  return t;
}

std::vector<std::string> PartesData(const std::string& d) { return Split(d, '/'); }

// An empty part stays empty instead of becoming "0", so ParteNumerica still refuses it later.
std::string Dois(const std::string& s) { return s.size() == 1 ? "0" + s : s; }

// The date part brought to "YYYY/MM/DD" (year first) or "DD/MM/YYYY".
std::string NormalizarData(std::string d, bool& anoPrimeiro) {
  for (auto& c : d)
    if (c == '-' || c == '.') c = '/';
  anoPrimeiro = false;
  if (d.find('/') == std::string::npos) {
    // Six digits are year and month, and the day becomes the first: "202403" gives "2024/03/01".
    if (d.size() == 6 && IsAllDigits(d)) {
      anoPrimeiro = true;
      return d.substr(0, 4) + "/" + d.substr(4, 2) + "/01";
    }
    if (d.size() == 8 && IsAllDigits(d)) {
      anoPrimeiro = true;
      return d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2);
    }
    // Any other text without a separator goes back as it came; LerDataHora then finds one part
    // instead of three and raises.
    return d;
  }
  auto p = PartesData(d);
  // A first separator after four characters marks the year-first form. Parts are padded and a
  // missing day becomes 01: "2024-3-5" gives "2024/03/05" and "2024-03" gives "2024/03/01".
  if (d.find('/') == 4) {
    anoPrimeiro = true;
    std::string y = p[0];
    std::string m = p.size() > 1 ? Dois(p[1]) : "";
    std::string dd = p.size() > 2 ? Dois(p[2]) : "01";
    return y + "/" + m + "/" + dd;
  }
  if (p.size() == 2) {
    // MM/YYYY
    std::string y = p[1];
    // Years of one or two digits belong to the 2000s, so "3/24" gives "01/03/2024". The full-date
    // branch below follows the same rule, and there "99" means 2099.
    if (y.size() <= 2 && IsAllDigits(y)) y = std::to_string(2000 + StrToIntDef(y, 0));
    return "01/" + Dois(p[0]) + "/" + y;
  }
  std::string y = p.size() > 2 ? p[2] : "";
  if (!y.empty() && y.size() <= 2 && IsAllDigits(y)) y = std::to_string(2000 + StrToIntDef(y, 0));
  return Dois(p[0]) + "/" + (p.size() > 1 ? Dois(p[1]) : "") + "/" + y;
}

// The index plus one is the month number in both tables, so their order matters. The names are in
// capitals because LerDataHora raises its text to upper case before searching.
const char* const kMesesPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kMesesEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The unsigned char is required: isalpha is undefined for negative values, which the bytes of
// accented UTF-8 letters can be where char is signed.
bool TemLetras(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c)) return true;
  return false;
}

[[noreturn]] void DecimalInvalido(std::string_view elemento, int casas, const std::string& texto) {
  const std::string forma =
      casas == kCasasQuaisquer ? "número decimal" : "número decimal com até " + std::to_string(casas) + " casas";
  throw EConvertError("Valor inválido para " + std::string(elemento) + " (" + forma + "): " + texto);
}

}  // namespace

void ValorForaDoIntervalo(std::string_view Elemento, std::string_view Texto, std::string_view Intervalo) {
  throw EConvertError("Valor fora do intervalo permitido para " + std::string(Elemento) + " (" +
                      std::string(Intervalo) + "): " + std::string(Texto));
}

std::int64_t LerInteiroLeiaute(std::string_view Texto, std::string_view Elemento, std::int64_t Minimo,
                               std::int64_t Maximo, bool ComSinal) {
  const std::string t = Trim(Texto);
  // The 0 of an empty text is returned before the bounds are tested, so it comes back even when
  // Minimo is above 0.
  if (t.empty()) return 0;
  std::size_t i = 0;
  const bool negativo = t[0] == '-';
  // Without ComSinal the sign is not skipped, and the digit loop below refuses it as it would a
  // letter.
  if (ComSinal && (t[0] == '-' || t[0] == '+')) ++i;
  if (i == t.size())
    throw EConvertError("Valor inválido para " + std::string(Elemento) + " (número inteiro): " + t);
  // The magnitude is gathered negative, where the 64-bit range is one wider; leading zeros
  // add nothing, however many there are.
  std::int64_t valor = 0;
  bool fora = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c < '0' || c > '9')
      throw EConvertError("Valor inválido para " + std::string(Elemento) + " (número inteiro): " + t);
    const int d = c - '0';
    // Tests in advance whether valor * 10 - d would pass the 64-bit minimum, since signed overflow
    // is undefined. With valor at -922337203685477580, a next digit 8 reaches the minimum exactly
    // and is taken, while a 9 sets fora. The loop keeps going after that, so a stray letter
    // further on is still reported as malformed rather than out of range.
    if (valor < (std::numeric_limits<std::int64_t>::min() + d) / 10) fora = true;
    if (!fora) valor = valor * 10 - d;
  }
  if (!fora && !negativo) {
    // The minimum has no positive counterpart in 64 bits: 9223372036854775808 without a sign is
    // out of range, and negating it would overflow.
    if (valor == std::numeric_limits<std::int64_t>::min()) fora = true;
    else valor = -valor;
  }
  if (fora || valor < Minimo || valor > Maximo)
    ValorForaDoIntervalo(Elemento, t, std::to_string(Minimo) + " a " + std::to_string(Maximo));
  return valor;
}

int CasasDecimais(TZUReTipoCampo Tipo) {
  switch (Tipo) {
    case TZUReTipoCampo::tcDe1: return 1;
    case TZUReTipoCampo::tcDe2: return 2;
    case TZUReTipoCampo::tcDe3: return 3;
    case TZUReTipoCampo::tcDe4: return 4;
    case TZUReTipoCampo::tcDe5: return 5;
    case TZUReTipoCampo::tcDe6: return 6;
    case TZUReTipoCampo::tcDe7: return 7;
    case TZUReTipoCampo::tcDe8: return 8;
    case TZUReTipoCampo::tcDe10: return 10;
    default: return 0;
  }
}

void NumeroNaoInformado(std::string_view Elemento) {
  throw EConvertError("Nenhum valor informado para " + std::string(Elemento));
}

std::optional<std::string> TextoDecimalLeiaute(std::string_view Texto, std::string_view Elemento, int Casas,
                                               bool ComSinal, TSeparadorDecimal Separador) {
  const std::string t = Trim(Texto);
  if (t.empty()) return std::nullopt;
  const char marca = Separador == TSeparadorDecimal::sdVirgula ? ',' : '.';
  // A "-" is stepped over only when allowed; otherwise no digit is found at the start and the text
  // is refused. The sign stays in the result, because r is copied from position 0.
  std::size_t i = ComSinal && t[0] == '-' ? 1 : 0;
  const std::size_t inicioInteira = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  // A number opens with a digit and a separator is followed by one: ".5", "5." and a lone
  // sign are garbled, as much as letters are.
  if (i == inicioInteira) DecimalInvalido(Elemento, Casas, t);
  std::string r = t.substr(0, i);
  if (i < t.size()) {
    if (t[i] != marca) DecimalInvalido(Elemento, Casas, t);
    const std::size_t inicioDecimais = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const std::size_t decimais = i - inicioDecimais;
    // Anything left after the decimals makes the text invalid, such as the second point of
    // "1.2.3". Digits are copied as written, trailing zeros included: "-12,50" with a comma layout
    // and a sign allowed gives "-12.50".
    if (i != t.size() || decimais == 0 || (Casas != kCasasQuaisquer && decimais > static_cast<std::size_t>(Casas)))
      DecimalInvalido(Elemento, Casas, t);
    r += '.';
    r.append(t, inicioDecimais, decimais);
  }
  return r;
}

std::optional<double> LerDecimalLeiaute(std::string_view Texto, std::string_view Elemento, int Casas, bool ComSinal,
                                        TSeparadorDecimal Separador) {
  const std::optional<std::string> t = TextoDecimalLeiaute(Texto, Elemento, Casas, ComSinal, Separador);
  if (!t) return std::nullopt;
  double v = 0;
  // from_chars ignores the locale and expects a point, which TextoDecimalLeiaute has already put
  // in place of any comma. The syntax is settled by then, so a failure here concerns the size of
  // the number.
  const auto r = std::from_chars(t->data(), t->data() + t->size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || !std::isfinite(v))
    ValorForaDoIntervalo(Elemento, Trim(Texto), "número de ponto flutuante");
  return v;
}

namespace {

// Decimal is the text already checked and rewritten with a point; Texto is the original, kept for
// the message.
Currency MoedaDoTexto(const std::string& Decimal, std::string_view Elemento, std::string_view Texto) {
  Currency c;
  if (!Currency::TryFromString(Decimal, c))
    ValorForaDoIntervalo(Elemento, Trim(Texto), "-922337203685477.5808 a 922337203685477.5807");
  return c;
}

// The digits alone with Casas implied decimals as TextoDecimalLeiaute gives a decimal.
std::optional<std::string> TextoDecimalImplicito(std::string_view Texto, std::string_view Elemento, int Casas) {
  const std::string texto = Trim(Texto);
  if (texto.empty()) return std::nullopt;
  if (!IsAllDigits(texto)) DecimalInvalido(Elemento, Casas, texto);
  const auto n = static_cast<std::size_t>(Casas);
  // Zeros are added in front until at least one digit stands before the implied point: "5" with 2
  // decimals becomes "005" and then "0.05", while "1234" becomes "12.34". Casas has to be 1 or
  // more, since with 0 the built text would end in the point, which TextoDecimalLeiaute refuses.
  const std::string t = texto.size() <= n ? std::string(n + 1 - texto.size(), '0') + texto : texto;
  return TextoDecimalLeiaute(t.substr(0, t.size() - n) + "." + t.substr(t.size() - n), Elemento, Casas);
}

}  // namespace

std::optional<Currency> LerMoedaLeiaute(std::string_view Texto, std::string_view Elemento, int Casas) {
  // Sign and separator keep their defaults, so an amount read here may not be negative and must
  // use the point.
  const std::optional<std::string> t = TextoDecimalLeiaute(Texto, Elemento, Casas);
  if (!t) return std::nullopt;
  return MoedaDoTexto(*t, Elemento, Texto);
}

std::optional<double> LerDecimalImplicito(std::string_view Texto, std::string_view Elemento, int Casas) {
  const std::optional<std::string> t = TextoDecimalImplicito(Texto, Elemento, Casas);
  if (!t) return std::nullopt;
  return LerDecimalLeiaute(*t, Elemento, Casas);
}

TDateTime LerDataHora(const std::string& Texto, const std::string& Formato) {
  // Upper case lets the month tables and the "T" and "Z" markers match however the text was
  // written.
  std::string s = UpperCase(Trim(Texto));
  if (s.empty() || s == "0") return 0;
  // Month names must become numbers before the search for "T" below, because SET, OUT and OCT
  // contain that letter and the text would be split inside the month. "05/SET/2024" becomes
  // "05/09/2024".
  if (TemLetras(s)) {
    for (int i = 0; i < 12; ++i) {
      std::string num = IntToStrZero(i + 1, 2);
      s = StringReplace(s, kMesesPt[i], num);
      s = StringReplace(s, kMesesEn[i], num);
    }
  }
  s = StringReplace(s, "Z", "");
  // A zero year written with separators, as in "0000-00-00" or "00/00/0000", means no date and
  // gives 0 instead of an error. The compact "00000000" is caught further down, once the year has
  // been read.
  if (s.find("0000/") != std::string::npos || s.find("/0000") != std::string::npos ||
      s.find("0000-") != std::string::npos || s.find("-0000") != std::string::npos)
    return 0;

  std::string data, hora;
  std::size_t sep = s.find('T');
  // A blank separates date and time only when there is no "T", as in "2024-03-05 14:30".
  if (sep == std::string::npos) sep = s.find(' ');
  if (sep != std::string::npos) {
    data = Trim(s.substr(0, sep));
    hora = Trim(s.substr(sep + 1));
  } else if (s.find(':') != std::string::npos && s.find('/') == std::string::npos &&
             s.find('-') == std::string::npos) {
    hora = s;
  } else {
    data = s;
  }
  // Ten characters hold a full date, so an offset attached to a date without a time is cut off:
  // "2024-03-05-03:00" keeps "2024-03-05".
  if (data.size() > 10) data = data.substr(0, 10);

  TDateTime result = 0;
  if (!data.empty()) {
    bool anoPrimeiro = false;
    std::string d = NormalizarData(data, anoPrimeiro);
    auto p = PartesData(d);
    if (p.size() != 3) DataInvalida(Texto);
    int y, m, dd;
    if (anoPrimeiro) {
      y = ParteNumerica(Texto, p[0]);
      m = ParteNumerica(Texto, p[1]);
      dd = ParteNumerica(Texto, p[2]);
    } else {
      // A day-first text is read in the format's own order when that puts the month first.
      bool mesPrimeiro = StartsText("M", Trim(Formato));
      int a = ParteNumerica(Texto, p[0]);
      int b = ParteNumerica(Texto, p[1]);
      y = ParteNumerica(Texto, p[2]);
      // "03/05/2024" is 5 March when the format starts with "M" and 3 May under any other format,
      // the default year-first one included.
      m = mesPrimeiro ? a : b;
      dd = mesPrimeiro ? b : a;
    }
    // Leaves before the time is read, so a zero year gives a plain 0 even if a time follows.
    if (y == 0) return 0;
    if (!TryEncodeDate(y, m, dd, result)) DataInvalida(Texto);
  }
  if (!hora.empty()) {
    std::size_t ponto = hora.find('.');
    if (ponto != std::string::npos) {
      // Fractional seconds, and with them any offset that follows.
      std::size_t fim = ponto + 1;
      while (fim < hora.size() && std::isdigit(static_cast<unsigned char>(hora[fim]))) ++fim;
      // Erases just the point and its digits, which brings an offset to the end of the text for
      // the next test: "14:30:05.123-03:00" becomes "14:30:05-03:00".
      hora.erase(ponto, fim - ponto);
    }
    if (hora.size() >= 6) {
      std::string tail = hora.substr(hora.size() - 6);
      // An offset is recognised by its shape in the last six characters, a sign and then a colon
      // three places on. It is dropped without shifting the hour.
      if ((tail[0] == '-' || tail[0] == '+') && tail[3] == ':') hora.erase(hora.size() - 6);
    }
    auto partes = Split(Trim(hora), ':');
    if (partes.size() < 2 || partes.size() > 3) DataInvalida(Texto);
    int h = ParteNumerica(Texto, partes[0]);
    int mi = ParteNumerica(Texto, partes[1]);
    int se = partes.size() > 2 ? ParteNumerica(Texto, partes[2]) : 0;
    TDateTime t;
    if (!TryEncodeTime(h, mi, se, 0, t)) DataInvalida(Texto);
    // For a text with only a time, result is still 0 here and the time is combined with that zero
    // date.
    result = CombineDateTime(result, t);
  }
  return result;
}

double LerDecimal(const std::string& Texto, double Default) {
  std::string t = Trim(Texto);
  if (t.empty()) return Default;
  for (auto& c : t)
    if (c == ',') c = '.';
  std::size_t n = 0;
  for (char c : t) n += c == '.';
  // Separators are erased from the left until one remains, which becomes the decimal point. A
  // single separator is therefore always decimal: "1.234" gives 1.234, while "1.234.567" gives
  // 1234.567.
  while (n > 1) {
    t.erase(t.find('.'), 1);
    --n;
  }
  return StrToFloatDef(t, Default);
}

Variant ObterConteudoNode(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo, TSeparadorDecimal Separador) {
  std::string texto = ANode ? ANode->ContentAparado() : std::string();
  bool floatIsInt = ANode && ANode->FloatIsIntString();
  // A lambda, so the element name is built only in the cases that may need it for an error
  // message.
  auto elemento = [ANode] { return ANode ? ANode->LocalName() : std::string(); };
  using T = TZUReTipoCampo;
  switch (Tipo) {
    case T::tcStr:
    case T::tcEsp:
    case T::tcStrOrig:
    case T::tcNumStr:
      return Variant(std::move(texto));
    // The layouts write their integers as digits alone: a sign, a blank or a decimal point
    // is a garbled value, never one to be guessed at.
    case T::tcInt:
      // LerInteiroLeiaute would read the empty text as 0, so the Empty variant has to be returned
      // before calling it.
      if (texto.empty()) return Variant();
      // The upper bound is what makes the cast to int lossless; a larger number raises instead of
      // being cut.
      return Variant(static_cast<int>(LerInteiroLeiaute(texto, elemento(), 0, std::numeric_limits<int>::max())));
    case T::tcInt64:
      if (texto.empty()) return Variant();
      return Variant(
          static_cast<long long>(LerInteiroLeiaute(texto, elemento(), 0, std::numeric_limits<std::int64_t>::max())));
    case T::tcDat:
    case T::tcDatHor:
    case T::tcDatCFe:
    case T::tcDatHorCFe:
      return Variant::FromDateTime(texto.empty() ? 0 : LerDataHora(texto, "YYYY/MM/DD"));
    case T::tcDatVcto:
      return Variant::FromDateTime(texto.empty() ? 0 : LerDataHora(texto, "DD/MM/YYYY"));
    case T::tcDatUSA:
      return Variant::FromDateTime(texto.empty() ? 0 : LerDataHora(texto, "MM/DD/YYYY"));
    case T::tcDatBol: {
      if (texto.empty()) return Variant::FromDateTime(0);
      // The text is day, month and year by position, without separators: "05032024" is 5 March
      // 2024.
      int d = ParteNumerica(texto, Trecho(texto, 1, 2));
      int m = ParteNumerica(texto, Trecho(texto, 3, 2));
      int y = ParteNumerica(texto, Trecho(texto, 5, 4));
      TDateTime r;
      if (!TryEncodeDate(y, m, d, r)) DataInvalida(texto);
      return Variant::FromDateTime(r);
    }
    case T::tcHor:
      return Variant::FromDateTime(texto.empty() ? 0 : HoraPosicional(texto, 1, 4, 7));
    case T::tcHorCFe:
      return Variant::FromDateTime(texto.empty() ? 0 : HoraPosicional(texto, 1, 3, 5));
    case T::tcDe1:
    case T::tcDe2:
    case T::tcDe3:
    case T::tcDe4:
    case T::tcDe5:
    case T::tcDe6:
    case T::tcDe7:
    case T::tcDe8:
    case T::tcDe10: {
      // The node's flag decides how digits are read: "1234" as tcDe2 is 12.34 when it is set and
      // 1234 when it is not. Only the flagged branch takes the number of decimals from Tipo, and
      // it accepts neither a sign nor a separator.
      const std::optional<double> v = floatIsInt
                                          ? LerDecimalImplicito(texto, elemento(), CasasDecimais(Tipo))
                                          : LerDecimalLeiaute(texto, elemento(), kCasasQuaisquer, true, Separador);
      return v ? Variant(*v) : Variant();
    }
    case T::tcBool:
    case T::tcBoolStr:
      // An empty or missing node gives false here, not an Empty variant as with numbers.
      return Variant(SameText(texto, "true"));
  }
  // Reached only by a field type without a case above, as each case returns or raises.
  throw EZUReException("Node <" + (ANode ? ANode->Name() : std::string()) + "> com conteúdo inválido. " + texto);
}

Variant ObterConteudoFilho(const TZUReXmlNode* APai, const std::string& ANome, TZUReTipoCampo Tipo,
                           TSeparadorDecimal Separador) {
  return ObterConteudoNode(ObterFilho(APai, ANome), Tipo, Separador);
}

Currency ObterMoedaNode(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo, TSeparadorDecimal Separador) {
  if (!ANode) return Currency();
  const std::string texto = ANode->ContentAparado();
  const std::string elemento = ANode->LocalName();
  // Makes the same choice between implied and written decimals as ObterConteudoNode; the two must
  // stay in step, or one element would read differently as a double and as an amount.
  const std::optional<std::string> t = ANode->FloatIsIntString()
                                           ? TextoDecimalImplicito(texto, elemento, CasasDecimais(Tipo))
                                           : TextoDecimalLeiaute(texto, elemento, kCasasQuaisquer, true, Separador);
  return t ? MoedaDoTexto(*t, elemento, texto) : Currency();
}

Currency ObterMoedaFilho(const TZUReXmlNode* APai, const std::string& ANome, TZUReTipoCampo Tipo,
                         TSeparadorDecimal Separador) {
  return ObterMoedaNode(ObterFilho(APai, ANome), Tipo, Separador);
}

const TZUReXmlNode* RaizDoRetorno(const TZUReXmlNode* ARaiz, const std::string& AXml, TZUReXmlDocument& ADoc) {
  // With a root at hand, AXml is not parsed and ADoc stays untouched. ADoc belongs to the caller
  // so that a tree parsed here outlives the call.
  if (ARaiz) return ARaiz;
  ADoc.LoadFromXml(AXml);
  return ADoc.Root();
}

const TZUReXmlNode* ObterFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  // Passing null through lets callers chain lookups without testing each level; the readers above
  // turn the null into an empty value.
  return APai ? APai->Childrens().FindAnyNs(ANome) : nullptr;
}

std::string ObterTextoFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  return ObterConteudoFilho(APai, ANome, TZUReTipoCampo::tcStr).AsString();
}

int ObterInteiroFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  return ObterConteudoFilho(APai, ANome, TZUReTipoCampo::tcInt).AsInteger();
}

TDateTime ObterDataHoraFilho(const TZUReXmlNode* APai, const std::string& ANome, TZUReTipoCampo Tipo) {
  return ObterConteudoFilho(APai, ANome, Tipo).AsDateTime();
}

std::string ObterConteudoAtributo(const TZUReXmlAttribute* AAttribute) {
  return AAttribute ? Trim(AAttribute->Content()) : std::string();
}

std::string ObterCNPJCPFNode(const TZUReXmlNode* ANode) {
  if (!ANode) return {};
  std::string r = Trim(ObterConteudoNode(ANode->Childrens().Find("CNPJ"), TZUReTipoCampo::tcStr).AsString());
  // CPF is looked up only when CNPJ yields nothing, so CNPJ wins if both are filled.
  if (r.empty()) r = Trim(ObterConteudoNode(ANode->Childrens().Find("CPF"), TZUReTipoCampo::tcStr).AsString());
  return r;
}

TSignatureDados LerSignatureDados(const TZUReXmlNode* ANode) {
  TSignatureDados d;
  if (!ANode) return d;
  auto texto = [](const TZUReXmlNode* n) { return ObterConteudoNode(n, TZUReTipoCampo::tcStr).AsString(); };
  const TZUReXmlNode* signedInfo = ANode->Childrens().FindAnyNs("SignedInfo");
  // Each level is guarded, so a missing SignedInfo, Reference, KeyInfo or X509Data leaves only the
  // fields beneath it empty and the rest are still read.
  const TZUReXmlNode* reference = signedInfo ? signedInfo->Childrens().FindAnyNs("Reference") : nullptr;
  const TZUReXmlNode* keyInfo = ANode->Childrens().FindAnyNs("KeyInfo");
  const TZUReXmlNode* x509Data = keyInfo ? keyInfo->Childrens().FindAnyNs("X509Data") : nullptr;
  if (reference) {
    d.URI = ObterConteudoAtributo(reference->Attributes().Items("URI"));
    d.DigestValue = texto(reference->Childrens().FindAnyNs("DigestValue"));
  }
  d.SignatureValue = texto(ANode->Childrens().FindAnyNs("SignatureValue"));
  if (x509Data) d.X509Certificate = texto(x509Data->Childrens().FindAnyNs("X509Certificate"));
  return d;
}

std::string RemoverIdentacao(const std::string& AXML) {
  if (Trim(AXML).empty()) return AXML;
  std::string t;
  t.reserve(AXML.size());
  // Line breaks go first, everywhere, so that the indentation after them is left as a plain run of
  // blanks. Those inside a text are removed too, joining its lines, while tabs stay.
  for (char c : AXML)
    if (c != '\r' && c != '\n') t += c;
  // Blanks that touch a tag go; blanks inside a text stay.
  std::string r;
  r.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != ' ') {
      r += t[i++];
      continue;
    }
    std::size_t j = i;
    while (j < t.size() && t[j] == ' ') ++j;
    // Looks at the last character kept, and the next line at the first one after the run; the run
    // survives only if neither is a tag edge. "<a>  <b>x y</b>" becomes "<a><b>x y</b>", and a
    // text's own leading or trailing blanks beside a tag are lost.
    bool depoisDeTag = !r.empty() && r.back() == '>';
    bool antesDeTag = j < t.size() && t[j] == '<';
    if (!depoisDeTag && !antesDeTag) r.append(j - i, ' ');
    i = j;
  }
  return r;
}

std::string XmlToStr(const std::string& AXML) {
  std::string r;
  // The extra eighth is room for the longer entities; the string still grows if that is not
  // enough.
  r.reserve(AXML.size() + AXML.size() / 8);
  for (char c : AXML) {
    switch (c) {
      // Text that is already escaped is escaped again: "&lt;" becomes "&amp;lt;", which StrToXml
      // turns back into "&lt;".
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

std::string StrToXml(const std::string& AXML) {
  std::string r = StringReplace(AXML, "&lt;", "<");
  r = StringReplace(r, "&gt;", ">");
  r = StringReplace(r, "&quot;", "\"");
  // With this step last, "&amp;lt;" ends as "&lt;"; done first, it would go on to become "<".
  return StringReplace(r, "&amp;", "&");
}

// AXML must not contain "]]>", as that sequence ends a CDATA section.
std::string IncluirCDATA(const std::string& AXML) { return "<![CDATA[" + AXML + "]]>"; }

std::string RemoverCDATA(const std::string& AXML) {
  // Only the markers go. The content is not escaped, so a "<" or "&" that the section protected
  // counts as markup afterwards.
  return StringReplace(StringReplace(AXML, "<![CDATA[", ""), "]]>", "");
}

std::string RemoverPrefixos(const std::string& AXML, const std::vector<std::string>& APrefixos) {
  std::string r = AXML;
  for (const auto& p : APrefixos) {
    // Only prefixes right after "<" or "</" are matched, so prefixed attributes and the xmlns
    // declarations stay. The colon in each prefix keeps "ns1:" from matching "<ns10:".
    r = StringReplace(r, "<" + p, "<");
    r = StringReplace(r, "</" + p, "</");
  }
  return r;
}

std::string RemoverPrefixosDesnecessarios(const std::string& AXML) {
  static const std::vector<std::string> prefixos = {"ns1:", "ns2:", "ns3:", "ns4:", "ns5:",
                                                    "tc:",  "ii:",  "p1:",  "nfse:", "m:"};
  return RemoverPrefixos(AXML, prefixos);
}

std::string RemoverCaracteresDesnecessarios(const std::string& AXML) {
  // Line feeds go before the tags are searched, so a "<br" whose " >" stands on the next line is
  // still matched.
  std::string r = StringReplace(AXML, "\n", "");
  r = StringReplace(r, "<br >", ";");
  r = StringReplace(r, "<br>", ";");
  r = StringReplace(r, "</br>", ";");
  r = StringReplace(r, "&#xD;", "");
  r = StringReplace(r, "&#xd;", "");
  // Brackets that were escaped twice are deleted, not decoded, so no new markup appears in the
  // text.
  r = StringReplace(r, "&amp;lt;", "");
  r = StringReplace(r, "&amp;gt;", "");
  r = StringReplace(r, "&#13;", "");
  r = StringReplace(r, "\t", "");
  return StringReplace(r, "\r", "");
}

}  // namespace tarvo
