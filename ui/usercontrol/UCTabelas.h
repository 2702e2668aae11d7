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

// The administrator's profile (the first run's profile 1), which holds every right.
constexpr int UCPerfilAdministrador = 1;
// The CONTROLE row whose CONVALOR is the highest function code already given to the
// administrator's profile: the codes above it are new rights, given at the next start.
constexpr TUCChaveNumerada UCMarcaFuncoesAdministrador{"UCFUNCOES", "FUNCOD"};

}  // namespace tarvo
