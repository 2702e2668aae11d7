// The municipalities the public reference list gives to own-layout providers reach, through the
// program's city table, their provider's class. The list names no version for them: a city
// without a version reads as 1.00 (the city table's rule), so each reaches its 1.00 class. (That
// every row of the list reaches a class is the registry test's, ProvedoresNFSeTest.)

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
#include "nfse/providers/proprio/ZUReNFSeProviderEL.h"
#include "nfse/providers/proprio/ZUReNFSeProviderIPM.h"
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

TEST(CidadesProprio, MunicipiosDaReferenciaSemVersaoChegamAClasse100) {
  const struct {
    const char* Provedor;
    int Municipios;  // rows of the list
    std::function<bool(const TZUReNFSeXProvider*)> DaClasse;
  } esperados[] = {
      {"proEL", 17, [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderEL*>(p) != nullptr; }},
      {"proAgili", 3,
       [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderAgili*>(p) != nullptr; }},
      {"proIPM", 93, [](const TZUReNFSeXProvider* p) { return p && typeid(*p) == typeid(TZUReNFSeProviderIPM); }},
      {"proSimple", 1,
       [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderSimple*>(p) != nullptr; }},
      {"proSoftPlan", 1,
       [](const TZUReNFSeXProvider* p) { return p && typeid(*p) == typeid(TZUReNFSeProviderSoftPlan); }},
  };
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  std::map<std::string, int> vistos;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::string& linha = registro.Linha;
    const std::vector<std::string>& campos = registro.Campos;
    if (campos.size() < 5) continue;
    for (const auto& e : esperados) {
      if (Trim(campos[3]) != e.Provedor) continue;
      SCOPED_TRACE(linha);
      EXPECT_EQ(Trim(campos[4]), "");
      // Every row reads as the one before it (no version, the same provider): the first one of
      // each provider is selected whole, through the component.
      if (vistos[e.Provedor]++ > 0) continue;
      c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
      EXPECT_EQ(c->Configuracoes().Geral().Versao(), TVersaoNFSe::ve100);
      EXPECT_TRUE(e.DaClasse(c->Provider()));
    }
  }
  for (const auto& e : esperados) EXPECT_EQ(vistos[e.Provedor], e.Municipios) << e.Provedor;
}

}  // namespace
}  // namespace tarvo::nfse::teste
