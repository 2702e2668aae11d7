// The municipalities the public reference list gives to Tecnos, SH3 and Tributus reach their
// classes through the program's city table; the list names no version of the two SigCorp and
// Saatri each have: SigCorp's reach the class of the version the table takes from the public
// configuration, Saatri's, whose version no source gives, none.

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
      {"proSigCorp", "", 10},  // by the table's version
      {"proSaatri", nullptr, 3},
  };
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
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
      const TGeralConfNFSe& g = c->Configuracoes().Geral();
      c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
      // The project's decisions may give the city another system: that one answers for it.
      if ("pro" + g.RotaMunicipal().Provedor != e.Provedor) continue;
      const auto* p = dynamic_cast<const TZUReNFSeProviderAbrasf2Linha*>(c->Provider());
      std::string classe = e.Classe ? e.Classe : "";
      if (e.Classe && classe.empty()) {
        const std::string& v = g.RotaMunicipal().Versao;
        classe = v == "2.03" ? "TZUReNFSeProviderSigCorp203" : v == "2.04" ? "TZUReNFSeProviderSigCorp204" : "";
        ASSERT_FALSE(classe.empty()) << v;
      }
      if (classe.empty()) {
        EXPECT_EQ(c->Provider(), nullptr);
        continue;
      }
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Linha().Classe.Nome(), classe);
    }
  }
  for (const auto& e : esperados) EXPECT_EQ(vistos[e.Provedor], e.Municipios) << e.Provedor;
}

}  // namespace
}  // namespace tarvo::nfse::teste
