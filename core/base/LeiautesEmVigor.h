#pragma once

// What the settings window, the main window and the log say of the calendar of layouts: for
// each document kind, the row in force today and the next change ahead with its date; then each
// package in force today or ahead that is missing below the schema folder, with the folder it
// was looked for in.

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

struct TLeiautesEmVigor {
  std::vector<std::string> Linhas;  // "NF-e (Produção): PL_010h_v1.03 desde 14/12/2026; a partir de ..."
  std::vector<std::string> Faltas;  // "Pacote de schemas ... não encontrado: procurado em ..."
};

// The program's calendar for the environment on the day; the packages of the NF-e, CT-e and
// MDF-e families are looked for below pastaSchemas, the national NFS-e's below pastaSchemasNFSe
// (the NFS-e setting) when it is given.
TLeiautesEmVigor LeiautesEmVigor(const std::string& pastaSchemas, const std::string& pastaSchemasNFSe,
                                 TZUReTipoAmbiente ambiente, TDateTime hoje);

// The same in the log: each line, and each missing package as a warning.
void RegistrarLeiautesNoLog(const TLeiautesEmVigor& leiautes);

}  // namespace tarvo
