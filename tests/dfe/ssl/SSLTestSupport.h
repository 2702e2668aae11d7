#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "support/TestFiles.h"

namespace tarvo::teste {

// The test certificates of tests/support/make-test-certs.sh (TTestCertificates), made once per
// test process in a private temporary folder removed at exit.
const std::string& PastaCertificados();
std::string Certificado(const std::string& nome);  // a file of that folder
std::string Fixture(const std::string& nome);      // a file of the shared fixtures/certs

void GravarArquivo(const std::string& caminho, const std::string& conteudo);

// Runs a command line of the test's own making; gives its exit status and output.
int Executar(const std::string& comando, std::string* saida = nullptr);

// The message of the exception the call raises; empty when it raises none.
template <class F>
std::string Mensagem(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// How many times the part occurs in the text, overlapping occurrences included.
inline std::size_t Contar(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

}  // namespace tarvo::teste
