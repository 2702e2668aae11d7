#pragma once

#include <string>

#include "printouts/report/ConjuntoDados.h"

namespace tarvo::teste {

// The text of a field of a row of a data set, as the page shows it without a format;
// "<sem linha>" or "<sem campo>" when the data set has no such row or field.
inline std::string CampoConjunto(const printouts::TConjuntoDados& c, const std::string& campo, std::size_t linha = 0) {
  if (linha >= c.Linhas()) return "<sem linha>";
  int i = c.IndiceCampo(campo);
  if (i < 0) return "<sem campo>";
  return printouts::TextoPadraoValor(c.Valor(linha, i), c.Campos()[static_cast<std::size_t>(i)].Tipo);
}

}  // namespace tarvo::teste
