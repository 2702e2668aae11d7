#pragma once

#include <span>

namespace tarvo {

// One user-control table as the first run creates it: the CREATE TABLE statement, then
// its constraints (primary key first, then the foreign keys), each run on its own.
struct TUCTabela {
  const char* Nome;
  std::span<const char* const> Ddl;
};

// The eight tables in the order they are created (a table comes after those it references).
std::span<const TUCTabela> UCTabelas();

// The (table, key column) pairs numbered by the sequence table CONTROLE.
struct TUCChaveNumerada {
  const char* Tabela;
  const char* Campo;
};
std::span<const TUCChaveNumerada> UCChavesNumeradas();

}  // namespace tarvo
