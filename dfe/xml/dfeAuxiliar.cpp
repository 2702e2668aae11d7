/*
 * Turns typed field values into the text a layout asks for, judges that text, and checks CNPJ and
 * CPF numbers. FormatarConteudoCampo returns the text with its emptiness, validity and effective
 * limits, and AlertaCampo turns that record into a message or an empty string.
 * CampoOpcionalSemConteudo tells beforehand that an optional field would end with nothing written
 * and nothing reported, so a change in the other two must be matched there. PrepararTextoGerador
 * is a separate path that also escapes the text.
 */
#include "dfe/xml/dfeAuxiliar.h"

#include "dfe/enums/ZUReValidador.h"

#include <cmath>
#include <utility>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo {

namespace {

// Until the shared document-number validator is linked here, this is the published
// check-digit rule and nothing more.
bool DigitosCNPJConferem(std::string_view cnpj) {
  if (cnpj.size() != 14) return false;
  // Letters are accepted only in the first twelve places and only in upper case, so the caller
  // must bring the number that way.
  for (std::size_t i = 0; i < 12; ++i) {
    char c = cnpj[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return TZUReValidador::CalcularDigitosCNPJ(cnpj.substr(0, 12)) == cnpj.substr(12);
}

bool DigitosCPFConferem(std::string_view cpf) {
  if (cpf.size() != 11 || !IsAllDigits(cpf)) return false;
  int d1 = DigitoModulo11(cpf.substr(0, 9), 0);
  // The second digit is computed over ten characters, the first check digit included.
  int d2 = DigitoModulo11(cpf.substr(0, 10), 0);
  return cpf[9] - '0' == d1 && cpf[10] - '0' == d2;
}

// XML 1.0 allows no C0 control other than tab, LF and CR, nor U+FFFE and U+FFFF; a text
// carrying one would make the whole message unreadable to the authority.
std::string TrocarCaracteresProibidosXml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != 9 && c != 10 && c != 13) {
      out += ' ';
    } else if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF)) {
      // EF BF BE and EF BF BF are the UTF-8 bytes of U+FFFE and U+FFFF. The three bytes become one
      // blank, so the index jumps over the other two.
      out += ' ';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ColapsarBrancos(std::string s) {
  while (s.find("  ") != std::string::npos) s = StringReplace(s, "  ", " ");
  return s;
}

std::string TrocarQuebrasDeLinha(std::string s, std::string_view quebraLinha) {
  s = StringReplace(s, "\r\n", "\n");
  s = StringReplace(s, "\r", "\n");
  if (quebraLinha != "\n") s = StringReplace(s, "\n", quebraLinha);
  return s;
}

// The minimum counts characters, not bytes: 7 with a minimum of 3 gives 007. A longer text is
// never cut, and a minimum of 0 or less adds nothing.
std::string PreencherZeros(std::string s, int min) {
  std::size_t len = Utf8Length(s);
  if (min > 0 && len < static_cast<std::size_t>(min)) s.insert(0, static_cast<std::size_t>(min) - len, '0');
  return s;
}

// A decimal value rounded to the field's decimals, with '.' as the mark; false when the
// value is no number.
bool FormatarDecimal(const Variant& valor, int decimais, bool suprimir, std::string& texto, bool& zero) {
  if (valor.GetKind() == Variant::Kind::Currency) {
    Currency c = valor.AsCurrency();
    zero = c.IsZero();
    bool inteiro = c.Raw() % Currency::Scale == 0;
    // Only whole values lose their decimals: for tcDe2 under suprimir, 12 stays 12 but 12.5
    // becomes 12.50. Beyond four decimals zeros are appended, so 1.2345 as tcDe6 gives 1.234500.
    if (suprimir && inteiro) texto = c.ToString(0);
    else if (decimais <= 4) texto = c.ToString(decimais);
    else texto = c.ToString(4) + std::string(static_cast<std::size_t>(decimais - 4), '0');
    return true;
  }
  double v;
  try {
    v = valor.AsDouble();
  } catch (const EConvertError&) {
    return false;
  }
  // An infinity or NaN has no decimal text, so it is refused like a value that does not convert.
  if (!std::isfinite(v)) return false;
  // Judged on the value, not on its rounded text: 0.001 in a tcDe2 field is not zero, though it is
  // written with two decimals.
  zero = v == 0;
  if (suprimir && v == std::trunc(v)) texto = FormatFloatFixed(v, 0);
  else texto = FormatFloatFixed(v, decimais);
  return true;
}

int DecimaisDoTipo(TZUReTipoCampo tipo) {
  switch (tipo) {
    case TZUReTipoCampo::tcDe1: return 1;
    case TZUReTipoCampo::tcDe2: return 2;
    case TZUReTipoCampo::tcDe3: return 3;
    case TZUReTipoCampo::tcDe4: return 4;
    case TZUReTipoCampo::tcDe5: return 5;
    case TZUReTipoCampo::tcDe6: return 6;
    case TZUReTipoCampo::tcDe7: return 7;
    case TZUReTipoCampo::tcDe8: return 8;
    case TZUReTipoCampo::tcDe10: return 10;
    // Marks a type without decimals: FormatarConteudoCampo then formats nothing, and
    // CampoOpcionalSemConteudo leaves the decision to the full path.
    default: return -1;
  }
}

}  // namespace

// The order matters. UTF-8 comes first because the later steps read the bytes as such; forbidden
// characters become blanks before blanks are collapsed, so they leave no double blank; quebraLinha
// is put in after the escaping and goes out as given.
std::string PrepararTextoGerador(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                                 std::string_view quebraLinha) {
  std::string s = EnsureUtf8(texto);
  if (retirarAcentos) s = RemoverAcentosAscii(s);
  s = EscaparValorXml(TrocarCaracteresProibidosXml(s));
  if (retirarEspacos) s = ColapsarBrancos(std::move(s));
  s = TrocarQuebrasDeLinha(std::move(s), quebraLinha);
  return Trim(s);
}

// A number of one repeated character passes the check digits but is never issued.
static bool UmSoCaractere(std::string_view s) { return !s.empty() && s.find_first_not_of(s[0]) == std::string_view::npos; }

// Both checks want the bare number: a CNPJ with its dots, slash and hyphen has 18 characters
// instead of 14 and fails on length, as an empty one does.
bool CNPJValido(std::string_view cnpj) { return !UmSoCaractere(cnpj) && DigitosCNPJConferem(cnpj); }
bool CPFValido(std::string_view cpf) { return !UmSoCaractere(cpf) && DigitosCPFConferem(cpf); }

// Counts bytes where PreencherZeros counts characters, so it suits ASCII numbers; a text already
// that wide comes back unchanged.
std::string PreencherZerosAte(std::string s, std::size_t largura) {
  if (s.size() < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

// One letter anywhere is enough for tcStr. Any other number stays tcEsp, whose digits-only rule
// can still report a stray character.
TZUReTipoCampo TipoCampoCNPJ(std::string_view cnpj) {
  for (char c : cnpj)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TZUReTipoCampo::tcStr;
  return TZUReTipoCampo::tcEsp;
}

bool SomenteDigitos(std::string_view texto) { return IsAllDigits(texto); }

std::size_t PosicaoAPartir(std::string_view subStr, std::string_view s, std::size_t posicao) {
  // Positions count from 1, and 0 is taken as the start.
  return Pos(subStr, s, posicao == 0 ? 1 : posicao);
}

namespace {

// A text value trimmed straight from where the value holds it: every field of a document
// passes here, and a copy of the whole text before trimming is one too many.
std::string TextoAparado(const Variant& valor) {
  if (const std::string* texto = valor.StringIf()) return Trim(*texto);
  return Trim(valor.AsString());
}

}  // namespace

// Failed conversions differ by type: an integer becomes 0 and a decimal 0.00, while errors from
// dates, times and Booleans are not caught here and reach the caller. A zero number counts as
// empty only when ocorrencias is 0; in a required field it is a value.
TConteudoCampo FormatarConteudoCampo(TZUReTipoCampo tipo, const Variant& valor, int min, int max,
                                     int ocorrencias, const TRegraCampo& regra) {
  using T = TZUReTipoCampo;
  TConteudoCampo r;
  r.Min = min;
  r.Max = max;

  // A date is empty when its day part is 0, even if it carries a time. For the time-only types
  // midnight is empty, milliseconds ignored.
  auto data = [&](const char* formato, bool soHora) {
    TDateTime dt = valor.AsDateTime();
    r.Conteudo = FormatDateTime(formato, dt);
    if (soHora) {
      int h, n, s, ms;
      DecodeTime(dt, h, n, s, ms);
      r.Vazio = h == 0 && n == 0 && s == 0;
    } else {
      r.Vazio = DateOf(dt) == 0;
    }
  };

  switch (tipo) {
    case T::tcStr:
      r.Conteudo = TextoAparado(valor);
      r.Vazio = r.Conteudo.empty();
      break;
    case T::tcStrOrig:
      // Left untrimmed, so a text of blanks counts as filled.
      r.Conteudo = valor.AsString();
      r.Vazio = r.Conteudo.empty();
      break;
    case T::tcNumStr:
      r.Conteudo = TextoAparado(valor);
      // Judged before the padding: with a minimum of 3 an empty text becomes 000 but still counts
      // as empty.
      r.Vazio = r.Conteudo.empty();
      r.Conteudo = PreencherZeros(std::move(r.Conteudo), min);
      break;
    case T::tcEsp:
      r.Conteudo = TextoAparado(valor);
      r.Vazio = r.Conteudo.empty();
      r.Invalido = !SomenteDigitos(r.Conteudo);
      break;
    case T::tcInt:
    case T::tcInt64: {
      std::string txt = valor.AsString();
      std::int64_t n = 0;
      if (tipo == T::tcInt) {
        if (auto v = TryStrToInt(txt)) n = *v;
      } else if (auto v = TryStrToInt64(txt)) {
        n = *v;
      }
      r.Conteudo = PreencherZeros(std::to_string(n), min);
      r.Vazio = n == 0 && ocorrencias == 0;
      break;
    }
    case T::tcDat: data("yyyy-mm-dd", false); break;
    case T::tcDatCFe: data("yyyymmdd", false); break;
    case T::tcDatVcto: data("dd/mm/yyyy", false); break;
    case T::tcDatUSA: data("mm/dd/yyyy", false); break;
    case T::tcDatBol: data("ddmmyyyy", false); break;
    case T::tcDatHor: data("yyyy-mm-dd\"T\"hh:nn:ss", false); break;
    case T::tcDatHorCFe: data("yyyymmddhhnnss", false); break;
    case T::tcHor: data("hh:nn:ss", true); break;
    case T::tcHorCFe: data("hhnnss", true); break;
    case T::tcBool:
    case T::tcBoolStr:
      r.Conteudo = valor.AsBoolean() ? "true" : "false";
      break;
    default: {
      int decimais = DecimaisDoTipo(tipo);
      if (decimais < 0) break;
      std::string texto;
      bool zero = true;
      if (!FormatarDecimal(valor, decimais, regra.SuprimirDecimais, texto, zero)) {
        texto = "0.00";
        zero = true;
      }
      if (regra.DecimalChar != '.') texto = StringReplace(texto, ".", std::string(1, regra.DecimalChar));
      // The given lengths leave out the decimal mark, so both limits grow by one: with a maximum
      // of 5, 123.45 takes six characters and still fits.
      if (!regra.SuprimirDecimais) {
        ++r.Min;
        ++r.Max;
      }
      r.Conteudo = PreencherZeros(std::move(texto), r.Min);
      r.Vazio = zero && ocorrencias == 0;
      break;
    }
  }
  return r;
}

// True must mean that the full path would make no element and raise no alert. Whatever cannot be
// settled here returns false, which costs only the longer way.
bool CampoOpcionalSemConteudo(TZUReTipoCampo tipo, const Variant& valor, int min, int max,
                              const TRegraCampo& regra, std::size_t menorAPartirDe) {
  using T = TZUReTipoCampo;
  if (tipo == T::tcStr) {
    // Empty after trimming: no text, whose length only a minimum counted from 0 could fault.
    if (min > 0 && menorAPartirDe == 0) return false;
    if (valor.IsEmpty()) return true;
    const std::string* texto = valor.StringIf();
    return texto && TrimView(*texto).empty();
  }
  // A zero number is empty in an optional field, but its zero text (padded to the minimum)
  // is still measured against the maximum.
  std::size_t largura = 0;
  if (tipo == T::tcInt || tipo == T::tcInt64) {
    if (valor.GetKind() != Variant::Kind::Int || valor.AsInt64() != 0) return false;
    largura = 1;
  } else {
    const int decimais = DecimaisDoTipo(tipo);
    if (decimais < 0) return false;
    if (valor.GetKind() == Variant::Kind::Currency) {
      if (!valor.AsCurrency().IsZero()) return false;
    } else if (valor.GetKind() == Variant::Kind::Double) {
      const double v = valor.AsDouble();
      // Minus zero takes the full path, since its text may carry a sign that the width below does
      // not count.
      if (v != 0 || std::signbit(v)) return false;
    } else {
      return false;
    }
    // The width of a written zero: 0.00 takes 4 places, two decimals plus the leading 0 and the
    // mark.
    largura = regra.SuprimirDecimais ? 1 : static_cast<std::size_t>(decimais) + 2;
    if (!regra.SuprimirDecimais) {
      ++min;
      ++max;
    }
  }
  if (min > 0 && largura < static_cast<std::size_t>(min)) largura = static_cast<std::size_t>(min);
  // A zero wider than the maximum has to be reported: for tcDe2 with a maximum of 2, raised to 3
  // above, 0.00 takes 4 places and the answer is false.
  return max < 0 || largura <= static_cast<std::size_t>(max);
}

std::string AlertaCampo(const TConteudoCampo& campo, int ocorrencias, const Variant& valor,
                        std::size_t menorAPartirDe) {
  std::string alerta;
  // The usual field, seen without counting its characters (which are never more than its
  // bytes): something in it, or not required, and no longer in bytes than the maximum, with a
  // minimum that only a text shorter than menorAPartirDe could miss.
  const std::size_t bytes = campo.Conteudo.size();
  if (!(ocorrencias == 1 && campo.Vazio && campo.Min > 0) && (campo.Max < 0 || bytes <= static_cast<std::size_t>(campo.Max)) &&
      (campo.Min <= 0 || static_cast<std::size_t>(campo.Min) <= menorAPartirDe || bytes < menorAPartirDe))
    return alerta;
  std::size_t len = Utf8Length(campo.Conteudo);
  if (ocorrencias == 1 && campo.Vazio && campo.Min > 0) alerta = MsgNenhumValorInformado;
  // With the writer's threshold of 2 and a minimum of 5, a single character raises nothing, while
  // three are reported as too short.
  if (alerta.empty() && len >= menorAPartirDe && campo.Min > 0 && len < static_cast<std::size_t>(campo.Min))
    alerta = MsgTamanhoMenor;
  if (campo.Max >= 0 && len > static_cast<std::size_t>(campo.Max)) alerta = MsgTamanhoMaior;
  // The value is shown as it was given, before padding or treatment; an empty field has none to
  // show.
  if (!alerta.empty() && alerta.find(MsgNenhumValorInformado) == std::string::npos && !campo.Vazio)
    alerta += " [" + valor.AsString() + "]";
  return alerta;
}

}  // namespace tarvo
