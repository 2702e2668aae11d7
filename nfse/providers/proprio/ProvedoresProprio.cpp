#include "nfse/providers/proprio/ProvedoresProprio.h"

#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/proprio/ZUReNFSeProviderEL.h"
#include "nfse/providers/proprio/ZUReNFSeProviderGiap.h"
#include "nfse/providers/proprio/ZUReNFSeProviderIPM.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSCampinas.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSDSF.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSSaoPaulo.h"
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"
#include "nfse/providers/proprio/ZUReNFSeProviderRLZ.h"
#include "nfse/providers/proprio/ZUReNFSeProviderSiat.h"

namespace tarvo::nfse {

namespace {

// The factory of the rows served by class P.
template <class P>
std::unique_ptr<TZUReNFSeXProvider> NovoProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<P>(AOwner);
}

const TProvedorNFSeInfo kProvedoresProprio[] = {
    {.Classe = TClasseProprio::TZUReNFSeProviderPadraoNacional, .Fabrica = &NovoProprio<TZUReNFSeProviderPadraoNacional>},
    // The DSF layout: signed RPS texts, a lot with its totals, RPC-style operations.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSDSF,
     .Fabrica = &TZUReNFSeProviderISSDSF::New,
     .Servico = &ServicoISSDSF()},
    {.Classe = TClasseProprio::TZUReNFSeProviderISSCampinas,
     .Fabrica = &TZUReNFSeProviderISSCampinas::New,
     .Servico = &ServicoISSDSF()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSiat, .Fabrica = &TZUReNFSeProviderSiat::New, .Servico = &ServicoSiat()},
    // São Paulo: signed RPS strings and signed requests, the answers escaped in RetornoXML.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSSaoPaulo,
     .Fabrica = &TZUReNFSeProviderISSSaoPaulo::New,
     .Servico = &ServicoISSSaoPaulo(),
     .Cabecalho = TCabecalhoNFSe::Provedor},
    {.Classe = TClasseProprio::TZUReNFSeProviderEL, .Fabrica = &NovoProprio<TZUReNFSeProviderEL>},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM>},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM101, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM101>},
    // RLZ's own layout: one bare nota per call and the month's listing.
    {.Classe = TClasseProprio::TZUReNFSeProviderRLZ, .Fabrica = &TZUReNFSeProviderRLZ::New, .Servico = &ServicoRLZ()},
    // Giap and its twin Intertec: plain XML posts named by the registration and the key.
    {.Classe = TClasseProprio::TZUReNFSeProviderGiap, .Fabrica = &TZUReNFSeProviderGiap::New, .Servico = &ServicoGiap()},
    {.Classe = TClasseProprio::TZUReNFSeProviderIntertec,
     .Fabrica = &TZUReNFSeProviderIntertec::New,
     .Servico = &ServicoGiap()},
};

// The family has no generic class: a row without a factory makes nothing.
std::unique_ptr<TZUReNFSeXProvider> SemClasseDaFamilia(TZUReNFSeX*, const TProvedorNFSeInfo&) { return nullptr; }

}  // namespace

std::span<const TProvedorNFSeInfo> ProvedoresProprio() { return kProvedoresProprio; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresProprio, AClasse);
  return l ? CriarProvedorProprio(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  std::unique_ptr<TZUReNFSeXProvider> p = CriarProvedorDaLinha(AOwner, ALinha, &SemClasseDaFamilia);
  if (p) AplicarLinhaNFSe(*p, ALinha);
  return p;
}

}  // namespace tarvo::nfse
