#include "nfse/providers/proprio/ProvedoresProprio.h"

#include "nfse/providers/ctaconsult/ZUReNFSeProviderCTAConsult.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/proprio/ZUReNFSeProviderEL.h"
#include "nfse/providers/proprio/ZUReNFSeProviderIPM.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSCampinas.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSDSF.h"
#include "nfse/providers/proprio/ZUReNFSeProviderISSSaoPaulo.h"
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"
#include "nfse/providers/proprio/ZUReNFSeProviderSiat.h"
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"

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
    // CTAConsult: one note per "executar", its namespaces the city's.
    {.Classe = TClasseProprio::TZUReNFSeProviderCTAConsult,
     .Fabrica = &TZUReNFSeProviderCTAConsult::New,
     .Servico = &ServicoCTAConsult(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente},
    // SigISS: one RPS per RPC call of "urn:sigiss_ws", by version.
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS, .Fabrica = &TZUReNFSeProviderSigISS::New, .Servico = &ServicoSigISS()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS101,
     .Fabrica = &TZUReNFSeProviderSigISS101::New,
     .Servico = &ServicoSigISS()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS103,
     .Fabrica = &TZUReNFSeProviderSigISS103::New,
     .Servico = &ServicoSigISS103()},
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
