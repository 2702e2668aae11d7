// The municipalities the public reference list gives to providers of the family reach, through
// the program's city table, the class of their provider: every row of the list that names one of
// them, one component set to each city in turn. (Every municipal row that reaches no class is
// listed by the registry test, ProvedoresNFSeTest.)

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

TEST(CidadesAbrasf2, MunicipiosDaReferenciaChegamAClasseDoProvedor) {
  using C2 = TClasseAbrasf2;
  const std::map<std::string, TClasseProvedorNFSe> esperadas = {
      {"proGiss", C2::TZUReNFSeProviderGiss204},         {"proISSVitoria", C2::TZUReNFSeProviderISSVitoria200},
      {"proProdata", C2::TZUReNFSeProviderProdata201},   {"proMegaSoft", C2::TZUReNFSeProviderMegaSoft200},
      {"proSiapNet", C2::TZUReNFSeProviderSiapNet200},   {"proSystemPro", C2::TZUReNFSeProviderSystemPro201},
      {"proCoplan", C2::TZUReNFSeProviderCoplan201},     {"proDigifred", C2::TZUReNFSeProviderDigifred200},
      {"proModernizacaoPublica", C2::TZUReNFSeProviderModernizacaoPublica202},
      {"proDesenvolve", C2::TZUReNFSeProviderDesenvolve203},
      {"proLibre", C2::TZUReNFSeProviderLibre204},
      {"proeReceita", C2::TZUReNFSeProvidereReceita202},
      {"proNotaInteligente", C2::TZUReNFSeProviderNotaInteligente200},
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
    const auto esperada = esperadas.find(Trim(campos[3]));
    if (esperada == esperadas.end()) continue;
    SCOPED_TRACE(linha);
    ++vistos[esperada->first];
    c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
    // The project's decisions may give the city another system: that one answers for it.
    if ("pro" + c->Configuracoes().Geral().RotaMunicipal().Provedor != esperada->first) continue;
    EXPECT_EQ("pro" + c->Configuracoes().Geral().xProvedor(), esperada->first);
    const auto* p = dynamic_cast<const TZUReNFSeProviderAbrasf2Linha*>(c->Provider());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Linha().Classe.Nome(), esperada->second.Nome());
  }
  for (const auto& [provedor, classe] : esperadas) EXPECT_GT(vistos[provedor], 0) << provedor;
}

// fintelISS's classes go by the layout version, which no source gives for Juiz de Fora (its row
// says "desconhecida"): it reaches no class until its version is set, and then the version's.
TEST(CidadesAbrasf2, fintelISSChegaAClasseSoComAVersao) {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  const int juizDeFora = 3136702;
  c->Configuracoes().Geral().SetCodigoMunicipio(juizDeFora);
  EXPECT_EQ(c->Configuracoes().Geral().xProvedor(), "fintelISS");
  EXPECT_EQ(c->Provider(), nullptr);
  using C2 = TClasseAbrasf2;
  const struct {
    const char* Versao;
    TClasseProvedorNFSe Classe;
  } versoes[] = {{"2.00", C2::TZUReNFSeProviderfintelISS200},
                 {"2.02", C2::TZUReNFSeProviderfintelISS202},
                 {"2.04", C2::TZUReNFSeProviderfintelISS204}};
  for (const auto& v : versoes) {
    SCOPED_TRACE(v.Versao);
    // A component of its own: one that has read a city table keeps it.
    auto comVersao = TZUReDFe::Criar<TZUReNFSeX>();
    comVersao->Configuracoes().WebServices().SetParams(
        {"[3136702]", "Nome=Juiz de Fora", "UF=MG", "Provedor=fintelISS", std::string("Versao=") + v.Versao});
    comVersao->Configuracoes().Geral().SetCodigoMunicipio(juizDeFora);
    const auto* p = dynamic_cast<const TZUReNFSeProviderAbrasf2Linha*>(comVersao->Provider());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Linha().Classe.Nome(), v.Classe.Nome());
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
