#include "nfse/providers/proprio/ProvedoresProprio.h"

#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

namespace {

using TFabrica = std::unique_ptr<TZUReNFSeProviderProprio> (*)(TZUReNFSeX*);

template <class P>
std::unique_ptr<TZUReNFSeProviderProprio> Novo(TZUReNFSeX* AOwner) {
  return std::make_unique<P>(AOwner);
}

struct TProvedorProprioInfo {
  std::string_view Nome;
  TFabrica Fabrica;
};

const TProvedorProprioInfo kProvedores[] = {
    // Nome                               Fabrica
    {"TZUReNFSeProviderPadraoNacional", &Novo<TZUReNFSeProviderPadraoNacional>},
};

}  // namespace

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, std::string_view AClasse) {
  for (const TProvedorProprioInfo& p : kProvedores) {
    if (p.Nome != AClasse) continue;
    std::unique_ptr<TZUReNFSeProviderProprio> provedor = p.Fabrica(AOwner);
    // The set-up is virtual: it runs once the object is whole, so that the provider's own runs.
    provedor->Configuracao();
    return provedor;
  }
  return nullptr;
}

}  // namespace tarvo::nfse
