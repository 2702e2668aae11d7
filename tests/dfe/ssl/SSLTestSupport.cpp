#include "SSLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

const std::string& PastaCertificados() { return TTestCertificates::Get().Folder; }

std::string Certificado(const std::string& nome) { return PastaCertificados() + "/" + nome; }

std::string Fixture(const std::string& nome) {
  return tarvo::teste::SharedDir() + "/fixtures/certs/" + nome;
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
