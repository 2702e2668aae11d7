// The stand-in authority of tests/core/support lives in the test support library: the core
// tests and the cycle bench both run against it.
#include "core/support/AutoridadeStandIn.h"

#include <nlohmann/json.hpp>

namespace tarvo::teste {

std::map<std::string, TAutorizacaoStandIn> TAutoridadeStandIn::Autorizadas() const {
  std::map<std::string, TAutorizacaoStandIn> r;
  const nlohmann::json e = Estado();
  for (const auto& [chave, nota] : e["autorizadas"].items())
    r[chave] = {nota.value("nProt", ""), nota.value("envios", 0)};
  return r;
}

int TAutoridadeStandIn::Duplicadas() const { return Estado().value("duplicadas", 0); }

std::size_t TAutoridadeStandIn::ConexoesDeAutorizacao() const { return Estado()["conexoes_autorizacao"].size(); }

void TAutoridadeStandIn::FalharAutorizacao(int n) const {
  WriteTestFile(FServidor.Folder() + "/falhar.json", "{\"autorizacao\": " + std::to_string(n) + "}");
}

nlohmann::json TAutoridadeStandIn::Estado() const {
  return nlohmann::json::parse(ReadTestFile(FServidor.Folder() + "/autoridade.json"));
}

}  // namespace tarvo::teste
