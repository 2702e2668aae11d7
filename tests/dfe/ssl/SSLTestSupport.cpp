#include "SSLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvo::teste {

namespace {

std::string gPasta;

class Ambiente : public ::testing::Environment {
public:
  void TearDown() override {
    if (!gPasta.empty()) std::filesystem::remove_all(gPasta);
  }
};

[[maybe_unused]] auto* const gAmbiente = ::testing::AddGlobalTestEnvironment(new Ambiente);

}  // namespace

const std::string& PastaCertificados() {
  if (gPasta.empty()) {
    gPasta = MakeTempDir("tarvo-ssl-");
    std::string script = std::string(TARVO_SOURCE_DIR) + "/tests/dfe/ssl/gerar-certificados.sh";
    if (Executar("bash '" + script + "' '" + gPasta + "'") != 0)
      throw std::runtime_error("gerar-certificados.sh falhou");
  }
  return gPasta;
}

std::string Certificado(const std::string& nome) { return PastaCertificados() + "/" + nome; }

std::string Fixture(const std::string& nome) {
  return std::string(TARVO_SHARED_DIR) + "/fixtures/certs/" + nome;
}

void GravarArquivo(const std::string& caminho, const std::string& conteudo) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << conteudo;
}

int Executar(const std::string& comando, std::string* saida) {
  FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int st = ::pclose(p);
  if (saida) *saida = out;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace tarvo::teste
