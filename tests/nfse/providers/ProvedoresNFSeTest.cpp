// The provider table against the families' tables and the cities: what is built, what is left
// to build (printed, the to-do list of the provider work), and what is half built (a failure).

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using F = TFamiliaProvedorNFSe;

struct TTabelaFamilia {
  F Familia;
  std::span<const TProvedorNFSeInfo> Linhas;
};

std::vector<TTabelaFamilia> TabelasDasFamilias() {
  return {{F::Abrasf1, ProvedoresAbrasf1()}, {F::Abrasf2, ProvedoresAbrasf2()}, {F::Proprio, ProvedoresProprio()}};
}

// The row of a class that serves cities: in its family's table and not a test row.
const TProvedorNFSeInfo* LinhaConstruida(TClasseProvedorNFSe c) {
  for (const TTabelaFamilia& t : TabelasDasFamilias())
    if (t.Familia == c.Familia())
      if (const TProvedorNFSeInfo* l = LinhaDaClasse(t.Linhas, c); l && !l->Teste) return l;
  return nullptr;
}

std::string NomeProvedor(TnfseProvedor p) {
  return std::string(NomesMembros(p)[static_cast<std::size_t>(p)].substr(3));
}

// The providers with at least one class built.
std::set<TnfseProvedor> ProvedoresConstruidos() {
  std::set<TnfseProvedor> r;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela())
    if (LinhaConstruida(l.Classe)) r.insert(l.Provedor);
  return r;
}

TEST(ProvedoresNFSe, CadaClasseDaTabelaTemSuaLinhaOuEstaNaListaDoQueFalta) {
  const std::set<TnfseProvedor> construidos = ProvedoresConstruidos();
  std::map<F, std::set<std::string>> faltam;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela()) {
    if (LinhaConstruida(l.Classe)) continue;
    faltam[l.Classe.Familia()].insert(std::string(l.Classe.Nome()));
    // A provider half built: one of its classes has a row, this one none.
    EXPECT_FALSE(construidos.contains(l.Provedor))
        << NomeProvedor(l.Provedor) << ": " << l.Classe.Nome() << " não tem linha na tabela da família";
  }
  const char* nomes[] = {"ABRASF 1.x", "ABRASF 2.x", "leiaute próprio"};
  std::size_t total = 0;
  for (const auto& [familia, classes] : faltam) {
    std::cout << "[ classes sem linha, " << nomes[static_cast<std::size_t>(familia)] << ": " << classes.size()
              << " ]";
    for (const std::string& c : classes) std::cout << ' ' << c;
    std::cout << '\n';
    total += classes.size();
  }
  std::cout << "[ classes sem linha: " << total << " ]\n";
}

TEST(ProvedoresNFSe, CadaLinhaDasFamiliasServeUmaClasseDaTabela) {
  std::set<std::pair<F, std::string>> daTabela;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela())
    daTabela.insert({l.Classe.Familia(), std::string(l.Classe.Nome())});
  for (const TTabelaFamilia& t : TabelasDasFamilias()) {
    std::set<std::string> vistas;
    for (const TProvedorNFSeInfo& l : t.Linhas) {
      const std::string nome(l.Classe.Nome());
      SCOPED_TRACE(nome);
      // Only the family's own classes are reached through its table.
      EXPECT_EQ(l.Classe.Familia(), t.Familia);
      EXPECT_TRUE(vistas.insert(nome).second) << "duas linhas da mesma classe";
      if (!l.Teste) {
        EXPECT_TRUE(daTabela.contains({t.Familia, nome})) << "linha que nenhum provedor alcança";
      }
      // The adjustments are of the family's writer.
      const bool ajustesDaFamilia = t.Familia == F::Abrasf1   ? l.Ajustes.SaoDe<TAjusteAbrasf1>()
                                    : t.Familia == F::Abrasf2 ? l.Ajustes.SaoDe<TAjusteAbrasf2>()
                                                              : l.Ajustes.Vazio();
      EXPECT_TRUE(ajustesDaFamilia);
      EXPECT_TRUE(t.Familia == F::Abrasf2 ? l.RegrasDaNota.SaoDe<TRegraNotaAbrasf2>() : l.RegrasDaNota.Vazio());
      // The own-layout family has no generic class.
      if (t.Familia == F::Proprio) {
        EXPECT_NE(l.Fabrica, nullptr);
      }
    }
  }
}

// -- The cities --------------------------------------------------------------------------------

struct TCidade {
  std::string Origem;  // where the row was read: the section or the line
  std::string Codigo;  // the IBGE code
  std::string Provedor;
  std::string Versao;
};

// The reference list's cities that it gives an address, by IBGE code: of either environment, or
// of production only.
std::set<std::string> CidadesComEnderecoNaReferencia(bool ASoDeProducao = false) {
  std::set<std::string> r;
  std::ifstream csv(tarvo::teste::SharedPath("reference/nfse/municipios-provedores.csv"));
  std::string linha;
  std::getline(csv, linha);
  while (std::getline(csv, linha)) {
    const std::vector<std::string> campos = Split(linha, ',');
    if (campos.size() >= 7 && (!Trim(campos[5]).empty() || (!ASoDeProducao && !Trim(campos[6]).empty())))
      r.insert(Trim(campos[0]));
  }
  return r;
}

// Rows that name a layout version their built provider does not have, and so reach no class by
// design: the city's operations then refuse with "Nenhum provedor selecionado" until its row is
// settled from the city's own documentation. Each stays listed here only while the table says so.
struct TSemClasseDecidido {
  const char* Codigo;
  const char* Provedor;
  const char* Versao;
};
constexpr TSemClasseDecidido kSemClasseDecididos[] = {
    // Recife: Tiplan has a 1.00 and a 2.03 layout, no 2.01.
    {"2611606", "Tiplan", "2.01"},
    // Saatri has a 2.01 and a 2.03 layout; these rows name neither, and no source says which.
    {"2903904", "Saatri", ""},
    {"2907509", "Saatri", ""},
    {"2913903", "Saatri", ""},
    // SigCorp has a 2.03 and a 2.04 layout; these rows name neither, and no source says which.
    {"3131307", "SigCorp", ""},
    {"3145208", "SigCorp", ""},
    {"3529005", "SigCorp", ""},
    {"3530706", "SigCorp", ""},
    {"3530805", "SigCorp", ""},
    {"3554102", "SigCorp", ""},
    {"3554805", "SigCorp", ""},
    {"4113700", "SigCorp", ""},
    {"4204202", "SigCorp", ""},
    {"4315602", "SigCorp", ""},
};

const TSemClasseDecidido* SemClasseDecidido(const std::string& ACodigo, const std::string& AProvedor,
                                            const std::string& AVersao) {
  for (const TSemClasseDecidido& d : kSemClasseDecididos)
    if (ACodigo == d.Codigo && AProvedor == d.Provedor && AVersao == d.Versao) return &d;
  return nullptr;
}

// A count by name, printed with its total.
void ImprimirGrupo(const std::string& ATitulo, const std::map<std::string, int>& AContagem) {
  int total = 0;
  std::ostringstream s;
  for (const auto& [nome, n] : AContagem) {
    s << "  " << nome << ": " << n << '\n';
    total += n;
  }
  std::cout << "[ " << ATitulo << ": " << total << " ]\n" << s.str();
}

// What a city reaches: the class serving its provider and version, and an address.
class TRelatorioCidades {
public:
  explicit TRelatorioCidades(const TZUReIniFile& AIni)
      : FIni(AIni), FConstruidos(ProvedoresConstruidos()), FComEnderecoNaReferencia(CidadesComEnderecoNaReferencia()) {}

  void Conferir(const TCidade& c) {
    // A city that no source names a provider for reaches none by design: counted apart.
    if (c.Provedor.empty()) {
      ++FSemProvedor;
      return;
    }
    const TnfseProvedor p = StrToProvedor(c.Provedor);
    bool ok = false;
    const TVersaoNFSe v = StrToVersaoNFSe(ok, c.Versao.empty() ? "1.00" : c.Versao);
    const TLinhaProvedorNFSe* l = p == TnfseProvedor::proNenhum || !ok ? nullptr
                                                                        : TZUReNFSeXProviderManager::Linha(p, v);
    const bool construido = FConstruidos.contains(p);
    if (!l) {
      ++FSemClasse[c.Provedor + " " + (c.Versao.empty() ? "(sem versão: 1.00)" : c.Versao)];
      if (SemClasseDecidido(c.Codigo, c.Provedor, c.Versao)) {
        FDecididosVistos.insert(c.Codigo);
        return;
      }
      // A provider whose classes go by version reaches none for a city whose row names none: the
      // row lacks its version, listed above; the provider is not half built for it.
      EXPECT_FALSE(construido && !c.Versao.empty())
          << c.Origem << ": " << c.Provedor << " " << c.Versao << " não chega a classe nenhuma";
    } else if (!LinhaConstruida(l->Classe)) {
      ++FClasseSemLinha[std::string(l->Classe.Nome())];
      EXPECT_FALSE(construido) << c.Origem << ": " << l->Classe.Nome() << " não tem linha na tabela da família";
    }
    // The address the provider gets: the city's section's, else its provider's section's.
    if (TemEndereco(c.Codigo) || TemEndereco(c.Provedor)) return;
    ++FSemEndereco[c.Provedor];
    // No address is ever made up: a city that no source gives one is listed, and its operations
    // refuse with the framework's "Não informado a URL…". An address a source does give that
    // does not reach a built provider is a fault of the table.
    if (construido && FComEnderecoNaReferencia.contains(c.Codigo))
      ADD_FAILURE() << c.Origem << ": a lista de referência dá endereço, mas nem [" << c.Codigo << "] nem ["
                    << c.Provedor << "] o têm";
  }

  // Every row decided to reach none was met, reaching none.
  void ConferirDecididos() const {
    for (const TSemClasseDecidido& d : kSemClasseDecididos)
      EXPECT_TRUE(FDecididosVistos.contains(d.Codigo))
          << d.Codigo << " (" << d.Provedor << " " << d.Versao << ") não está mais assim na tabela: revise a lista";
  }

  void Imprimir(const std::string& ATitulo) const {
    ImprimirGrupo(ATitulo + ", provedor e versão sem classe", FSemClasse);
    ImprimirGrupo(ATitulo + ", classe ainda sem linha", FClasseSemLinha);
    ImprimirGrupo(ATitulo + ", sem endereço (nem da cidade nem do provedor)", FSemEndereco);
    std::cout << "[ " << ATitulo << ", sem provedor conhecido: " << FSemProvedor << " ]\n";
  }

private:
  bool TemEndereco(const std::string& ASecao) const {
    return !FIni.ReadString(ASecao, "ProRecepcionar", "").empty() || !FIni.ReadString(ASecao, "HomRecepcionar", "").empty();
  }

  const TZUReIniFile& FIni;
  std::set<TnfseProvedor> FConstruidos;
  std::set<std::string> FComEnderecoNaReferencia;
  std::map<std::string, int> FSemClasse;
  std::map<std::string, int> FClasseSemLinha;
  std::map<std::string, int> FSemEndereco;
  std::set<std::string> FDecididosVistos;
  int FSemProvedor = 0;
};

// The program's city table, as the component reads it.
TZUReIniFile TabelaDeCidades() {
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->LerCidades();
  TZUReIniFile ini;
  ini.SetStrings(c->Configuracoes().WebServices().Params());
  return ini;
}

bool SecaoDeCidade(const std::string& s) {
  return s.size() == 7 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Pairs of the table that no class serves and whose cities are no national emitters, so that
// nothing takes their notes: the source gives a version the provider's built classes do not
// have. Each stays listed only while the table says so, with its reason.
struct TParSemRota {
  const char* Provedor;
  const char* Versao;
};
constexpr TParSemRota kParesSemClasse[] = {
    // SmarAPD's 1.01 and 2.01 services of the public configuration; its classes are 1.00, 2.03
    // and 2.04.
    {"SmarAPD", "1.01"},
    {"SmarAPD", "2.01"},
};
// Pairs whose class takes from the table a namespace, SOAP action or parameter that no source
// gives, for cities that are no national emitters.
constexpr TParSemRota kParesSemDadoDaCidade[] = {
    // Barueri's own service: its namespace is in no source.
    {"ISSBarueri", "1.00"},
};

template <std::size_t N>
bool ParListado(const TParSemRota (&ALista)[N], const std::string& AProvedor, const std::string& AVersao) {
  for (const TParSemRota& p : ALista)
    if (AProvedor == p.Provedor && AVersao == p.Versao) return true;
  return false;
}

// Every city of the table as the selection leaves it: its provider and version reach a class and
// the class finds in the table what it takes from it, or the city goes to the national API as a
// national emitter, or the table says plainly that nothing serves it (no provider, a version no
// source gives, a pair listed above). Nothing is left for the user to find at sending time.
TEST(ProvedoresNFSe, CadaCidadeDaTabelaChegaAUmaClasseEAUmEndereco) {
  const TZUReIniFile ini = TabelaDeCidades();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  TGeralConfNFSe& g = c->Configuracoes().Geral();
  const std::set<std::string> comEnderecoNaReferencia = CidadesComEnderecoNaReferencia(true);
  std::map<std::string, int> semClasse, semDado, semEndereco, versaoDesconhecida;
  std::set<std::string> paresSemClasseVistos, paresSemDadoVistos;
  int cidades = 0, semProvedor = 0, nacionaisAutomaticas = 0;
  for (const std::string& secao : ini.ReadSections()) {
    if (!SecaoDeCidade(secao)) continue;
    ++cidades;
    SCOPED_TRACE("[" + secao + "]");
    const std::string provedor = ini.ReadString(secao, "Provedor", "");
    if (provedor.empty() || SameText(provedor, "PadraoNacional")) {
      semProvedor += provedor.empty();
      continue;
    }
    const TnfseProvedor p = StrToProvedor(provedor);
    ASSERT_NE(p, TnfseProvedor::proNenhum) << "provedor desconhecido: " << provedor;
    // A version-dependent provider never falls back to its 1.00 class for want of a version.
    const TLinhaProvedorNFSe* qualquer = TZUReNFSeXProviderManager::Linha(p, TVersaoNFSe::ve100);
    const bool dependeDaVersao = !(qualquer && qualquer->TodasAsVersoes);
    EXPECT_FALSE(dependeDaVersao && !ini.ValueExists(secao, "Versao")) << provedor << " sem Versao";

    try {
      g.SetCodigoMunicipio(std::stoi(secao));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const TRotaMunicipalNFSe& r = g.RotaMunicipal();
    const std::string par = r.Provedor + " " + r.Versao;
    nacionaisAutomaticas += g.RotaNacionalAutomatica();
    if (!r.Emite()) {
      EXPECT_EQ(g.RotaNacionalAutomatica(), g.EmissorNacional()) << par;
    }
    if (r.Situacao == TSituacaoRotaNFSe::srSemClasse) {
      // A version the program does not number ("desconhecida", where no source gives one, or
      // one of a layout it has no class for) is written as such: shown, never taken for 1.00.
      if (!r.VersaoConhecida) {
        ++versaoDesconhecida[par];
      } else {
        ++semClasse[par];
        if (!g.EmissorNacional()) {
          EXPECT_TRUE(ParListado(kParesSemClasse, r.Provedor, r.Versao)) << par << " não chega a classe nenhuma";
          paresSemClasseVistos.insert(par);
        }
      }
      continue;
    }
    // A class that takes from the table what the table leaves empty.
    if (!r.Faltantes.empty()) {
      ++semDado[par];
      if (!g.EmissorNacional()) {
        EXPECT_TRUE(ParListado(kParesSemDadoDaCidade, r.Provedor, r.Versao)) << par << ": " << r.Faltantes.front();
        paresSemDadoVistos.insert(par);
      }
    }
    if (r.Situacao == TSituacaoRotaNFSe::srSemEndereco) {
      ++semEndereco[r.Provedor];
      // No address is ever made up, but one a source gives reaches the city.
      EXPECT_FALSE(comEnderecoNaReferencia.contains(secao)) << "a lista de referência dá endereço de produção, mas a tabela não";
    }
  }
  EXPECT_GT(cidades, 5000);
  for (const TParSemRota& p : kParesSemClasse)
    EXPECT_TRUE(paresSemClasseVistos.contains(std::string(p.Provedor) + " " + p.Versao))
        << p.Provedor << " " << p.Versao << " não está mais assim na tabela: revise a lista";
  for (const TParSemRota& p : kParesSemDadoDaCidade)
    EXPECT_TRUE(paresSemDadoVistos.contains(std::string(p.Provedor) + " " + p.Versao))
        << p.Provedor << " " << p.Versao << " não está mais assim na tabela: revise a lista";
  ImprimirGrupo("tabela de cidades, provedor e versão sem classe", semClasse);
  ImprimirGrupo("tabela de cidades, versão que o programa não numera", versaoDesconhecida);
  ImprimirGrupo("tabela de cidades, sem namespace, ação ou parâmetro que a classe toma", semDado);
  ImprimirGrupo("tabela de cidades, sem endereço de produção", semEndereco);
  std::cout << "[ tabela de cidades, sem provedor conhecido: " << semProvedor << "; levadas à API nacional: "
            << nacionaisAutomaticas << " ]\n";
}

TEST(ProvedoresNFSe, CadaMunicipioDaListaDeReferenciaChegaAUmaClasseEAUmEndereco) {
  const TZUReIniFile ini = TabelaDeCidades();
  TRelatorioCidades relatorio(ini);
  std::ifstream csv(tarvo::teste::SharedPath("reference/nfse/municipios-provedores.csv"));
  ASSERT_TRUE(csv.is_open());
  std::string linha;
  std::getline(csv, linha);
  ASSERT_EQ(linha.rfind("codigo_ibge,municipio,uf,provedor,versao,url_producao,url_homologacao", 0), 0u);
  int municipios = 0;
  for (int n = 2; std::getline(csv, linha); ++n) {
    if (Trim(linha).empty()) continue;
    const std::vector<std::string> campos = Split(linha, ',');
    ASSERT_GE(campos.size(), 7u) << "linha " << n;
    ++municipios;
    std::string provedor = Trim(campos[3]);
    if (provedor.rfind("pro", 0) == 0) provedor = provedor.substr(3);
    relatorio.Conferir({"linha " + std::to_string(n) + " (" + campos[0] + ")", Trim(campos[0]), provedor, Trim(campos[4])});
  }
  EXPECT_GT(municipios, 3000);
  relatorio.ConferirDecididos();
  relatorio.Imprimir("lista de referência");
}

}  // namespace
}  // namespace tarvo::nfse::teste
