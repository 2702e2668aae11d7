#pragma once

// The reference list of the cities and their providers in the shared material
// (reference/nfse/municipios-provedores.csv: codigo_ibge, municipio, uf, provedor, versao, …),
// read row by row for the tests that bring each listed city to its provider.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// A data row: its line as written and its fields as the commas cut them.
struct TLinhaDaReferencia {
  std::string Linha;
  std::vector<std::string> Campos;
};

// The data rows, in the file's order, after its header. A file that cannot be read fails the
// test and gives no row.
inline std::vector<TLinhaDaReferencia> CidadesDaReferencia() {
  std::vector<TLinhaDaReferencia> r;
  std::ifstream csv(tarvo::teste::SharedPath("reference/nfse/municipios-provedores.csv"));
  if (!csv.is_open()) {
    ADD_FAILURE() << "reference/nfse/municipios-provedores.csv não pôde ser lido";
    return r;
  }
  std::string linha;
  std::getline(csv, linha);
  while (std::getline(csv, linha)) r.push_back({linha, Split(linha, ',')});
  return r;
}

}  // namespace tarvo::nfse::teste
