#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tarvo {
class TZUReXmlNode;
}

// What a CT-e said as it was read, so that the document written back from it says the same: the
// model holds values (a number, a clock time, a trimmed text), the read text also their form.
namespace tarvo::cte {

// The text of every element below infCte as read, untouched (blanks, accents), by its path:
// "ide/dhEmi", "infCTeNorm/infCarga/infQ[1]/qCarga" (a repeated element's index counts from 0
// and is left out for the first). A group's text is empty.
using TTextosLidos = std::map<std::string, std::string>;

TTextosLidos TextosDoInfCte(const TZUReXmlNode& InfCte);

// How the writer's own texts are brought back to the read ones.
struct TRegraTextosLidos {
  bool Assinado = false;        // a signed document keeps every text as it was signed
  bool RetirarAcentos = true;   // the writer's setting, for a document that carries no signature
  std::string UF;               // the issuer's state, for a date-time written with its offset
  // The writer's treatment of a text (accents, blanks, line breaks, trimming).
  std::function<std::string(const std::string&)> Tratar;
};

// The infCte a writer made from a read document, brought back to the texts it was read with
// wherever the model still says the same thing: a number of the same value keeps the decimals
// it was written with, a date-time of the same clock its offset (and its instant), a text the
// writer's treatment made from the read one its blanks (its accents too in a signed document or
// without accent removal). A zero in Zeros (an optional field written only for this) stays only
// where the read document had it, and a group it leaves empty goes too unless the read document
// had it. A value the model changed is written as the writer made it.
void RestaurarTextosLidos(TZUReXmlNode& InfCte, const TTextosLidos& Lidos, const std::set<const TZUReXmlNode*>& Zeros,
                          const TRegraTextosLidos& Regra);

// Whether the two texts are numbers of the layout's form (digits, at most one point, an
// optional leading minus) of the same value, whatever their decimals: "12" and "12.00".
bool MesmoNumero(const std::string& A, const std::string& B);

}  // namespace tarvo::cte
