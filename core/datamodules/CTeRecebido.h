#pragma once

#include <string>
#include <vector>

#include "core/persistence/DocumentoNota.h"

namespace tarvo::cte {
class TCTe;
}

namespace tarvo {

// What the note save reads of a CT-e whose text is xml.
TDadosDocumento DadosDoCTe(const cte::TCTe& ct, const std::string& xml);

// What the import keeps of a received CT-e (its processed form, cteProc), read by the CT-e
// reader. Kept apart from Qt: its model has a member named like one of Qt's macros.
struct TCTeRecebido {
  TDadosDocumento Dados;
  int Modelo = 0;
  std::string Chave;    // the protocol's chCTe, else the key of infCte's Id
  std::string nProt;
  int cStat = 0;
  std::vector<std::string> Alertas;
};

// Raises the reader's failure; the caller adds its own words.
TCTeRecebido LerCTeRecebido(const std::string& texto);

}  // namespace tarvo
