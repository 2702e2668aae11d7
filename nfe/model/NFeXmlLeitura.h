#pragma once

#include <string>
#include <string_view>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/xml/LeituraElementos.h"
#include "dfe/xml/ZUReXmlDocument.h"

// The typed reading of NF-e elements shared by the parts of TNFeXmlReader. Each reader takes the
// parent node (nullptr counts as a parent without children) and the element's name, looked up
// among the direct children by the name the parser gives it ("Ns" versions: by local name, so
// that any prefix matches). The text of an element is its content trimmed.
namespace tarvo::nfe::leitura {

using N = const TZUReXmlNode*;

N Filho(N no, std::string_view nome);
N FilhoNs(N no, std::string_view nome);
TZUReXmlNodeArray Filhos(N no, std::string_view nome);
TZUReXmlNodeArray FilhosNs(N no, std::string_view nome);

using elementos::TextoNo;
std::string Texto(N no, std::string_view nome);
std::string TextoNs(N no, std::string_view nome);

// The text as the layout writes an integer, digits alone; 0 when empty. Anything else (12a3, -5,
// "4 3", 1.00) or a value beyond the 32-bit range raises EConvertError naming the element.
int InteiroDoTexto(std::string_view texto, std::string_view campo);
int Inteiro(N no, std::string_view nome);
int InteiroNs(N no, std::string_view nome);
// The same for an element the layout requires: present but empty, it raises EConvertError
// "Nenhum valor informado para <elemento>" instead of reading as 0. An absent one still gives
// 0, as every absent element gives its empty value.
int InteiroObrigatorio(N no, std::string_view nome);

// The text as the layout writes a decimal: digits and at most one point followed by at most
// `casas` decimals, without a sign (no element of the note is signed). Anything else ("abc",
// "NaN", "--1", "1,00", "1.0.0", "-2.50", more decimals than the element has) raises
// EConvertError naming the element; so does an amount beyond the range of its field. An empty
// or absent element is not informed, which the note holds as its empty amount. Currency keeps 4
// decimals, rounding half to even on the digits as written; double keeps the value.
double DecimalDoTexto(std::string_view texto, std::string_view campo, int casas);
Currency MoedaDoTexto(std::string_view texto, std::string_view campo, int casas);
double Decimal(N no, std::string_view nome, int casas);
double DecimalNs(N no, std::string_view nome, int casas);
Currency Moeda(N no, std::string_view nome, int casas);
// The same for an amount the layout requires: present but empty, it raises EConvertError
// "Nenhum valor informado para <elemento>".
Currency MoedaObrigatoria(N no, std::string_view nome, int casas);

// Dates of the layout; 0 when empty or of the year 0000, EConvertError for a text that is no
// date. A date-time with a numeric offset gives the clock time as written; one ending in "Z"
// is UTC and gives that instant in the machine's local time.
TDateTime DataDoTexto(std::string_view texto);
TDateTime DataHoraDoTexto(std::string_view texto);
TDateTime Data(N no, std::string_view nome);
TDateTime DataHora(N no, std::string_view nome);
// hh:nn:ss by position (layout 2.00).
TDateTime Hora(N no, std::string_view nome);
// A year-month (YYYY-MM) as the first day of the month; EConvertError when it is no month,
// an absent element included.
TDateTime AnoMes(N no, std::string_view nome);

// The text of the child CNPJ; when that is empty, of the child CPF.
using elementos::CNPJCPF;

// The layout version of the versao attribute, a decimal of the layout with two decimals (4.00
// gives 4, 3.10 gives 3.1); EConvertError for anything else ("3,10" and the empty text among
// them).
double VersaoDoTexto(std::string_view texto);

// A coded element through a converter with success flag: a code outside its table gives the
// table's fallback, as the converter decides.
template <class F>
auto Codigo(N no, std::string_view nome, F conversor) {
  bool ok = false;
  return conversor(ok, Texto(no, nome));
}

}  // namespace tarvo::nfe::leitura
