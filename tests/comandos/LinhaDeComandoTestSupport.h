#pragma once

// The program tarvo run with a subcommand as a user runs it, in a settings folder of the test's.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

struct TResultado {
  int Codigo = -1;
  std::string Saida;
};

// The program with those arguments, the shell's text after them (redirections, a pipe) and
// before them (the environment); its exit code and what it wrote.
inline TResultado Tarvo(const std::string& argumentos, const std::string& depois = "", const std::string& antes = "") {
  TResultado r;
  const std::string comando = antes + "'" + BinaryDir() + "/ui/tarvo' " + argumentos + depois;
  const int estado = ExecutarComando(comando, &r.Saida);
  r.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return r;
}

class TLinhaDeComandoTeste {
public:
  TLinhaDeComandoTeste() {
    pasta.Write("Tarvo.ini", "[Geral]\nPathSchemas=" + SharedDir() + "/schemas\n[WebService]\nAmbiente=2\n");
  }
  // The settings of a company in SP, homologation, with the test certificate imported into a
  // store of the test's (named by its serial number) and the authorities' CA; the environment
  // the commands run in.
  std::string ConfigurarCertificado() {
    const auto& certs = TTestCertificates::Get();
    std::filesystem::create_directories(pasta.Path("tokens"));
    const std::string hsm = pasta.Write("softhsm2.conf", "directories.tokendir = " + pasta.Path("tokens") + "\n");
    const std::string dados = "XDG_DATA_HOME='" + pasta.Path("dados") + "' SOFTHSM2_CONF='" + hsm + "' ";
    const std::string certa = pasta.Write("certa.txt", certs.PfxPassword + "\n");
    EXPECT_EQ(Tarvo("certificados --importar '" + certs.IcpPfx() + "'" + Pasta(), " < '" + certa + "'", dados).Codigo, 0);
    std::string serie = Tarvo("certificados --json" + Pasta(), " | jq -r '.[0].numeroSerie'", dados).Saida;
    EXPECT_FALSE(serie.empty());
    if (!serie.empty()) serie.pop_back();
    pasta.Write("Tarvo.ini", "[WebService]\nUF=SP\nAmbiente=2\n[Geral]\nPathSchemas=" + SharedDir() +
                                 "/schemas\nPathArquivos=" + pasta.Path("arquivos") + "\n[Certificado]\nNumSerie=" + serie +
                                 "\n[DFe]\nArquivoCA=" + certs.CA() + "\n");
    return dados;
  }
  std::string Pasta() const { return " --pasta '" + pasta.Path("") + "'"; }
  TTempFolder pasta;
  TTempFolder vazia;
};

}  // namespace tarvo::teste
