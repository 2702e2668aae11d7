#pragma once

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


}  // namespace tarvo::teste
