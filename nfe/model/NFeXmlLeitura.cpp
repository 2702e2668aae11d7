/*
 * Turns the text of NF-e elements into strings, numbers, amounts and dates. The readers that take
 * a node look up the child by name and hand its text to a converter, where the format rules and
 * the errors sit. The element's name goes along with a number so that an error can name it.
 * Nothing is kept between calls, so the functions may run in any order.
 */
#include "nfe/model/NFeXmlLeitura.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfe::leitura {

namespace {

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A null parent gives a null child, so lookups can be nested: Filho(Filho(no, "a"), "b") is null
// when a is missing, with no test between the two.
N Filho(N no, std::string_view nome) { return no ? no->Childrens().Find(nome) : nullptr; }
N FilhoNs(N no, std::string_view nome) { return no ? no->Childrens().FindAnyNs(nome) : nullptr; }
TZUReXmlNodeArray Filhos(N no, std::string_view nome) {
  return no ? no->Childrens().FindAll(nome) : TZUReXmlNodeArray();
}
TZUReXmlNodeArray FilhosNs(N no, std::string_view nome) {
  return no ? no->Childrens().FindAllAnyNs(nome) : TZUReXmlNodeArray();
}

std::string Texto(N no, std::string_view nome) { return TextoNo(Filho(no, nome)); }
std::string TextoNs(N no, std::string_view nome) { return TextoNo(FilhoNs(no, nome)); }

int InteiroDoTexto(std::string_view texto, std::string_view campo) {
  // The limits handed over are 0 and 2147483647, so 2147483648 raises an error before the cast
  // could cut it down.
  return static_cast<int>(LerInteiroLeiaute(texto, campo, 0, std::numeric_limits<int>::max()));
}

// An absent element reads as the empty text: 0, without the conversions.
int Inteiro(N no, std::string_view nome) {
  N f = Filho(no, nome);
  return f ? InteiroDoTexto(TextoNo(f), nome) : 0;
}
int InteiroNs(N no, std::string_view nome) { return InteiroDoTexto(TextoNs(no, nome), nome); }

int InteiroObrigatorio(N no, std::string_view nome) {
  N f = Filho(no, nome);
  if (!f) return 0;
  const std::string t = TextoNo(f);
  // Without this test an empty element would go on to InteiroDoTexto and read as 0, no different
  // from a written 0.
  if (t.empty()) NumeroNaoInformado(nome);
  return InteiroDoTexto(t, nome);
}

double DecimalDoTexto(std::string_view texto, std::string_view campo, int casas) {
  return LerDecimalLeiaute(texto, campo, casas).value_or(0);
}

Currency MoedaDoTexto(std::string_view texto, std::string_view campo, int casas) {
  return LerMoedaLeiaute(texto, campo, casas).value_or(Currency());
}

// An absent element is the empty amount, without the conversions: a group looks up many more
// amounts than it holds.
double Decimal(N no, std::string_view nome, int casas) {
  N f = Filho(no, nome);
  return f ? DecimalDoTexto(TextoNo(f), nome, casas) : 0;
}
double DecimalNs(N no, std::string_view nome, int casas) {
  N f = FilhoNs(no, nome);
  return f ? DecimalDoTexto(TextoNo(f), nome, casas) : 0;
}
Currency Moeda(N no, std::string_view nome, int casas) {
  N f = Filho(no, nome);
  return f ? MoedaDoTexto(TextoNo(f), nome, casas) : Currency();
}

Currency MoedaObrigatoria(N no, std::string_view nome, int casas) {
  N f = Filho(no, nome);
  if (!f) return Currency();
  const std::string t = TextoNo(f);
  if (t.empty()) NumeroNaoInformado(nome);
  return MoedaDoTexto(t, nome, casas);
}

TDateTime DataDoTexto(std::string_view texto) {
  std::string t = Trim(texto);
  return t.empty() ? 0 : LerDataHora(t, "YYYY/MM/DD");
}

TDateTime DataHoraDoTexto(std::string_view texto) {
  const std::string escrito = Trim(texto);
  if (escrito.empty()) return 0;
  // The upper-case copy serves the tests for T and Z below, which thus accept t and z too; the
  // conversion gets the text as written.
  const std::string t = UpperCase(escrito);
  TDateTime v = LerDataHora(escrito, "YYYY/MM/DD");
  // The clock of a UTC time is not ours: the instant is taken to the machine's zone.
  const bool temHora = t.find('T') != std::string::npos || t.find(' ') != std::string::npos;
  // A date without a time is not shifted, nor is the 0 that stands for no date. On a machine three
  // hours behind UTC, 2024-05-10T12:00:00Z becomes 09:00, while 2024-05-10T12:00:00-03:00 stays at
  // 12:00.
  if (v != 0 && temHora && t.back() == 'Z') v = UnixToDateTimeLocal(DateTimeToUnixUTC(v));
  return v;
}

TDateTime Data(N no, std::string_view nome) { return DataDoTexto(Texto(no, nome)); }
TDateTime DataHora(N no, std::string_view nome) { return DataHoraDoTexto(Texto(no, nome)); }

TDateTime Hora(N no, std::string_view nome) {
  return ObterConteudoNode(Filho(no, nome), TZUReTipoCampo::tcHor).AsDateTime();
}

TDateTime AnoMes(N no, std::string_view nome) {
  // A month such as 2024-07 is completed to 2024-07-01 and checked as a whole date. An absent
  // element leaves just -01, whose three characters fail the length test.
  const std::string texto = Texto(no, nome) + "-01";
  TDateTime v = 0;
  int a = 0, m = 0, d = 0;
  const bool forma = texto.size() == 10 && texto[4] == '-' && texto[7] == '-';
  auto numero = [&](std::size_t p, std::size_t n, int& out) {
    // stoi would accept a sign or leading spaces, so the characters are checked to be digits
    // first.
    for (std::size_t i = p; i < p + n; ++i)
      if (!EhDigito(texto[i])) return false;
    out = std::stoi(texto.substr(p, n));
    return true;
  };
  if (!forma || !numero(0, 4, a) || !numero(5, 2, m) || !numero(8, 2, d) || !TryEncodeDate(a, m, d, v))
    throw EConvertError("'" + texto + "' não é uma data válida (" + std::string(nome) + ")");
  return v;
}

double VersaoDoTexto(std::string_view texto) {
  const std::optional<double> v = LerDecimalLeiaute(texto, "versao", 2);
  // A version read as 0 would send the readers down their branches for layouts below 3, so a
  // missing one is an error.
  if (!v) throw EConvertError("'" + std::string(texto) + "' não é uma versão de leiaute válida");
  return *v;
}

}  // namespace tarvo::nfe::leitura
