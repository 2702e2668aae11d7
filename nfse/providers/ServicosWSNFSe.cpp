/*
 * Ties the name of a web-service client to the function that gives its service description, and
 * finds the way back from a description to a name. Both directions read one constant table from
 * top to bottom and stop at the first match: the text lookup compares names, the pointer lookup
 * calls each row's function and compares the address it returns. Several names may lead to one
 * function, so going from a name to its service and back can end at another name. Nothing here
 * changes at run time, and the rows handed out stay valid for the whole program.
 */
#include "nfse/providers/ServicosWSNFSe.h"

#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf1/ServicosSoapAbrasf1.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSNet.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFEletronica.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFSeBrasil.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderABase201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderADPM203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAEG202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAbaco204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAdm201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAsten202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderBetha202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderCenti202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDBSeller204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDataSmart202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderElmar202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderEloTech203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFiorilli200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFuturize202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderGiss204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderIPM204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSDigital200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSGoiania200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSNet204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSVitoria200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderMegaSoft200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPronim202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPublicSoft203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSaatri201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSafeWeb200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigCorp203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigep200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSimplISS203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderTecnos201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderVersaTecnologia200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProvideriiBrasil204.h"
#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"
#include "nfse/providers/assessorpublico/ZUReNFSeProviderAssessorPublico.h"
#include "nfse/providers/comum/ZUReNFSeProviderAbaco.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/comum/ZUReNFSeProviderDBSeller.h"
#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"
#include "nfse/providers/comum/ZUReNFSeProviderPronim.h"
#include "nfse/providers/comum/ZUReNFSeProviderSimplISS.h"
#include "nfse/providers/conam/ZUReNFSeProviderConam.h"
#include "nfse/providers/cta/ZUReNFSeProviderCTA200.h"
#include "nfse/providers/ctaconsult/ZUReNFSeProviderCTAConsult.h"
#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"
#include "nfse/providers/egoverneiss/ZUReNFSeProvidereGoverneISS.h"
#include "nfse/providers/el/ZUReNFSeProviderEL.h"
#include "nfse/providers/equiplano/ZUReNFSeProviderEquiplano.h"
#include "nfse/providers/geisweb/ZUReNFSeProviderGeisWeb.h"
#include "nfse/providers/giap/ZUReNFSeProviderGiap.h"
#include "nfse/providers/governa/ZUReNFSeProviderGoverna.h"
#include "nfse/providers/infisc/ZUReNFSeProviderInfisc.h"
#include "nfse/providers/ipm/ZUReNFSeProviderIPM.h"
#include "nfse/providers/issbarueri/ZUReNFSeProviderISSBarueri.h"
#include "nfse/providers/isscambe/ZUReNFSeProviderISSCambe.h"
#include "nfse/providers/isslencois/ZUReNFSeProviderISSLencois.h"
#include "nfse/providers/issmap/ZUReNFSeProviderISSMap.h"
#include "nfse/providers/isssaopaulo/ZUReNFSeProviderISSSaoPaulo.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/prescon/ZUReNFSeProviderPrescon.h"
#include "nfse/providers/rlz/ZUReNFSeProviderRLZ.h"
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"
#include "nfse/providers/sigissweb/ZUReNFSeProviderSigISSWeb.h"
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"
#include "nfse/providers/webfisco/ZUReNFSeProviderWebFisco.h"

namespace tarvo::nfse {

namespace {

// In the order of the names; a client that calls as another does names that one's service.
constexpr TLinhaServicoWSNFSe kServicos[] = {
    {"ABRASF 1.x", &ServicoAbrasf1},
    {"ABRASF 2.x WSDL", &ServicoWsdlAbrasf2},
    {"TZUReNFSeXWebservice4R200", &Servico4R200},
    {"TZUReNFSeXWebserviceAbaco", &ServicoAbaco100},
    {"TZUReNFSeXWebserviceAbaco204", &ServicoAbaco204},
    {"TZUReNFSeXWebserviceABase201", &ServicoABase201},
    {"TZUReNFSeXWebserviceActcon200", &ServicoActcon200},
    {"TZUReNFSeXWebserviceAdm201", &ServicoAdm201},
    {"TZUReNFSeXWebserviceADPM203", &ServicoADPM203},
    {"TZUReNFSeXWebserviceAEG202", &ServicoAEG202},
    {"TZUReNFSeXWebserviceAgili", &ServicoAgili},
    {"TZUReNFSeXWebserviceAspec", &ServicoAspec},
    {"TZUReNFSeXWebserviceAssessorPublico", &ServicoAssessorPublico},
    {"TZUReNFSeXWebserviceAsten202", &ServicoAsten202},
    {"TZUReNFSeXWebserviceBauhaus", &ServicoBauhaus},
    {"TZUReNFSeXWebserviceBetha", &ServicoBetha},
    {"TZUReNFSeXWebserviceBetha202", &ServicoBetha202},
    {"TZUReNFSeXWebserviceBHISS", &ServicoBHISS},
    {"TZUReNFSeXWebserviceCenti202", &ServicoCenti202},
    {"TZUReNFSeXWebserviceCIGA", &ServicoCIGA},
    {"TZUReNFSeXWebserviceCitta203", &ServicoCitta203},
    {"TZUReNFSeXWebserviceConam", &ServicoConam},
    {"TZUReNFSeXWebserviceContass", &ServicoDBSeller},
    {"TZUReNFSeXWebserviceCoplan201", &ServicoCoplan201},
    {"TZUReNFSeXWebserviceCTA200", &ServicoCTA200},
    {"TZUReNFSeXWebserviceCTAConsult", &ServicoCTAConsult},
    {"TZUReNFSeXWebserviceDataSmart202", &ServicoDataSmart202},
    {"TZUReNFSeXWebserviceDBSeller", &ServicoDBSeller},
    {"TZUReNFSeXWebserviceDBSeller204", &ServicoDBSeller204},
    {"TZUReNFSeXWebserviceDeISS203", &ServicoDeISS203},
    {"TZUReNFSeXWebserviceDesenvolve203", &ServicoDesenvolve203},
    {"TZUReNFSeXWebserviceDigifred200", &ServicoDigifred200},
    {"TZUReNFSeXWebserviceDSF", &ServicoDSF},
    {"TZUReNFSeXWebserviceDSF200", &ServicoDSF200},
    {"TZUReNFSeXWebserviceDSF203", &ServicoDSF203},
    {"TZUReNFSeXWebserviceeGoverneISS", &ServicoeGoverneISS},
    {"TZUReNFSeXWebserviceeISS", &ServicoeISS},
    {"TZUReNFSeXWebserviceEL", &ServicoEL},
    {"TZUReNFSeXWebserviceEL204", &ServicoEL204},
    {"TZUReNFSeXWebserviceElmar202", &ServicoElmar202},
    {"TZUReNFSeXWebserviceEloTech203", &ServicoEloTech203},
    {"TZUReNFSeXWebserviceEquiplano", &ServicoEquiplano},
    {"TZUReNFSeXWebserviceeReceita202", &ServicoeReceita202},
    {"TZUReNFSeXWebserviceEtherium203", &ServicoEtherium203},
    {"TZUReNFSeXWebserviceEtherium204", &ServicoEtherium204},
    {"TZUReNFSeXWebserviceFacundo", &ServicoWebFisco},
    {"TZUReNFSeXWebserviceFGMaiss", &ServicoWebFisco},
    {"TZUReNFSeXWebservicefintelISS200", &ServicofintelISS200},
    {"TZUReNFSeXWebservicefintelISS202", &ServicofintelISS202},
    {"TZUReNFSeXWebservicefintelISS204", &ServicofintelISS204},
    {"TZUReNFSeXWebserviceFiorilli200", &ServicoFiorilli200},
    {"TZUReNFSeXWebserviceFisco203", &ServicoFisco203},
    {"TZUReNFSeXWebserviceFISSLex", &ServicoFISSLex},
    {"TZUReNFSeXWebserviceFuturize202", &ServicoFuturize202},
    {"TZUReNFSeXWebserviceGeisWeb", &ServicoGeisWeb},
    {"TZUReNFSeXWebservicegeNFe", &ServicogeNFe},
    {"TZUReNFSeXWebserviceGestaoISS202", &ServicoGestaoISS202},
    {"TZUReNFSeXWebserviceGiap", &ServicoGiap},
    {"TZUReNFSeXWebserviceGiap101", &ServicoGiap},
    {"TZUReNFSeXWebserviceGinfes", &ServicoGinfes},
    {"TZUReNFSeXWebserviceGiss204", &ServicoGiss204},
    {"TZUReNFSeXWebserviceGovBr", &ServicoGovBr},
    {"TZUReNFSeXWebserviceGovDigital200", &ServicoGovDigital200},
    {"TZUReNFSeXWebserviceGovDigital201", &ServicoGovDigital200},
    {"TZUReNFSeXWebserviceGoverna", &ServicoGoverna},
    {"TZUReNFSeXWebserviceHorus", &ServicoHorus},
    {"TZUReNFSeXWebserviceiiBrasil204", &ServicoiiBrasil204},
    {"TZUReNFSeXWebserviceInfisc", &ServicoInfisc},
    {"TZUReNFSeXWebserviceInfisc201", &ServicoInfisc201},
    {"TZUReNFSeXWebserviceInfisc203", &ServicoInfisc201},
    {"TZUReNFSeXWebserviceIntertec", &ServicoGiap},
    {"TZUReNFSeXWebserviceIPM", &ServicoIPM},
    {"TZUReNFSeXWebserviceIPM101", &ServicoIPM101},
    {"TZUReNFSeXWebserviceIPM204", &ServicoIPM204},
    {"TZUReNFSeXWebserviceIsaneto203", &ServicoIsaneto203},
    {"TZUReNFSeXWebserviceISSBarueri", &ServicoISSBarueri},
    {"TZUReNFSeXWebserviceISSCamacari201", &ServicoISSCamacari201},
    {"TZUReNFSeXWebserviceISSCambe", &ServicoISSCambe},
    {"TZUReNFSeXWebserviceISSCampinas", &ServicoISSDSF},
    {"TZUReNFSeXWebserviceISSCampinas203", &ServicoDSF203},
    {"TZUReNFSeXWebserviceISSCuritiba", &ServicoISSCuritiba},
    {"TZUReNFSeXWebserviceISSDigital200", &ServicoISSDigital200},
    {"TZUReNFSeXWebserviceISSDSF", &ServicoISSDSF},
    {"TZUReNFSeXWebserviceISSe201", &ServicoISSe201},
    {"TZUReNFSeXWebserviceISSFortaleza", &ServicoISSFortaleza},
    {"TZUReNFSeXWebserviceISSGoiania200", &ServicoISSGoiania200},
    {"TZUReNFSeXWebserviceISSIntel", &ServicoISSIntel},
    {"TZUReNFSeXWebserviceISSJoinville204", &ServicoISSJoinville204},
    {"TZUReNFSeXWebserviceISSLegal203", &ServicoISSLegal203},
    {"TZUReNFSeXWebserviceISSLencois", &ServicoISSLencois},
    {"TZUReNFSeXWebserviceISSMap", &ServicoISSMap},
    {"TZUReNFSeXWebserviceISSNatal", &ServicoISSNatal},
    {"TZUReNFSeXWebserviceISSNet", &ServicoISSNet},
    {"TZUReNFSeXWebserviceISSNet204", &ServicoISSNet204},
    {"TZUReNFSeXWebserviceISSPortoVelho200", &ServicoISSPortoVelho200},
    {"TZUReNFSeXWebserviceISSRecife", &ServicoInputXmlAbrasf1},
    {"TZUReNFSeXWebserviceISSRio", &ServicoInputXmlAbrasf1},
    {"TZUReNFSeXWebserviceISSSalvador", &ServicoISSSalvador},
    {"TZUReNFSeXWebserviceISSSaoPaulo", &ServicoISSSaoPaulo},
    {"TZUReNFSeXWebserviceISSSJP", &ServicoISSSJP},
    {"TZUReNFSeXWebserviceISSVitoria200", &ServicoISSVitoria200},
    {"TZUReNFSeXWebserviceKalana", &ServicoKalana},
    {"TZUReNFSeXWebserviceLexsom", &ServicoLexsom},
    {"TZUReNFSeXWebserviceLibre204", &ServicoLibre204},
    {"TZUReNFSeXWebserviceLink3200", &ServicoLink3200},
    {"TZUReNFSeXWebserviceMegaSoft200", &ServicoMegaSoft200},
    {"TZUReNFSeXWebserviceMetropolisWeb", &ServicoMetropolisWeb},
    {"TZUReNFSeXWebserviceMitra200", &ServicoMitra200},
    {"TZUReNFSeXWebserviceModernizacaoPublica202", &ServicoModernizacaoPublica202},
    {"TZUReNFSeXWebserviceNEAInformatica200", &ServicoNEAInformatica200},
    {"TZUReNFSeXWebserviceNFEletronica", &ServicoNFEletronica},
    {"TZUReNFSeXWebserviceNFSeBrasil", &ServicoNFSeBrasil},
    {"TZUReNFSeXWebserviceNotaInteligente200", &ServicoNotaInteligente200},
    {"TZUReNFSeXWebservicePadraoNacional", &ServicoPadraoNacional},
    {"TZUReNFSeXWebservicePrescon", &ServicoPrescon},
    {"TZUReNFSeXWebservicePriMax", &ServicoWebFisco},
    {"TZUReNFSeXWebserviceProdata201", &ServicoProdata201},
    {"TZUReNFSeXWebservicePRODAUB204", &ServicoPRODAUB204},
    {"TZUReNFSeXWebservicePronim", &ServicoPronim100},
    {"TZUReNFSeXWebservicePronim202", &ServicoPronim202},
    {"TZUReNFSeXWebservicePublica", &ServicoPublica},
    {"TZUReNFSeXWebservicePublicSoft203", &ServicoPublicSoft203},
    {"TZUReNFSeXWebserviceRLZ", &ServicoRLZ},
    {"TZUReNFSeXWebserviceRLZ203", &ServicoRLZ203},
    {"TZUReNFSeXWebserviceSaatri201", &ServicoSaatri201},
    {"TZUReNFSeXWebserviceSaatri203", &ServicoSaatri201},
    {"TZUReNFSeXWebserviceSafeWeb200", &ServicoSafeWeb200},
    {"TZUReNFSeXWebserviceSam", &ServicoWebFisco},
    {"TZUReNFSeXWebserviceSH3200", &ServicoSH3200},
    {"TZUReNFSeXWebserviceSiam200", &ServicoSiam200},
    {"TZUReNFSeXWebserviceSiapNet200", &ServicoSiapNet200},
    {"TZUReNFSeXWebserviceSiappa", &ServicoSiappa},
    {"TZUReNFSeXWebserviceSiapSistemas203", &ServicoSiapSistemas203},
    {"TZUReNFSeXWebserviceSiat", &ServicoSiat},
    {"TZUReNFSeXWebserviceSigCorp203", &ServicoSigCorp203},
    {"TZUReNFSeXWebserviceSigCorp204", &ServicoSigCorp204CDATA},
    {"TZUReNFSeXWebserviceSigCorp204 Request", &ServicoSigCorp204Request},
    {"TZUReNFSeXWebserviceSigep200", &ServicoSigep200},
    {"TZUReNFSeXWebserviceSigISS", &ServicoSigISS},
    {"TZUReNFSeXWebserviceSigISS103", &ServicoSigISS103},
    {"TZUReNFSeXWebserviceSigISSWeb", &ServicoSigISSWeb},
    {"TZUReNFSeXWebserviceSilTecnologia", &ServicoSilTecnologia},
    {"TZUReNFSeXWebserviceSilTecnologia203", &ServicoSilTecnologia203},
    {"TZUReNFSeXWebserviceSimple", &ServicoSimple},
    {"TZUReNFSeXWebserviceSimplISS", &ServicoSimplISS},
    {"TZUReNFSeXWebserviceSimplISS203", &ServicoSimplISS203},
    {"TZUReNFSeXWebserviceSintese204", &ServicoSintese204},
    {"TZUReNFSeXWebserviceSisPMJP202", &ServicoSisPMJP202},
    {"TZUReNFSeXWebserviceSmarAPD", &ServicoSmarAPD},
    {"TZUReNFSeXWebserviceSmarAPD203", &ServicoSilTecnologia203},
    {"TZUReNFSeXWebserviceSmarAPD204", &ServicoSmarAPD204Requisicao},
    {"TZUReNFSeXWebserviceSmarAPD204 CDATA", &ServicoSmarAPD204CDATA},
    {"TZUReNFSeXWebserviceSmart4", &ServicoSmart4},
    {"TZUReNFSeXWebserviceSoftPlan", &ServicoSoftPlan},
    {"TZUReNFSeXWebserviceSpeedGov", &ServicoSpeedGov},
    {"TZUReNFSeXWebserviceSSInformatica203", &ServicoSSInformatica203},
    {"TZUReNFSeXWebserviceSudoeste202", &ServicoSudoeste202},
    {"TZUReNFSeXWebserviceSysISS202", &ServicoSysISS202},
    {"TZUReNFSeXWebserviceSystemPro201", &ServicoSystemPro201},
    {"TZUReNFSeXWebserviceTcheInfo204", &ServicoTcheInfo204},
    {"TZUReNFSeXWebserviceTecnos201", &ServicoTecnos201},
    {"TZUReNFSeXWebserviceThema", &ServicoThema},
    {"TZUReNFSeXWebserviceThema Limitado", &ServicoThemaLimitado},
    {"TZUReNFSeXWebserviceTinus", &ServicoTinus},
    {"TZUReNFSeXWebserviceTinus 1.02", &ServicoTinus102},
    {"TZUReNFSeXWebserviceTiplan", &ServicoTiplan},
    {"TZUReNFSeXWebserviceTiplan203", &ServicoTiplan203},
    {"TZUReNFSeXWebserviceTributus204", &ServicoTributus204},
    {"TZUReNFSeXWebserviceVersaTecnologia200", &ServicoVersaTecnologia202},
    {"TZUReNFSeXWebserviceVersaTecnologia200 2.01", &ServicoVersaTecnologia201},
    {"TZUReNFSeXWebserviceVirtual202", &ServicoVirtual202},
    {"TZUReNFSeXWebserviceWebFisco", &ServicoWebFisco},
    {"TZUReNFSeXWebserviceWebISS", &ServicoWebISS},
    {"TZUReNFSeXWebserviceWebISS202", &ServicoWebISS202},
    {"TZUReNFSeXWebserviceXTRTecnologia", &ServicoXTRTecnologia},
};

}  // namespace

// Gives a view of the table itself, with its length, and copies nothing. The array is a constant
// built at compile time, so the view can be taken at any moment, even while other globals are
// being set up, and kept without an owner. A walk over it meets rows, not distinct services:
// ServicoWebFisco comes up five times, under Facundo, FGMaiss, PriMax, Sam and WebFisco, so a
// caller that wants each service once has to drop the repeats by address.
std::span<const TLinhaServicoWSNFSe> ServicosWSNFSe() { return kServicos; }

// Finds a row by the whole key, form suffix included. The plain SigCorp204 key leads to
// ServicoSigCorp204CDATA, and only the key ending in " Request" leads to ServicoSigCorp204Request.
// The digits of a key need not be those of the function: the plain VersaTecnologia200 key leads to
// ServicoVersaTecnologia202, while the one ending in " 2.01" leads to ServicoVersaTecnologia201. A
// caller therefore has to pass the key as the table writes it, not one put together from a version
// number.
const TLinhaServicoWSNFSe* LinhaServicoWSNFSe(std::string_view ANome) {
  // A linear walk, because the table's order does not suit a binary search on plain text
  // comparison: the names are sorted with letter case aside, so Abaco204 stands before ABase201,
  // although a byte comparison puts the capital B first. The equality below does heed case and
  // length, so the Betha key cannot stop at Betha202, nor a lower-case spelling at any row. Were a
  // key entered twice, the second row could never be reached by name.
  for (const TLinhaServicoWSNFSe& l : kServicos)
    if (l.Nome == ANome) return &l;
  // Reached for a name that equals no key, and so for an empty one as well, since no row has an
  // empty name. There is no fallback to a similar key or to the plain form of a suffixed one:
  // "TZUReNFSeXWebserviceThema Limitada" would end here even though the Thema row exists. Callers
  // must test the pointer before they read Nome or call Servico through it.
  return nullptr;
}

// Goes from a service back to a name by identity, not by content, so it relies on each row's
// function returning a reference to the same object at every call. Where rows share a function,
// the topmost one answers: Contass stands above DBSeller and both name ServicoDBSeller, so a
// DBSeller service is reported under the Contass key. In the same way ServicoISSDSF is reported as
// ISSCampinas. Moving such rows changes the name given here, though not the service found by name.
const TLinhaServicoWSNFSe* LinhaServicoWSNFSe(const TServicoWSNFSe* AServico) {
  // A provider without a service gets its answer at once. The loop would come to the same result,
  // because the address of a returned reference is not null and so equals no null argument, but
  // only after calling the function of every row in the table. A literal nullptr also lands in
  // this overload, as a pointer conversion is preferred to building a string_view.
  if (!AServico) return nullptr;
  // Each step calls the row's function, so a lookup runs the functions of all rows above the
  // match, and of the whole table when there is none. Whatever such a function does on its first
  // call therefore happens here too, for services the caller never asked about. A new row's
  // function has to be callable at any time and must not itself look up a service in this table,
  // or the two would call each other without end.
  for (const TLinhaServicoWSNFSe& l : kServicos)
    if (&l.Servico() == AServico) return &l;
  // Reached when no row returns the object at this address. A copy of a listed service ends here
  // as well, even with every field equal, because only addresses are compared; a provider that
  // adjusts a copy for itself can therefore not be named through this function. The caller has to
  // handle the missing name, for instance by keeping the key it started from.
  return nullptr;
}

}  // namespace tarvo::nfse
