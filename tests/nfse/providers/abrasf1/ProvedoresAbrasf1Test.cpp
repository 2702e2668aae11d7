// The cities of the program's table reach the rows of the family's providers.

#include <gtest/gtest.h>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

namespace tarvo::nfse::teste {
namespace {

// Loads the program's city table into an ini, where each section is a city, and follows every city
// of the listed providers to its row. The section's provider name selects the case, its version is
// converted and given to the provider manager, and the class of the row found there must lead to
// the same family row as the expected class. The cities are also counted, so a provider that gains
// or loses one fails even when its rows resolve well.
TEST(ProvedoresAbrasf1, AsCidadesDaTabelaChegamALinhaDoSeuProvedor) {
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->LerCidades();
  TZUReIniFile ini;
  ini.SetStrings(c->Configuracoes().WebServices().Params());
  const struct {
    // Compared exactly with the section's Provedor value, case included, so it follows the table's
    // spelling: GovBR here, GovBr in the class.
    const char* Nome;
    TnfseProvedor Provedor;
    TClasseAbrasf1 Classe;
    // Adding or removing a city in the table means changing this number. With 0 the loop over
    // sections checks no row, and only the absence of cities is tested.
    int Cidades;
  } casos[] = {
      {"Ginfes", TnfseProvedor::proGinfes, TClasseAbrasf1::TZUReNFSeProviderGinfes, 53},
      {"BHISS", TnfseProvedor::proBHISS, TClasseAbrasf1::TZUReNFSeProviderBHISS, 2},
      // No city of the table names it: its row serves a city configured by hand.
      {"ISSFortaleza", TnfseProvedor::proISSFortaleza, TClasseAbrasf1::TZUReNFSeProviderISSFortaleza, 0},
      {"CIGA", TnfseProvedor::proCIGA, TClasseAbrasf1::TZUReNFSeProviderCIGA, 0},
      {"ISSIntel", TnfseProvedor::proISSIntel, TClasseAbrasf1::TZUReNFSeProviderISSIntel, 0},
      // The one-city providers, Curitiba's whatever the version its section gives.
      {"ISSRio", TnfseProvedor::proISSRio, TClasseAbrasf1::TZUReNFSeProviderISSRio, 1},
      {"ISSNatal", TnfseProvedor::proISSNatal, TClasseAbrasf1::TZUReNFSeProviderISSNatal, 1},
      {"GovBR", TnfseProvedor::proGovBR, TClasseAbrasf1::TZUReNFSeProviderGovBr, 1},
      {"ISSCuritiba", TnfseProvedor::proISSCuritiba, TClasseAbrasf1::TZUReNFSeProviderISSCuritiba, 1},
      {"ISSRecife", TnfseProvedor::proISSRecife, TClasseAbrasf1::TZUReNFSeProviderISSRecife, 0},
      {"FISSLex", TnfseProvedor::proFISSLex, TClasseAbrasf1::TZUReNFSeProviderFISSLex, 0},
      {"geNFe", TnfseProvedor::progeNFe, TClasseAbrasf1::TZUReNFSeProvidergeNFe, 0},
      {"Horus", TnfseProvedor::proHorus, TClasseAbrasf1::TZUReNFSeProviderHorus, 0},
      {"ISSSJP", TnfseProvedor::proISSSJP, TClasseAbrasf1::TZUReNFSeProviderISSSJP, 1},
      {"Kalana", TnfseProvedor::proKalana, TClasseAbrasf1::TZUReNFSeProviderKalana, 0},
      {"Tinus", TnfseProvedor::proTinus, TClasseAbrasf1::TZUReNFSeProviderTinus, 13},
      {"Thema", TnfseProvedor::proThema, TClasseAbrasf1::TZUReNFSeProviderThema, 11},
      {"Publica", TnfseProvedor::proPublica, TClasseAbrasf1::TZUReNFSeProviderPublica, 9},
      {"ISSSalvador", TnfseProvedor::proISSSalvador, TClasseAbrasf1::TZUReNFSeProviderISSSalvador, 1},
      {"MetropolisWeb", TnfseProvedor::proMetropolisWeb, TClasseAbrasf1::TZUReNFSeProviderMetropolisWeb, 1},
      {"Lexsom", TnfseProvedor::proLexsom, TClasseAbrasf1::TZUReNFSeProviderLexsom, 0},
      {"SpeedGov", TnfseProvedor::proSpeedGov, TClasseAbrasf1::TZUReNFSeProviderSpeedGov, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const TProvedorNFSeInfo* linha = LinhaDaClasse(ProvedoresAbrasf1(), caso.Classe);
    ASSERT_NE(linha, nullptr);
    int cidades = 0;
    for (const std::string& secao : ini.ReadSections()) {
      // A section without a Provedor reads as empty and matches no case.
      if (ini.ReadString(secao, "Provedor", "") != caso.Nome) continue;
      SCOPED_TRACE(secao);
      // Counted before the version is looked at, so a city skipped below still enters the total.
      ++cidades;
      bool ok = false;
      // A section that gives no version is taken as 1.00; ok tells whether the text was
      // recognised.
      const TVersaoNFSe v = StrToVersaoNFSe(ok, ini.ReadString(secao, "Versao", "1.00"));
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(caso.Provedor, v);
      // A version the program does not number reaches a single-class provider only.
      if (!ok && !(l && l->TodasAsVersoes)) continue;
      ASSERT_NE(l, nullptr);
      // Compares addresses: both lookups must end at the same entry of the family's table, not
      // merely at an equal one.
      EXPECT_EQ(LinhaDaClasse(ProvedoresAbrasf1(), l->Classe), linha);
    }
    EXPECT_EQ(cidades, caso.Cidades);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
