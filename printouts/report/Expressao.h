#pragma once

// The text of a template object: literal text with bracketed references, read once when the
// template loads.
//   [Conjunto."Campo"]           a field of the current row of a data set
//   [Conjunto."Campo" #,0.00]    the same with a number mask (comma decimals, full-stop thousands)
//   [Conjunto."Campo" dd/mm/yyyy]  a date or date-time with the day/month/year letters
//   [Nome]                       a report variable set from code
//   [Pagina], [TotalPaginas]     the page number and the page count
//   [[                           a literal "["
// Nothing else is accepted: a template computes nothing.

#include <string>
#include <vector>

namespace tarvo::printouts {

struct TParteExpressao {
  enum TTipo { peLiteral, peCampo, peVariavel, pePagina, peTotalPaginas } Tipo = peLiteral;
  std::string Texto;     // literal text, or the variable's name
  std::string Conjunto;  // data set of a field
  std::string Campo;
  std::string Formato;   // empty for the field's own way of writing
};

struct TExpressao {
  std::vector<TParteExpressao> Partes;
  bool Vazia() const { return Partes.empty(); }
};

// Raises ERelatorio with the message "<onde>: <why>" for what it cannot read.
TExpressao LerExpressao(const std::string& texto, const std::string& onde);

}  // namespace tarvo::printouts
