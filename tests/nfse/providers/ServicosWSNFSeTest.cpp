// The service table: one row a web-service client, keyed by its class name, and every provider of
// the registry calling through a row of it.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ServicosWSNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo::nfse::teste {
namespace {

// Every key once; a key is found again by its name and leads to its own service.
TEST(ServicosWSNFSe, CadaNomeEUmaLinhaSo) {
  std::set<std::string_view> nomes;
  for (const TLinhaServicoWSNFSe& l : ServicosWSNFSe()) {
    SCOPED_TRACE(std::string(l.Nome));
    EXPECT_TRUE(nomes.insert(l.Nome).second);
    EXPECT_EQ(LinhaServicoWSNFSe(l.Nome), &l);
    const TLinhaServicoWSNFSe* primeira = LinhaServicoWSNFSe(&l.Servico());
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(&primeira->Servico(), &l.Servico());
  }
  EXPECT_EQ(LinhaServicoWSNFSe("TZUReNFSeXWebserviceInexistente"), nullptr);
  EXPECT_EQ(LinhaServicoWSNFSe(static_cast<const TServicoWSNFSe*>(nullptr)), nullptr);
}

// The client a provider class is documented with carries the class's name after
// "TZUReNFSeXWebservice" ("TZUReNFSeProviderEL204" calls through "TZUReNFSeXWebserviceEL204").
std::string NomeDoCliente(const TLinhaProvedorNFSe& l) {
  const std::string_view classe = l.Classe.Nome();
  constexpr std::string_view kPrefixo = "TZUReNFSeProvider";
  return "TZUReNFSeXWebservice" + std::string(classe.substr(kPrefixo.size()));
}

// Every row of the registry, set up for its provider and version: the service it calls through is
// a row of the table, and the row named after its class, where there is one, is that service.
TEST(ServicosWSNFSe, CadaProvedorResolveParaSuaLinha) {
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  int comNome = 0;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela()) {
    SCOPED_TRACE(std::string(l.Classe.Nome()));
    c->SetProvedor(l.Provedor, l.TodasAsVersoes ? TVersaoNFSe::ve100 : l.Versao);
    ASSERT_NE(c->Provider(), nullptr);
    const TServicoWSNFSe* servico = c->Provider()->ServicoWS();
    const TLinhaServicoWSNFSe* doNome = LinhaServicoWSNFSe(NomeDoCliente(l));
    if (doNome) ++comNome;
    if (!servico) {
      // A provider that makes its own client (the national API) has the row of its name.
      EXPECT_NE(doNome, nullptr);
      continue;
    }
    EXPECT_NE(LinhaServicoWSNFSe(servico), nullptr);
    if (doNome) {
      EXPECT_EQ(&doNome->Servico(), servico) << doNome->Nome;
    }
  }
  // Most classes are documented with a client of their own name; the others share their
  // family's or another version's.
  EXPECT_GT(comNome, 150);
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
