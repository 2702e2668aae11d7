// The municipalities the public reference list gives to own-layout providers without a version
// reach, through the program's city table, the class of the version the table gives them: a
// single-class provider's whatever it is, EL's and IPM's the class of its version and none for a
// version the program does not number, never the 1.00 class for want of one. (That every city of the
// table reaches a class is the registry test's, ProvedoresNFSeTest.)

#include <gtest/gtest.h>

#include <typeinfo>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"
#include "nfse/providers/el/ZUReNFSeProviderEL.h"
#include "nfse/providers/ipm/ZUReNFSeProviderIPM.h"
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

TEST(CidadesProprio, MunicipiosDaReferenciaSemVersaoChegamAClasseDaVersaoDaTabela) {
  using P = const TZUReNFSeXProvider*;
  const auto ipm = [](P p, const std::string& versao) {
    if (versao == "1.00") return p && typeid(*p) == typeid(TZUReNFSeProviderIPM);
    if (versao == "1.01") return p && typeid(*p) == typeid(TZUReNFSeProviderIPM101);
    if (versao == "2.04") return p != nullptr && dynamic_cast<const TZUReNFSeProviderIPM*>(p) == nullptr;
    return p == nullptr;
  };
  const struct {
    const char* Provedor;
    int Municipios;  // rows of the list
    std::function<bool(P, const std::string&)> DaClasse;
  } esperados[] = {
      {"proEL", 17,
       [](P p, const std::string& versao) {
         if (versao == "1.00") return p && typeid(*p) == typeid(TZUReNFSeProviderEL);
         if (versao == "2.04") return p && typeid(*p) != typeid(TZUReNFSeProviderEL);
         return p == nullptr;
       }},
      {"proAgili", 3, [](P p, const std::string&) { return dynamic_cast<const TZUReNFSeProviderAgili*>(p) != nullptr; }},
      {"proIPM", 93, ipm},
      {"proSimple", 1,
       [](P p, const std::string&) { return dynamic_cast<const TZUReNFSeProviderSimple*>(p) != nullptr; }},
      {"proSoftPlan", 1, [](P p, const std::string&) { return p && typeid(*p) == typeid(TZUReNFSeProviderSoftPlan); }},
  };
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  TGeralConfNFSe& g = c->Configuracoes().Geral();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  g.SetRotaNacionalParaEmissores(false);
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  std::map<std::string, int> vistos;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::vector<std::string>& campos = registro.Campos;
    if (campos.size() < 5) continue;
    for (const auto& e : esperados) {
      if (Trim(campos[3]) != e.Provedor) continue;
      SCOPED_TRACE(registro.Linha);
      EXPECT_EQ(Trim(campos[4]), "");
      ++vistos[e.Provedor];
      g.SetCodigoMunicipio(std::stoi(Trim(campos[0])));
      // The project's decisions may give the city another system: that one answers for it.
      if ("pro" + g.RotaMunicipal().Provedor != e.Provedor) continue;
      EXPECT_FALSE(g.RotaMunicipal().Versao.empty());
      EXPECT_TRUE(e.DaClasse(c->Provider(), g.RotaMunicipal().Versao)) << g.RotaMunicipal().Versao;
    }
  }
  for (const auto& e : esperados) EXPECT_EQ(vistos[e.Provedor], e.Municipios) << e.Provedor;
}

}  // namespace
}  // namespace tarvo::nfse::teste
