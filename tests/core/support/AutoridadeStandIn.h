#pragma once

// The stand-in NF-e authority that answers from what it is sent (autoridade_standin.py): every
// note of a batch authorised once, a note sent again answered as a duplicate and counted, a
// consultation by key answered from what it authorised. It outlives the processes that call it,
// so that a killed and restarted program meets the authority as it left it.

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

struct TAutorizacaoStandIn {
  std::string nProt;
  int Envios = 0;  // 1, unless the note was sent again after its authorisation
};

class TAutoridadeStandIn {
public:
  TAutoridadeStandIn() : FServidor({}, Opcoes()) {}

  TStandInServer& Servidor() { return FServidor; }
  std::map<std::string, TAutorizacaoStandIn> Autorizadas() const;
  // Notes sent again after their authorisation.
  int Duplicadas() const;
  // How many client connections the authorisation requests came by.
  std::size_t ConexoesDeAutorizacao() const;
  // The n-th authorisation request from the server's start fails (HTTP 500, nothing authorised).
  void FalharAutorizacao(int n) const;

private:
  static TStandInOptions Opcoes() {
    TStandInOptions o;
    o.Script = tarvo::teste::SourceDir() + "/tests/core/support/autoridade_standin.py";
    return o;
  }
  nlohmann::json Estado() const;

  TStandInServer FServidor;
};

}  // namespace tarvo::teste
