// The floors of the providers' folder as scripts/verificar-inclusoes holds them, on a small tree
// of its own: the shared pieces below, every provider on one floor, the registry alone on top.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Processo.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

struct TCasoAndar {
  const char* Nome;
  const char* Arquivo;   // below nfse/providers
  const char* Inclusao;  // the include line's path
  bool Aceito;
  const char* Mensagem;  // a part of what the check says when it refuses
};

// A tree with a shared piece, two providers and the registry; the case's file holds the one
// include under test.
std::string Verificar(const TCasoAndar& c, std::string& saida) {
  const std::string raiz = tarvo::teste::MakeTempDir("andares-provedores");
  const std::string base = raiz + "/nfse/providers/";
  for (const char* pasta : {"comum/familia", "provedora", "outra"}) std::filesystem::create_directories(base + pasta);
  for (const char* arquivo : {"comum/Peca.h", "comum/familia/PecaDaFamilia.h", "provedora/Provedora.h",
                              "outra/Outra.h", "Registro.h"})
    tarvo::teste::WriteTestFile(base + arquivo, "#pragma once\n");
  tarvo::teste::WriteTestFile(base + c.Arquivo, std::string("#include \"") + c.Inclusao + "\"\n");
  const std::string log = raiz + "/saida.txt";
  const int status = tarvo::teste::EsperarProcesso(tarvo::teste::IniciarProcesso(
      {tarvo::teste::Python(), tarvo::teste::SourceDir() + "/scripts/verificar-inclusoes", raiz}, log));
  saida = tarvo::teste::ReadFile(log);
  std::filesystem::remove_all(raiz);
  return status == 0 ? "aceito" : status == 1 ? "recusado" : "status " + std::to_string(status);
}

TEST(AndaresProvedoresTest, CadaInclusaoPeloAndarDoQueInclui) {
  const TCasoAndar casos[] = {
      {"a provider includes a shared piece", "provedora/Provedora.cpp", "nfse/providers/comum/Peca.h", true, ""},
      {"a provider includes a piece of a family's sub-folder of comum", "provedora/Provedora.cpp",
       "nfse/providers/comum/familia/PecaDaFamilia.h", true, ""},
      {"a shared piece includes another", "comum/familia/PecaDaFamilia.cpp", "../Peca.h", true, ""},
      {"the registry includes a provider", "Registro.cpp", "nfse/providers/provedora/Provedora.h", true, ""},
      {"a provider includes its own header", "provedora/Provedora.cpp", "nfse/providers/provedora/Provedora.h", true,
       ""},
      {"a provider includes another", "provedora/Provedora.cpp", "nfse/providers/outra/Outra.h", false,
       "the provider nfse/providers/provedora includes the provider nfse/providers/outra"},
      {"a provider includes another by a relative path", "provedora/Provedora.cpp", "../outra/Outra.h", false,
       "the provider nfse/providers/provedora includes the provider nfse/providers/outra"},
      {"a shared piece includes a provider", "comum/Peca.cpp", "nfse/providers/provedora/Provedora.h", false,
       "nfse/providers/comum includes the provider nfse/providers/provedora, above it"},
      {"a provider includes the registry", "provedora/Provedora.cpp", "nfse/providers/Registro.h", false,
       "includes the registry's nfse/providers/Registro.h, above it"},
      {"a shared piece includes the registry", "comum/Peca.cpp", "../Registro.h", false,
       "includes the registry's nfse/providers/Registro.h, above it"},
  };
  for (const TCasoAndar& c : casos) {
    SCOPED_TRACE(c.Nome);
    std::string saida;
    EXPECT_EQ(Verificar(c, saida), c.Aceito ? "aceito" : "recusado") << saida;
    if (!c.Aceito) {
      EXPECT_NE(saida.find(c.Mensagem), std::string::npos) << saida;
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
