#include "nfse/providers/ZUReNFSeXProviderManager.h"

#include <array>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/proprio/ProvedoresProprio.h"

namespace tarvo::nfse {

namespace {

using P = TnfseProvedor;
using V = TVersaoNFSe;
using F = TFamiliaProvedorNFSe;

// Written where a row serves every version of its provider.
constexpr bool kTodas = true;

// A row of every version, or of one.
constexpr TLinhaProvedorNFSe L(P p, bool, const char* c, F f) { return {p, true, V::ve100, c, f}; }
constexpr TLinhaProvedorNFSe L(P p, V v, const char* c, F f) { return {p, false, v, c, f}; }

// clang-format off
constexpr TLinhaProvedorNFSe kClassesProvedores[] = {
    // provider, version (kTodas: every one), class, family
    L(P::proABase, kTodas, "TZUReNFSeProviderABase201", F::Abrasf2),
    L(P::proAdm, kTodas, "TZUReNFSeProviderAdm201", F::Abrasf2),
    L(P::proADPM, kTodas, "TZUReNFSeProviderADPM203", F::Abrasf2),
    L(P::proAEG, kTodas, "TZUReNFSeProviderAEG202", F::Abrasf2),
    L(P::proAsten, kTodas, "TZUReNFSeProviderAsten202", F::Abrasf2),
    L(P::proCenti, kTodas, "TZUReNFSeProviderCenti202", F::Abrasf2),
    L(P::proCitta, kTodas, "TZUReNFSeProviderCitta203", F::Abrasf2),
    L(P::proCoplan, kTodas, "TZUReNFSeProviderCoplan201", F::Abrasf2),
    L(P::proDataSmart, kTodas, "TZUReNFSeProviderDataSmart202", F::Abrasf2),
    L(P::proDeISS, kTodas, "TZUReNFSeProviderDeISS203", F::Abrasf2),
    L(P::proDesenvolve, kTodas, "TZUReNFSeProviderDesenvolve203", F::Abrasf2),
    L(P::proDigifred, kTodas, "TZUReNFSeProviderDigifred200", F::Abrasf2),
    L(P::proElmar, kTodas, "TZUReNFSeProviderElmar202", F::Abrasf2),
    L(P::proEloTech, kTodas, "TZUReNFSeProviderEloTech203", F::Abrasf2),
    L(P::proeReceita, kTodas, "TZUReNFSeProvidereReceita202", F::Abrasf2),
    L(P::proFiorilli, kTodas, "TZUReNFSeProviderFiorilli200", F::Abrasf2),
    L(P::proFisco, kTodas, "TZUReNFSeProviderFisco203", F::Abrasf2),
    L(P::proFuturize, kTodas, "TZUReNFSeProviderFuturize202", F::Abrasf2),
    L(P::proGestaoISS, kTodas, "TZUReNFSeProviderGestaoISS202", F::Abrasf2),
    L(P::proGiss, kTodas, "TZUReNFSeProviderGiss204", F::Abrasf2),
    L(P::proiiBrasil, kTodas, "TZUReNFSeProvideriiBrasil204", F::Abrasf2),
    L(P::proIsaneto, kTodas, "TZUReNFSeProviderIsaneto203", F::Abrasf2),
    L(P::proISSCamacari, kTodas, "TZUReNFSeProviderISSCamacari201", F::Abrasf2),
    L(P::proISSDigital, kTodas, "TZUReNFSeProviderISSDigital200", F::Abrasf2),
    L(P::proISSe, kTodas, "TZUReNFSeProviderISSe201", F::Abrasf2),
    L(P::proISSGoiania, kTodas, "TZUReNFSeProviderISSGoiania200", F::Abrasf2),
    L(P::proISSJoinville, kTodas, "TZUReNFSeProviderISSJoinville204", F::Abrasf2),
    L(P::proISSLegal, kTodas, "TZUReNFSeProviderISSLegal203", F::Abrasf2),
    L(P::proISSPortoVelho, kTodas, "TZUReNFSeProviderISSPortoVelho200", F::Abrasf2),
    L(P::proISSVitoria, kTodas, "TZUReNFSeProviderISSVitoria200", F::Abrasf2),
    L(P::proLibre, kTodas, "TZUReNFSeProviderLibre204", F::Abrasf2),
    L(P::proLink3, kTodas, "TZUReNFSeProviderLink3200", F::Abrasf2),
    L(P::proMegaSoft, kTodas, "TZUReNFSeProviderMegaSoft200", F::Abrasf2),
    L(P::proMitra, kTodas, "TZUReNFSeProviderMitra200", F::Abrasf2),
    L(P::proModernizacaoPublica, kTodas, "TZUReNFSeProviderModernizacaoPublica202", F::Abrasf2),
    L(P::proNEAInformatica, kTodas, "TZUReNFSeProviderNEAInformatica200", F::Abrasf2),
    L(P::proNotaInteligente, kTodas, "TZUReNFSeProviderNotaInteligente200", F::Abrasf2),
    L(P::proProdata, kTodas, "TZUReNFSeProviderProdata201", F::Abrasf2),
    L(P::proPRODAUB, kTodas, "TZUReNFSeProviderPRODAUB204", F::Abrasf2),
    L(P::proPublicSoft, kTodas, "TZUReNFSeProviderPublicSoft203", F::Abrasf2),
    L(P::proSafeWeb, kTodas, "TZUReNFSeProviderSafeWeb200", F::Abrasf2),
    L(P::proSH3, kTodas, "TZUReNFSeProviderSH3200", F::Abrasf2),
    L(P::proSiam, kTodas, "TZUReNFSeProviderSiam200", F::Abrasf2),
    L(P::proSiapNet, kTodas, "TZUReNFSeProviderSiapNet200", F::Abrasf2),
    L(P::proSiapSistemas, kTodas, "TZUReNFSeProviderSiapSistemas203", F::Abrasf2),
    L(P::proSigep, kTodas, "TZUReNFSeProviderSigep200", F::Abrasf2),
    L(P::proSintese, kTodas, "TZUReNFSeProviderSintese204", F::Abrasf2),
    L(P::proSisPMJP, kTodas, "TZUReNFSeProviderSisPMJP202", F::Abrasf2),
    L(P::proSistemas4R, kTodas, "TZUReNFSeProvider4R200", F::Abrasf2),
    L(P::proSSInformatica, kTodas, "TZUReNFSeProviderSSInformatica203", F::Abrasf2),
    L(P::proSudoeste, kTodas, "TZUReNFSeProviderSudoeste202", F::Abrasf2),
    L(P::proSysISS, kTodas, "TZUReNFSeProviderSysISS202", F::Abrasf2),
    L(P::proSystemPro, kTodas, "TZUReNFSeProviderSystemPro201", F::Abrasf2),
    L(P::proTcheInfo, kTodas, "TZUReNFSeProviderTcheInfo204", F::Abrasf2),
    L(P::proTecnos, kTodas, "TZUReNFSeProviderTecnos201", F::Abrasf2),
    L(P::proTributus, kTodas, "TZUReNFSeProviderTributus204", F::Abrasf2),
    L(P::proVirtual, kTodas, "TZUReNFSeProviderVirtual202", F::Abrasf2),
    L(P::proBHISS, kTodas, "TZUReNFSeProviderBHISS", F::Abrasf1),
    L(P::proCIGA, kTodas, "TZUReNFSeProviderCIGA", F::Abrasf1),
    L(P::proContass, kTodas, "TZUReNFSeProviderContass", F::Abrasf1),
    L(P::proFISSLex, kTodas, "TZUReNFSeProviderFISSLex", F::Abrasf1),
    L(P::progeNFe, kTodas, "TZUReNFSeProvidergeNFe", F::Abrasf1),
    L(P::proGinfes, kTodas, "TZUReNFSeProviderGinfes", F::Abrasf1),
    L(P::proGovBR, kTodas, "TZUReNFSeProviderGovBr", F::Abrasf1),
    L(P::proHorus, kTodas, "TZUReNFSeProviderHorus", F::Abrasf1),
    L(P::proISSCuritiba, kTodas, "TZUReNFSeProviderISSCuritiba", F::Abrasf1),
    L(P::proISSFortaleza, kTodas, "TZUReNFSeProviderISSFortaleza", F::Abrasf1),
    L(P::proISSIntel, kTodas, "TZUReNFSeProviderISSIntel", F::Abrasf1),
    L(P::proISSNatal, kTodas, "TZUReNFSeProviderISSNatal", F::Abrasf1),
    L(P::proISSRecife, kTodas, "TZUReNFSeProviderISSRecife", F::Abrasf1),
    L(P::proISSRio, kTodas, "TZUReNFSeProviderISSRio", F::Abrasf1),
    L(P::proISSSalvador, kTodas, "TZUReNFSeProviderISSSalvador", F::Abrasf1),
    L(P::proISSSJP, kTodas, "TZUReNFSeProviderISSSJP", F::Abrasf1),
    L(P::proKalana, kTodas, "TZUReNFSeProviderKalana", F::Abrasf1),
    L(P::proLexsom, kTodas, "TZUReNFSeProviderLexsom", F::Abrasf1),
    L(P::proMetropolisWeb, kTodas, "TZUReNFSeProviderMetropolisWeb", F::Abrasf1),
    L(P::proNFEletronica, kTodas, "TZUReNFSeProviderNFEletronica", F::Abrasf1),
    L(P::proNFSeBrasil, kTodas, "TZUReNFSeProviderNFSeBrasil", F::Abrasf1),
    L(P::proPublica, kTodas, "TZUReNFSeProviderPublica", F::Abrasf1),
    L(P::proSpeedGov, kTodas, "TZUReNFSeProviderSpeedGov", F::Abrasf1),
    L(P::proThema, kTodas, "TZUReNFSeProviderThema", F::Abrasf1),
    L(P::proPadraoNacional, kTodas, "TZUReNFSeProviderPadraoNacional", F::Proprio),
    L(P::proAgili, kTodas, "TZUReNFSeProviderAgili", F::Proprio),
    L(P::proAspec, kTodas, "TZUReNFSeProviderAspec", F::Proprio),
    L(P::proAssessorPublico, kTodas, "TZUReNFSeProviderAssessorPublico", F::Proprio),
    L(P::proBauhaus, kTodas, "TZUReNFSeProviderBauhaus", F::Proprio),
    L(P::proConam, kTodas, "TZUReNFSeProviderConam", F::Proprio),
    L(P::proCTA, kTodas, "TZUReNFSeProviderCTA200", F::Proprio),
    L(P::proCTAConsult, kTodas, "TZUReNFSeProviderCTAConsult", F::Proprio),
    L(P::proeGoverneISS, kTodas, "TZUReNFSeProvidereGoverneISS", F::Proprio),
    L(P::proeISS, kTodas, "TZUReNFSeProvidereISS", F::Proprio),
    L(P::proEquiplano, kTodas, "TZUReNFSeProviderEquiplano", F::Proprio),
    L(P::proFacundo, kTodas, "TZUReNFSeProviderFacundo", F::Proprio),
    L(P::proFGMaiss, kTodas, "TZUReNFSeProviderFGMaiss", F::Proprio),
    L(P::proGeisWeb, kTodas, "TZUReNFSeProviderGeisWeb", F::Proprio),
    L(P::proGoverna, kTodas, "TZUReNFSeProviderGoverna", F::Proprio),
    L(P::proIntertec, kTodas, "TZUReNFSeProviderIntertec", F::Proprio),
    L(P::proISSBarueri, kTodas, "TZUReNFSeProviderISSBarueri", F::Proprio),
    L(P::proISSCambe, kTodas, "TZUReNFSeProviderISSCambe", F::Proprio),
    L(P::proISSDSF, kTodas, "TZUReNFSeProviderISSDSF", F::Proprio),
    L(P::proISSLencois, kTodas, "TZUReNFSeProviderISSLencois", F::Proprio),
    L(P::proISSMap, kTodas, "TZUReNFSeProviderISSMap", F::Proprio),
    L(P::proISSSaoPaulo, kTodas, "TZUReNFSeProviderISSSaoPaulo", F::Proprio),
    L(P::proPrescon, kTodas, "TZUReNFSeProviderPrescon", F::Proprio),
    L(P::proPriMax, kTodas, "TZUReNFSeProviderPriMax", F::Proprio),
    L(P::proSam, kTodas, "TZUReNFSeProviderSam", F::Proprio),
    L(P::proSiappa, kTodas, "TZUReNFSeProviderSiappa", F::Proprio),
    L(P::proSiat, kTodas, "TZUReNFSeProviderSiat", F::Proprio),
    L(P::proSigISSWeb, kTodas, "TZUReNFSeProviderSigISSWeb", F::Proprio),
    L(P::proSimple, kTodas, "TZUReNFSeProviderSimple", F::Proprio),
    L(P::proSmart4, kTodas, "TZUReNFSeProviderSmart4", F::Proprio),
    L(P::proSoftPlan, kTodas, "TZUReNFSeProviderSoftPlan", F::Proprio),
    L(P::proWebFisco, kTodas, "TZUReNFSeProviderWebFisco", F::Proprio),
    L(P::proXTRTecnologia, kTodas, "TZUReNFSeProviderXTRTecnologia", F::Proprio),
    L(P::proAbaco, V::ve100, "TZUReNFSeProviderAbaco", F::Abrasf1),
    L(P::proAbaco, V::ve101, "TZUReNFSeProviderAbaco101", F::Abrasf1),
    L(P::proAbaco, V::ve204, "TZUReNFSeProviderAbaco204", F::Abrasf2),
    L(P::proActcon, V::ve201, "TZUReNFSeProviderActcon201", F::Abrasf2),
    L(P::proActcon, V::ve202, "TZUReNFSeProviderActcon202", F::Abrasf2),
    L(P::proBetha, V::ve100, "TZUReNFSeProviderBetha", F::Abrasf1),
    L(P::proBetha, V::ve202, "TZUReNFSeProviderBetha202", F::Abrasf2),
    L(P::proDBSeller, V::ve100, "TZUReNFSeProviderDBSeller", F::Abrasf1),
    L(P::proDBSeller, V::ve204, "TZUReNFSeProviderDBSeller204", F::Abrasf2),
    L(P::proDSF, V::ve100, "TZUReNFSeProviderDSF", F::Abrasf1),
    L(P::proDSF, V::ve200, "TZUReNFSeProviderDSF200", F::Abrasf2),
    L(P::proDSF, V::ve203, "TZUReNFSeProviderDSF203", F::Abrasf2),
    L(P::proEL, V::ve100, "TZUReNFSeProviderEL", F::Proprio),
    L(P::proEL, V::ve204, "TZUReNFSeProviderEL204", F::Abrasf2),
    L(P::proEtherium, V::ve203, "TZUReNFSeProviderEtherium203", F::Abrasf2),
    L(P::proEtherium, V::ve204, "TZUReNFSeProviderEtherium204", F::Abrasf2),
    L(P::profintelISS, V::ve200, "TZUReNFSeProviderfintelISS200", F::Abrasf2),
    L(P::profintelISS, V::ve202, "TZUReNFSeProviderfintelISS202", F::Abrasf2),
    L(P::profintelISS, V::ve204, "TZUReNFSeProviderfintelISS204", F::Abrasf2),
    L(P::proGiap, V::ve100, "TZUReNFSeProviderGiap", F::Proprio),
    L(P::proGiap, V::ve101, "TZUReNFSeProviderGiap101", F::Abrasf1),
    L(P::proGovDigital, V::ve200, "TZUReNFSeProviderGovDigital200", F::Abrasf2),
    L(P::proGovDigital, V::ve201, "TZUReNFSeProviderGovDigital201", F::Abrasf2),
    L(P::proInfisc, V::ve100, "TZUReNFSeProviderInfisc", F::Proprio),
    L(P::proInfisc, V::ve101, "TZUReNFSeProviderInfisc101", F::Proprio),
    L(P::proInfisc, V::ve201, "TZUReNFSeProviderInfisc201", F::Abrasf2),
    L(P::proInfisc, V::ve203, "TZUReNFSeProviderInfisc203", F::Abrasf2),
    L(P::proIPM, V::ve100, "TZUReNFSeProviderIPM", F::Proprio),
    L(P::proIPM, V::ve101, "TZUReNFSeProviderIPM101", F::Proprio),
    L(P::proIPM, V::ve204, "TZUReNFSeProviderIPM204", F::Abrasf2),
    L(P::proISSCampinas, V::ve100, "TZUReNFSeProviderISSCampinas", F::Proprio),
    L(P::proISSCampinas, V::ve203, "TZUReNFSeProviderISSCampinas203", F::Abrasf2),
    L(P::proISSNet, V::ve100, "TZUReNFSeProviderISSNet", F::Abrasf1),
    L(P::proISSNet, V::ve204, "TZUReNFSeProviderISSNet204", F::Abrasf2),
    L(P::proPronim, V::ve100, "TZUReNFSeProviderPronim", F::Abrasf1),
    L(P::proPronim, V::ve202, "TZUReNFSeProviderPronim202", F::Abrasf2),
    L(P::proPronim, V::ve203, "TZUReNFSeProviderPronim203", F::Abrasf2),
    L(P::proRLZ, V::ve100, "TZUReNFSeProviderRLZ", F::Proprio),
    L(P::proRLZ, V::ve203, "TZUReNFSeProviderRLZ203", F::Abrasf2),
    L(P::proSaatri, V::ve201, "TZUReNFSeProviderSaatri201", F::Abrasf2),
    L(P::proSaatri, V::ve203, "TZUReNFSeProviderSaatri203", F::Abrasf2),
    L(P::proSigCorp, V::ve203, "TZUReNFSeProviderSigCorp203", F::Abrasf2),
    L(P::proSigCorp, V::ve204, "TZUReNFSeProviderSigCorp204", F::Abrasf2),
    L(P::proSigISS, V::ve100, "TZUReNFSeProviderSigISS", F::Proprio),
    L(P::proSigISS, V::ve101, "TZUReNFSeProviderSigISS101", F::Proprio),
    L(P::proSigISS, V::ve103, "TZUReNFSeProviderSigISS103", F::Proprio),
    L(P::proSilTecnologia, V::ve100, "TZUReNFSeProviderSilTecnologia", F::Abrasf1),
    L(P::proSilTecnologia, V::ve203, "TZUReNFSeProviderSilTecnologia203", F::Abrasf2),
    L(P::proSimplISS, V::ve100, "TZUReNFSeProviderSimplISS", F::Abrasf1),
    L(P::proSimplISS, V::ve203, "TZUReNFSeProviderSimplISS203", F::Abrasf2),
    L(P::proSmarAPD, V::ve100, "TZUReNFSeProviderSmarAPD", F::Proprio),
    L(P::proSmarAPD, V::ve203, "TZUReNFSeProviderSmarAPD203", F::Abrasf2),
    L(P::proSmarAPD, V::ve204, "TZUReNFSeProviderSmarAPD204", F::Abrasf2),
    L(P::proTinus, V::ve100, "TZUReNFSeProviderTinus", F::Abrasf1),
    L(P::proTinus, V::ve101, "TZUReNFSeProviderTinus", F::Abrasf1),
    L(P::proTinus, V::ve102, "TZUReNFSeProviderTinus102", F::Abrasf1),
    L(P::proTiplan, V::ve100, "TZUReNFSeProviderTiplan", F::Abrasf1),
    L(P::proTiplan, V::ve203, "TZUReNFSeProviderTiplan203", F::Abrasf2),
    L(P::proVersaTecnologia, V::ve200, "TZUReNFSeProviderVersaTecnologia200", F::Abrasf2),
    L(P::proVersaTecnologia, V::ve201, "TZUReNFSeProviderVersaTecnologia201", F::Abrasf2),
    L(P::proVersaTecnologia, V::ve202, "TZUReNFSeProviderVersaTecnologia202", F::Abrasf2),
    L(P::proWebISS, V::ve100, "TZUReNFSeProviderWebISS", F::Abrasf1),
    L(P::proWebISS, V::ve202, "TZUReNFSeProviderWebISS202", F::Abrasf2),
};
// clang-format on

// The families' factories, one slot per family in the order of TFamiliaProvedorNFSe. A family
// answers none for a class it does not hold yet; an emptied slot (tests) reaches none of its
// classes.
std::array<TCriadorFamiliaNFSe, 3> gCriadores = {&CriarProvedorAbrasf1, &CriarProvedorAbrasf2, &CriarProvedorProprio};

std::unique_ptr<TZUReNFSeXProvider> CriarPelaTabela(TZUReNFSeX& c) { return TZUReNFSeXProviderManager::GetProvider(c); }

}  // namespace

std::span<const TLinhaProvedorNFSe> TZUReNFSeXProviderManager::Tabela() { return kClassesProvedores; }

const TLinhaProvedorNFSe* TZUReNFSeXProviderManager::Linha(TnfseProvedor AProvedor, TVersaoNFSe AVersao) {
  for (const TLinhaProvedorNFSe& l : Tabela())
    if (l.Provedor == AProvedor && (l.TodasAsVersoes || l.Versao == AVersao)) return &l;
  return nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeXProviderManager::GetProvider(TZUReNFSeX& ZUReNFSe) {
  const TGeralConfNFSe& g = ZUReNFSe.Configuracoes().Geral();
  const TLinhaProvedorNFSe* l = Linha(g.Provedor(), g.Versao());
  if (!l) return nullptr;
  TCriadorFamiliaNFSe criar = CriadorFamilia(l->Familia);
  return criar ? criar(&ZUReNFSe, l->Classe) : nullptr;
}

void TZUReNFSeXProviderManager::DefinirCriadorFamilia(TFamiliaProvedorNFSe AFamilia, TCriadorFamiliaNFSe ACriador) {
  gCriadores[static_cast<std::size_t>(AFamilia)] = ACriador;
}

TCriadorFamiliaNFSe TZUReNFSeXProviderManager::CriadorFamilia(TFamiliaProvedorNFSe AFamilia) {
  return gCriadores[static_cast<std::size_t>(AFamilia)];
}

void TZUReNFSeXProviderManager::Instalar() { DefinirCriadorDeProvedores(&CriarPelaTabela); }

}  // namespace tarvo::nfse
