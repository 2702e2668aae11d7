// Every municipality of the city table brought to its provider through the program's own
// registry, in production: which of them a user can issue from (through the national API or a
// municipal system), and why each other one cannot. The count is printed; the table of every
// city and its outcome goes to the file TARVO_CIDADES_NFSE_CSV names, when set. Another table
// than the embedded one is counted when TARVO_TABELA_CIDADES_NFSE names it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo::nfse::teste {
namespace {

using S = TSituacaoRotaNFSe;

// One city as the selection left it.
struct TCidadeContada {
  std::string Codigo, Nome, UF, Adesao;
  std::string Provedor, Versao;  // the table's
  S Situacao = S::srSemProvedor;  // of its municipal route
  std::string Motivo;
  std::vector<std::string> Faltantes;  // of the municipal route, whatever stops it first
  bool TemEnderecoDeProducao = false;  // the table's, of the city or its provider
  std::string Selecionado;  // the provider the selection installed; empty: none
  bool Nacional = false;    // the national API, as the table names it or the selection chose it
  bool Emite = false;       // a provider that issues in production is installed
  bool Automatica = false;  // the selection chose the national API for a national emitter
  bool DuasRotas = false;   // both the municipal system and the national API take its notes
  std::string Erro;         // the selection's exception
};

// The wording is shared by the CSV column and the printed summary, so both change together.
std::string NomeSituacao(S s) {
  switch (s) {
    case S::srEmite: return "emite";
    case S::srSemProvedor: return "sem provedor";
    case S::srProvedorDesconhecido: return "provedor desconhecido";
    case S::srSemClasse: return "sem classe";
    case S::srSemEndereco: return "sem endereço de produção";
    case S::srSemDadoDaCidade: return "sem namespace, ação SOAP ou parâmetro";
  }
  // Reached only by a value outside the cases above, as the switch has no default.
  return "?";
}

// Every version the provider's classes depend on: none for a single-class provider.
bool DependeDaVersao(TnfseProvedor p) {
  // The first row found for the provider decides, which relies on a provider's rows agreeing about
  // serving every version. A provider without a row counts as not depending on it.
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela())
    if (l.Provedor == p) return !l.TodasAsVersoes;
  return false;
}

// One component serves the whole count: setting a city's code makes it select again, so whatever
// is wanted of a city has to be copied into its record before the next code is set. The registry
// is installed first, because the selection takes its provider classes from there.
std::vector<TCidadeContada> ContarCidades() {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  const char* outra = std::getenv("TARVO_TABELA_CIDADES_NFSE");
  // A path that does not exist makes the component fall back on the embedded table, so a file
  // lying on the machine cannot change the count. A variable set but empty counts as unset.
  c->Configuracoes().Arquivos().SetIniServicos(outra && *outra ? outra : "/nonexistent/ZUReNFSeXServicos.ini");
  c->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  c->LerCidades();
  // A separate object, so the sections are walked and read apart from the component, which moves
  // from city to city meanwhile.
  const TZUReIniFile tabela = c->IniParams();
  std::vector<TCidadeContada> r;
  for (const std::string& secao : tabela.ReadSections()) {
    // City sections are named by their numeric code; the others, such as those of the providers,
    // are skipped here and read by name below. The cast matters because isdigit is undefined for a
    // negative char.
    if (secao.empty() || !std::isdigit(static_cast<unsigned char>(secao.front()))) continue;
    TCidadeContada k;
    k.Codigo = secao;
    k.Nome = tabela.ReadString(secao, "Nome");
    k.UF = tabela.ReadString(secao, "UF");
    k.Adesao = tabela.ReadString(secao, "AdesaoNacional");
    k.Provedor = tabela.ReadString(secao, "Provedor");
    k.Versao = tabela.ReadString(secao, "Versao");
    // A city without an address of its own still counts when its provider's section has one. The
    // check for an empty provider keeps a section without a name from being looked up.
    k.TemEnderecoDeProducao = !tabela.ReadString(secao, "ProRecepcionar").empty() ||
                              (!k.Provedor.empty() && !tabela.ReadString(k.Provedor, "ProRecepcionar").empty());
    TGeralConfNFSe& g = c->Configuracoes().Geral();
    // A city whose selection throws is recorded with its message and the count goes on; a code too
    // large for stoi is caught the same way.
    try {
      g.SetCodigoMunicipio(std::stoi(secao));
    } catch (const std::exception& e) {
      k.Erro = e.what();
    }
    k.Situacao = g.RotaMunicipal().Situacao;
    k.Motivo = g.RotaMunicipal().Motivo;
    k.Faltantes = g.RotaMunicipal().Faltantes;
    k.Automatica = k.Erro.empty() && g.RotaNacionalAutomatica();
    k.DuasRotas = k.Erro.empty() && g.DuasRotas();
    // After an exception the installed provider cannot be taken as this city's, so the record
    // keeps its defaults: nothing selected, not national, not issuing.
    if (const TZUReNFSeXProvider* p = c->Provider(); p && k.Erro.empty()) {
      k.Selecionado = g.xProvedor() + " " + VersaoNFSeToStr(g.Versao());
      k.Nacional = g.Provedor() == TnfseProvedor::proPadraoNacional;
      const std::string endereco = Trim(p->EnderecoDoMetodo(p->MetodoDeEnvio(), false));
      // An address of blanks or a lone "*" does not count as one, and an address is not enough
      // while any of the city's data is missing.
      k.Emite = !endereco.empty() && endereco != "*" && p->DadosDaCidadeFaltantes(false).empty();
    }
    r.push_back(std::move(k));
  }
  return r;
}

// Quotes only what would break a row: a "b", c becomes "a ""b"", c", and a value without comma,
// quote or line break passes unchanged.
std::string Csv(std::string v) {
  if (v.find_first_of(",\"\n") == std::string::npos) return v;
  return "\"" + StringReplace(v, "\"", "\"\"") + "\"";
}

// Does nothing unless the variable names a file. A city without a reason for its municipal route
// shows the selection's exception in that column instead.
void GravarCsv(const std::vector<TCidadeContada>& cidades) {
  const char* arquivo = std::getenv("TARVO_CIDADES_NFSE_CSV");
  if (!arquivo || !*arquivo) return;
  std::ofstream f(arquivo);
  f << "codigo_ibge,nome,uf,adesao,provedor,versao,situacao_municipal,motivo,selecionado,emite\n";
  for (const TCidadeContada& k : cidades)
    f << k.Codigo << ',' << Csv(k.Nome) << ',' << k.UF << ',' << k.Adesao << ',' << k.Provedor << ',' << k.Versao
      << ',' << NomeSituacao(k.Situacao) << ',' << Csv(k.Motivo.empty() ? k.Erro : k.Motivo) << ','
      << Csv(k.Selecionado) << ',' << (k.Emite ? "sim" : "não") << '\n';
}

// Only an empty table fails this test. The other figures are printed and not asserted, so a change
// in the table or the registry alters the output without breaking the run.
TEST(CidadesNFSe, Contagem) {
  const std::vector<TCidadeContada> cidades = ContarCidades();
  GravarCsv(cidades);
  ASSERT_FALSE(cidades.empty());

  int nacionais = 0, municipais = 0, semProvedor = 0, daTabelaMunicipal = 0;
  int nacionaisNaTabela = 0;
  std::map<S, int> porSituacao;
  std::map<std::string, int> semEnderecoPorProvedor, semDadoPorProvedor, semClassePorPar;
  int semVersao = 0, semVersaoDependente = 0;
  int emissoresNoMunicipal = 0, emissoresNoMunicipalSemEmitir = 0;
  int automaticas = 0, duasRotas = 0, semEmitirSemProvedor = 0, semEmitirMunicipais = 0;
  std::map<std::string, std::pair<int, int>> cidadesDoProvedor;  // cities, with a production address
  for (const TCidadeContada& k : cidades) {
    // The three branches are exclusive, so their counters add up to the number of cities. The
    // per-provider maps are filled in the last one only.
    if (k.Provedor.empty()) {
      ++semProvedor;
    } else if (SameText(k.Provedor, "PadraoNacional")) {
      ++nacionaisNaTabela;
    } else {
      ++daTabelaMunicipal;
      ++porSituacao[k.Situacao];
      auto& cp = cidadesDoProvedor[k.Provedor];
      ++cp.first;
      if (k.TemEnderecoDeProducao) ++cp.second;
      if (k.Situacao == S::srSemEndereco) ++semEnderecoPorProvedor[k.Provedor];
      // Counted whatever the situation, so a city lacking both address and namespace appears in
      // this list and in the one above. A blank version is shown as 1.00 here but as "(sem
      // versão)" in the list of missing classes.
      if (!k.Faltantes.empty()) ++semDadoPorProvedor[k.Provedor + " " + (k.Versao.empty() ? "1.00" : k.Versao)];
      if (k.Situacao == S::srSemClasse || k.Situacao == S::srProvedorDesconhecido)
        ++semClassePorPar[k.Provedor + " " + (k.Versao.empty() ? "(sem versão)" : k.Versao)];
      if (k.Versao.empty()) {
        ++semVersao;
        // A blank version matters only where the provider has different classes for different
        // versions.
        if (DependeDaVersao(StrToProvedor(k.Provedor))) ++semVersaoDependente;
      }
      if (k.Adesao == "emissor_nacional" && !k.Nacional) {
        ++emissoresNoMunicipal;
        if (!k.Emite) ++emissoresNoMunicipalSemEmitir;
      }
    }
    // The conditional yields the counter itself, which is then incremented. With the next line,
    // each city lands in exactly one of four counters.
    if (k.Emite) (k.Nacional ? nacionais : municipais)++;
    if (!k.Emite) (k.Provedor.empty() ? semEmitirSemProvedor : semEmitirMunicipais)++;
    if (k.Automatica) ++automaticas;
    if (k.DuasRotas) ++duasRotas;
  }
  std::set<TnfseProvedor> comCidade;
  for (const auto& [nome, n] : cidadesDoProvedor) comCidade.insert(StrToProvedor(nome));
  // Added by hand because the loop keeps national cities out of cidadesDoProvedor; without it the
  // national provider would be counted as having no city.
  comCidade.insert(TnfseProvedor::proPadraoNacional);
  // A set, since a provider with several versions has several rows and must count once.
  std::set<TnfseProvedor> construidos;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela()) construidos.insert(l.Provedor);
  int semCidade = 0;
  for (TnfseProvedor p : construidos)
    if (!comCidade.contains(p)) ++semCidade;
  int provedoresSemEndereco = 0;
  for (const auto& [nome, n] : cidadesDoProvedor)
    if (n.second == 0) ++provedoresSemEndereco;

  // Counts are negated so that an ascending sort puts the largest first and breaks ties by name: A
  // 2, B 5, C 2 comes out as "B 5, A 2, C 2".
  auto lista = [](const std::map<std::string, int>& m) {
    std::vector<std::pair<int, std::string>> v;
    for (const auto& [k, n] : m) v.push_back({-n, k});
    std::sort(v.begin(), v.end());
    std::string s;
    for (const auto& [n, k] : v) s += (s.empty() ? "" : ", ") + k + " " + std::to_string(-n);
    return s;
  };
  std::cout << "Municípios: " << cidades.size() << "\n"
            << "Emitem em produção: " << nacionais + municipais << " (" << nacionais << " pela API nacional, "
            << municipais << " por um serviço municipal)\n"
            << "Na tabela: " << nacionaisNaTabela << " do padrão nacional, " << daTabelaMunicipal
            << " de um sistema municipal, " << semProvedor << " sem provedor\n"
            << "Levados à API nacional pela seleção (emissores nacionais sem rota municipal que emita): "
            << automaticas << "; com as duas rotas: " << duasRotas << "\n"
            << "Não emitem: " << semEmitirSemProvedor + semEmitirMunicipais << " (" << semEmitirSemProvedor
            << " sem provedor e fora do emissor nacional, " << semEmitirMunicipais
            << " de um sistema municipal que não recebe)\n"
            << "Rota municipal dos " << daTabelaMunicipal << " municipais:\n";
  // Follows the order of the enumerators, and a situation no city is in has no entry, so it is
  // left out rather than shown as 0.
  for (const auto& [s, n] : porSituacao) std::cout << "  " << NomeSituacao(s) << ": " << n << "\n";
  std::cout << "  sem endereço de produção, por provedor: " << lista(semEnderecoPorProvedor) << "\n"
            << "  sem namespace, ação SOAP ou parâmetro que a classe toma da tabela (também onde falta o endereço), "
               "por provedor e versão: "
            << lista(semDadoPorProvedor) << "\n"
            << "  sem classe, por provedor e versão: " << lista(semClassePorPar) << "\n"
            << "  sem versão: " << semVersao << ", " << semVersaoDependente
            << " deles de provedores cujas classes dependem da versão\n"
            << "Emissores nacionais levados a um provedor municipal: " << emissoresNoMunicipal << ", "
            << emissoresNoMunicipalSemEmitir << " deles sem poder emitir\n"
            << "Provedores com classe e sem município: " << semCidade
            << "; com municípios e nenhum endereço de produção: " << provedoresSemEndereco << "\n";
}

}  // namespace
}  // namespace tarvo::nfse::teste
