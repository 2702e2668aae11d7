// The municipalities the public reference list gives to Tecnos, SH3 and Tributus reach their
// classes through the program's city table; those of SigCorp and Saatri name no version of the
// two each provider has, and reach none until the table names it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

TEST(CidadesCabecalhosAbrasf2, MunicipiosDaReferenciaChegamAClasseOuANenhuma) {
  const struct {
    const char* Provedor;
    const char* Classe;  // none: no provider
    int Municipios;
  } esperados[] = {
      {"proTecnos", "TZUReNFSeProviderTecnos201", 20},
      {"proSH3", "TZUReNFSeProviderSH3200", 3},
      {"proTributus", "TZUReNFSeProviderTributus204", 2},
      {"proSigCorp", nullptr, 10},
      {"proSaatri", nullptr, 3},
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
      ++vistos[e.Provedor];
      c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
      const auto* p = dynamic_cast<const TZUReNFSeProviderAbrasf2Linha*>(c->Provider());
      if (!e.Classe) {
        EXPECT_EQ(c->Provider(), nullptr);
        continue;
      }
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Linha().Classe.Nome(), e.Classe);
    }
  }
  for (const auto& e : esperados) EXPECT_EQ(vistos[e.Provedor], e.Municipios) << e.Provedor;
}

}  // namespace
}  // namespace tarvo::nfse::teste
