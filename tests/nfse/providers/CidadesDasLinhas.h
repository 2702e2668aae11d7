#pragma once

// The city a test writes or reads a row of the registry for: one of the program's table that the
// row serves, else a city of the test's own; and that table, read once.

#include <memory>
#include <string>
#include <vector>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo::nfse::teste::linhas {

inline std::string NomeProvedor(TnfseProvedor p) { return std::string(NomesMembros(p)[static_cast<std::size_t>(p)].substr(3)); }

inline std::string TextoVersao(TVersaoNFSe v) {
  const std::string_view m = NomesMembros(v)[static_cast<std::size_t>(v)];
  return std::string(m.substr(2, 1)) + "." + std::string(m.substr(3));
}

// The city a row's requests are written for: the first of the program's table that the row
// serves (for a row of every version, the first of its provider) with a production address of
// its own or its provider's; else the first it serves at all; else none (0). A city whose own API
// is the national one is passed over.
inline int CidadeDaLinha(const TZUReIniFile& tabela, const TLinhaProvedorNFSe& l) {
  const std::string nome = NomeProvedor(l.Provedor);
  const bool doProvedor = !tabela.ReadString(nome, "ProRecepcionar", "").empty();
  int primeira = 0;
  for (const std::string& secao : tabela.ReadSections()) {
    if (secao.empty() || secao.find_first_not_of("0123456789") != std::string::npos) continue;
    if (tabela.ReadString(secao, "Provedor", "") != nome) continue;
    if (tabela.ReadString(secao, "Params", "") == "APIPropria:") continue;  // speaks the national API
    const std::string versao = tabela.ReadString(secao, "Versao", "");
    if (!l.TodasAsVersoes && (versao.empty() ? "1.00" : versao) != TextoVersao(l.Versao)) continue;
    if (doProvedor || !tabela.ReadString(secao, "ProRecepcionar", "").empty()) return std::stoi(secao);
    if (!primeira) primeira = std::stoi(secao);
  }
  return primeira;
}

// A city of the test's own, for a row no city of the table serves: the row's provider and
// version, and a production address for every operation; the namespace and SOAP action its
// provider's section does not give.
constexpr int kCidadeDoTeste = 9999999;
inline std::vector<std::string> SecaoDaCidadeDoTeste(const TZUReIniFile& tabela, const TLinhaProvedorNFSe& l) {
  const std::string nome = NomeProvedor(l.Provedor);
  std::vector<std::string> r = {"[" + std::to_string(kCidadeDoTeste) + "]", "Nome=Cidade do Teste", "UF=SP",
                                "Provedor=" + nome, "Versao=" + TextoVersao(l.Versao),
                                "ProRecepcionar=https://nfse.prefeitura.invalid/servico"};
  for (const char* chave : {"ProNameSpace", "ProXMLNameSpace", "ProSoapAction"})
    if (tabela.ReadString(nome, chave, "").empty())
      r.push_back(std::string(chave) + "=http://nfse.prefeitura.invalid/" + chave);
  return r;
}

// The program's city table, parsed and as lines, read once for a suite (the registry installed):
// each component of the suite is given the lines, not made to read the table again.
struct TTabelaDasLinhas {
  std::unique_ptr<TZUReIniFile> Cidades;
  std::shared_ptr<const std::vector<std::string>> Linhas;

  void Carregar() {
    RegistrarRecursosNFSe();
    TZUReNFSeXProviderManager::Instalar();
    auto c = TZUReDFe::Criar<TZUReNFSeX>();
    c->LerCidades();
    Cidades = std::make_unique<TZUReIniFile>(c->IniParams());
    Linhas = c->Configuracoes().WebServices().ParamsCompartilhados();
  }
  // The lines for a component of the row's provider, and in cidade a city the row serves: the
  // table's own lines, or, for a row no city of the table has, a copy with the test's city.
  std::shared_ptr<const std::vector<std::string>> LinhasDaLinha(const TLinhaProvedorNFSe& l, int& cidade) const {
    cidade = CidadeDaLinha(*Cidades, l);
    if (cidade) return Linhas;
    cidade = kCidadeDoTeste;
    auto comACidade = std::make_shared<std::vector<std::string>>(*Linhas);
    for (std::string& x : SecaoDaCidadeDoTeste(*Cidades, l)) comACidade->push_back(std::move(x));
    return comACidade;
  }
  void Liberar() {
    Cidades.reset();
    Linhas.reset();
  }
};

}  // namespace tarvo::nfse::teste::linhas
