#pragma once

#include <string>

namespace tarvo::teste {

// The certificates made by gerar-certificados.sh, once per test run, in a private temporary
// folder removed at exit.
const std::string& PastaCertificados();
std::string Certificado(const std::string& nome);  // a file of that folder
std::string Fixture(const std::string& nome);      // a file of the shared fixtures/certs

std::string LerArquivo(const std::string& caminho);
void GravarArquivo(const std::string& caminho, const std::string& conteudo);

// Runs a command line of the test's own making; gives its exit status and output.
int Executar(const std::string& comando, std::string* saida = nullptr);

// A fresh temporary folder (mode 0700) per call, removed by the caller's fixture.
std::string NovaPastaTemporaria();

}  // namespace tarvo::teste
