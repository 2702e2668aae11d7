/*
 * Translates the CT-e enumerations to and from the texts used in documents, service names and
 * schema names. Most fields have one table of code and member pairs that both directions share,
 * through Codigo for writing and Procurar for reading, so one edit changes both. Enumerations
 * whose codes sit in plain arrays go through CodigoIndexado and ProcurarExato instead, and there
 * the position in the array is the member's ordinal. The rest are switches and small checks for
 * versions, models, schemas and ICMS groups. The tables are constant; the one lasting effect is
 * the registration of the event converter at the end.
 */
#include "cte/model/ConversaoCTe.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TabelaCodigos.h"
#include "dfe/enums/TiposEvento.h"

namespace tarvo::cte {

namespace {

using enum TcteFormaPagamento;
// Each using enum at this level puts its member names into one shared scope, so two enumerations
// imported here cannot have a member of the same name. That is why near twins such as tmOutros and
// tmOutro must stay distinct.
const TCodigo<TcteFormaPagamento> kForPag[] = {{"0", fpPago}, {"1", fpAPagar}, {"2", fpOutros}};

using enum TcteTipoCTe;
const TCodigo<TcteTipoCTe> kTpCTe[] = {
    {"0", tcNormal}, {"1", tcComplemento}, {"2", tcAnulacao},        {"3", tcSubstituto},
    {"4", tcGTVe},   {"5", tcCTeSimp},     {"6", tcSubstCTeSimpl},
};

using enum TcteTipoServico;
// The codes skip "5", so ordinal and code part ways from there: tsTranspPessoas has ordinal 5 but
// code "6". Casting the member to a number would write the wrong code.
const TCodigo<TcteTipoServico> kTpServ[] = {
    {"0", tsNormal},         {"1", tsSubcontratacao}, {"2", tsRedespacho},
    {"3", tsIntermediario},  {"4", tsMultimodal},     {"6", tsTranspPessoas},
    {"7", tsTranspValores},  {"8", tsExcessoBagagem}, {"9", tsGTV},
};

using enum TcteRetira;
// Zero means yes here, the reverse of kLotacao below, where "0" is ltNao. Neither can be treated
// as a plain boolean digit.
const TCodigo<TcteRetira> kRetira[] = {{"0", rtSim}, {"1", rtNao}};

using enum TcteTomador;
const TCodigo<TcteTomador> kTomador[] = {
    {"0", tmRemetente},    {"1", tmExpedidor}, {"2", tmRecebedor},
    {"3", tmDestinatario}, {"4", tmOutros},
};

using enum TcteLotacao;
const TCodigo<TcteLotacao> kLotacao[] = {{"0", ltNao}, {"1", ltSim}};

using enum TcteDirecao;
const TCodigo<TcteDirecao> kDirecao[] = {
    {"N", drNorte}, {"L", drLeste}, {"S", drSul}, {"O", drOeste}};

using enum TcteTipoTrafego;
const TCodigo<TcteTipoTrafego> kTrafego[] = {
    {"0", ttProprio}, {"1", ttMutuo}, {"2", ttRodoferroviario}, {"3", ttRodoviario}};

using enum TcteTipoDataPeriodo;
// The first entry is the fallback of a failed lookup, so an unknown text gives tdSemData with ok
// cleared, not tdNaoInformado. Moving the "-1" entry to the front would change that result.
const TCodigo<TcteTipoDataPeriodo> kDataPeriodo[] = {
    {"0", tdSemData},     {"1", tdNaData},     {"2", tdAteData},
    {"3", tdApartirData}, {"4", tdNoPeriodo},  {"-1", tdNaoInformado},
};

using enum TcteTipoHorarioIntervalo;
const TCodigo<TcteTipoHorarioIntervalo> kHorarioIntervalo[] = {
    {"0", thSemHorario},     {"1", thNoHorario},   {"2", thAteHorario},
    {"3", thApartirHorario}, {"4", thNoIntervalo}, {"-1", thNaoInformado},
};

using enum TcteTipoDocumento;
// Sparse codes: tdCFeSAT has ordinal 2 but code "59". The leading zero of "00" is part of the
// text, so "0" does not match.
const TCodigo<TcteTipoDocumento> kTpDocumento[] = {
    {"00", tdDeclaracao}, {"10", tdDutoviario}, {"59", tdCFeSAT}, {"65", tdNFCe}, {"99", tdOutros},
};

using enum TcteTipoDocumentoAnterior;
// Codes and ordinals agree up to daBL (13, "13"); daOutros breaks the run with ordinal 14 and code
// "99".
const TCodigo<TcteTipoDocumentoAnterior> kDocAnterior[] = {
    {"00", daCTRC}, {"01", daCTAC}, {"02", daACT},  {"03", daNF7},  {"04", daNF27},
    {"05", daCAN},  {"06", daCTMC}, {"07", daATRE}, {"08", daDTA},  {"09", daCAI},
    {"10", daCCPI}, {"11", daCA},   {"12", daTIF},  {"13", daBL},   {"99", daOutros},
};

// Indexed by TcteModeloNF.
const char* const kModeloNF[] = {"01", "04"};
using enum TcteModeloNF;
const TCodigo<TcteModeloNF> kModeloNFPar[] = {{"01", moNF011AAvulsa}, {"04", moNFProdutor}};

using enum TcteTipoPropriedade;
const TCodigo<TcteTipoPropriedade> kPropriedade[] = {{"P", tpProprio}, {"T", tpTerceiro}};

using enum TcteTrafegoMutuo;
// Codes start at 1 while ordinals start at 0, so tmOrigem (0) is written "1".
const TCodigo<TcteTrafegoMutuo> kTrafegoMutuo[] = {{"1", tmOrigem}, {"2", tmDestino}};

using enum TdfeindNegociavel;
const TCodigo<TdfeindNegociavel> kIndNegociavel[] = {
    {"0", inNaoNegociavel}, {"1", inNegociavel}};

using enum TcteTipoVeiculo;
const TCodigo<TcteTipoVeiculo> kTpVeiculo[] = {{"0", tvTracao}, {"1", tvReboque}};

using enum TcteRspSeg;
const TCodigo<TcteRspSeg> kRspSeg[] = {
    {"0", rsRemetente},    {"1", rsExpedidor},   {"2", rsRecebedor},
    {"3", rsDestinatario}, {"4", rsEmitenteCTe}, {"5", rsTomadorServico},
};

using enum TEspecie;
const TCodigo<TEspecie> kEspecie[] = {
    {"1", teNumerario}, {"2", teCheque}, {"3", teMoeda}, {"4", teOutros}};

using enum TpInfManu;
// Two-digit counterpart of kInfManu. Only this table knows imPI965 to imPI970, and their codes
// follow the ordinal plus one: imPI965 is ordinal 9 and code "10". imOUTRO is "99" in both tables.
const TCodigo<TpInfManu> kInfManuV3[] = {
    {"01", imCEEAV}, {"02", imAPCDEA}, {"03", imSAC},   {"04", imAPDENR},
    {"05", imAPQI},  {"06", imGSR},    {"07", imNR},    {"08", imAPCC},
    {"09", imAAGA},  {"10", imPI965},  {"11", imPI966}, {"12", imPI967},
    {"13", imPI968}, {"14", imPI969},  {"15", imPI970}, {"99", imOUTRO},
};
// Has no entries for imPI965 to imPI970, so writing one of them with this table gives no code.
const TCodigo<TpInfManu> kInfManu[] = {
    {"1", imCEEAV}, {"2", imAPCDEA}, {"3", imSAC}, {"4", imAPDENR}, {"5", imAPQI},
    {"6", imGSR},   {"7", imNR},     {"8", imAPCC}, {"9", imAAGA},  {"99", imOUTRO},
};

using enum TpUniMed;
const TCodigo<TpUniMed> kUniMed[] = {
    {"1", umKG}, {"2", umKGG}, {"3", umLitros}, {"4", umTI}, {"5", umUnidades}};

using enum TtpFretamento;
const TCodigo<TtpFretamento> kFretamento[] = {
    {"", tfNenhum}, {"1", tfEventual}, {"2", tpContinuo}};

using enum TtpComp;
const TCodigo<TtpComp> kTpComp[] = {
    {"1", tcCustodia}, {"2", tcEmbarque},  {"3", tcTempodeespera},
    {"4", tcMalote},   {"5", tcAdValorem}, {"6", tcOutros},
};

using enum TtpNumerario;
const TCodigo<TtpNumerario> kNumerario[] = {{"1", tnNacional}, {"2", tnEstrangeiro}};

using enum TCRT;
// crtNenhum stands first and is therefore what a failed lookup gives, so an unknown code does not
// turn into a real tax regime.
const TCodigo<TCRT> kCRT[] = {
    {"", crtNenhum},       {"1", crtSimplesNacional},    {"2", crtSimplesExcessoReceita},
    {"3", crtRegimeNormal}, {"4", crtSimplesNacionalMEI},
};

using enum TtpMotivo;
// There is no neutral member: an unknown code comes back as tmNaoEncontrado, and only the cleared
// ok tells it from a real "1".
const TCodigo<TtpMotivo> kMotivo[] = {
    {"1", tmNaoEncontrado}, {"2", tmRecusa}, {"3", tmInexistente}, {"4", tmOutro}};

using enum TtpPrest;
const TCodigo<TtpPrest> kPrest[] = {{"1", tpTotal}, {"2", tpParcial}};

// Indexed by TclassDuto.
const char* const kClassDuto[] = {"", "1", "2", "3"};
// Indexed by TtpContratacao. The published layout numbers the contracting kinds from 0
// ("0 - Ponta a ponto", "1 - Capacidade de Entrada", "2 - Capacidade de Saída").
const char* const kTpContratacao[] = {"", "0", "1", "2"};
// Indexed by TtpPagAnt: the layout has no code 2.
const char* const kTpPagAnt[] = {"", "1", "3"};
// Indexed by TtpRegimeIBSCBS.
const char* const kTpRegimeIBSCBS[] = {"", "1", "2", "3", "4"};

using enum TVersaoCTe;
const TCodigo<TVersaoCTe> kVersao[] = {{"2.00", ve200}, {"3.00", ve300}, {"4.00", ve400}};

using enum TModeloCTe;
// For writing only. "57" appears twice because moCTe and moCTeSimp share it, and as the last equal
// entry wins in a lookup, reading with this table would turn every "57" into moCTeSimp.
const TCodigo<TModeloCTe> kModeloCTe[] = {
    {"57", moCTe}, {"64", moGTVe}, {"67", moCTeOS}, {"57", moCTeSimp}};
// For reading: leaves out moCTeSimp so that "57" gives moCTe. A model added to kModeloCTe must be
// added here as well before it can be read.
const TCodigo<TModeloCTe> kModeloCTeLeitura[] = {{"57", moCTe}, {"64", moGTVe}, {"67", moCTeOS}};

using enum TLayOutCTe;
// The service names do not follow the member names throughout (LayCTeConsulta is
// "CTeConsultaProtocolo"), so they cannot be derived from them. The two URL entries share one
// text, so a lookup by name cannot tell them apart.
const TCodigo<TLayOutCTe> kServico[] = {
    {"CTeRecepcao", LayCTeRecepcao},
    {"CTeRetRecepcao", LayCTeRetRecepcao},
    {"CTeCancelamento", LayCTeCancelamento},
    {"CTeInutilizacao", LayCTeInutilizacao},
    {"CTeConsultaProtocolo", LayCTeConsulta},
    {"CTeStatusServico", LayCTeStatusServico},
    {"CTeConsultaCadastro", LayCTeCadastro},
    {"RecepcaoEvento", LayCTeEvento},
    {"RecepcaoEventoAN", LayCTeEventoAN},
    {"CTeDistribuicaoDFe", LayCTeDistDFeInt},
    {"CTeRecepcaoOS", LayCTeRecepcaoOS},
    {"CTeRecepcaoSinc", LayCTeRecepcaoSinc},
    {"CTeRecepcaoGTVe", LayCTeRecepcaoGTVe},
    {"", LayCTeURLQRCode},
    {"", LayURLConsultaCTe},
    {"CTeRecepcaoSimp", LayCTeRecepcaoSimp},
};

// Indexed by TSchemaCTe: the member names without "sch".
const char* const kSchema[] = {
    "Erro",
    "CTe",
    "CTeOS",
    "GTVe",
    "cancCTe",
    "InutCTe",
    "EventoCTe",
    "CTeSimp",
    "consReciCTe",
    "consSitCTe",
    "consStatServCTe",
    "consCad",
    "cteModalAereo",
    "cteModalAquaviario",
    "cteModalDutoviario",
    "cteModalFerroviario",
    "cteModalRodoviario",
    "cteMultiModal",
    "evEPECCTe",
    "evCancCTe",
    "evRegMultimodal",
    "evCCeCTe",
    "distDFeInt",
    "cteModalRodoviarioOS",
    "evPrestDesacordo",
    "evGTV",
    "evCECTe",
    "evCancCECTe",
    "evCancPrestDesacordo",
    "evIECTe",
    "evCancIECTe",
    "evVincPgto",
    "evCancVincPgto",
    // 412140: the digest of the notes names the element evTribSN, but the package's
    // evTributacaoSN_v1.00.xsd declares evTributacaoSN, which the authority validates against.
    "evTributacaoSN",
    // 412141: the file is evCancTributacaoSN_v1.00.xsd, its element evCancTribSN.
    "evCancTributacaoSN",
};
// Ties the array length to the last member: schevCancTributacaoSN is ordinal 34, so 35 texts are
// required. It catches a missing or surplus text, but not two texts in the wrong order, and a
// member added after the last one needs this line changed too.
static_assert(std::size(kSchema) == static_cast<std::size_t>(TSchemaCTe::schevCancTributacaoSN) + 1);

}  // namespace

// The pattern of the pairs below: reading "1" sets ok and gives fpAPagar, while "5" clears ok and
// gives fpPago, the first entry. As the fallback is a valid member, callers have to test ok before
// using the result.
std::string TpforPagToStr(TcteFormaPagamento t) { return Codigo(t, kForPag); }
TcteFormaPagamento StrToTpforPag(bool& ok, std::string_view s) { return Procurar(ok, s, kForPag); }

std::string TpCTeToStr(TcteTipoCTe t) { return Codigo(t, kTpCTe); }
TcteTipoCTe StrToTpCTe(bool& ok, std::string_view s) { return Procurar(ok, s, kTpCTe); }

std::string TpServToStr(TcteTipoServico t) { return Codigo(t, kTpServ); }
TcteTipoServico StrToTpServ(bool& ok, std::string_view s) { return Procurar(ok, s, kTpServ); }

std::string TpRetiraToStr(TcteRetira t) { return Codigo(t, kRetira); }
TcteRetira StrToTpRetira(bool& ok, std::string_view s) { return Procurar(ok, s, kRetira); }

std::string TomadorToStr(TcteTomador t) { return Codigo(t, kTomador); }
TcteTomador StrToTomador(bool& ok, std::string_view s) { return Procurar(ok, s, kTomador); }

std::string TpLotacaoToStr(TcteLotacao t) { return Codigo(t, kLotacao); }
TcteLotacao StrToTpLotacao(bool& ok, std::string_view s) { return Procurar(ok, s, kLotacao); }

std::string TpDirecaoToStr(TcteDirecao t) { return Codigo(t, kDirecao); }
TcteDirecao StrToTpDirecao(bool& ok, std::string_view s) { return Procurar(ok, s, kDirecao); }

std::string TpTrafegoToStr(TcteTipoTrafego t) { return Codigo(t, kTrafego); }
TcteTipoTrafego StrToTpTrafego(bool& ok, std::string_view s) { return Procurar(ok, s, kTrafego); }

std::string TpDataPeriodoToStr(TcteTipoDataPeriodo t) { return Codigo(t, kDataPeriodo); }
TcteTipoDataPeriodo StrToTpDataPeriodo(bool& ok, std::string_view s) {
  return Procurar(ok, s, kDataPeriodo);
}

std::string TpHorarioIntervaloToStr(TcteTipoHorarioIntervalo t) {
  return Codigo(t, kHorarioIntervalo);
}
TcteTipoHorarioIntervalo StrToTpHorarioIntervalo(bool& ok, std::string_view s) {
  return Procurar(ok, s, kHorarioIntervalo);
}

std::string TpDocumentoToStr(TcteTipoDocumento t) { return Codigo(t, kTpDocumento); }
TcteTipoDocumento StrToTpDocumento(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTpDocumento);
}

std::string TpDocumentoAnteriorToStr(TcteTipoDocumentoAnterior t) {
  return Codigo(t, kDocAnterior);
}
TcteTipoDocumentoAnterior StrToTpDocumentoAnterior(bool& ok, std::string_view s) {
  return Procurar(ok, s, kDocAnterior);
}

// Uses the member's ordinal as index into kModeloNF: moNFProdutor is 1 and gives "04".
std::string ModeloNFToStr(TcteModeloNF t) { return CodigoIndexado(t, kModeloNF); }
TcteModeloNF StrToTpModeloNF(bool& ok, std::string_view s) {
  return Procurar(ok, s, kModeloNFPar);
}
// The overload without a flag: it reports an unknown text by exception, and the type name passed
// as last argument appears in that message.
TcteModeloNF StrToModeloNF(std::string_view s) {
  return ProcurarExato<TcteModeloNF>(s, kModeloNF, "TcteModeloNF");
}

std::string TpPropriedadeToStr(TcteTipoPropriedade t) { return Codigo(t, kPropriedade); }
TcteTipoPropriedade StrToTpPropriedade(bool& ok, std::string_view s) {
  return Procurar(ok, s, kPropriedade);
}

std::string TpTrafegoMutuoToStr(TcteTrafegoMutuo t) { return Codigo(t, kTrafegoMutuo); }
TcteTrafegoMutuo StrToTpTrafegoMutuo(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTrafegoMutuo);
}

std::string IndNegociavelToStr(TdfeindNegociavel t) { return Codigo(t, kIndNegociavel); }
TdfeindNegociavel StrToIndNegociavel(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndNegociavel);
}

std::string TpVeiculoToStr(TcteTipoVeiculo t) { return Codigo(t, kTpVeiculo); }
TcteTipoVeiculo StrToTpVeiculo(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTpVeiculo);
}

std::string TpRspSegToStr(TcteRspSeg t) { return Codigo(t, kRspSeg); }
TcteRspSeg StrToTpRspSeg(bool& ok, std::string_view s) { return Procurar(ok, s, kRspSeg); }

std::string EspecieToStr(TEspecie t) { return Codigo(t, kEspecie); }
TEspecie StrToEspecie(bool& ok, std::string_view s) { return Procurar(ok, s, kEspecie); }

// The caller picks the converter that suits the layout, as nothing here checks the version. The
// two forms do not mix: "01" is known to the V3 reader, but the other one knows only "1".
std::string InfManuToStrV3(TpInfManu t) { return Codigo(t, kInfManuV3); }
TpInfManu StrToTpInfManuV3(bool& ok, std::string_view s) { return Procurar(ok, s, kInfManuV3); }
std::string InfManuToStr(TpInfManu t) { return Codigo(t, kInfManu); }
TpInfManu StrToTpInfManu(bool& ok, std::string_view s) { return Procurar(ok, s, kInfManu); }

namespace {

// Codigos holds two-digit codes separated by a comma and one space. CSTPermitidoNoGrupoICMS steps
// through it by fixed offsets, so another separator or code length would break the check.
struct TCSTsGrupoICMS {
  std::string_view Grupo, Codigos;
};
// Three groups accept "90", so a CST alone does not identify its group; lookups go from group to
// codes.
constexpr TCSTsGrupoICMS kCSTsGruposICMS[] = {
    {"ICMS00", "00"}, {"ICMS20", "20"}, {"ICMS45", "40, 41, 51"}, {"ICMS60", "60"},
    {"ICMS90", "90"}, {"ICMSOutraUF", "90"}, {"ICMSSN", "90"},
};

}  // namespace

// Compares the group name exactly, including letter case. The returned view points into a string
// literal, so it stays valid for the whole run.
std::string_view CSTsDoGrupoICMS(std::string_view grupo) {
  for (const auto& g : kCSTsGruposICMS)
    if (g.Grupo == grupo) return g.Codigos;
  return {};
}

bool CSTPermitidoNoGrupoICMS(std::string_view grupo, std::string_view cst) {
  const std::string_view codigos = CSTsDoGrupoICMS(grupo);
  // A name without an entry is not judged at all and counts as permitted, so a misspelt group name
  // passes too.
  if (codigos.empty()) return true;
  // The slices compared below are two characters long, so a text of another length, including an
  // empty one, cannot match.
  if (cst.size() != 2) return false;
  // Four is two digits plus comma and space: in "40, 41, 51" the codes start at 0, 4 and 8, and
  // the next i, 12, ends the loop. A single code such as "60" takes one pass. The test on i + 1
  // ensures that both digits exist.
  for (std::size_t i = 0; i + 1 < codigos.size(); i += 4)
    if (codigos.substr(i, 2) == cst) return true;
  return false;
}

// Meant for a pair that CSTPermitidoNoGrupoICMS refused, as for an unlisted group the brackets
// would name no codes. With CST 60 in ICMS45 the text ends in "(somente 40, 41, 51)". The list
// comes from the same table as the check, so both stay in step.
std::string TextoCSTForaDoGrupoICMS(std::string_view caminho, std::string_view grupo, std::string_view cst) {
  return std::string(caminho) + ": CST " + std::string(cst) + " não permitido no grupo " + std::string(grupo) +
         " (somente " + std::string(CSTsDoGrupoICMS(grupo)) + ")";
}

std::string UniMedToStr(TpUniMed t) { return Codigo(t, kUniMed); }
TpUniMed StrToUniMed(bool& ok, std::string_view s) { return Procurar(ok, s, kUniMed); }

std::string tpFretamentoToStr(TtpFretamento t) { return Codigo(t, kFretamento); }
TtpFretamento StrTotpFretamento(bool& ok, std::string_view s) {
  return Procurar(ok, s, kFretamento);
}

std::string tpCompToStr(TtpComp t) { return Codigo(t, kTpComp); }
TtpComp StrTotpComp(bool& ok, std::string_view s) { return Procurar(ok, s, kTpComp); }

std::string tpNumerarioToStr(TtpNumerario t) { return Codigo(t, kNumerario); }
TtpNumerario StrTotpNumerario(bool& ok, std::string_view s) { return Procurar(ok, s, kNumerario); }

std::string CRTCTeToStr(TCRT t) { return Codigo(t, kCRT); }
TCRT StrToCRTCTe(bool& ok, std::string_view s) { return Procurar(ok, s, kCRT); }

std::string TpMotivoCTeToStr(TtpMotivo t) { return Codigo(t, kMotivo); }
TtpMotivo StrToTpMotivoCTe(bool& ok, std::string_view s) { return Procurar(ok, s, kMotivo); }

std::string tpPrestToStr(TtpPrest t) { return Codigo(t, kPrest); }
TtpPrest StrTotpPrest(bool& ok, std::string_view s) { return Procurar(ok, s, kPrest); }

std::string classDutoToStr(TclassDuto t) { return CodigoIndexado(t, kClassDuto); }
TclassDuto StrToclassDuto(std::string_view s) {
  return ProcurarExato<TclassDuto>(s, kClassDuto, "TclassDuto");
}

// The ordinal is one above the code: tcPontaPonto is 1 and gives "0", tcCapacidadeSaida is 3 and
// gives "2". Writing the ordinal itself would name the wrong kind.
std::string tpContratacaoToStr(TtpContratacao t) { return CodigoIndexado(t, kTpContratacao); }
TtpContratacao StrTotpContratacao(std::string_view s) {
  return ProcurarExato<TtpContratacao>(s, kTpContratacao, "TtpContratacao");
}

// tpaPagoAnteriormente has ordinal 2 but code "3", hence the array. Reading "2" raises, as no
// entry holds it.
std::string tpPagAntToStr(TtpPagAnt t) { return CodigoIndexado(t, kTpPagAnt); }
TtpPagAnt StrTotpPagAnt(std::string_view s) { return ProcurarExato<TtpPagAnt>(s, kTpPagAnt, "TtpPagAnt"); }

std::string tpRegimeIBSCBSToStr(TtpRegimeIBSCBS t) { return CodigoIndexado(t, kTpRegimeIBSCBS); }
TtpRegimeIBSCBS StrTotpRegimeIBSCBS(std::string_view s) {
  return ProcurarExato<TtpRegimeIBSCBS>(s, kTpRegimeIBSCBS, "TtpRegimeIBSCBS");
}

std::string VersaoCTeToStr(TVersaoCTe t) { return Codigo(t, kVersao); }
// Compares text, not numbers: "4.00" is known, but "4" or "4.0" clears ok and gives ve200. A
// numeric version goes through DblToVersaoCTe.
TVersaoCTe StrToVersaoCTe(bool& ok, std::string_view s) { return Procurar(ok, s, kVersao); }

// The equality tests are reliable for 2, 3 and 4 because a double holds them exactly; a value that
// is slightly off through arithmetic matches none. So 3.0 gives ve300, while 3.5 gives ve200 with
// ok false.
TVersaoCTe DblToVersaoCTe(bool& ok, double d) {
  ok = true;
  if (d == 2.0) return ve200;
  if (d == 3.0) return ve300;
  if (d == 4.0) return ve400;
  ok = false;
  return ve200;
}

double VersaoCTeToDbl(TVersaoCTe t) {
  switch (t) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve400: return 4.0;
  }
  // Reached only by a value cast from outside the enumeration. The switch has no default, so
  // compilers can warn when a new version lacks a case.
  return 0.0;
}

std::string VersaoModalToStr(TVersaoCTe t, TModal m) {
  const auto modal = static_cast<int>(m);
  // The test works on ordinals and relies on the modals lying between mdRodoviario and
  // mdMultimodal in TModal's declaration order. A modal declared outside that span would get no
  // version.
  if (modal < static_cast<int>(TModal::mdRodoviario) ||
      modal > static_cast<int>(TModal::mdMultimodal))
    return "";
  switch (t) {
    case ve300: return "3.00";
    case ve400: return "4.00";
    // Covers ve200 and also any value not listed above, so a new version would be written as
    // "2.00" until it gets its own case.
    default: return "2.00";
  }
}

std::string ModeloCTeToStr(TModeloCTe t) { return Codigo(t, kModeloCTe); }
TModeloCTe StrToModeloCTe(bool& ok, std::string_view s) {
  return Procurar(ok, s, kModeloCTeLeitura);
}

// Unlike ModeloCTeToStr, this keeps moCTeSimp apart from moCTe, although both have code "57". A
// model obtained from StrToModeloCTe is never moCTeSimp, so the "CTeSimp" prefix needs a member
// set by other means.
std::string ModeloCTeToPrefixo(TModeloCTe t) {
  switch (t) {
    case moGTVe: return "GTVe";
    case moCTeOS: return "CTeOS";
    case moCTeSimp: return "CTeSimp";
    default: return "CTe";
  }
}

std::string LayOutCTeToServico(TLayOutCTe t) { return Codigo(t, kServico); }
TLayOutCTe ServicoToLayOutCTe(bool& ok, std::string_view s) { return Procurar(ok, s, kServico); }

// Not reversible, since several operations share a schema: LayCTeRecepcao and LayCTeRecepcaoSinc
// both give schCTe.
TSchemaCTe LayOutCTeToSchema(TLayOutCTe t) {
  using enum TSchemaCTe;
  switch (t) {
    case LayCTeRecepcao:
    case LayCTeRecepcaoSinc: return schCTe;
    case LayCTeRetRecepcao: return schconsReciCTe;
    case LayCTeCancelamento: return schcancCTe;
    case LayCTeInutilizacao: return schInutCTe;
    case LayCTeConsulta: return schconsSitCTe;
    case LayCTeStatusServico: return schconsStatServCTe;
    case LayCTeCadastro: return schconsCad;
    // Both event services get the general event schema. The schemas of the single events
    // (schev...) are not chosen here, as the operation does not tell which event is sent.
    case LayCTeEvento:
    case LayCTeEventoAN: return schEventoCTe;
    case LayCTeDistDFeInt: return schdistDFeInt;
    case LayCTeRecepcaoOS: return schCTeOS;
    case LayCTeRecepcaoGTVe: return schGTVe;
    case LayCTeRecepcaoSimp: return schCTeSimp;
    // These two are addresses rather than services that take an XML message, so they have no
    // schema. They are listed to keep the switch complete without a default.
    case LayCTeURLQRCode:
    case LayURLConsultaCTe: return schErro;
  }
  return schErro;
}

// Indexes kSchema by ordinal: schconsSitCTe is 9 and gives "consSitCTe". Reordering TSchemaCTe
// without the array would pair schemas with wrong names.
std::string SchemaCTeToStr(TSchemaCTe t) { return CodigoIndexado(t, kSchema); }

// With a service version of 4.00, schevTributacaoSN gives 1.00 and schevCancCTe gives 4.00. A
// further event schema with its own numbering has to be added to this condition.
double VersaoDoEsquemaCTe(TSchemaCTe t, double VersaoServico) {
  return t == TSchemaCTe::schevTributacaoSN || t == TSchemaCTe::schevCancTributacaoSN ? 1.00 : VersaoServico;
}

// Searches only the event types of the feCTe family, so a code that belongs solely to another
// family is not found.
TZUReTipoEvento StrToTpEventoCTe(bool& ok, const std::string& s) {
  // teNaoMapeado first: an unknown code gives it.
  return StrToTpEventoMembros(ok, s, TiposEventoDaFamilia(feCTe));
}

// Hands over the function's address, so the signature of StrToTpEventoCTe has to keep matching
// what the registry accepts. It must run before CT-e codes are looked up through the shared
// StrToTpEventoDFe.
void RegistrarConversoesCTe() { RegistrarStrToTpEventoDFe(&StrToTpEventoCTe, "CTe"); }

}  // namespace tarvo::cte
