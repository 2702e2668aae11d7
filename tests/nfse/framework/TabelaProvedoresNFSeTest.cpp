// The provider sections of the embedded city and provider table, read through the provider's own
// set-up: a city without an address of its own in an environment takes its provider's, and a
// city's own address wins.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse::teste {
namespace {

// The base provider: its set-up ends with CarregarURL, the loading every provider class runs.
class TComponenteDaTabelaEmbutida : public TZUReNFSeX {
protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return TZUReNFSeXProvider::Criar<TZUReNFSeXProvider>(this);
  }
};

class TabelaProvedoresNFSe : public ::testing::Test {
protected:
  void SetUp() override {
    // No file beside the program: the embedded table answers.
    C->Configuracoes().Arquivos().SetIniServicos("/nonexistent/ZUReNFSeXServicos.ini");
  }
  const TConfigWebServices& Cidade(int codigo) {
    C->Configuracoes().Geral().SetCodigoMunicipio(codigo);
    EXPECT_NE(C->Provider(), nullptr);
    return C->Provider()->ConfigWebServices();
  }

  std::unique_ptr<TComponenteDaTabelaEmbutida> C = TZUReDFe::Criar<TComponenteDaTabelaEmbutida>();
};

bool SecaoDeCidade(const std::string& secao) {
  return !secao.empty() && std::isdigit(static_cast<unsigned char>(secao.front()));
}

TEST_F(TabelaProvedoresNFSe, EveryProviderOfACityHasItsOwnSection) {
  C->LerCidades();
  const TZUReIniFile& ini = C->IniParams();
  int cidades = 0;
  for (const std::string& secao : ini.ReadSections()) {
    if (!SecaoDeCidade(secao)) {
      // A provider section holds addresses and nothing that would make it read as a city.
      EXPECT_FALSE(ini.ValueExists(secao, "Provedor")) << secao;
      EXPECT_FALSE(ini.ValueExists(secao, "Nome")) << secao;
      continue;
    }
    const std::string provedor = ini.ReadString(secao, "Provedor");
    if (provedor.empty()) continue;
    ++cidades;
    EXPECT_TRUE(ini.SectionExists(provedor)) << secao << " " << provedor;
  }
  EXPECT_GT(cidades, 3000);
}

TEST_F(TabelaProvedoresNFSe, ACityWithoutItsOwnAddressTakesItsProvidersAndItsOwnWins) {
  const char* const kEquiplanoPro = "https://www.esnfs.com.br:8444/enfsws/services/Enfs";
  const char* const kEquiplanoHom = "https://www.esnfs.com.br:9444/homologacaows/services/Enfs";
  const char* const kGissHom = "https://v2-ws-homologacao.giss.com.br/service-ws/nf/nfse-ws";
  const struct {
    const char* Nome;
    int Codigo;
    const char* Producao;
    const char* Homologacao;
  } casos[] = {
      // No address of its own: both environments from the provider's section.
      {"Arapoti (Equiplano)", 4101606, kEquiplanoPro, kEquiplanoHom},
      // The provider's cities share a homologation address only: production stays empty.
      {"Paulínia (Giss)", 3536505, "", kGissHom},
      // Its own addresses, also where the provider's section has another one.
      {"Goiânia (ISSNet 2.04)", 5208707, "https://nfse.issnetonline.com.br/abrasf204/goiania/nfse.asmx",
       "https://www.issnetonline.com.br/homologaabrasf/webservicenfse204/nfse.asmx"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const TConfigWebServices& ws = Cidade(caso.Codigo);
    ASSERT_NE(C->Provider(), nullptr);
    EXPECT_EQ(ws.Producao().Recepcionar, caso.Producao);
    EXPECT_EQ(ws.Homologacao().Recepcionar, caso.Homologacao);
    // The reception address serves every operation of its environment.
    EXPECT_EQ(ws.Producao().CancelarNFSe, caso.Producao);
    EXPECT_EQ(ws.Homologacao().ConsultarNFSeRps, caso.Homologacao);

    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(C->Provider()->GetWebServiceURL(TMetodo::tmConsultarLote), caso.Homologacao);
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    EXPECT_EQ(C->Provider()->GetWebServiceURL(TMetodo::tmGerar), caso.Producao);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
