#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/enums/ZUReDFeConversao.h"

// Enumerations of the CT-e family (CT-e model 57, CT-e OS model 67, GTV-e model 64 and the
// simplified CT-e) and their layout codes. The ordinals are the declaration order, from 0.
//
// Converters come in pairs: "…ToStr" gives the code of a member (the empty text for a member
// without one), "StrTo…" takes an ok flag and a text and never raises: the text is compared with
// the codes without regard to letter case, the last equal entry wins and sets ok; no equal entry
// clears ok and gives the first member of the table. Only StrToModeloNF (text only),
// StrToclassDuto and StrTotpContratacao compare exactly and raise EZUReException.
//
// Some converters are known by two names (the older readers and the writers grew apart); both
// names are kept and give the same answers.
namespace tarvo::cte {

enum class TVersaoCTe : int { ve200, ve300, ve400 };

// moCTeSimp shares the code "57" with moCTe; the simplified CT-e is told apart by its root
// element and its tpCTe.
enum class TModeloCTe : int { moCTe, moGTVe, moCTeOS, moCTeSimp };

// State of the CT-e component; no code.
enum class TStatusZUReCTe : int {
  stCTeIdle,
  stCTeStatusServico,
  stCTeRecepcao,
  stCTeRetRecepcao,
  stCTeConsulta,
  stCTeCancelamento,
  stCTeInutilizacao,
  stCTeRecibo,
  stCTeCadastro,
  stCTeEmail,
  stCTeCCe,
  stCTeEvento,
  stCTeDistDFeInt,
  stCTeEnvioWebService,
};

// Paper size of the CT-e print-out; no code.
enum class TdfeTamanhoPapel : int { tpA4, tpA4_2vias, tpA5 };

// One web-service operation each.
enum class TLayOutCTe : int {
  LayCTeRecepcao,
  LayCTeRetRecepcao,
  LayCTeCancelamento,
  LayCTeInutilizacao,
  LayCTeConsulta,
  LayCTeStatusServico,
  LayCTeCadastro,
  LayCTeEvento,
  LayCTeEventoAN,
  LayCTeDistDFeInt,
  LayCTeRecepcaoOS,
  LayCTeRecepcaoSinc,
  LayCTeRecepcaoGTVe,
  LayCTeURLQRCode,
  LayURLConsultaCTe,
  LayCTeRecepcaoSimp,
};

// One XML schema each; schErro is the "no schema" value.
enum class TSchemaCTe : int {
  schErro,
  schCTe,
  schCTeOS,
  schGTVe,
  schcancCTe,
  schInutCTe,
  schEventoCTe,
  schCTeSimp,
  schconsReciCTe,
  schconsSitCTe,
  schconsStatServCTe,
  schconsCad,
  schcteModalAereo,
  schcteModalAquaviario,
  schcteModalDutoviario,
  schcteModalFerroviario,
  schcteModalRodoviario,
  schcteMultiModal,
  schevEPECCTe,
  schevCancCTe,
  schevRegMultimodal,
  schevCCeCTe,
  schdistDFeInt,
  schcteModalRodoviarioOS,
  schevPrestDesacordo,
  schevGTV,
  schevCECTe,
  schevCancCECTe,
  schevCancPrestDesacordo,
  schevIECTe,
  schevCancIECTe,
  schevVincPgto,
  schevCancVincPgto,
  schevTributacaoSN,
  schevCancTributacaoSN,
};

// Layout fields.
enum class TcteFormaPagamento : int { fpPago, fpAPagar, fpOutros };  // forPag, layout 2.00 only
enum class TcteTipoCTe : int {
  tcNormal,
  tcComplemento,
  tcAnulacao,
  tcSubstituto,
  tcGTVe,
  tcCTeSimp,
  tcSubstCTeSimpl,
};
// There is no code "5".
enum class TcteTipoServico : int {
  tsNormal,
  tsSubcontratacao,
  tsRedespacho,
  tsIntermediario,
  tsMultimodal,
  tsTranspPessoas,
  tsTranspValores,
  tsExcessoBagagem,
  tsGTV,
};
enum class TcteRetira : int { rtSim, rtNao };
enum class TcteTomador : int { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };
enum class TcteLotacao : int { ltNao, ltSim };
enum class TcteDirecao : int { drNorte, drLeste, drSul, drOeste };
enum class TcteTipoTrafego : int { ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario };
// tdNaoInformado ("-1") is the program's own "no date form given".
enum class TcteTipoDataPeriodo : int {
  tdSemData,
  tdNaData,
  tdAteData,
  tdApartirData,
  tdNoPeriodo,
  tdNaoInformado,
};
enum class TcteTipoHorarioIntervalo : int {
  thSemHorario,
  thNoHorario,
  thAteHorario,
  thApartirHorario,
  thNoIntervalo,
  thNaoInformado,
};
enum class TcteTipoDocumento : int { tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros };
enum class TcteTipoDocumentoAnterior : int {
  daCTRC,
  daCTAC,
  daACT,
  daNF7,
  daNF27,
  daCAN,
  daCTMC,
  daATRE,
  daDTA,
  daCAI,
  daCCPI,
  daCA,
  daTIF,
  daBL,
  daOutros,
};
enum class TcteModeloNF : int { moNF011AAvulsa, moNFProdutor };
enum class TcteTipoPropriedade : int { tpProprio, tpTerceiro };
enum class TcteTrafegoMutuo : int { tmOrigem, tmDestino };
enum class TdfeindNegociavel : int { inNaoNegociavel, inNegociavel };
enum class TcteTipoVeiculo : int { tvTracao, tvReboque };
enum class TcteRspSeg : int {
  rsRemetente,
  rsExpedidor,
  rsRecebedor,
  rsDestinatario,
  rsEmitenteCTe,
  rsTomadorServico,
};
enum class TEspecie : int { teNumerario, teCheque, teMoeda, teOutros };
// Handling codes of the air modal: two digits from layout 3.00 on, one digit before (where
// imPI965 to imPI970 have no code).
enum class TpInfManu : int {
  imCEEAV,
  imAPCDEA,
  imSAC,
  imAPDENR,
  imAPQI,
  imGSR,
  imNR,
  imAPCC,
  imAAGA,
  imPI965,
  imPI966,
  imPI967,
  imPI968,
  imPI969,
  imPI970,
  imOUTRO,
};
enum class TpUniMed : int { umKG, umKGG, umLitros, umTI, umUnidades };
enum class TtpFretamento : int { tfNenhum, tfEventual, tpContinuo };
enum class TtpComp : int { tcCustodia, tcEmbarque, tcTempodeespera, tcMalote, tcAdValorem, tcOutros };
enum class TtpNumerario : int { tnNacional, tnEstrangeiro };
enum class TCRT : int {
  crtNenhum,
  crtSimplesNacional,
  crtSimplesExcessoReceita,
  crtRegimeNormal,
  crtSimplesNacionalMEI,
};
enum class TtpMotivo : int { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };
enum class TtpPrest : int { tpTotal, tpParcial };
enum class TclassDuto : int { tcdNenhum, tcdGasoduto, tcdMineroduto, tcdOleoduto };
enum class TtpContratacao : int { tcNenhum, tcPontaPonto, tcCapacidadeEntrada, tcCapacidadeSaida };
// tpPagAnt of ide: the advance payment itself (1), or the supply of a service paid before (3).
enum class TtpPagAnt : int { tpaNenhum, tpaPagamentoAntecipado, tpaPagoAnteriormente };
// tpRegimeIBSCBS of emit: 1 a Simples issuer (CRT 1 or 2) that chose the regular IBS/CBS regime;
// 2, 3 and 4 a Regime Normal issuer (CRT 3) whose Simples option is pending, as CRT 1 without
// the regular regime, as CRT 2 without it, or with it.
enum class TtpRegimeIBSCBS : int {
  trNenhum,
  trSimplesRegimeRegular,
  trPendenteSimples,
  trPendenteExcessoSublimite,
  trPendenteRegimeRegular,
};

// --- Pair converters -------------------------------------------------------------------------

std::string TpforPagToStr(TcteFormaPagamento t);
TcteFormaPagamento StrToTpforPag(bool& ok, std::string_view s);
inline std::string ForPagToStr(TcteFormaPagamento t) { return TpforPagToStr(t); }
inline TcteFormaPagamento StrToForPag(bool& ok, std::string_view s) { return StrToTpforPag(ok, s); }

std::string TpCTeToStr(TcteTipoCTe t);
TcteTipoCTe StrToTpCTe(bool& ok, std::string_view s);

std::string TpServToStr(TcteTipoServico t);
TcteTipoServico StrToTpServ(bool& ok, std::string_view s);

std::string TpRetiraToStr(TcteRetira t);
TcteRetira StrToTpRetira(bool& ok, std::string_view s);

std::string TomadorToStr(TcteTomador t);
TcteTomador StrToTomador(bool& ok, std::string_view s);

std::string TpLotacaoToStr(TcteLotacao t);
TcteLotacao StrToTpLotacao(bool& ok, std::string_view s);

std::string TpDirecaoToStr(TcteDirecao t);
TcteDirecao StrToTpDirecao(bool& ok, std::string_view s);

std::string TpTrafegoToStr(TcteTipoTrafego t);
TcteTipoTrafego StrToTpTrafego(bool& ok, std::string_view s);

std::string TpDataPeriodoToStr(TcteTipoDataPeriodo t);
TcteTipoDataPeriodo StrToTpDataPeriodo(bool& ok, std::string_view s);

std::string TpHorarioIntervaloToStr(TcteTipoHorarioIntervalo t);
TcteTipoHorarioIntervalo StrToTpHorarioIntervalo(bool& ok, std::string_view s);

std::string TpDocumentoToStr(TcteTipoDocumento t);
TcteTipoDocumento StrToTpDocumento(bool& ok, std::string_view s);

std::string TpDocumentoAnteriorToStr(TcteTipoDocumentoAnterior t);
TcteTipoDocumentoAnterior StrToTpDocumentoAnterior(bool& ok, std::string_view s);
inline std::string TpDocAnteriorToStr(TcteTipoDocumentoAnterior t) {
  return TpDocumentoAnteriorToStr(t);
}
inline TcteTipoDocumentoAnterior StrToTpDocAnterior(bool& ok, std::string_view s) {
  return StrToTpDocumentoAnterior(ok, s);
}

// The invoice model keeps its codes in a table indexed by the member.
std::string ModeloNFToStr(TcteModeloNF t);
TcteModeloNF StrToTpModeloNF(bool& ok, std::string_view s);
inline TcteModeloNF StrToModeloNF(bool& ok, std::string_view s) { return StrToTpModeloNF(ok, s); }
// Exact comparison; raises EZUReException "Valor string inválido para TcteModeloNF: <s>".
TcteModeloNF StrToModeloNF(std::string_view s);

std::string TpPropriedadeToStr(TcteTipoPropriedade t);
TcteTipoPropriedade StrToTpPropriedade(bool& ok, std::string_view s);

std::string TpTrafegoMutuoToStr(TcteTrafegoMutuo t);
TcteTrafegoMutuo StrToTpTrafegoMutuo(bool& ok, std::string_view s);
inline std::string TrafegoMutuoToStr(TcteTrafegoMutuo t) { return TpTrafegoMutuoToStr(t); }
inline TcteTrafegoMutuo StrToTrafegoMutuo(bool& ok, std::string_view s) {
  return StrToTpTrafegoMutuo(ok, s);
}

std::string IndNegociavelToStr(TdfeindNegociavel t);
TdfeindNegociavel StrToIndNegociavel(bool& ok, std::string_view s);

std::string TpVeiculoToStr(TcteTipoVeiculo t);
TcteTipoVeiculo StrToTpVeiculo(bool& ok, std::string_view s);

std::string TpRspSegToStr(TcteRspSeg t);
TcteRspSeg StrToTpRspSeg(bool& ok, std::string_view s);
inline std::string RspSeguroToStr(TcteRspSeg t) { return TpRspSegToStr(t); }
inline TcteRspSeg StrToRspSeguro(bool& ok, std::string_view s) { return StrToTpRspSeg(ok, s); }

std::string EspecieToStr(TEspecie t);
TEspecie StrToEspecie(bool& ok, std::string_view s);

// The CST codes the layout allows in an ICMS group of the CT-e ("ICMS45" takes 40, 41 and 51,
// "ICMSSN" only 90), as the layout lists them ("40, 41, 51"); empty for a name that is no ICMS
// group. A group's CST outside them is refused by the authority's schema, so a reader keeps
// what it read with an alert and the writer alerts before it writes it.
std::string_view CSTsDoGrupoICMS(std::string_view grupo);
// True when the group's list holds the code, or the name is no ICMS group.
bool CSTPermitidoNoGrupoICMS(std::string_view grupo, std::string_view cst);
// "<caminho>: CST <cst> não permitido no grupo <grupo> (somente <codigos>)".
std::string TextoCSTForaDoGrupoICMS(std::string_view caminho, std::string_view grupo, std::string_view cst);

// Two-digit handling codes (layout 3.00 and later).
std::string InfManuToStrV3(TpInfManu t);
TpInfManu StrToTpInfManuV3(bool& ok, std::string_view s);
inline TpInfManu StrToInfManuV3(bool& ok, std::string_view s) { return StrToTpInfManuV3(ok, s); }
// One-digit handling codes (older layout).
std::string InfManuToStr(TpInfManu t);
TpInfManu StrToTpInfManu(bool& ok, std::string_view s);
inline TpInfManu StrToInfManu(bool& ok, std::string_view s) { return StrToTpInfManu(ok, s); }

std::string UniMedToStr(TpUniMed t);
TpUniMed StrToUniMed(bool& ok, std::string_view s);
inline std::string TpUniMedToStr(TpUniMed t) { return UniMedToStr(t); }
inline TpUniMed StrToTpUniMed(bool& ok, std::string_view s) { return StrToUniMed(ok, s); }

std::string tpFretamentoToStr(TtpFretamento t);
TtpFretamento StrTotpFretamento(bool& ok, std::string_view s);
inline std::string TpFretamentoToStr(TtpFretamento t) { return tpFretamentoToStr(t); }
inline TtpFretamento StrToTpFretamento(bool& ok, std::string_view s) {
  return StrTotpFretamento(ok, s);
}

std::string tpCompToStr(TtpComp t);
TtpComp StrTotpComp(bool& ok, std::string_view s);
inline std::string TpCompToStr(TtpComp t) { return tpCompToStr(t); }
inline TtpComp StrToTpComp(bool& ok, std::string_view s) { return StrTotpComp(ok, s); }

std::string tpNumerarioToStr(TtpNumerario t);
TtpNumerario StrTotpNumerario(bool& ok, std::string_view s);
inline std::string TpNumerarioToStr(TtpNumerario t) { return tpNumerarioToStr(t); }

std::string CRTCTeToStr(TCRT t);
TCRT StrToCRTCTe(bool& ok, std::string_view s);

std::string TpMotivoCTeToStr(TtpMotivo t);
TtpMotivo StrToTpMotivoCTe(bool& ok, std::string_view s);

std::string tpPrestToStr(TtpPrest t);
TtpPrest StrTotpPrest(bool& ok, std::string_view s);
inline std::string TpPrestToStr(TtpPrest t) { return tpPrestToStr(t); }
inline TtpPrest StrToTpPrest(bool& ok, std::string_view s) { return StrTotpPrest(ok, s); }

// The pipeline class and contracting keep their codes in tables indexed by the member; the first
// entry is the empty text, so an empty input gives tcdNenhum or tcNenhum. The text-to-member
// conversions compare exactly and raise EZUReException "Valor string inválido para
// TclassDuto: <s>" or "… TtpContratacao: <s>".
std::string classDutoToStr(TclassDuto t);
TclassDuto StrToclassDuto(std::string_view s);
inline std::string ClassDutoToStr(TclassDuto t) { return classDutoToStr(t); }

std::string tpContratacaoToStr(TtpContratacao t);
TtpContratacao StrTotpContratacao(std::string_view s);
inline std::string TpContratacaoToStr(TtpContratacao t) { return tpContratacaoToStr(t); }

// Exact comparison; an unknown non-empty code raises EZUReException, the empty text gives the
// no-code value.
std::string tpPagAntToStr(TtpPagAnt t);
TtpPagAnt StrTotpPagAnt(std::string_view s);
std::string tpRegimeIBSCBSToStr(TtpRegimeIBSCBS t);
TtpRegimeIBSCBS StrTotpRegimeIBSCBS(std::string_view s);

// --- Document-level conversions ----------------------------------------------------------------

std::string VersaoCTeToStr(TVersaoCTe t);  // "2.00", "3.00", "4.00"
TVersaoCTe StrToVersaoCTe(bool& ok, std::string_view s);
// Exactly 2, 3 or 4; anything else gives ok false and ve200.
TVersaoCTe DblToVersaoCTe(bool& ok, double d);
// 2.0, 3.0 or 4.0; 0 for a value outside the enumeration. The version key of the service
// addresses.
double VersaoCTeToDbl(TVersaoCTe t);
// The version attribute of a modal group: the layout version's text for any of the six modals,
// the empty text for anything else.
std::string VersaoModalToStr(TVersaoCTe t, TModal m);

std::string ModeloCTeToStr(TModeloCTe t);  // "57", "64", "67", "57"
// Knows "57" (moCTe), "64" and "67"; never gives moCTeSimp.
TModeloCTe StrToModeloCTe(bool& ok, std::string_view s);
// Prefix of the service-address sections, of schema names and of folder names: "CTe", "GTVe",
// "CTeOS" or "CTeSimp".
std::string ModeloCTeToPrefixo(TModeloCTe t);

// The service name of an operation, the key stem of the service-address table; the empty text
// for the two URL entries.
std::string LayOutCTeToServico(TLayOutCTe t);
TLayOutCTe ServicoToLayOutCTe(bool& ok, std::string_view s);
TSchemaCTe LayOutCTeToSchema(TLayOutCTe t);
// The member's name without "sch" ("consSitCTe", "evCancCTe", "Erro"); schema file names are
// built from it.
std::string SchemaCTeToStr(TSchemaCTe t);
// The version in the file name of a schema under the service's version: the Simples Nacional's
// taxation events have detail schemas numbered 1.00 of their own inside the event layout 4.00.
double VersaoDoEsquemaCTe(TSchemaCTe t, double VersaoServico);

// CT-e event codes to the event enumeration of every family. Not mapped: ok false and
// teNaoMapeado.
TZUReTipoEvento StrToTpEventoCTe(bool& ok, const std::string& s);

// Registers StrToTpEventoCTe with the event-code registry of the foundation under "CTe", so
// that StrToTpEventoDFe answers CT-e codes. Called once at start-up; calling it again changes
// nothing.
void RegistrarConversoesCTe();

}  // namespace tarvo::cte

namespace tarvo {

template <> constexpr std::size_t QuantidadeMembros<cte::TVersaoCTe>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<cte::TModeloCTe>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TStatusZUReCTe>() { return 14; }
template <> constexpr std::size_t QuantidadeMembros<cte::TdfeTamanhoPapel>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<cte::TLayOutCTe>() { return 16; }
template <> constexpr std::size_t QuantidadeMembros<cte::TSchemaCTe>() { return 35; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteFormaPagamento>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoCTe>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoServico>() { return 9; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteRetira>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTomador>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteLotacao>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteDirecao>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoTrafego>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoDataPeriodo>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoHorarioIntervalo>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoDocumento>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoDocumentoAnterior>() { return 15; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteModeloNF>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoPropriedade>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTrafegoMutuo>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TdfeindNegociavel>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteTipoVeiculo>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TcteRspSeg>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<cte::TEspecie>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TpInfManu>() { return 16; }
template <> constexpr std::size_t QuantidadeMembros<cte::TpUniMed>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpFretamento>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpComp>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpNumerario>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TCRT>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpMotivo>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpPrest>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<cte::TclassDuto>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpContratacao>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpPagAnt>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<cte::TtpRegimeIBSCBS>() { return 5; }

}  // namespace tarvo
