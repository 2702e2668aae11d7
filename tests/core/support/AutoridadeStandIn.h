#pragma once

// The stand-in NF-e authority that answers from what it is sent (autoridade_standin.py): every
// note of a batch authorised once, a note sent again answered as a duplicate and counted, a
// consultation by key answered from what it authorised. It outlives the processes that call it,
// so that a killed and restarted program meets the authority as it left it.

#include <map>
#include <string>
#include <vector>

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
  // Lean: no request recorded, the state kept in memory and written only when asked for (the
  // benchmark's, so that it measures the program, not this fixture's files).
  explicit TAutoridadeStandIn(bool enxuta = false) : FEnxuta(enxuta), FServidor({}, Opcoes(enxuta)) {}

  TStandInServer& Servidor() { return FServidor; }
  std::map<std::string, TAutorizacaoStandIn> Autorizadas() const;
  // Notes sent again after their authorisation.
  int Duplicadas() const;
  // How many client connections the authorisation requests came by.
  std::size_t ConexoesDeAutorizacao() const;
  // The n-th authorisation request from the server's start fails (HTTP 500, nothing authorised).
  void FalharAutorizacao(int n) const;
  // Each answer held back this long from now on, as a distant authority's.
  void Esperar(int milissegundos) const;
  // For each authorisation request, in order, how many were on their way as it came, itself
  // included.
  std::vector<int> AutorizacoesSimultaneas() const;

private:
  static TStandInOptions Opcoes(bool enxuta) {
    TStandInOptions o;
    o.Script = tarvo::teste::SourceDir() + "/tests/core/support/autoridade_standin.py";
    if (enxuta) o.ScriptArguments.push_back("--enxuta");
    return o;
  }
  nlohmann::json Estado() const;

  bool FEnxuta;
  TStandInServer FServidor;
};

}  // namespace tarvo::teste
