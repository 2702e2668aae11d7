// The stand-in authority of tests/core/support lives in the test support library: the core
// tests and the cycle bench both run against it.
#include "core/support/AutoridadeStandIn.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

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

void TAutoridadeStandIn::Esperar(int milissegundos) const {
  WriteTestFile(FServidor.Folder() + "/espera.json", "{\"ms\": " + std::to_string(milissegundos) + "}");
}

std::vector<int> TAutoridadeStandIn::AutorizacoesSimultaneas() const {
  return Estado()["autorizacoes_simultaneas"].get<std::vector<int>>();
}

nlohmann::json TAutoridadeStandIn::Estado() const {
  const std::string arquivo = FServidor.Folder() + "/autoridade.json";
  if (FEnxuta && FServidor.Pid() > 0) {
    // The lean stand-in writes its state (whole, by a rename) when it is asked for it.
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
    if (::kill(FServidor.Pid(), SIGUSR1) != 0) throw std::runtime_error("the stand-in authority is gone");
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(arquivo)) {
      if (std::chrono::steady_clock::now() > limite) throw std::runtime_error("the stand-in authority wrote no state");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return nlohmann::json::parse(ReadTestFile(arquivo));
}

}  // namespace tarvo::teste
