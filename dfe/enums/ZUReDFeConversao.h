#pragma once

// Enumerations shared by every document family (NF-e, NFC-e, CT-e, MDF-e, BP-e, NFS-e) and
// the table-form converters between each member and the code text of its layout field.
// A member's ordinal is its position in the declaration; the converter tables are indexed by
// it, so members are never reordered. The pair-form converters of the older readers and
// writers, the event-code registry and the schema names are in DFeConversao.h.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dfe/enums/ZUReTipoCampo.h"

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// Enumerations without converters here

// When a writer emits the signature group.
enum class TZUReTagAssinatura : int { taSempre = 0, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };

// Position of the receipt stub on a print-out, and its layout.
enum class TPosRecibo : int { prCabecalho = 0, prRodape, prEsquerda };
enum class TPosReciboLayout : int { prlPadrao = 0, prlBarra };

// Schema of a document or summary received by distribution.
enum class TSchemaDFe : int {
  schresNFe = 0,
  schresEvento,
  schprocNFe,
  schprocEventoNFe,
  schresCTe,
  schprocCTe,
  schprocCTeOS,
  schprocEventoCTe,
  schresMDFe,
  schprocMDFe,
  schprocEventoMDFe,
  schresBPe,
  schprocBPe,
  schprocEventoBPe,
  schprocGTVe,
  schprocCTeSimp,
};

// ---------------------------------------------------------------------------------------------
// Enumerations with code texts (the text of each member is in the comment)

// tpImp: "0" … "5".
enum class TZUReTipoImpressao : int { tiSemGeracao = 0, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };

// tpAmb: "1", "2".
enum class TZUReTipoAmbiente : int { taProducao = 0, taHomologacao };

// tpEmis: "1" … "9".
enum class TZUReTipoEmissao : int {
  teNormal = 0, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};

// procEmi: "0" … "3".
enum class TZUReProcessoEmissao : int {
  peAplicativoContribuinte = 0, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco,
};

// modal: "01" … "06".
enum class TModal : int { mdRodoviario = 0, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };

// Yes/no indicators: tiSim "1", tiNao "0".
enum class TIndicador : int { tiSim = 0, tiNao };

// Optional yes/no indicators: tieNenhum empty, tieSim "1", tieNao "0".
enum class TIndicadorEx : int { tieNenhum = 0, tieSim, tieNao };

// Situation in distribution summaries: "1" … "4".
enum class TSituacaoDFe : int { snAutorizado = 0, snDenegado, snCancelado, snEncerrado };

// tpNF: tnEntrada "0", tnSaida "1".
enum class TTipoNFe : int { tnEntrada = 0, tnSaida };

// orig: "0" … "9", oeVazio empty.
enum class TOrigemMercadoria : int {
  oeNacional = 0,
  oeEstrangeiraImportacaoDireta,
  oeEstrangeiraAdquiridaBrasil,
  oeNacionalConteudoImportacaoSuperior40,
  oeNacionalProcessosBasicos,
  oeNacionalConteudoImportacaoInferiorIgual40,
  oeEstrangeiraImportacaoDiretaSemSimilar,
  oeEstrangeiraAdquiridaBrasilSemSimilar,
  oeNacionalConteudoImportacaoSuperior70,
  oeReservadoParaUsoFuturo,
  oeVazio,
};

// ICMS CST. Several members share a layout code; see CSTIcmsToStr and StrToCSTIcms.
enum class TCSTIcms : int {
  cstVazio = 0,
  cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
  cstICMSOutraUF,
  cstICMSSN,
  cstPart10,
  cstPart90,
  cstRep41,
  cstRep60,
  cst02, cst15, cst53, cst61,
  cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74,
};

// CSOSN: csosnVazio empty, the others the three digits of their name.
enum class TCSOSNIcms : int {
  csosnVazio = 0,
  csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400, csosn500, csosn900,
};

// PIS CST: the two digits of the name.
enum class TCSTPis : int {
  pis01 = 0, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
  pis49, pis50, pis51, pis52, pis53, pis54, pis55, pis56,
  pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
  pis70, pis71, pis72, pis73, pis74, pis75,
  pis98, pis99,
};

// COFINS CST: the two digits of the name.
enum class TCSTCofins : int {
  cof01 = 0, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
  cof49, cof50, cof51, cof52, cof53, cof54, cof55, cof56,
  cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
  cof70, cof71, cof72, cof73, cof74, cof75,
  cof98, cof99,
};

// tpRod: "00" … "06".
enum class TTipoRodado : int {
  trNaoAplicavel = 0, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros,
};

// tpCar: "00" … "05".
enum class TTipoCarroceria : int {
  tcNaoAplicavel = 0, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider,
};

// tpIntegra: tiNaoInformado empty, "1", "2".
enum class TtpIntegra : int { tiNaoInformado = 0, tiPagIntegrado, tiPagNaoIntegrado };

// tpUnidTransp: "1" … "7".
enum class TUnidTransp : int {
  utRodoTracao = 0, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros,
};

// tpUnidCarga: "1" … "4".
enum class TUnidCarga : int { ucContainer = 0, ucULD, ucPallet, ucOutros };

// tpProp: "0" … "2".
enum class TtpProp : int { tpTACAgregado = 0, tpTACIndependente, tpOutros };

// cUnid: "00" … "05".
enum class TUnidMed : int { uM3 = 0, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };

// tpNav: "0", "1".
enum class TTipoNavegacao : int { tnInterior = 0, tnCabotagem };

// indIEDest: "1", "2", "9".
enum class TindIEDest : int { inContribuinte = 0, inIsento, inNaoContribuinte };

// cRegTrib: "1" … "6", and RTISSNenhum "0".
enum class TRegTribISSQN : int {
  RTISSMicroempresaMunicipal = 0,
  RTISSEstimativa,
  RTISSSociedadeProfissionais,
  RTISSCooperativa,
  RTISSMEI,
  RTISSMEEPP,
  RTISSNenhum,
};

// indIncentivo: iiSim "1", iiNao "2".
enum class TindIncentivo : int { iiSim = 0, iiNao };

// tpEnteGov: tcgNenhum empty, "1" … "6" (public consortium and the IBS managing committee, "5"
// and "6", are of the CT-e layout of the tax reform; the NF-e's stops at "4").
enum class TtpEnteGov : int {
  tcgNenhum = 0, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios, tcgConsorcioPublico, tcgComiteGestorIBS,
};

// tpOperGov: togNenhum empty, "1", "2".
// 1 supply paid later, 2 payment of a supply made, 3 supply paid before, 4 payment of a supply
// to come.
enum class TtpOperGov : int {
  togNenhum = 0, togFornecimento, togRecebimentoPag, togFornecimentoPagoAntes, togRecebimentoPagFornecPosterior,
};

// CST of the IBS/CBS groups: cstNenhum empty, the others the three digits of their name.
enum class TCSTIBSCBS : int {
  cstNenhum = 0,
  cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410, cst510, cst515, cst550,
  cst620, cst800, cst810, cst811, cst820, cst830,
};

// cCredPres: cpNenhum empty, the others the two digits of their name.
enum class TcCredPres : int {
  cpNenhum = 0, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13,
};

// tpEvento of every document family. Families reuse some codes, so a code does not name one
// member by itself: the per-model converters of the event-code registry resolve it.
enum class TZUReTipoEvento : int {
  teNaoMapeado = 0,                            // -99999
  teCCe,                                       // 110110
  teCancelamento,                              // 110111
  teManifDestConfirmacao,                      // 210200
  teManifDestCiencia,                          // 210210
  teManifDestDesconhecimento,                  // 210220
  teManifDestOperNaoRealizada,                 // 210240
  teEncerramento,                              // 110112
  teEPEC,                                      // 110113
  teInclusaoCondutor,                          // 110114
  teMultiModal,                                // 110160
  teRegistroPassagem,                          // 310620
  teRegistroPassagemBRId,                      // 510620
  teEPECNFe,                                   // 110140
  teRegistroCTe,                               // 610600
  teRegistroPassagemNFeCancelado,              // 610501
  teRegistroPassagemNFeRFID,                   // 610550
  teCTeCancelado,                              // 610601
  teMDFeCancelado,                             // 610611
  teVistoriaSuframa,                           // 990900
  tePedProrrog1,                               // 111500
  tePedProrrog2,                               // 111501
  teCanPedProrrog1,                            // 111502
  teCanPedProrrog2,                            // 111503
  teEventoFiscoPP1,                            // 411500
  teEventoFiscoPP2,                            // 411501
  teEventoFiscoCPP1,                           // 411502
  teEventoFiscoCPP2,                           // 411503
  teRegistroPassagemNFe,                       // 610500
  teConfInternalizacao,                        // 990910
  teCTeAutorizado,                             // 000000
  teMDFeAutorizado,                            // 610610
  tePrestDesacordo,                            // 610110
  teGTV,                                       // 110170
  teMDFeAutorizado2,                           // 310610
  teNaoEmbarque,                               // 110115
  teMDFeCancelado2,                            // 310611
  teMDFeAutorizadoComCTe,                      // 610614
  teRegPasNfeProMDFe,                          // 610510
  teRegPasNfeProMDFeCte,                       // 610514
  teRegPasAutMDFeComCte,                       // 610554
  teCancelamentoMDFeAutComCTe,                 // 610615
  teAverbacaoExportacao,                       // 790700
  teAutCteComplementar,                        // 240130
  teCancCteComplementar,                       // 240131
  teCTeSubstituicao,                           // 240140
  teCTeAnulacao,                               // 240150
  teLiberacaoEPEC,                             // 240160
  teLiberacaoPrazoCanc,                        // 240170
  teAutorizadoRedespacho,                      // 440130
  teautorizadoRedespIntermed,                  // 440140
  teAutorizadoSubcontratacao,                  // 440150
  teautorizadoServMultimodal,                  // 440160
  teCancSubst,                                 // 110112
  teAlteracaoPoltrona,                         // 110116
  teComprEntrega,                              // 110180
  teCancComprEntrega,                          // 110181
  teInclusaoDFe,                               // 110115
  teAutorizadoSubstituicao,                    // 240140
  teAutorizadoAjuste,                          // 240150
  teLiberacaoPrazoCancelado,                   // 240170
  tePagamentoOperacao,                         // 110116
  teExcessoBagagem,                            // 110117
  teEncerramentoFisco,                         // 310112
  teComprEntregaNFe,                           // 110130
  teCancComprEntregaNFe,                       // 110131
  teAtorInteressadoNFe,                        // 110150
  teComprEntregaCTe,                           // 610130
  teCancComprEntregaCTe,                       // 610131
  teConfirmaServMDFe,                          // 110117
  teAlteracaoPagtoServMDFe,                    // 110118
  teCancPrestDesacordo,                        // 610111
  teInsucessoEntregaCTe,                       // 110190
  teCancInsucessoEntregaCTe,                   // 110191
  teInsucessoEntregaNFe,                       // 110192
  teCancInsucessoEntregaNFe,                   // 110193
  teConcFinanceira,                            // 110750
  teCancConcFinanceira,                        // 110751
  teRegistroPassagemMDFe,                      // 510630
  teCancGenerico,                              // 110001
  tePagIntegLibCredPresAdq,                    // 112110
  teImporALCZFM,                               // 112120
  tePerecPerdaRouboFurtoTranspContratFornec,   // 112130
  teFornecNaoRealizPagAntec,                   // 112140
  teSolicApropCredPres,                        // 211110
  teDestItemConsPessoal,                       // 211120
  tePerecPerdaRouboFurtoTranspContratAqu,      // 211124
  teAceiteDebitoApuracaoNotaCredito,           // 211128
  teImobilizacaoItem,                          // 211130
  teSolicApropCredCombustivel,                 // 211140
  teSolicApropCredBensServicos,                // 211150
  teManifPedTransfCredIBSSucessao,             // 212110
  teManifPedTransfCredCBSSucessao,             // 212120
  teVinculacaoPagamento,                       // 110300
  teTributacaoSimplesNacional,                 // 412140
  teCancVinculacaoPagamento,                   // 110301
  teCancTributacaoSimplesNacional,             // 412141
};

// Number of members of an enumeration above (its last ordinal + 1).
template <class E> constexpr std::size_t QuantidadeMembros();

// ---------------------------------------------------------------------------------------------
// State table: the 27 federative units as IBGE code and abbreviation.

struct TUFInfo {
  int Codigo;
  std::string_view Sigla;
};

extern const std::span<const TUFInfo> TabelaUF;

// The abbreviation of the state with this IBGE code; empty for any other number (90 and 91
// included).
std::string CodigoParaUF(int codigo);
// As CodigoParaUF, except that 90 and 91 (the national authorities) give "DF".
std::string SiglaDaUF(int codigo);
// The IBGE code of a state abbreviation (compared exactly, capital letters); 0 when unknown.
int UFParaCodigo(std::string_view sigla);

// ---------------------------------------------------------------------------------------------
// Generic lookups of this module. Members travel as their ordinals.

// The FIRST entry of texts equal to text (ASCII case ignored) gives the member paired with it
// and ok true; none gives ok false and the first element of members.
int StrToEnumeradoDFe(bool& ok, std::string_view text, std::span<const std::string_view> texts,
                      std::span<const int> members);
// The text paired with the LAST entry of members equal to member; empty when none is.
std::string EnumeradoToStrDFe(int member, std::span<const std::string_view> texts,
                              std::span<const int> members);

// ---------------------------------------------------------------------------------------------
// Table-form converters. Writers never fail: a member without a text gives the empty text.
// The TryStrTo… readers compare exactly (letter case and blanks count) from ordinal 0 upwards;
// the StrTo… readers raise EZUReException "Valor string inválido para <type>: <text>".

std::string TipoImpressaoToStr(TZUReTipoImpressao v);

std::string TipoAmbienteToStr(TZUReTipoAmbiente v);
bool TryStrToTipoAmbiente(std::string_view s, TZUReTipoAmbiente& v);
TZUReTipoAmbiente StrToTipoAmbiente(std::string_view s);

std::string ProcessoEmissaoToStr(TZUReProcessoEmissao v);
std::string TipoEventoToStr(TZUReTipoEvento v);
std::string ModalToStr(TModal v);
std::string IndicadorToStr(TIndicador v);
std::string IndicadorExToStr(TIndicadorEx v);
std::string TipoNFeToStr(TTipoNFe v);
std::string OrigemMercadoriaToStr(TOrigemMercadoria v);

// The layout code: the members that share a code give it ("90" for cstICMSOutraUF, "10" for
// cstPart10 …).
std::string CSTIcmsToStr(TCSTIcms v);
// The description printed on the CT-e print-out.
std::string CSTIcmsToDescr(TCSTIcms v);

std::string CSOSNIcmsToStr(TCSOSNIcms v);
// Suffix of the NF-e group element that carries the CSOSN ("102" for 102, 103, 300 and 400).
std::string CSOSNIcmsToStrGrupo(TCSOSNIcms v);

std::string CSTPisToStr(TCSTPis v);
std::string CSTCofinsToStr(TCSTCofins v);
std::string TipoRodadoToStr(TTipoRodado v);
std::string TipoCarroceriaToStr(TTipoCarroceria v);
std::string tpIntegraToStr(TtpIntegra v);
std::string UnidTranspToStr(TUnidTransp v);
std::string UnidCargaToStr(TUnidCarga v);
std::string tpPropToStr(TtpProp v);
std::string UnidMedToStr(TUnidMed v);
std::string TipoNavegacaoToStr(TTipoNavegacao v);
std::string indIEDestToStr(TindIEDest v);
std::string RegTribISSQNToStr(TRegTribISSQN v);
std::string indIncentivoToStr(TindIncentivo v);

std::string tpEnteGovToStr(TtpEnteGov v);
bool TryStrTotpEnteGov(std::string_view s, TtpEnteGov& v);
TtpEnteGov StrTotpEnteGov(std::string_view s);

std::string tpOperGovToStr(TtpOperGov v);
bool TryStrTotpOperGov(std::string_view s, TtpOperGov& v);
TtpOperGov StrTotpOperGov(std::string_view s);

std::string CSTIBSCBSToStr(TCSTIBSCBS v);
bool TryStrToCSTIBSCBS(std::string_view s, TCSTIBSCBS& v);
TCSTIBSCBS StrToCSTIBSCBS(std::string_view s);

std::string cCredPresToStr(TcCredPres v);
bool TryStrTocCredPres(std::string_view s, TcCredPres& v);
TcCredPres StrTocCredPres(std::string_view s);

// Converts a schema name or a schema file name (resNFe_v1.01.xsd) by the member names; raises
// EZUReException "\"<name>\" não é um valor TSchemaDFe válido." for an unknown one.
TSchemaDFe StrToSchemaDFe(std::string_view s);
// The member name ("schresNFe"); with the prefix dropped it names the schema ("resNFe").
std::string SchemaDFeToStr(TSchemaDFe v);

// ---------------------------------------------------------------------------------------------

template <> constexpr std::size_t QuantidadeMembros<TZUReTipoImpressao>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<TZUReTipoAmbiente>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<TZUReTipoEmissao>() { return 9; }
template <> constexpr std::size_t QuantidadeMembros<TZUReProcessoEmissao>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<TModal>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<TIndicador>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<TIndicadorEx>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<TSituacaoDFe>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<TTipoNFe>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<TOrigemMercadoria>() { return 11; }
template <> constexpr std::size_t QuantidadeMembros<TCSTIcms>() { return 33; }
template <> constexpr std::size_t QuantidadeMembros<TCSOSNIcms>() { return 11; }
template <> constexpr std::size_t QuantidadeMembros<TCSTPis>() { return 33; }
template <> constexpr std::size_t QuantidadeMembros<TCSTCofins>() { return 33; }
template <> constexpr std::size_t QuantidadeMembros<TTipoRodado>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<TTipoCarroceria>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<TtpIntegra>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<TUnidTransp>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<TUnidCarga>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<TtpProp>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<TUnidMed>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<TTipoNavegacao>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<TindIEDest>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<TRegTribISSQN>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<TindIncentivo>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<TtpEnteGov>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<TtpOperGov>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<TCSTIBSCBS>() { return 19; }
template <> constexpr std::size_t QuantidadeMembros<TcCredPres>() { return 14; }
template <> constexpr std::size_t QuantidadeMembros<TZUReTipoEvento>() { return 97; }
template <> constexpr std::size_t QuantidadeMembros<TSchemaDFe>() { return 16; }
template <> constexpr std::size_t QuantidadeMembros<TZUReTagAssinatura>() { return 4; }

static_assert(static_cast<int>(TZUReTipoEvento::teCancTributacaoSimplesNacional) == 96);
static_assert(static_cast<int>(TCSTIcms::cst74) == 32);
static_assert(static_cast<int>(TCSTPis::pis99) == 32);
static_assert(static_cast<int>(TCSTCofins::cof99) == 32);
static_assert(static_cast<int>(TCSTIBSCBS::cst830) == 18);
static_assert(static_cast<int>(TcCredPres::cp13) == 13);
static_assert(static_cast<int>(TSchemaDFe::schprocCTeSimp) == 15);

}  // namespace tarvo
