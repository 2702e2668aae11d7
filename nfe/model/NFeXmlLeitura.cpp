#include "nfe/model/NFeXmlLeitura.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfe::leitura {

namespace {

[[noreturn]] void ForaDoIntervalo(std::string_view campo, std::string_view texto, std::string_view intervalo) {
  ValorForaDoIntervalo(campo, texto, intervalo);
}

// The decimal rule of the layout readers on a trimmed text: "," read as ".", and of several
// separators only the last one kept.
std::string NormalizarDecimal(std::string_view texto) {
  std::string t(texto);
  std::size_t separadores = 0;
  for (char& c : t) {
    if (c == ',') c = '.';
    separadores += c == '.';
  }
  if (separadores > 1) {
    std::string r;
    r.reserve(t.size());
    for (char c : t) {
      if (c == '.' && separadores-- > 1) continue;
      r += c;
    }
    t.swap(r);
  }
  return t;
}

// A sign, digits and at most one separator: the text of an amount as the layout writes it.
bool DecimalSimples(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digitos = false, ponto = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digitos = true;
    else if (t[i] == '.' && !ponto) ponto = true;
    else return false;
  }
  return digitos;
}

enum class TResultadoNumero { rnOk, rnInvalido, rnForaDoIntervalo };

TResultadoNumero LerDouble(const std::string& t, double& v) {
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars says the same of a value too small to be held, which reads as 0.
    std::size_t exp = t.find_first_of("eE");
    if (exp != std::string::npos && exp + 1 < t.size() && t[exp + 1] == '-') {
      v = 0;
      return TResultadoNumero::rnOk;
    }
    return TResultadoNumero::rnForaDoIntervalo;
  }
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return TResultadoNumero::rnInvalido;
  return TResultadoNumero::rnOk;
}

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

N Filho(N no, std::string_view nome) { return no ? no->Childrens().Find(nome) : nullptr; }
N FilhoNs(N no, std::string_view nome) { return no ? no->Childrens().FindAnyNs(nome) : nullptr; }
TZUReXmlNodeArray Filhos(N no, std::string_view nome) {
  return no ? no->Childrens().FindAll(nome) : TZUReXmlNodeArray();
}
TZUReXmlNodeArray FilhosNs(N no, std::string_view nome) {
  return no ? no->Childrens().FindAllAnyNs(nome) : TZUReXmlNodeArray();
}

std::string TextoNo(N no) { return no ? Trim(no->Content()) : std::string(); }
std::string Texto(N no, std::string_view nome) { return TextoNo(Filho(no, nome)); }
std::string TextoNs(N no, std::string_view nome) { return TextoNo(FilhoNs(no, nome)); }

int InteiroDoTexto(std::string_view texto, std::string_view campo) {
  return static_cast<int>(LerInteiroLeiaute(texto, campo, 0, std::numeric_limits<int>::max()));
}

// An absent element reads as the empty text: 0, without the conversions.
int Inteiro(N no, std::string_view nome) {
  N f = Filho(no, nome);
  return f ? InteiroDoTexto(TextoNo(f), nome) : 0;
}
int InteiroNs(N no, std::string_view nome) { return InteiroDoTexto(TextoNs(no, nome), nome); }

double DecimalDoTexto(std::string_view texto, std::string_view campo) {
  std::string t = NormalizarDecimal(Trim(texto));
  if (t.empty()) return 0;
  double v = 0;
  switch (LerDouble(t, v)) {
    case TResultadoNumero::rnOk: return v;
    case TResultadoNumero::rnInvalido: return 0;
    case TResultadoNumero::rnForaDoIntervalo: break;
  }
  ForaDoIntervalo(campo, Trim(texto), "número de ponto flutuante");
}

Currency MoedaDoTexto(std::string_view texto, std::string_view campo) {
  std::string t = NormalizarDecimal(Trim(texto));
  if (t.empty()) return Currency();
  Currency c;
  if (Currency::TryFromString(t, c)) return c;
  const char* intervalo = "-922337203685477.5808 a 922337203685477.5807";
  if (DecimalSimples(t)) ForaDoIntervalo(campo, Trim(texto), intervalo);
  // Anything else that still reads as a number (an exponent) is taken by its value.
  double v = 0;
  switch (LerDouble(t, v)) {
    case TResultadoNumero::rnInvalido: return Currency();
    case TResultadoNumero::rnForaDoIntervalo: ForaDoIntervalo(campo, Trim(texto), intervalo);
    case TResultadoNumero::rnOk: break;
  }
  if (std::fabs(v) >= 922337203685477.0) ForaDoIntervalo(campo, Trim(texto), intervalo);
  return Currency::FromDouble(v);
}

double Decimal(N no, std::string_view nome) {
  N f = Filho(no, nome);
  return f ? DecimalDoTexto(TextoNo(f), nome) : 0;
}
double DecimalNs(N no, std::string_view nome) { return DecimalDoTexto(TextoNs(no, nome), nome); }
Currency Moeda(N no, std::string_view nome) {
  N f = Filho(no, nome);
  return f ? MoedaDoTexto(TextoNo(f), nome) : Currency();
}

TDateTime DataDoTexto(std::string_view texto) {
  std::string t = Trim(texto);
  return t.empty() ? 0 : LerDataHora(t, "YYYY/MM/DD");
}

TDateTime DataHoraDoTexto(std::string_view texto) {
  const std::string escrito = Trim(texto);
  if (escrito.empty()) return 0;
  const std::string t = UpperCase(escrito);
  TDateTime v = LerDataHora(escrito, "YYYY/MM/DD");
  // The clock of a UTC time is not ours: the instant is taken to the machine's zone.
  const bool temHora = t.find('T') != std::string::npos || t.find(' ') != std::string::npos;
  if (v != 0 && temHora && t.back() == 'Z') v = UnixToDateTimeLocal(DateTimeToUnixUTC(v));
  return v;
}

TDateTime Data(N no, std::string_view nome) { return DataDoTexto(Texto(no, nome)); }
TDateTime DataHora(N no, std::string_view nome) { return DataHoraDoTexto(Texto(no, nome)); }

TDateTime Hora(N no, std::string_view nome) {
  return ObterConteudoNode(Filho(no, nome), TZUReTipoCampo::tcHor).AsDateTime();
}

TDateTime AnoMes(N no, std::string_view nome) {
  const std::string texto = Texto(no, nome) + "-01";
  TDateTime v = 0;
  int a = 0, m = 0, d = 0;
  const bool forma = texto.size() == 10 && texto[4] == '-' && texto[7] == '-';
  auto numero = [&](std::size_t p, std::size_t n, int& out) {
    for (std::size_t i = p; i < p + n; ++i)
      if (!EhDigito(texto[i])) return false;
    out = std::stoi(texto.substr(p, n));
    return true;
  };
  if (!forma || !numero(0, 4, a) || !numero(5, 2, m) || !numero(8, 2, d) || !TryEncodeDate(a, m, d, v))
    throw EConvertError("'" + texto + "' não é uma data válida (" + std::string(nome) + ")");
  return v;
}

std::string CNPJCPF(N no) { return ObterCNPJCPFNode(no); }

double VersaoDoTexto(std::string_view texto) {
  std::string t = NormalizarDecimal(Trim(texto));
  double v = 0;
  if (t.empty() || LerDouble(t, v) != TResultadoNumero::rnOk)
    throw EConvertError("'" + std::string(texto) + "' não é uma versão de leiaute válida");
  return v;
}

}  // namespace tarvo::nfe::leitura
