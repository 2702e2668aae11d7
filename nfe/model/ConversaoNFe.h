#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/enums/ZUReDFeConversao.h"

// Enumerations of the NF-e and NFC-e layouts and their layout codes. The ordinals are the
// declaration order, from 0; the code tables are kept in the source, one row per (code, member)
// in a fixed order that matters where a code or a member stands in two rows.
//
// Three kinds of converter:
// - "…ToStr" gives the code of the LAST row that holds the member; a member no row holds gives
//   the empty text.
// - "StrTo…(ok, s)" compares s with every row's code without regard to letter case (no
//   trimming: " 1" matches nothing) and takes the LAST equal row; nothing equal clears ok and
//   gives the member of the table's first row. It never raises.
// - The strict "StrTo…(s)" compares exactly, in ordinal order, and raises EZUReException
//   "Valor string inválido para <type>: <s>" when no code is equal.
namespace tarvo::nfe {

// The namespace of the NF-e layout and of its messages.
inline constexpr const char* NAMESPACE_NFE = "http://www.portalfiscal.inf.br/nfe";

// modBCST, motDesICMS, motDesICMSST and tBand may hold this ordinal, which no member has: the
// field is not informed. The empty code converts to it and back.
inline constexpr int kOrdinalNaoInformado = 255;
template <class E>
constexpr E NaoInformado() {
  return static_cast<E>(kOrdinalNaoInformado);
}

// --- Coded enumerations (the layout tag in the comment) ----------------------------------------

// indPag: per payment from layout 4.00 on, in ide before.
enum class TdfeIndicadorPagamento : int { ipVista, ipPrazo, ipOutras, ipNenhum };
// modBC.
enum class TdfeDeterminacaoBaseIcms : int {
  dbiMargemValorAgregado,
  dbiPauta,
  dbiPrecoTabelado,
  dbiValorOperacao,
  dbiNenhum,
};
// modBCST; may hold kOrdinalNaoInformado.
enum class TdfeDeterminacaoBaseIcmsST : int {
  dbisPrecoTabelado,
  dbisListaNegativa,
  dbisListaPositiva,
  dbisListaNeutra,
  dbisMargemValorAgregado,
  dbisPauta,
  dbisValordaOperacao,
};
// motDesICMS and motDesICMSST; may hold kOrdinalNaoInformado.
enum class TdfeMotivoDesoneracaoICMS : int {
  mdiTaxi,
  mdiDeficienteFisico,
  mdiProdutorAgropecuario,
  mdiFrotistaLocadora,
  mdiDiplomaticoConsular,
  mdiAmazoniaLivreComercio,
  mdiSuframa,
  mdiVendaOrgaosPublicos,
  mdiOutros,
  mdiDeficienteCondutor,
  mdiDeficienteNaoCondutor,
  mdiOrgaoFomento,
  mdiOlimpiadaRio2016,
  mdiSolicitadoFisco,
};
// IPI CST: the taxed codes first, then the untaxed ones.
enum class TdfeCstIpi : int {
  ipi00, ipi49, ipi50, ipi99,
  ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55,
};
// indProc.
enum class TdfeIndicadorProcesso : int {
  ipSEFAZ,
  ipJusticaFederal,
  ipJusticaEstadual,
  ipSecexRFB,
  ipCONFAZ,
  ipOutros,
};
// CRT: "3" for crtRegimeNormal, which the empty code also reads as.
enum class TdfeCRT : int { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
// indTot: "1" for itSomaTotalNFe, "0" for itNaoSomaTotalNFe.
enum class TdfeIndicadorTotal : int { itSomaTotalNFe, itNaoSomaTotalNFe };
// mod of refECF.
enum class TdfeECFModRef : int { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// cSitTrib of the ISSQN of layout 2.00.
enum class TdfeISSQNcSitTrib : int {
  ISSQNcSitTribVazio,
  ISSQNcSitTribNORMAL,
  ISSQNcSitTribRETIDA,
  ISSQNcSitTribSUBSTITUTA,
  ISSQNcSitTribISENTA,
};
// idDest.
enum class TdfeDestinoOperacao : int { doInterna, doInterestadual, doExterior };
// indFinal.
enum class TdfeConsumidorFinal : int { cfNao, cfConsumidorFinal };
// indPres.
enum class TdfePresencaComprador : int {
  pcNao,
  pcPresencial,
  pcInternet,
  pcTeleatendimento,
  pcEntregaDomicilio,
  pcPresencialForaEstabelecimento,
  pcOutros,
};
// tPag, in the order the means were added to the layout (not in code order).
enum class TdfeFormaPagamento : int {
  fpDinheiro,
  fpCheque,
  fpCartaoCredito,
  fpCartaoDebito,
  fpCreditoLoja,
  fpValeAlimentacao,
  fpValeRefeicao,
  fpValePresente,
  fpValeCombustivel,
  fpDuplicataMercantil,
  fpBoletoBancario,
  fpDepositoBancario,
  fpPagamentoInstantaneo,
  fpTransfBancario,
  fpProgramaFidelidade,
  fpSemPagamento,
  fpRegimeEspecial,
  fpOutro,
  fpPagamentoInstantaneoEstatico,
  fpCreditoEmLojaPorDevolucao,
  fpFalhaHardware,
  fpPagamentoPosterior,
};
// tBand; may hold kOrdinalNaoInformado (no brand), the default of a new payment.
enum class TdfeBandeiraCartao : int {
  bcVisa,
  bcMasterCard,
  bcAmericanExpress,
  bcSorocred,
  bcDinersClub,
  bcElo,
  bcHipercard,
  bcAura,
  bcCabal,
  bcAlelo,
  bcBanesCard,
  bcCalCard,
  bcCredz,
  bcDiscover,
  bcGoodCard,
  bcGreenCard,
  bcHiper,
  bcJcB,
  bcMais,
  bcMaxVan,
  bcPolicard,
  bcRedeCompras,
  bcSodexo,
  bcValeCard,
  bcVerocheque,
  bcVR,
  bcTicket,
  bcOutros,
};
// tpViaTransp of an import declaration.
enum class TdfeTipoViaTransp : int {
  tvMaritima,
  tvFluvial,
  tvLacustre,
  tvAerea,
  tvPostal,
  tvFerroviaria,
  tvRodoviaria,
  tvConduto,
  tvMeiosProprios,
  tvEntradaSaidaFicta,
  tvCourier,
  tvEmMaos,
  tvPorReboque,
};
// tpIntermedio of an import declaration.
enum class TdfeTipoIntermedio : int { tiContaPropria, tiContaOrdem, tiEncomenda };
// indISS.
enum class TdfeindISS : int {
  iiExigivel,
  iiNaoIncidencia,
  iiIsencao,
  iiExportacao,
  iiImunidade,
  iiExigSuspDecisaoJudicial,
  iiExigSuspProcessoAdm,
};
// tpAutor of an event.
enum class TdfeTipoAutor : int {
  taEmpresaEmitente,
  taEmpresaDestinataria,
  taEmpresa,
  taFisco,
  taRFB,
  taOutros,
};
// indOp of the NFC-e security-code administration.
enum class TdfeIndOperacao : int { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
// indSomaPISST.
enum class TIndSomaPISST : int { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
// indSomaCOFINSST.
enum class TIndSomaCOFINSST : int { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
// finNFe.
enum class TdfeFinalidadeNFe : int {
  fnNormal,
  fnComplementar,
  fnAjuste,
  fnDevolucao,
  fnCredito,
  fnDebito,
};
// mod.
enum class TdfeModeloDF : int { moNFe, moNFCe };
// The layout version ("2.00" … "4.00").
enum class TdfeVersaoDF : int { ve200, ve300, ve310, ve400 };
// The NFC-e QR-code version ("0" … "3").
enum class TdfeVersaoQrCode : int { veqr000, veqr100, veqr200, veqr300 };
// tpOp of a new vehicle ("0" is the last member).
enum class TdfeTipoOperacao : int {
  toVendaConcessionaria,
  toFaturamentoDireto,
  toVendaDireta,
  toOutros,
};
// condVeic.
enum class TdfeCondicaoVeiculo : int { cvAcabado, cvInacabado, cvSemiAcabado };
// tpArma.
enum class TdfeTipoArma : int { taUsoPermitido, taUsoRestrito };
// indEscala: "S", "N" or not informed.
enum class TdfeIndEscala : int { ieRelevante, ieNaoRelevante, ieNenhum };
// modFrete.
enum class TdfeModalidadeFrete : int {
  mfContaEmitente,
  mfContaDestinatario,
  mfContaTerceiros,
  mfProprioRemetente,
  mfProprioDestinatario,
  mfSemFrete,
};
// tpAutorizacao of the interested-party event.
enum class TAutorizacao : int { taNaoPermite, taPermite, taNaoInformar };
// indIntermed.
enum class TindIntermed : int {
  iiSemOperacao,
  iiOperacaoSemIntermediador,
  iiOperacaoComIntermediador,
};
// tpAto of a referenced process.
enum class TtpAto : int {
  taNenhum,
  taTermoAcordo,
  taRegimeEspecial,
  taAutorizacaoEspecifica,
  taAjusteSNIEF,
  taConvenioICMS,
};
// indImport of a fuel origin.
enum class TindImport : int { iiNacional, iiImportado };
// motRedAdRem.
enum class TmotRedAdRem : int { motTranspColetivo, motOutros };
// tpMotivo of the failed-delivery event.
enum class TtpMotivo : int { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };
// tpGuia of the agricultural transit permit.
enum class TtpGuia : int {
  tpgNenhum,
  tpgGTA,
  tpgTTA,
  tpgDTA,
  tpgATV,
  tpgPTV,
  tpgGTV,
  tpgGuiaFlorestal,
};
// tpNFDebito.
enum class TtpNFDebito : int {
  tdNenhum,
  tdTransferenciaCreditoCooperativa,
  tdAnulacao,
  tdDebitosNaoProcessadas,
  tdMultaJuros,
  tdTransferenciaCreditoSucessao,
  tdPagamentoAntecipado,
  tdPerdaEmEstoque,
  tdDesenquadramentodoSN,
};
// tpNFCredito.
enum class TtpNFCredito : int {
  tcNenhum,
  tcMultaJuros,
  tcApropriacaoCreditoPresumido,
  tcRetorno,
  tcReducaoValores,
  tcTransferenciaCreditoSucessao,
  tcRetornoRecusaParcial,
};
// tpRegimeIBSCBS of the issuer: "1" a Simples issuer under the regular IBS/CBS regime; "2", "3"
// and "4" a Regime Normal issuer whose Simples option is pending (as CRT 1, as CRT 2, and with the
// regular regime).
enum class TtpRegimeIBSCBS : int { trNenhum, trSimplesRegular, trPendenteSN, trPendenteSNExcesso, trPendenteRegular };
// cAtivSN of an item: "01" and "02" Anexo I, "03" and "04" Anexo II, "90" not taxable.
enum class TcAtivSN : int { caNenhum, ca01, ca02, ca03, ca04, ca90 };
// CSTIS of the selective tax.
enum class TCSTIS : int { cstisNenhum, cstis000 };
// tpCredPresIBSZFM.
enum class TTpCredPresIBSZFM : int {
  tcpNenhum,
  tcpSemCredito,
  tcpBensConsumoFinal,
  tcpBensCapital,
  tcpBensIntermediarios,
  tcpBensInformaticaOutros,
};

// --- Enumerations without codes ----------------------------------------------------------------

enum class TdfePercentualTributos : int { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TdfeImprimeDescAcrescItem : int { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : int { iuComercial, iuTributavel, iuComercialETributavel };
enum class TdfeindISSRet : int { iirSim, iirNao };
enum class TForcarGeracaoTag : int {
  fgtNunca,
  fgtSomenteProducao,
  fgtSomenteHomologacao,
  fgtSempre,
};
// State of the NF-e component.
enum class TStatusRAVuZEv : int {
  stIdle,
  stNFeStatusServico,
  stNFeRecepcao,
  stNFeRetRecepcao,
  stNFeConsulta,
  stNFeCancelamento,
  stNFeInutilizacao,
  stNFeRecibo,
  stNFeCadastro,
  stNFeEmail,
  stNFeCCe,
  stNFeEvento,
  stConsNFeDest,
  stDownloadNFe,
  stAdmCSCNFCe,
  stDistDFeInt,
  stEnvioWebService,
};
enum class TdfeInformacoesDePagamento : int { eipNunca, eipAdicionais, eipQuadro };

// --- Services and schemas ----------------------------------------------------------------------

// One web-service operation each; the last three are the NFC-e addresses, which have no
// service name.
enum class TLayOut : int {
  LayNfeRecepcao,
  LayNfeRetRecepcao,
  LayNfeCancelamento,
  LayNfeInutilizacao,
  LayNfeConsulta,
  LayNfeStatusServico,
  LayNfeCadastro,
  LayNFeCCe,
  LayNFeEvento,
  LayNFeEventoAN,
  LayNFeConsNFeDest,
  LayNFeDownloadNFe,
  LayNfeAutorizacao,
  LayNfeRetAutorizacao,
  LayAdministrarCSCNFCe,
  LayDistDFeInt,
  LayNFCeEPEC,
  LayNFeURLQRCode,
  LayURLConsultaNFe,
  LayURLConsultaNFCe,
};

// One XML schema each; the schema's name is the member's name without "sch". schErro is "no
// schema".
enum class TSchemaNFe : int {
  schErro,
  schNfe,
  schcancNFe,
  schInutNFe,
  schEnvCCe,
  schEnvEventoCancNFe,
  schEnvConfRecebto,
  schEnvEPEC,
  schconsReciNFe,
  schconsSitNFe,
  schconsStatServ,
  schconsCad,
  schenvEvento,
  schconsNFeDest,
  schdownloadNFe,
  schretEnviNFe,
  schadmCscNFCe,
  schdistDFeInt,
  scheventoEPEC,
  schCancSubst,
  schPedProrrog1,
  schPedProrrog2,
  schCanPedProrrog1,
  schCanPedProrrog2,
  schManifDestConfirmacao,
  schManifDestCiencia,
  schManifDestDesconhecimento,
  schManifDestOperNaoRealizada,
  schCompEntrega,
  schCancCompEntrega,
  schAtorInteressadoNFe,
  schInsucessoEntregaNFe,
  schCancInsucessoEntregaNFe,
  schConcFinanceira,
  schCancConcFinanceira,
  schCancGenerico,
  schPagIntegLibCredPresAdq,
  schImporALCZFM,
  schPerecPerdaRouboFurtoTranspContratFornec,
  schFornecNaoRealizPagAntec,
  schSolicApropCredPres,
  schDestItemConsPessoal,
  schPerecPerdaRouboFurtoTranspContratAqu,
  schAceiteDebitoApuracaoNotaCredito,
  schImobilizacaoItem,
  schSolicApropCredCombustivel,
  schSolicApropCredBensServicos,
  schManifPedTransfCredIBSSucessao,
  schManifPedTransfCredCBSSucessao,
  schVinculacaoPagamento,
  schTributacaoSimplesNacional,
};

// --- Converters --------------------------------------------------------------------------------

std::string IndicadorPagamentoToStr(TdfeIndicadorPagamento v);
// Strict: the readers of the note and of events.
TdfeIndicadorPagamento StrToIndicadorPagamento(std::string_view s);
// With flag: the event's INI input.
TdfeIndicadorPagamento StrToIndicadorPagamento2(bool& ok, std::string_view s);

std::string DeterminacaoBaseIcmsToStr(TdfeDeterminacaoBaseIcms v);
TdfeDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, std::string_view s);

std::string DeterminacaoBaseIcmsSTToStr(TdfeDeterminacaoBaseIcmsST v);
TdfeDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, std::string_view s);

std::string MotivoDesoneracaoICMSToStr(TdfeMotivoDesoneracaoICMS v);
TdfeMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, std::string_view s);

std::string CstIpiToStr(TdfeCstIpi v);
TdfeCstIpi StrToCstIpi(bool& ok, std::string_view s);

std::string IndicadorProcessoToStr(TdfeIndicadorProcesso v);
TdfeIndicadorProcesso StrToIndicadorProcesso(bool& ok, std::string_view s);

std::string CRTToStr(TdfeCRT v);
TdfeCRT StrToCRT(bool& ok, std::string_view s);

std::string IndicadorTotalToStr(TdfeIndicadorTotal v);
TdfeIndicadorTotal StrToIndicadorTotal(bool& ok, std::string_view s);

std::string ECFModRefToStr(TdfeECFModRef v);
TdfeECFModRef StrToECFModRef(bool& ok, std::string_view s);

std::string ISSQNcSitTribToStr(TdfeISSQNcSitTrib v);
TdfeISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s);

std::string DestinoOperacaoToStr(TdfeDestinoOperacao v);
TdfeDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s);

std::string ConsumidorFinalToStr(TdfeConsumidorFinal v);
TdfeConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s);

std::string PresencaCompradorToStr(TdfePresencaComprador v);
TdfePresencaComprador StrToPresencaComprador(bool& ok, std::string_view s);

std::string FormaPagamentoToStr(TdfeFormaPagamento v);
TdfeFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s);

std::string BandeiraCartaoToStr(TdfeBandeiraCartao v);
TdfeBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s);

std::string TipoViaTranspToStr(TdfeTipoViaTransp v);
TdfeTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s);

std::string TipoIntermedioToStr(TdfeTipoIntermedio v);
TdfeTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s);

std::string IndISSToStr(TdfeindISS v);
TdfeindISS StrToIndISS(bool& ok, std::string_view s);

std::string TipoAutorToStr(TdfeTipoAutor v);
TdfeTipoAutor StrToTipoAutor(bool& ok, std::string_view s);

std::string IndOperacaoToStr(TdfeIndOperacao v);
TdfeIndOperacao StrToIndOperacao(bool& ok, std::string_view s);

std::string IndSomaPISSTToStr(TIndSomaPISST v);
TIndSomaPISST StrToIndSomaPISST(bool& ok, std::string_view s);

std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST v);
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, std::string_view s);

std::string FinalidadeNFeToStr(TdfeFinalidadeNFe v);
TdfeFinalidadeNFe StrToFinalidadeNFe(bool& ok, std::string_view s);

std::string ModeloDFToStr(TdfeModeloDF v);
TdfeModeloDF StrToModeloDF(bool& ok, std::string_view s);
// The document-model name of the component: "NFCe" for moNFCe, "NFe" for anything else. It
// prefixes the model's sections of the service-address table.
std::string ModeloDFToPrefixo(TdfeModeloDF v);

std::string VersaoDFToStr(TdfeVersaoDF v);
// 2.0, 3.0, 3.1 or 4.0; 0 for a value outside the enumeration.
double VersaoDFToDbl(TdfeVersaoDF v);
// Below 3.0 ve200, below 3.1 ve300, below 4.0 ve310, else ve400; ok is always set. A number
// read from "3.10" counts as ve310.
TdfeVersaoDF DblToVersaoDF(bool& ok, double d);

std::string VersaoQrCodeToStr(TdfeVersaoQrCode v);
// 0 to 3; 0 for a value outside the enumeration. The version key of the NFC-e addresses.
double VersaoQrCodeToDbl(TdfeVersaoQrCode v);

std::string TipoOperacaoToStr(TdfeTipoOperacao v);
TdfeTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s);

std::string CondicaoVeiculoToStr(TdfeCondicaoVeiculo v);
TdfeCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, std::string_view s);

std::string TipoArmaToStr(TdfeTipoArma v);
TdfeTipoArma StrToTipoArma(bool& ok, std::string_view s);

std::string IndEscalaToStr(TdfeIndEscala v);
TdfeIndEscala StrToIndEscala(bool& ok, std::string_view s);

std::string ModalidadeFreteToStr(TdfeModalidadeFrete v);
TdfeModalidadeFrete StrToModalidadeFrete(bool& ok, std::string_view s);

std::string AutorizacaoToStr(TAutorizacao v);
TAutorizacao StrToAutorizacao(bool& ok, std::string_view s);

std::string IndIntermedToStr(TindIntermed v);
TindIntermed StrToIndIntermed(bool& ok, std::string_view s);

std::string TpAtoToStr(TtpAto v);
TtpAto StrToTpAto(bool& ok, std::string_view s);

std::string IndImportToStr(TindImport v);
TindImport StrToIndImport(bool& ok, std::string_view s);

std::string MotRedAdRemToStr(TmotRedAdRem v);
TmotRedAdRem StrToMotRedAdRem(bool& ok, std::string_view s);

std::string TpMotivoToStr(TtpMotivo v);
TtpMotivo StrToTpMotivo(bool& ok, std::string_view s);

// The strict group: the code tables are indexed by the member.
std::string TpGuiaToStr(TtpGuia v);
TtpGuia StrToTpGuia(std::string_view s);

std::string TpNFDebitoToStr(TtpNFDebito v);
TtpNFDebito StrToTpNFDebito(std::string_view s);

std::string TpNFCreditoToStr(TtpNFCredito v);
TtpNFCredito StrToTpNFCredito(std::string_view s);

std::string TpRegimeIBSCBSToStr(TtpRegimeIBSCBS v);
TtpRegimeIBSCBS StrToTpRegimeIBSCBS(std::string_view s);

std::string CAtivSNToStr(TcAtivSN v);
TcAtivSN StrToCAtivSN(std::string_view s);

std::string CSTISToStr(TCSTIS v);
TCSTIS StrToCSTIS(std::string_view s);

std::string TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v);
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(std::string_view s);

// --- Services, schemas and events --------------------------------------------------------------

// The service name of an operation: the key stem under which the service-address table holds
// its endpoint and version. Empty for the three NFC-e address layouts.
std::string LayOutToServico(TLayOut v);
// Case-insensitive, the last equal row wins ("RecepcaoEvento" gives LayNFeEventoAN); nothing
// equal gives ok false and LayNfeRecepcao.
TLayOut ServicoToLayOut(bool& ok, std::string_view s);
// The schema that validates the operation's message; schErro for the address layouts.
TSchemaNFe LayOutToSchema(TLayOut v);
// The member's name without "sch" ("Nfe", "consReciNFe", "Erro").
std::string SchemaNFeToStr(TSchemaNFe v);
// The file stem of an event's detail schema, "e" + the event code ("e110111" for schcancNFe);
// empty for a schema that is no event detail.
std::string SchemaEventoToStr(TSchemaNFe v);
// The schema of an event detail stem ("e110110"); schErro for none.
TSchemaNFe StrToSchemaEvento(std::string_view stem);

// NF-e event codes to the event enumeration of every family. Not mapped: ok false and
// teNaoMapeado; "-99999" gives teNaoMapeado with ok true.
TZUReTipoEvento StrToTpEventoNFe(bool& ok, const std::string& s);

// Registers StrToTpEventoNFe with the foundation's event-code registry under "NFe", so that
// StrToTpEventoDFe answers NF-e codes (the distribution reader relies on it). Called once at
// start-up, before any document is read; calling it again changes nothing.
void RegistrarConversoesNFe();

}  // namespace tarvo::nfe

namespace tarvo {

template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeIndicadorPagamento>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeDeterminacaoBaseIcms>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeDeterminacaoBaseIcmsST>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeMotivoDesoneracaoICMS>() { return 14; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeCstIpi>() { return 14; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeIndicadorProcesso>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeCRT>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeIndicadorTotal>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeECFModRef>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeISSQNcSitTrib>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeDestinoOperacao>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeConsumidorFinal>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfePresencaComprador>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeFormaPagamento>() { return 22; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeBandeiraCartao>() { return 28; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeTipoViaTransp>() { return 13; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeTipoIntermedio>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeindISS>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeTipoAutor>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeIndOperacao>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TIndSomaPISST>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TIndSomaCOFINSST>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeFinalidadeNFe>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeModeloDF>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeVersaoDF>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeVersaoQrCode>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeTipoOperacao>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeCondicaoVeiculo>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeTipoArma>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeIndEscala>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeModalidadeFrete>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TAutorizacao>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TindIntermed>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpAto>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TindImport>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TmotRedAdRem>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpMotivo>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpGuia>() { return 8; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpNFDebito>() { return 9; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpNFCredito>() { return 7; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TCSTIS>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TtpRegimeIBSCBS>() { return 5; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TcAtivSN>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TTpCredPresIBSZFM>() { return 6; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfePercentualTributos>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeImprimeDescAcrescItem>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TImprimirUnidQtdeValor>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeindISSRet>() { return 2; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TForcarGeracaoTag>() { return 4; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TStatusRAVuZEv>() { return 17; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TdfeInformacoesDePagamento>() { return 3; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TLayOut>() { return 20; }
template <> constexpr std::size_t QuantidadeMembros<nfe::TSchemaNFe>() { return 51; }

static_assert(static_cast<int>(nfe::TLayOut::LayURLConsultaNFCe) == 19);
static_assert(static_cast<int>(nfe::TSchemaNFe::schTributacaoSimplesNacional) == 50);
static_assert(static_cast<int>(nfe::TdfeFormaPagamento::fpPagamentoPosterior) == 21);
static_assert(static_cast<int>(nfe::TdfeBandeiraCartao::bcOutros) == 27);
static_assert(static_cast<int>(nfe::TdfeMotivoDesoneracaoICMS::mdiSolicitadoFisco) == 13);
static_assert(static_cast<int>(nfe::TStatusRAVuZEv::stEnvioWebService) == 16);

}  // namespace tarvo
