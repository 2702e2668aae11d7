// The providers with an ABRASF 1.x and a 2.x class set, through the program's registry: each
// layout version reaches the provider of its class (made by its family, with its row), every
// other version none, and the cities of the table reach their class or, where a row names a
// version the system does not have, none.

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using V = TVersaoNFSe;

struct TVersaoClasse {
  V Versao;
  std::string_view Classe;
};

const struct {
  TnfseProvedor Provedor;
  std::vector<TVersaoClasse> Versoes;
  // The cities of the table naming the provider, and those of them that reach a class.
  int Cidades;
  int CidadesComClasse;
} kMistos[] = {
    {TnfseProvedor::proSimplISS,
     {{V::ve100, "TZUReNFSeProviderSimplISS"}, {V::ve203, "TZUReNFSeProviderSimplISS203"}},
     15,
     3},
    // Recife names a 2.01 layout, which the system does not have; no source gives the others'.
    {TnfseProvedor::proTiplan, {{V::ve100, "TZUReNFSeProviderTiplan"}, {V::ve203, "TZUReNFSeProviderTiplan203"}}, 6, 0},
    {TnfseProvedor::proSilTecnologia,
     {{V::ve100, "TZUReNFSeProviderSilTecnologia"}, {V::ve203, "TZUReNFSeProviderSilTecnologia203"}},
     0,
     0},
    // The 1.00 cities whose source gave DSF's own layout are ISSDSF's; Uberlândia names a 2.04
    // layout, which the system does not have.
    {TnfseProvedor::proDSF,
     {{V::ve100, "TZUReNFSeProviderDSF"}, {V::ve200, "TZUReNFSeProviderDSF200"}, {V::ve203, "TZUReNFSeProviderDSF203"}},
     4,
     2},
    {TnfseProvedor::proWebISS, {{V::ve100, "TZUReNFSeProviderWebISS"}, {V::ve202, "TZUReNFSeProviderWebISS202"}}, 38, 12},
};

// The class of the row a provider of the families was made with; empty for any other.
std::string ClasseDoProvedor(TZUReNFSeXProvider* p) {
  if (auto* a = dynamic_cast<TZUReNFSeProviderABRASFv1*>(p)) return std::string(a->Linha().Classe.Nome());
  if (auto* a = dynamic_cast<TZUReNFSeProviderAbrasf2Linha*>(p)) return std::string(a->Linha().Classe.Nome());
  return {};
}

TEST(ProvedoresMistos, CadaVersaoASuaClasseAsOutrasANenhuma) {
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  for (const auto& m : kMistos) {
    for (std::string_view membro : NomesMembros(V{})) {
      bool ok = false;
      const V versao = StrToVersaoNFSe(ok, std::string(membro.substr(2, 1)) + "." + std::string(membro.substr(3)));
      ASSERT_TRUE(ok);
      SCOPED_TRACE(std::string(NomesMembros(m.Provedor)[static_cast<std::size_t>(m.Provedor)]) + " " +
                   std::string(membro));
      c->SetProvedor(m.Provedor, versao);
      std::string esperada;
      for (const TVersaoClasse& v : m.Versoes)
        if (v.Versao == versao) esperada = v.Classe;
      if (esperada.empty()) {
        EXPECT_EQ(c->Provider(), nullptr);
      } else {
        ASSERT_NE(c->Provider(), nullptr);
        EXPECT_EQ(ClasseDoProvedor(c->Provider()), esperada);
      }
    }
  }
  DefinirCriadorDeProvedores(anterior);
}

TEST(ProvedoresMistos, AsCidadesDaTabelaChegamASuaClasse) {
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->LerCidades();
  TZUReIniFile ini;
  ini.SetStrings(c->Configuracoes().WebServices().Params());
  for (const auto& m : kMistos) {
    const std::string nome(NomesMembros(m.Provedor)[static_cast<std::size_t>(m.Provedor)].substr(3));
    SCOPED_TRACE(nome);
    int cidades = 0;
    int comClasse = 0;
    for (const std::string& secao : ini.ReadSections()) {
      if (ini.ReadString(secao, "Provedor", "") != nome) continue;
      ++cidades;
      bool ok = false;
      const V v = StrToVersaoNFSe(ok, ini.ReadString(secao, "Versao", "1.00"));
      // A version the program does not number ("desconhecida") reaches none of the classes.
      if (!ok) continue;
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(m.Provedor, v);
      if (!l) continue;
      const auto tabela = l->Classe.Familia() == TFamiliaProvedorNFSe::Abrasf1 ? ProvedoresAbrasf1() : ProvedoresAbrasf2();
      EXPECT_NE(LinhaDaClasse(tabela, l->Classe), nullptr) << secao;
      ++comClasse;
    }
    EXPECT_EQ(cidades, m.Cidades);
    EXPECT_EQ(comClasse, m.CidadesComClasse);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
