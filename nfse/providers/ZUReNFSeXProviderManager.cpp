/*
 * Chooses the provider class for the provider and version configured in a component and has the
 * class's family create it. The configuration leads to a row of the constant table, the row's
 * class tells its family, and the family picks the factory in an array of three slots. That array
 * is the only state that changes: replacing a slot affects every later creation in the process,
 * and no lock guards it. Instalar connects this path to the framework's creation hook, while
 * GetProvider can also be called directly.
 */
#include "nfse/providers/ZUReNFSeXProviderManager.h"

#include <array>
#include <utility>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/proprio/ProvedoresProprio.h"

namespace tarvo::nfse {

namespace {

using P = TnfseProvedor;
using V = TVersaoNFSe;
using C1 = TClasseAbrasf1;
using C2 = TClasseAbrasf2;
using CP = TClasseProprio;

// Written where a row serves every version of its provider.
constexpr bool kTodas = true;

// A row of every version, or of one.
constexpr TLinhaProvedorNFSe L(P p, bool, TClasseProvedorNFSe c) { return {p, true, V::ve100, c}; }
// The type of the second argument picks the overload: kTodas is a bool, V::ve202 a TVersaoNFSe.
// This form stores false in TodasAsVersoes, so Linha compares the version. In the other form ve100
// merely fills the field, which Linha does not read when TodasAsVersoes is true.
constexpr TLinhaProvedorNFSe L(P p, V v, TClasseProvedorNFSe c) { return {p, false, v, c}; }

// clang-format off
constexpr TLinhaProvedorNFSe kClassesProvedores[] = {
    // provider, version (kTodas: every one), class (of its family's class list)
    L(P::proABase, kTodas, C2::TZUReNFSeProviderABase201),
    L(P::proAdm, kTodas, C2::TZUReNFSeProviderAdm201),
    L(P::proADPM, kTodas, C2::TZUReNFSeProviderADPM203),
    L(P::proAEG, kTodas, C2::TZUReNFSeProviderAEG202),
    L(P::proAsten, kTodas, C2::TZUReNFSeProviderAsten202),
    L(P::proCenti, kTodas, C2::TZUReNFSeProviderCenti202),
    L(P::proCitta, kTodas, C2::TZUReNFSeProviderCitta203),
    L(P::proCoplan, kTodas, C2::TZUReNFSeProviderCoplan201),
    L(P::proDataSmart, kTodas, C2::TZUReNFSeProviderDataSmart202),
    L(P::proDeISS, kTodas, C2::TZUReNFSeProviderDeISS203),
    L(P::proDesenvolve, kTodas, C2::TZUReNFSeProviderDesenvolve203),
    L(P::proDigifred, kTodas, C2::TZUReNFSeProviderDigifred200),
    L(P::proElmar, kTodas, C2::TZUReNFSeProviderElmar202),
    L(P::proEloTech, kTodas, C2::TZUReNFSeProviderEloTech203),
    L(P::proeReceita, kTodas, C2::TZUReNFSeProvidereReceita202),
    L(P::proFiorilli, kTodas, C2::TZUReNFSeProviderFiorilli200),
    L(P::proFisco, kTodas, C2::TZUReNFSeProviderFisco203),
    L(P::proFuturize, kTodas, C2::TZUReNFSeProviderFuturize202),
    L(P::proGestaoISS, kTodas, C2::TZUReNFSeProviderGestaoISS202),
    L(P::proGiss, kTodas, C2::TZUReNFSeProviderGiss204),
    L(P::proiiBrasil, kTodas, C2::TZUReNFSeProvideriiBrasil204),
    L(P::proIsaneto, kTodas, C2::TZUReNFSeProviderIsaneto203),
    L(P::proISSCamacari, kTodas, C2::TZUReNFSeProviderISSCamacari201),
    L(P::proISSDigital, kTodas, C2::TZUReNFSeProviderISSDigital200),
    L(P::proISSe, kTodas, C2::TZUReNFSeProviderISSe201),
    L(P::proISSGoiania, kTodas, C2::TZUReNFSeProviderISSGoiania200),
    L(P::proISSJoinville, kTodas, C2::TZUReNFSeProviderISSJoinville204),
    L(P::proISSLegal, kTodas, C2::TZUReNFSeProviderISSLegal203),
    L(P::proISSPortoVelho, kTodas, C2::TZUReNFSeProviderISSPortoVelho200),
    L(P::proISSVitoria, kTodas, C2::TZUReNFSeProviderISSVitoria200),
    L(P::proLibre, kTodas, C2::TZUReNFSeProviderLibre204),
    L(P::proLink3, kTodas, C2::TZUReNFSeProviderLink3200),
    L(P::proMegaSoft, kTodas, C2::TZUReNFSeProviderMegaSoft200),
    L(P::proMitra, kTodas, C2::TZUReNFSeProviderMitra200),
    L(P::proModernizacaoPublica, kTodas, C2::TZUReNFSeProviderModernizacaoPublica202),
    L(P::proNEAInformatica, kTodas, C2::TZUReNFSeProviderNEAInformatica200),
    L(P::proNotaInteligente, kTodas, C2::TZUReNFSeProviderNotaInteligente200),
    L(P::proProdata, kTodas, C2::TZUReNFSeProviderProdata201),
    L(P::proPRODAUB, kTodas, C2::TZUReNFSeProviderPRODAUB204),
    L(P::proPublicSoft, kTodas, C2::TZUReNFSeProviderPublicSoft203),
    L(P::proSafeWeb, kTodas, C2::TZUReNFSeProviderSafeWeb200),
    L(P::proSH3, kTodas, C2::TZUReNFSeProviderSH3200),
    L(P::proSiam, kTodas, C2::TZUReNFSeProviderSiam200),
    L(P::proSiapNet, kTodas, C2::TZUReNFSeProviderSiapNet200),
    L(P::proSiapSistemas, kTodas, C2::TZUReNFSeProviderSiapSistemas203),
    L(P::proSigep, kTodas, C2::TZUReNFSeProviderSigep200),
    L(P::proSintese, kTodas, C2::TZUReNFSeProviderSintese204),
    L(P::proSisPMJP, kTodas, C2::TZUReNFSeProviderSisPMJP202),
    L(P::proSistemas4R, kTodas, C2::TZUReNFSeProvider4R200),
    L(P::proSSInformatica, kTodas, C2::TZUReNFSeProviderSSInformatica203),
    L(P::proSudoeste, kTodas, C2::TZUReNFSeProviderSudoeste202),
    L(P::proSysISS, kTodas, C2::TZUReNFSeProviderSysISS202),
    L(P::proSystemPro, kTodas, C2::TZUReNFSeProviderSystemPro201),
    L(P::proTcheInfo, kTodas, C2::TZUReNFSeProviderTcheInfo204),
    L(P::proTecnos, kTodas, C2::TZUReNFSeProviderTecnos201),
    L(P::proTributus, kTodas, C2::TZUReNFSeProviderTributus204),
    L(P::proVirtual, kTodas, C2::TZUReNFSeProviderVirtual202),
    L(P::proBHISS, kTodas, C1::TZUReNFSeProviderBHISS),
    L(P::proCIGA, kTodas, C1::TZUReNFSeProviderCIGA),
    L(P::proContass, kTodas, C1::TZUReNFSeProviderContass),
    L(P::proFISSLex, kTodas, C1::TZUReNFSeProviderFISSLex),
    L(P::progeNFe, kTodas, C1::TZUReNFSeProvidergeNFe),
    L(P::proGinfes, kTodas, C1::TZUReNFSeProviderGinfes),
    L(P::proGovBR, kTodas, C1::TZUReNFSeProviderGovBr),
    L(P::proHorus, kTodas, C1::TZUReNFSeProviderHorus),
    L(P::proISSCuritiba, kTodas, C1::TZUReNFSeProviderISSCuritiba),
    L(P::proISSFortaleza, kTodas, C1::TZUReNFSeProviderISSFortaleza),
    L(P::proISSIntel, kTodas, C1::TZUReNFSeProviderISSIntel),
    L(P::proISSNatal, kTodas, C1::TZUReNFSeProviderISSNatal),
    L(P::proISSRecife, kTodas, C1::TZUReNFSeProviderISSRecife),
    L(P::proISSRio, kTodas, C1::TZUReNFSeProviderISSRio),
    L(P::proISSSalvador, kTodas, C1::TZUReNFSeProviderISSSalvador),
    L(P::proISSSJP, kTodas, C1::TZUReNFSeProviderISSSJP),
    L(P::proKalana, kTodas, C1::TZUReNFSeProviderKalana),
    L(P::proLexsom, kTodas, C1::TZUReNFSeProviderLexsom),
    L(P::proMetropolisWeb, kTodas, C1::TZUReNFSeProviderMetropolisWeb),
    L(P::proNFEletronica, kTodas, C1::TZUReNFSeProviderNFEletronica),
    L(P::proNFSeBrasil, kTodas, C1::TZUReNFSeProviderNFSeBrasil),
    L(P::proPublica, kTodas, C1::TZUReNFSeProviderPublica),
    L(P::proSpeedGov, kTodas, C1::TZUReNFSeProviderSpeedGov),
    L(P::proThema, kTodas, C1::TZUReNFSeProviderThema),
    L(P::proPadraoNacional, kTodas, CP::TZUReNFSeProviderPadraoNacional),
    L(P::proAgili, kTodas, CP::TZUReNFSeProviderAgili),
    L(P::proAspec, kTodas, CP::TZUReNFSeProviderAspec),
    L(P::proAssessorPublico, kTodas, CP::TZUReNFSeProviderAssessorPublico),
    L(P::proBauhaus, kTodas, CP::TZUReNFSeProviderBauhaus),
    L(P::proConam, kTodas, CP::TZUReNFSeProviderConam),
    L(P::proCTA, kTodas, CP::TZUReNFSeProviderCTA200),
    L(P::proCTAConsult, kTodas, CP::TZUReNFSeProviderCTAConsult),
    L(P::proeGoverneISS, kTodas, CP::TZUReNFSeProvidereGoverneISS),
    L(P::proeISS, kTodas, CP::TZUReNFSeProvidereISS),
    L(P::proEquiplano, kTodas, CP::TZUReNFSeProviderEquiplano),
    L(P::proFacundo, kTodas, CP::TZUReNFSeProviderFacundo),
    L(P::proFGMaiss, kTodas, CP::TZUReNFSeProviderFGMaiss),
    L(P::proGeisWeb, kTodas, CP::TZUReNFSeProviderGeisWeb),
    L(P::proGoverna, kTodas, CP::TZUReNFSeProviderGoverna),
    L(P::proIntertec, kTodas, CP::TZUReNFSeProviderIntertec),
    L(P::proISSBarueri, kTodas, CP::TZUReNFSeProviderISSBarueri),
    L(P::proISSCambe, kTodas, CP::TZUReNFSeProviderISSCambe),
    L(P::proISSDSF, kTodas, CP::TZUReNFSeProviderISSDSF),
    L(P::proISSLencois, kTodas, CP::TZUReNFSeProviderISSLencois),
    L(P::proISSMap, kTodas, CP::TZUReNFSeProviderISSMap),
    L(P::proISSSaoPaulo, kTodas, CP::TZUReNFSeProviderISSSaoPaulo),
    L(P::proPrescon, kTodas, CP::TZUReNFSeProviderPrescon),
    L(P::proPriMax, kTodas, CP::TZUReNFSeProviderPriMax),
    L(P::proSam, kTodas, CP::TZUReNFSeProviderSam),
    L(P::proSiappa, kTodas, CP::TZUReNFSeProviderSiappa),
    L(P::proSiat, kTodas, CP::TZUReNFSeProviderSiat),
    L(P::proSigISSWeb, kTodas, CP::TZUReNFSeProviderSigISSWeb),
    L(P::proSimple, kTodas, CP::TZUReNFSeProviderSimple),
    L(P::proSmart4, kTodas, CP::TZUReNFSeProviderSmart4),
    L(P::proSoftPlan, kTodas, CP::TZUReNFSeProviderSoftPlan),
    L(P::proWebFisco, kTodas, CP::TZUReNFSeProviderWebFisco),
    L(P::proXTRTecnologia, kTodas, CP::TZUReNFSeProviderXTRTecnologia),
    L(P::proAbaco, V::ve100, C1::TZUReNFSeProviderAbaco),
    L(P::proAbaco, V::ve101, C1::TZUReNFSeProviderAbaco101),
    L(P::proAbaco, V::ve204, C2::TZUReNFSeProviderAbaco204),
    L(P::proActcon, V::ve201, C2::TZUReNFSeProviderActcon201),
    L(P::proActcon, V::ve202, C2::TZUReNFSeProviderActcon202),
    L(P::proBetha, V::ve100, C1::TZUReNFSeProviderBetha),
    L(P::proBetha, V::ve202, C2::TZUReNFSeProviderBetha202),
    L(P::proDBSeller, V::ve100, C1::TZUReNFSeProviderDBSeller),
    L(P::proDBSeller, V::ve204, C2::TZUReNFSeProviderDBSeller204),
    L(P::proDSF, V::ve100, C1::TZUReNFSeProviderDSF),
    L(P::proDSF, V::ve200, C2::TZUReNFSeProviderDSF200),
    L(P::proDSF, V::ve203, C2::TZUReNFSeProviderDSF203),
    L(P::proEL, V::ve100, CP::TZUReNFSeProviderEL),
    L(P::proEL, V::ve204, C2::TZUReNFSeProviderEL204),
    L(P::proEtherium, V::ve203, C2::TZUReNFSeProviderEtherium203),
    L(P::proEtherium, V::ve204, C2::TZUReNFSeProviderEtherium204),
    L(P::profintelISS, V::ve200, C2::TZUReNFSeProviderfintelISS200),
    L(P::profintelISS, V::ve202, C2::TZUReNFSeProviderfintelISS202),
    L(P::profintelISS, V::ve204, C2::TZUReNFSeProviderfintelISS204),
    L(P::proGiap, V::ve100, CP::TZUReNFSeProviderGiap),
    L(P::proGiap, V::ve101, C1::TZUReNFSeProviderGiap101),
    L(P::proGovDigital, V::ve200, C2::TZUReNFSeProviderGovDigital200),
    L(P::proGovDigital, V::ve201, C2::TZUReNFSeProviderGovDigital201),
    L(P::proInfisc, V::ve100, CP::TZUReNFSeProviderInfisc),
    L(P::proInfisc, V::ve101, CP::TZUReNFSeProviderInfisc101),
    L(P::proInfisc, V::ve201, C2::TZUReNFSeProviderInfisc201),
    L(P::proInfisc, V::ve203, C2::TZUReNFSeProviderInfisc203),
    L(P::proIPM, V::ve100, CP::TZUReNFSeProviderIPM),
    L(P::proIPM, V::ve101, CP::TZUReNFSeProviderIPM101),
    L(P::proIPM, V::ve204, C2::TZUReNFSeProviderIPM204),
    L(P::proISSCampinas, V::ve100, CP::TZUReNFSeProviderISSCampinas),
    L(P::proISSCampinas, V::ve203, C2::TZUReNFSeProviderISSCampinas203),
    L(P::proISSNet, V::ve100, C1::TZUReNFSeProviderISSNet),
    L(P::proISSNet, V::ve204, C2::TZUReNFSeProviderISSNet204),
    L(P::proPronim, V::ve100, C1::TZUReNFSeProviderPronim),
    L(P::proPronim, V::ve202, C2::TZUReNFSeProviderPronim202),
    L(P::proPronim, V::ve203, C2::TZUReNFSeProviderPronim203),
    L(P::proRLZ, V::ve100, CP::TZUReNFSeProviderRLZ),
    L(P::proRLZ, V::ve203, C2::TZUReNFSeProviderRLZ203),
    L(P::proSaatri, V::ve201, C2::TZUReNFSeProviderSaatri201),
    L(P::proSaatri, V::ve203, C2::TZUReNFSeProviderSaatri203),
    L(P::proSigCorp, V::ve203, C2::TZUReNFSeProviderSigCorp203),
    L(P::proSigCorp, V::ve204, C2::TZUReNFSeProviderSigCorp204),
    L(P::proSigISS, V::ve100, CP::TZUReNFSeProviderSigISS),
    L(P::proSigISS, V::ve101, CP::TZUReNFSeProviderSigISS101),
    L(P::proSigISS, V::ve103, CP::TZUReNFSeProviderSigISS103),
    L(P::proSilTecnologia, V::ve100, C1::TZUReNFSeProviderSilTecnologia),
    L(P::proSilTecnologia, V::ve203, C2::TZUReNFSeProviderSilTecnologia203),
    L(P::proSimplISS, V::ve100, C1::TZUReNFSeProviderSimplISS),
    L(P::proSimplISS, V::ve203, C2::TZUReNFSeProviderSimplISS203),
    L(P::proSmarAPD, V::ve100, CP::TZUReNFSeProviderSmarAPD),
    L(P::proSmarAPD, V::ve203, C2::TZUReNFSeProviderSmarAPD203),
    L(P::proSmarAPD, V::ve204, C2::TZUReNFSeProviderSmarAPD204),
    L(P::proTinus, V::ve100, C1::TZUReNFSeProviderTinus),
    L(P::proTinus, V::ve101, C1::TZUReNFSeProviderTinus),
    L(P::proTinus, V::ve102, C1::TZUReNFSeProviderTinus102),
    L(P::proTiplan, V::ve100, C1::TZUReNFSeProviderTiplan),
    L(P::proTiplan, V::ve203, C2::TZUReNFSeProviderTiplan203),
    L(P::proVersaTecnologia, V::ve200, C2::TZUReNFSeProviderVersaTecnologia200),
    L(P::proVersaTecnologia, V::ve201, C2::TZUReNFSeProviderVersaTecnologia201),
    L(P::proVersaTecnologia, V::ve202, C2::TZUReNFSeProviderVersaTecnologia202),
    L(P::proWebISS, V::ve100, C1::TZUReNFSeProviderWebISS),
    L(P::proWebISS, V::ve202, C2::TZUReNFSeProviderWebISS202),
};
// clang-format on

// The families' factories, one slot per family in the order of TFamiliaProvedorNFSe. A family
// answers none for a class it does not hold yet; an emptied slot (tests) reaches none of its
// classes.
std::array<TCriadorFamiliaNFSe, 3> gCriadores = {
    [](TZUReNFSeX* o, TClasseProvedorNFSe c) { return CriarProvedorAbrasf1(o, c); },
    [](TZUReNFSeX* o, TClasseProvedorNFSe c) { return CriarProvedorAbrasf2(o, c); },
    [](TZUReNFSeX* o, TClasseProvedorNFSe c) { return CriarProvedorProprio(o, c); }};

// A free function to hand over as a plain address. It adds nothing to GetProvider: ownership of
// the new provider passes to the caller, and a null result passes through unchanged.
std::unique_ptr<TZUReNFSeXProvider> CriarPelaTabela(TZUReNFSeX& c) { return TZUReNFSeXProviderManager::GetProvider(c); }

}  // namespace

// Views the constant array without copying, so pointers to its rows stay valid for the whole
// program. Linha walks this same view, which means that what a caller lists here is exactly what
// can be chosen.
std::span<const TLinhaProvedorNFSe> TZUReNFSeXProviderManager::Tabela() { return kClassesProvedores; }

// Matches the version exactly and never falls back to a near one. proBetha with ve202 gives
// TZUReNFSeProviderBetha202, but with ve203 gives none; proGinfes gives its one class for either.
// This is why proTinus has separate rows for ve100 and ve101 that name the same class.
const TLinhaProvedorNFSe* TZUReNFSeXProviderManager::Linha(TnfseProvedor AProvedor, TVersaoNFSe AVersao) {
  // The first match wins. A provider has either one kTodas row or rows by version; if the two were
  // mixed, a kTodas row placed first would hide the version rows below it.
  for (const TLinhaProvedorNFSe& l : Tabela())
    if (l.Provedor == AProvedor && (l.TodasAsVersoes || l.Versao == AVersao)) return &l;
  // Reached by a provider without a row and by a version its provider does not list, such as
  // proActcon with ve100.
  return nullptr;
}

// Returns a provider owned by the caller, or null when no row fits, when the version is unknown to
// a row that depends on it, when the family's slot is empty, or when the family itself creates
// none. The causes cannot be told apart from the result, so callers must test it before use.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeXProviderManager::GetProvider(TZUReNFSeX& ZUReNFSe) {
  // The settings are read at each call. A provider created earlier keeps its class when they
  // change afterwards; the new choice takes effect only with the next creation.
  const TGeralConfNFSe& g = ZUReNFSe.Configuracoes().Geral();
  // The row is looked up before the version is judged, because only the row tells whether the
  // version matters. If VersaoConhecida is false while Versao reads ve100, proBetha matches its
  // ve100 row and is still refused below, whereas proGinfes gets its class, its row serving every
  // version.
  const TLinhaProvedorNFSe* l = Linha(g.Provedor(), g.Versao());
  // A version the program does not number is none of its classes' versions.
  if (!l || (!l->TodasAsVersoes && !g.VersaoConhecida())) return nullptr;
  // The family's number is the index, so the enumeration must count from zero in the order of the
  // slots. The index is not range-checked: a new family needs a larger array and its own factory
  // before any row names one of its classes.
  const TCriadorFamiliaNFSe& criar = gCriadores[static_cast<std::size_t>(l->Classe.Familia())];
  // The slot is tested because DefinirCriadorFamilia may have emptied it. The component goes along
  // by address as the new provider's owner argument, and the family's answer, null included, is
  // returned as it is.
  return criar ? criar(&ZUReNFSe, l->Classe) : nullptr;
}

// Replaces the factory of one family for the whole process, the other two staying as they were. An
// empty callable switches the family off: its rows are still found by Linha, but GetProvider then
// answers null for them. To undo a replacement, read the old factory with CriadorFamilia
// beforehand.
void TZUReNFSeXProviderManager::DefinirCriadorFamilia(TFamiliaProvedorNFSe AFamilia, TCriadorFamiliaNFSe ACriador) {
  // The argument was taken by value, so it can be moved into the slot. The previous factory is
  // dropped here, and providers it has already created are not touched.
  gCriadores[static_cast<std::size_t>(AFamilia)] = std::move(ACriador);
}

// Returns the factory by value, so what the caller holds outlasts a later replacement of the slot
// and can be given back to DefinirCriadorFamilia to restore it.
TCriadorFamiliaNFSe TZUReNFSeXProviderManager::CriadorFamilia(TFamiliaProvedorNFSe AFamilia) {
  // An emptied slot comes back as an empty callable, so a caller that wants to invoke the result
  // has to test it first, as GetProvider does.
  return gCriadores[static_cast<std::size_t>(AFamilia)];
}

// Registers the function, not a provider, so row and factory are still chosen at each creation.
// Creation through the hook needs this call first; its order relative to DefinirCriadorFamilia
// does not matter, because the slots are read only when a provider is made.
void TZUReNFSeXProviderManager::Instalar() { DefinirCriadorDeProvedores(&CriarPelaTabela); }

}  // namespace tarvo::nfse
