#include "nfse/providers/proprio/ProvedoresProprio.h"

#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

namespace {

using TFabrica = std::unique_ptr<TZUReNFSeProviderProprio> (*)(TZUReNFSeX*);

template <class P>
std::unique_ptr<TZUReNFSeProviderProprio> Novo(TZUReNFSeX* AOwner) {
  return TZUReNFSeXProvider::Criar<P>(AOwner);
}

struct TProvedorProprioInfo {
  std::string_view Nome;
  TFabrica Fabrica;
};

const TProvedorProprioInfo kProvedoresProprio[] = {
    // Nome                               Fabrica
    {"TZUReNFSeProviderPadraoNacional", &Novo<TZUReNFSeProviderPadraoNacional>},
};

}  // namespace

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, std::string_view AClasse) {
  for (const TProvedorProprioInfo& p : kProvedoresProprio)
    if (p.Nome == AClasse) return p.Fabrica(AOwner);
  return nullptr;
}

}  // namespace tarvo::nfse
