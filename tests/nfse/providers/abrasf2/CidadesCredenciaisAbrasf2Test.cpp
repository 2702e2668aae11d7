// The cities of the program's table that name the providers whose systems take the credentials
// inside the messages: each reaches its provider's class, whatever version it names, and the
// class's row in the family's table.

#include <gtest/gtest.h>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

TEST(CidadesCredenciaisAbrasf2, CidadesDaTabelaChegamAsClasses) {
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->LerCidades();
  TZUReIniFile ini;
  ini.SetStrings(c->Configuracoes().WebServices().Params());
  const struct {
    const char* Provedor;
    int Cidades;
    TClasseProvedorNFSe Classe;
  } casos[] = {
      {"Fiorilli", 132, TClasseAbrasf2::TZUReNFSeProviderFiorilli200},
      {"EloTech", 16, TClasseAbrasf2::TZUReNFSeProviderEloTech203},
      {"ABase", 10, TClasseAbrasf2::TZUReNFSeProviderABase201},
      {"Adm", 5, TClasseAbrasf2::TZUReNFSeProviderAdm201},
      {"Asten", 1, TClasseAbrasf2::TZUReNFSeProviderAsten202},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Provedor);
    int cidades = 0;
    for (const std::string& secao : ini.ReadSections()) {
      if (secao.size() != 7 || ini.ReadString(secao, "Provedor", "") != caso.Provedor) continue;
      ++cidades;
      // Single-class providers: whatever version the table gives, a number or "desconhecida".
      bool ok = false;
      const TVersaoNFSe v = StrToVersaoNFSe(ok, ini.ReadString(secao, "Versao", "1.00"));
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(StrToProvedor(caso.Provedor), v);
      ASSERT_NE(l, nullptr) << secao;
      EXPECT_TRUE(l->TodasAsVersoes) << secao;
      EXPECT_EQ(l->Classe, caso.Classe) << secao;
      const TProvedorNFSeInfo* linha = LinhaDaClasse(ProvedoresAbrasf2(), l->Classe);
      ASSERT_NE(linha, nullptr) << secao;
      EXPECT_FALSE(linha->Teste);
    }
    EXPECT_EQ(cidades, caso.Cidades);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
