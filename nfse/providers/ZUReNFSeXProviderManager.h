#pragma once

// Provider selection: the one table that turns the configured provider and layout version into
// a provider class, and the family that builds objects of that class. A class is an
// enumerator of its family's class list (ProvedorNFSeInfo.h), so the table cannot name a class
// that does not exist, and its family is the list it belongs to; the family's table holds the
// class's row, keyed by the same enumerator. A single-class provider
// serves every version; a version-dependent one serves only the versions of its rows. A pair
// without a row, or whose family holds no such class yet, gets no provider: the component's
// operations then refuse to run ("Nenhum provedor selecionado").

#include <functional>
#include <memory>
#include <span>

#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;

// A family's factory: a new provider of the class, built whole for the component, or none when
// the family holds no row of the class. A factory written for class names takes the class as its
// name.
using TCriadorFamiliaNFSe = std::function<std::unique_ptr<TZUReNFSeXProvider>(TZUReNFSeX* AOwner,
                                                                            TClasseProvedorNFSe AClasse)>;

struct TLinhaProvedorNFSe {
  TnfseProvedor Provedor;
  bool TodasAsVersoes;  // a single-class provider: Versao is not looked at
  TVersaoNFSe Versao;
  TClasseProvedorNFSe Classe;  // its family: Classe.Familia()
};

class TZUReNFSeXProviderManager {
public:
  // A new provider for the component's Geral.Provedor in Geral.Versao; none when no class
  // serves the pair, or when the city's version is one the program does not number and the
  // provider's classes depend on it.
  static std::unique_ptr<TZUReNFSeXProvider> GetProvider(TZUReNFSeX& ZUReNFSe);
  // The row serving the pair; none for a pair without one (proNenhum included).
  static const TLinhaProvedorNFSe* Linha(TnfseProvedor AProvedor, TVersaoNFSe AVersao);
  static std::span<const TLinhaProvedorNFSe> Tabela();

  // The factory of a family (none empties the slot). The slots start as the families' own
  // factories where a family has been wired in (ZUReNFSeXProviderManager.cpp), else empty.
  static void DefinirCriadorFamilia(TFamiliaProvedorNFSe AFamilia, TCriadorFamiliaNFSe ACriador);
  static TCriadorFamiliaNFSe CriadorFamilia(TFamiliaProvedorNFSe AFamilia);

  // Makes this selection the one every NFS-e component uses; the program calls it once at
  // start-up.
  static void Instalar();
};

}  // namespace tarvo::nfse
