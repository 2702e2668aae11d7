// What the settings show a city, for every row of the registry, against what the row's provider
// answers: a service shown is never one the provider refuses, and the component's settings show
// what its provider does.

#include <gtest/gtest.h>

#include <string>

#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo::nfse::teste {
namespace {

std::string NomeDaLinha(const TLinhaProvedorNFSe& l) {
  return std::string(NomesMembros(l.Provedor)[static_cast<std::size_t>(l.Provedor)]) + " " +
         std::string(l.Classe.Nome());
}

TEST(ServicosOferecidos, CadaLinhaMostraSoOQueSeuProvedorFaz) {
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela()) {
    SCOPED_TRACE(NomeDaLinha(l));
    c->SetProvedor(l.Provedor, l.TodasAsVersoes ? TVersaoNFSe::ve100 : l.Versao);
    ASSERT_NE(c->Provider(), nullptr);
    const TConfigGeral& g = c->Provider()->ConfigGeral();
    // What the settings were given: the provider's switches but the download of the print-out.
    TZUReNFSeXServicosDispobilizados mostrados;
    static_cast<TServicosDispobilizados&>(mostrados) = c->Configuracoes().Geral().ServicosDisponibilizados();
    mostrados.ObterDANFSE = g.ServicosDisponibilizados.ObterDANFSE;
    for (const TServicoDaOperacaoNFSe& s : ServicosDasOperacoesNFSe()) {
      SCOPED_TRACE(NomeServicoNFSe(s.Metodo));
      EXPECT_EQ(mostrados.*s.Servico, g.ServicosDisponibilizados.*s.Servico);
      if (g.ServicosDisponibilizados.*s.Servico) {
        EXPECT_TRUE(g.Oferecidas.Contem(s.Metodo));
      }
    }
  }
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
