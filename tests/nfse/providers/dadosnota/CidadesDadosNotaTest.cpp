// The cities of the DadosNota systems reach their classes through the program's provider table:
// the nine of the public reference list that name Bauhaus through the program's city table, and
// Aspec, eISS and XTRTecnologia (which the list names for no city) through a city table made for
// the test.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

TEST(CidadesDadosNota, AsNoveDaReferenciaChegamABauhaus) {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  int cidades = 0;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::string& linha = registro.Linha;
    const std::vector<std::string>& campos = registro.Campos;
    if (campos.size() < 5 || Trim(campos[3]) != "proBauhaus") continue;
    SCOPED_TRACE(linha);
    ++cidades;
    c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
    const auto* provedor = c->Provider();
    ASSERT_NE(provedor, nullptr);
    EXPECT_EQ(typeid(*provedor), typeid(TZUReNFSeProviderBauhaus));
  }
  EXPECT_EQ(cidades, 9);
}

TEST(CidadesDadosNota, CidadesDeTesteChegamAsClasses) {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  const struct {
    int Cidade;
    const char* Provedor;
    const std::type_info& Classe;
  } casos[] = {
      {9999991, "Aspec", typeid(TZUReNFSeProviderAspec)},
      {9999992, "eISS", typeid(TZUReNFSeProvidereISS)},
      {9999993, "XTRTecnologia", typeid(TZUReNFSeProviderXTRTecnologia)},
      {9999994, "Bauhaus", typeid(TZUReNFSeProviderBauhaus)},
  };
  std::vector<std::string> tabela;
  for (const auto& c : casos)
    for (const std::string& l : {"[" + std::to_string(c.Cidade) + "]", std::string("Nome=Cidade"), std::string("UF=SP"),
                                 "Provedor=" + std::string(c.Provedor), std::string("ProRecepcionar=https://127.0.0.1/ws")})
      tabela.push_back(l);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Provedor);
    auto comp = TZUReDFe::Criar<TZUReNFSeX>();
    comp->Configuracoes().WebServices().SetParams(tabela);
    comp->Configuracoes().Geral().SetCodigoMunicipio(c.Cidade);
    const auto* provedor = comp->Provider();
    ASSERT_NE(provedor, nullptr);
    EXPECT_EQ(typeid(*provedor), c.Classe);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
