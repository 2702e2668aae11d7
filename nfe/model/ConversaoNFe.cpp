/*
 * Turns the enumerations of the NF-e into the codes written in its documents and back. Most
 * converters are one call over a constant table in the unnamed namespace. There are two kinds:
 * tables that pair a code with its member, read by Procurar with an ok flag, and plain arrays in
 * which the position is the member's number, read by ProcurarExato without one. Further down,
 * service layouts lead to service names and schemas, and event schemas to their stems. A new code
 * therefore goes into a table, while the functions stay as they are.
 */
#include "nfe/model/ConversaoNFe.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TabelaCodigos.h"
#include "dfe/enums/TiposEvento.h"

namespace tarvo::nfe {

namespace {

// Indexed by TdfeIndicadorPagamento; the table converter reads the same codes.
constexpr std::string_view kIndPag[] = {"0", "1", "2", ""};
using enum TdfeIndicadorPagamento;
// The same four codes as kIndPag, here as pairs for the reader that reports through ok. A change
// in one of the two must be made in the other. The `using enum` lines put the members of many
// enums into one scope, so a member name may belong to just one of them: ipOutras here and
// ipOutros of TdfeIndicadorProcesso differ by a single letter.
const TCodigo<TdfeIndicadorPagamento> kIndPagPar[] = {
    {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum}};

using enum TdfeDeterminacaoBaseIcms;
// This enum has a member of its own, dbiNenhum, for the empty code, so an absent field can be read
// and written back as empty.
const TCodigo<TdfeDeterminacaoBaseIcms> kModBC[] = {
    {"0", dbiMargemValorAgregado}, {"1", dbiPauta},  {"2", dbiPrecoTabelado},
    {"3", dbiValorOperacao},       {"", dbiNenhum},
};

using enum TdfeDeterminacaoBaseIcmsST;
// The empty code maps to NaoInformado here, where kModBC uses a named member. The numbers also
// mean different things in the two tables: "0" is dbiMargemValorAgregado there and
// dbisPrecoTabelado here, so the tables can't be exchanged.
const TCodigo<TdfeDeterminacaoBaseIcmsST> kModBCST[] = {
    {"0", dbisPrecoTabelado},       {"1", dbisListaNegativa}, {"2", dbisListaPositiva},
    {"3", dbisListaNeutra},         {"4", dbisMargemValorAgregado},
    {"5", dbisPauta},               {"6", dbisValordaOperacao},
    {"", NaoInformado<TdfeDeterminacaoBaseIcmsST>()},
};

using enum TdfeMotivoDesoneracaoICMS;
// The codes aren't continuous: "12" is followed by "16" and then "90". They are kept as text
// beside their members, so a member's number must not be taken for its code.
const TCodigo<TdfeMotivoDesoneracaoICMS> kMotDesICMS[] = {
    {"1", mdiTaxi},
    {"2", mdiDeficienteFisico},
    {"3", mdiProdutorAgropecuario},
    {"4", mdiFrotistaLocadora},
    {"5", mdiDiplomaticoConsular},
    {"6", mdiAmazoniaLivreComercio},
    {"7", mdiSuframa},
    {"8", mdiVendaOrgaosPublicos},
    {"9", mdiOutros},
    {"10", mdiDeficienteCondutor},
    {"11", mdiDeficienteNaoCondutor},
    {"12", mdiOrgaoFomento},
    {"16", mdiOlimpiadaRio2016},
    {"90", mdiSolicitadoFisco},
    {"", NaoInformado<TdfeMotivoDesoneracaoICMS>()},
};

using enum TdfeCstIpi;
// The rows don't follow the numeric order, and needn't, since each one carries its own code: "99"
// stands fourth and still belongs to ipi99. The leading zero is part of the code, as in "01".
const TCodigo<TdfeCstIpi> kCstIpi[] = {
    {"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01},
    {"02", ipi02}, {"03", ipi03}, {"04", ipi04}, {"05", ipi05}, {"51", ipi51},
    {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55},
};

using enum TdfeIndicadorProcesso;
// There is no row for the empty code, and "4" is followed by "9".
const TCodigo<TdfeIndicadorProcesso> kIndProc[] = {
    {"0", ipSEFAZ},    {"1", ipJusticaFederal}, {"2", ipJusticaEstadual},
    {"3", ipSecexRFB}, {"4", ipCONFAZ},         {"9", ipOutros},
};

// An empty CRT reads as the normal regime; the normal regime is written "3" (the later row).
using enum TdfeCRT;
const TCodigo<TdfeCRT> kCRT[] = {
    {"", crtRegimeNormal}, {"1", crtSimplesNacional}, {"2", crtSimplesExcessoReceita},
    {"3", crtRegimeNormal}, {"4", crtMEI},
};

using enum TdfeIndicadorTotal;
const TCodigo<TdfeIndicadorTotal> kIndTot[] = {{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}};

using enum TdfeECFModRef;
const TCodigo<TdfeECFModRef> kECFModRef[] = {
    {"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D}};

using enum TdfeISSQNcSitTrib;
// Letters instead of numbers. The empty code has its own member, so a field left out stays apart
// from "N", the normal case.
const TCodigo<TdfeISSQNcSitTrib> kCSitTrib[] = {
    {"", ISSQNcSitTribVazio},         {"N", ISSQNcSitTribNORMAL}, {"R", ISSQNcSitTribRETIDA},
    {"S", ISSQNcSitTribSUBSTITUTA}, {"I", ISSQNcSitTribISENTA},
};

using enum TdfeDestinoOperacao;
const TCodigo<TdfeDestinoOperacao> kIdDest[] = {
    {"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}};

using enum TdfeConsumidorFinal;
const TCodigo<TdfeConsumidorFinal> kIndFinal[] = {{"0", cfNao}, {"1", cfConsumidorFinal}};

using enum TdfePresencaComprador;
// No empty row: the member pcNao is written as "0", which is a stated value and not an absent one.
const TCodigo<TdfePresencaComprador> kIndPres[] = {
    {"0", pcNao},
    {"1", pcPresencial},
    {"2", pcInternet},
    {"3", pcTeleatendimento},
    {"4", pcEntregaDomicilio},
    {"5", pcPresencialForaEstabelecimento},
    {"9", pcOutros},
};

using enum TdfeFormaPagamento;
// Two-digit text: fpDinheiro is "01" and not "1". The codes "20", "21", "22" and "91" stand after
// "99"; as they are all different, their place doesn't change what they mean.
const TCodigo<TdfeFormaPagamento> kTPag[] = {
    {"01", fpDinheiro},
    {"02", fpCheque},
    {"03", fpCartaoCredito},
    {"04", fpCartaoDebito},
    {"05", fpCreditoLoja},
    {"10", fpValeAlimentacao},
    {"11", fpValeRefeicao},
    {"12", fpValePresente},
    {"13", fpValeCombustivel},
    {"14", fpDuplicataMercantil},
    {"15", fpBoletoBancario},
    {"16", fpDepositoBancario},
    {"17", fpPagamentoInstantaneo},
    {"18", fpTransfBancario},
    {"19", fpProgramaFidelidade},
    {"90", fpSemPagamento},
    {"98", fpRegimeEspecial},
    {"99", fpOutro},
    {"20", fpPagamentoInstantaneoEstatico},
    {"21", fpCreditoEmLojaPorDevolucao},
    {"22", fpFalhaHardware},
    {"91", fpPagamentoPosterior},
};

using enum TdfeBandeiraCartao;
// A card brand that was not given (empty) is kept apart from bcOutros, which is written "99".
// Treating the two as one would put a brand into a document that had none.
const TCodigo<TdfeBandeiraCartao> kTBand[] = {
    {"01", bcVisa},        {"02", bcMasterCard}, {"03", bcAmericanExpress},
    {"04", bcSorocred},    {"05", bcDinersClub}, {"06", bcElo},
    {"07", bcHipercard},   {"08", bcAura},       {"09", bcCabal},
    {"10", bcAlelo},       {"11", bcBanesCard},  {"12", bcCalCard},
    {"13", bcCredz},       {"14", bcDiscover},   {"15", bcGoodCard},
    {"16", bcGreenCard},   {"17", bcHiper},      {"18", bcJcB},
    {"19", bcMais},        {"20", bcMaxVan},     {"21", bcPolicard},
    {"22", bcRedeCompras}, {"23", bcSodexo},     {"24", bcValeCard},
    {"25", bcVerocheque},  {"26", bcVR},         {"27", bcTicket},
    {"99", bcOutros},      {"", NaoInformado<TdfeBandeiraCartao>()},
};

using enum TdfeTipoViaTransp;
// These codes have no leading zero, unlike those of kTPag: "1" to "9" have one digit and "10" to
// "13" have two.
const TCodigo<TdfeTipoViaTransp> kTpViaTransp[] = {
    {"1", tvMaritima},     {"2", tvFluvial},        {"3", tvLacustre},
    {"4", tvAerea},        {"5", tvPostal},         {"6", tvFerroviaria},
    {"7", tvRodoviaria},   {"8", tvConduto},        {"9", tvMeiosProprios},
    {"10", tvEntradaSaidaFicta}, {"11", tvCourier}, {"12", tvEmMaos},
    {"13", tvPorReboque},
};

using enum TdfeTipoIntermedio;
const TCodigo<TdfeTipoIntermedio> kTpIntermedio[] = {
    {"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}};

using enum TdfeindISS;
const TCodigo<TdfeindISS> kIndISS[] = {
    {"1", iiExigivel},   {"2", iiNaoIncidencia},           {"3", iiIsencao},
    {"4", iiExportacao}, {"5", iiImunidade},               {"6", iiExigSuspDecisaoJudicial},
    {"7", iiExigSuspProcessoAdm},
};

using enum TdfeTipoAutor;
// The codes "4", "7" and "8" have no member, so casting the number to the enum would not give the
// right author.
const TCodigo<TdfeTipoAutor> kTpAutor[] = {
    {"1", taEmpresaEmitente}, {"2", taEmpresaDestinataria}, {"3", taEmpresa},
    {"5", taFisco},           {"6", taRFB},                 {"9", taOutros},
};

using enum TdfeIndOperacao;
const TCodigo<TdfeIndOperacao> kIndOp[] = {
    {"1", ioConsultaCSC}, {"2", ioNovoCSC}, {"3", ioRevogaCSC}};

using enum TIndSomaPISST;
// Three states: "" for a field that is absent, "0" for a stated no and "1" for a stated yes.
// Folding the empty one into "0" would write a field that the document didn't have.
const TCodigo<TIndSomaPISST> kIndSomaPISST[] = {
    {"", ispNenhum}, {"0", ispPISSTNaoCompoe}, {"1", ispPISSTCompoe}};

using enum TIndSomaCOFINSST;
const TCodigo<TIndSomaCOFINSST> kIndSomaCOFINSST[] = {
    {"", iscNenhum}, {"0", iscCOFINSSTNaoCompoe}, {"1", iscCOFINSSTCompoe}};

using enum TdfeFinalidadeNFe;
const TCodigo<TdfeFinalidadeNFe> kFinNFe[] = {
    {"1", fnNormal},    {"2", fnComplementar}, {"3", fnAjuste},
    {"4", fnDevolucao}, {"5", fnCredito},      {"6", fnDebito},
};

using enum TdfeModeloDF;
const TCodigo<TdfeModeloDF> kModelo[] = {{"55", moNFe}, {"65", moNFCe}};

using enum TdfeVersaoDF;
// The text always has two decimals, so ve310 is "3.10". It is used for writing; the way back in
// this code goes through a number, in DblToVersaoDF.
const TCodigo<TdfeVersaoDF> kVersao[] = {
    {"2.00", ve200}, {"3.00", ve300}, {"3.10", ve310}, {"4.00", ve400}};

using enum TdfeVersaoQrCode;
const TCodigo<TdfeVersaoQrCode> kVersaoQrCode[] = {
    {"0", veqr000}, {"1", veqr100}, {"2", veqr200}, {"3", veqr300}};

using enum TdfeTipoOperacao;
const TCodigo<TdfeTipoOperacao> kTpOp[] = {
    {"1", toVendaConcessionaria}, {"2", toFaturamentoDireto}, {"3", toVendaDireta},
    {"0", toOutros},
};

using enum TdfeCondicaoVeiculo;
const TCodigo<TdfeCondicaoVeiculo> kCondVeic[] = {
    {"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}};

using enum TdfeTipoArma;
const TCodigo<TdfeTipoArma> kTpArma[] = {{"0", taUsoPermitido}, {"1", taUsoRestrito}};

using enum TdfeIndEscala;
const TCodigo<TdfeIndEscala> kIndEscala[] = {
    {"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}};

using enum TdfeModalidadeFrete;
const TCodigo<TdfeModalidadeFrete> kModFrete[] = {
    {"0", mfContaEmitente},    {"1", mfContaDestinatario},   {"2", mfContaTerceiros},
    {"3", mfProprioRemetente}, {"4", mfProprioDestinatario}, {"9", mfSemFrete},
};

using enum TAutorizacao;
// Here the empty code stands for taNaoInformar, which is different from taNaoPermite, written "0".
const TCodigo<TAutorizacao> kAutorizacao[] = {
    {"0", taNaoPermite}, {"1", taPermite}, {"", taNaoInformar}};

using enum TindIntermed;
// Empty means iiSemOperacao, while "0" states an operation without an intermediary, so the two
// must not be merged.
const TCodigo<TindIntermed> kIndIntermed[] = {
    {"", iiSemOperacao}, {"0", iiOperacaoSemIntermediador}, {"1", iiOperacaoComIntermediador}};

using enum TtpAto;
// Two digits with gaps: after "08" come "10", "12", "14" and "15".
const TCodigo<TtpAto> kTpAto[] = {
    {"", taNenhum},           {"08", taTermoAcordo}, {"10", taRegimeEspecial},
    {"12", taAutorizacaoEspecifica}, {"14", taAjusteSNIEF}, {"15", taConvenioICMS},
};

using enum TindImport;
const TCodigo<TindImport> kIndImport[] = {{"0", iiNacional}, {"1", iiImportado}};

using enum TmotRedAdRem;
// Just two codes, "1" and "9"; the second is not the next number.
const TCodigo<TmotRedAdRem> kMotRedAdRem[] = {{"1", motTranspColetivo}, {"9", motOutros}};

using enum TtpMotivo;
const TCodigo<TtpMotivo> kTpMotivo[] = {
    {"1", tmNaoEncontrado}, {"2", tmRecusa}, {"3", tmInexistente}, {"4", tmOutro}};

// Indexed by the member.
constexpr std::string_view kTpGuia[] = {"", "1", "2", "3", "4", "5", "6", "7"};
// The position is the member's number and slot 0 is the empty code, so member 3 gives "03". A
// member inserted in the middle of the enum needs its code at the same place, or every later
// member would be written with its neighbour's code.
constexpr std::string_view kTpNFDebito[] = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
constexpr std::string_view kTpNFCredito[] = {"", "01", "02", "03", "04", "05", "06"};
constexpr std::string_view kCSTIS[] = {"", "000"};
constexpr std::string_view kTpRegimeIBSCBS[] = {"", "1", "2", "3", "4"};
// Position and code part ways at the end: slot 4 holds "04" but slot 5 holds "90".
constexpr std::string_view kCAtivSN[] = {"", "01", "02", "03", "04", "90"};
// Shifted by one, because "0" is a real code here and slot 0 is already taken by the empty one:
// member 1 is written "0" and member 5 is written "4".
constexpr std::string_view kTpCredPresIBSZFM[] = {"", "0", "1", "2", "3", "4"};

// --- Services and schemas

using enum TLayOut;
// Three layouts share the name "RecepcaoEvento", so the way from layout to service is clear but
// the way back can give just one of the three. The layouts that stand for addresses, such as
// LayNFeURLQRCode, have no row.
const TCodigo<TLayOut> kServicos[] = {
    {"NfeRecepcao", LayNfeRecepcao},
    {"NfeRetRecepcao", LayNfeRetRecepcao},
    {"NfeCancelamento", LayNfeCancelamento},
    {"NfeInutilizacao", LayNfeInutilizacao},
    {"NfeConsultaProtocolo", LayNfeConsulta},
    {"NfeStatusServico", LayNfeStatusServico},
    {"NfeConsultaCadastro", LayNfeCadastro},
    {"RecepcaoEvento", LayNFeCCe},
    {"RecepcaoEvento", LayNFeEvento},
    {"RecepcaoEvento", LayNFeEventoAN},
    {"NfeConsultaDest", LayNFeConsNFeDest},
    {"NfeDownloadNF", LayNFeDownloadNFe},
    {"NfeAutorizacao", LayNfeAutorizacao},
    {"NfeRetAutorizacao", LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", LayAdministrarCSCNFCe},
    {"NFeDistribuicaoDFe", LayDistDFeInt},
    {"EventoEPEC", LayNFCeEPEC},
};

using enum TSchemaNFe;
// Indexed by TLayOut.
constexpr TSchemaNFe kSchemaDoLayOut[] = {
    schNfe,          // LayNfeRecepcao
    schconsReciNFe,  // LayNfeRetRecepcao
    schcancNFe,      // LayNfeCancelamento
    schInutNFe,      // LayNfeInutilizacao
    schconsSitNFe,   // LayNfeConsulta
    schconsStatServ, // LayNfeStatusServico
    schconsCad,      // LayNfeCadastro
    schenvEvento,    // LayNFeCCe
    schenvEvento,    // LayNFeEvento
    schenvEvento,    // LayNFeEventoAN
    schconsNFeDest,  // LayNFeConsNFeDest
    schdownloadNFe,  // LayNFeDownloadNFe
    schNfe,          // LayNfeAutorizacao
    schretEnviNFe,   // LayNfeRetAutorizacao
    schadmCscNFCe,   // LayAdministrarCSCNFCe
    schdistDFeInt,   // LayDistDFeInt
    scheventoEPEC,   // LayNFCeEPEC
    schErro,         // LayNFeURLQRCode
    schErro,         // LayURLConsultaNFe
    schErro,         // LayURLConsultaNFCe
};
// Stops the build when a layout is added without its schema. It compares the counts alone: two
// entries in the wrong order would pass, so the layout named beside each row has to be kept right
// by hand.
static_assert(std::size(kSchemaDoLayOut) == QuantidadeMembros<TLayOut>());

// The member names, indexed by TSchemaNFe.
constexpr std::string_view kNomesSchema[] = {
    "schErro",
    "schNfe",
    "schcancNFe",
    "schInutNFe",
    "schEnvCCe",
    "schEnvEventoCancNFe",
    "schEnvConfRecebto",
    "schEnvEPEC",
    "schconsReciNFe",
    "schconsSitNFe",
    "schconsStatServ",
    "schconsCad",
    "schenvEvento",
    "schconsNFeDest",
    "schdownloadNFe",
    "schretEnviNFe",
    "schadmCscNFCe",
    "schdistDFeInt",
    "scheventoEPEC",
    "schCancSubst",
    "schPedProrrog1",
    "schPedProrrog2",
    "schCanPedProrrog1",
    "schCanPedProrrog2",
    "schManifDestConfirmacao",
    "schManifDestCiencia",
    "schManifDestDesconhecimento",
    "schManifDestOperNaoRealizada",
    "schCompEntrega",
    "schCancCompEntrega",
    "schAtorInteressadoNFe",
    "schInsucessoEntregaNFe",
    "schCancInsucessoEntregaNFe",
    "schConcFinanceira",
    "schCancConcFinanceira",
    "schCancGenerico",
    "schPagIntegLibCredPresAdq",
    "schImporALCZFM",
    "schPerecPerdaRouboFurtoTranspContratFornec",
    "schFornecNaoRealizPagAntec",
    "schSolicApropCredPres",
    "schDestItemConsPessoal",
    "schPerecPerdaRouboFurtoTranspContratAqu",
    "schAceiteDebitoApuracaoNotaCredito",
    "schImobilizacaoItem",
    "schSolicApropCredCombustivel",
    "schSolicApropCredBensServicos",
    "schManifPedTransfCredIBSSucessao",
    "schManifPedTransfCredCBSSucessao",
    "schVinculacaoPagamento",
    "schTributacaoSimplesNacional",
};
// As above, the count is checked but not the order. A new schema needs its name at the position of
// its member, otherwise SchemaNFeToStr gives the name of another one.
static_assert(std::size(kNomesSchema) == QuantidadeMembros<TSchemaNFe>());

// Ties an event schema to its stem, the letter "e" followed by the six digits of the event code.
// The view points at a string literal, which lives as long as the program.
struct TStemEvento {
  TSchemaNFe Schema;
  std::string_view Stem;
};
// No schema and no stem appears twice, which is what lets the searches in both directions stop at
// the first match and undo each other. General schemas such as schenvEvento are not events of
// their own and have no row; schcancNFe serves both here and as the schema of LayNfeCancelamento.
constexpr TStemEvento kStemsEvento[] = {
    {schcancNFe, "e110111"},
    {schEnvCCe, "e110110"},
    {schEnvEPEC, "e110140"},
    {schCancSubst, "e110112"},
    {schPedProrrog1, "e111500"},
    {schPedProrrog2, "e111501"},
    {schCanPedProrrog1, "e111502"},
    {schCanPedProrrog2, "e111503"},
    {schManifDestConfirmacao, "e210200"},
    {schManifDestCiencia, "e210210"},
    {schManifDestDesconhecimento, "e210220"},
    {schManifDestOperNaoRealizada, "e210240"},
    {schCompEntrega, "e110130"},
    {schCancCompEntrega, "e110131"},
    {schAtorInteressadoNFe, "e110150"},
    {schInsucessoEntregaNFe, "e110192"},
    {schCancInsucessoEntregaNFe, "e110193"},
    {schConcFinanceira, "e110750"},
    {schCancConcFinanceira, "e110751"},
    {schCancGenerico, "e110001"},
    {schPagIntegLibCredPresAdq, "e112110"},
    {schImporALCZFM, "e112120"},
    {schPerecPerdaRouboFurtoTranspContratFornec, "e112130"},
    {schFornecNaoRealizPagAntec, "e112140"},
    {schSolicApropCredPres, "e211110"},
    {schDestItemConsPessoal, "e211120"},
    {schPerecPerdaRouboFurtoTranspContratAqu, "e211124"},
    {schAceiteDebitoApuracaoNotaCredito, "e211128"},
    {schImobilizacaoItem, "e211130"},
    {schSolicApropCredCombustivel, "e211140"},
    {schSolicApropCredBensServicos, "e211150"},
    {schManifPedTransfCredIBSSucessao, "e212110"},
    {schManifPedTransfCredCBSSucessao, "e212120"},
    {schVinculacaoPagamento, "e110300"},
    {schTributacaoSimplesNacional, "e412140"},
};


}  // namespace

std::string IndicadorPagamentoToStr(TdfeIndicadorPagamento v) { return CodigoIndexado(v, kIndPag); }
// Has no ok flag for an unknown code; the enum's name is handed to ProcurarExato instead. The
// empty text is a listed code and gives ipNenhum.
TdfeIndicadorPagamento StrToIndicadorPagamento(std::string_view s) {
  return ProcurarExato<TdfeIndicadorPagamento>(s, kIndPag, "TdfeIndicadorPagamento");
}
// The variant for callers that want to test the outcome: ok must be looked at before the returned
// member is used.
TdfeIndicadorPagamento StrToIndicadorPagamento2(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndPagPar);
}

std::string DeterminacaoBaseIcmsToStr(TdfeDeterminacaoBaseIcms v) { return Codigo(v, kModBC); }
TdfeDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, std::string_view s) {
  return Procurar(ok, s, kModBC);
}

std::string DeterminacaoBaseIcmsSTToStr(TdfeDeterminacaoBaseIcmsST v) { return Codigo(v, kModBCST); }
TdfeDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, std::string_view s) {
  return Procurar(ok, s, kModBCST);
}

std::string MotivoDesoneracaoICMSToStr(TdfeMotivoDesoneracaoICMS v) { return Codigo(v, kMotDesICMS); }
TdfeMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, std::string_view s) {
  return Procurar(ok, s, kMotDesICMS);
}

std::string CstIpiToStr(TdfeCstIpi v) { return Codigo(v, kCstIpi); }
TdfeCstIpi StrToCstIpi(bool& ok, std::string_view s) { return Procurar(ok, s, kCstIpi); }

std::string IndicadorProcessoToStr(TdfeIndicadorProcesso v) { return Codigo(v, kIndProc); }
TdfeIndicadorProcesso StrToIndicadorProcesso(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndProc);
}

std::string CRTToStr(TdfeCRT v) { return Codigo(v, kCRT); }
// Reading and writing don't mirror each other for an absent field: the empty text becomes
// crtRegimeNormal, and from then on nothing tells it apart from a "3" that was really there.
TdfeCRT StrToCRT(bool& ok, std::string_view s) { return Procurar(ok, s, kCRT); }

std::string IndicadorTotalToStr(TdfeIndicadorTotal v) { return Codigo(v, kIndTot); }
TdfeIndicadorTotal StrToIndicadorTotal(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndTot);
}

std::string ECFModRefToStr(TdfeECFModRef v) { return Codigo(v, kECFModRef); }
TdfeECFModRef StrToECFModRef(bool& ok, std::string_view s) { return Procurar(ok, s, kECFModRef); }

std::string ISSQNcSitTribToStr(TdfeISSQNcSitTrib v) { return Codigo(v, kCSitTrib); }
TdfeISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s) {
  return Procurar(ok, s, kCSitTrib);
}

std::string DestinoOperacaoToStr(TdfeDestinoOperacao v) { return Codigo(v, kIdDest); }
TdfeDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIdDest);
}

std::string ConsumidorFinalToStr(TdfeConsumidorFinal v) { return Codigo(v, kIndFinal); }
TdfeConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndFinal);
}

std::string PresencaCompradorToStr(TdfePresencaComprador v) { return Codigo(v, kIndPres); }
TdfePresencaComprador StrToPresencaComprador(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndPres);
}

std::string FormaPagamentoToStr(TdfeFormaPagamento v) { return Codigo(v, kTPag); }
TdfeFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTPag);
}

std::string BandeiraCartaoToStr(TdfeBandeiraCartao v) { return Codigo(v, kTBand); }
TdfeBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTBand);
}

std::string TipoViaTranspToStr(TdfeTipoViaTransp v) { return Codigo(v, kTpViaTransp); }
TdfeTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTpViaTransp);
}

std::string TipoIntermedioToStr(TdfeTipoIntermedio v) { return Codigo(v, kTpIntermedio); }
TdfeTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s) {
  return Procurar(ok, s, kTpIntermedio);
}

std::string IndISSToStr(TdfeindISS v) { return Codigo(v, kIndISS); }
TdfeindISS StrToIndISS(bool& ok, std::string_view s) { return Procurar(ok, s, kIndISS); }

std::string TipoAutorToStr(TdfeTipoAutor v) { return Codigo(v, kTpAutor); }
TdfeTipoAutor StrToTipoAutor(bool& ok, std::string_view s) { return Procurar(ok, s, kTpAutor); }

std::string IndOperacaoToStr(TdfeIndOperacao v) { return Codigo(v, kIndOp); }
TdfeIndOperacao StrToIndOperacao(bool& ok, std::string_view s) { return Procurar(ok, s, kIndOp); }

std::string IndSomaPISSTToStr(TIndSomaPISST v) { return Codigo(v, kIndSomaPISST); }
TIndSomaPISST StrToIndSomaPISST(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndSomaPISST);
}

std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST v) { return Codigo(v, kIndSomaCOFINSST); }
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, std::string_view s) {
  return Procurar(ok, s, kIndSomaCOFINSST);
}

std::string FinalidadeNFeToStr(TdfeFinalidadeNFe v) { return Codigo(v, kFinNFe); }
TdfeFinalidadeNFe StrToFinalidadeNFe(bool& ok, std::string_view s) {
  return Procurar(ok, s, kFinNFe);
}

std::string ModeloDFToStr(TdfeModeloDF v) { return Codigo(v, kModelo); }
TdfeModeloDF StrToModeloDF(bool& ok, std::string_view s) { return Procurar(ok, s, kModelo); }
// Tests for moNFCe alone, so any other value gives "NFe"; a further model would need its own case
// here.
std::string ModeloDFToPrefixo(TdfeModeloDF v) { return v == moNFCe ? "NFCe" : "NFe"; }

std::string VersaoDFToStr(TdfeVersaoDF v) { return Codigo(v, kVersao); }

// The switch has no default, which lets a compiler warn when a version is added without its
// number.
double VersaoDFToDbl(TdfeVersaoDF v) {
  switch (v) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve310: return 3.1;
    case ve400: return 4.0;
  }
  // Reached for a value outside the enum, such as one cast from a number; 0 is not a version.
  return 0;
}

// Takes ranges, not exact numbers, so every value gives a version and ok is always true. Anything
// below 3 is ve200, including 0 and negatives; 3.05 is ve300, 3.5 is ve310, and 4 or more is
// ve400. A caller that must refuse unknown versions has to check the number itself.
TdfeVersaoDF DblToVersaoDF(bool& ok, double d) {
  ok = true;
  // 3.1 read from "3.10" may fall a hair below 3.1 after arithmetic; the margin keeps it ve310.
  constexpr double margem = 1e-9;
  // The tests rise and each relies on the ones before it, so their order matters. With the margin,
  // 3.0999999999 is not below 3.099999999, passes the second test and comes out as ve310.
  if (d < 3.0 - margem) return ve200;
  if (d < 3.1 - margem) return ve300;
  if (d < 4.0 - margem) return ve310;
  return ve400;
}

std::string VersaoQrCodeToStr(TdfeVersaoQrCode v) { return Codigo(v, kVersaoQrCode); }

double VersaoQrCodeToDbl(TdfeVersaoQrCode v) {
  switch (v) {
    case veqr000: return 0;
    case veqr100: return 1;
    case veqr200: return 2;
    case veqr300: return 3;
  }
  // The same 0 as veqr000 gives, so the result alone doesn't tell that version from a value
  // outside the enum.
  return 0;
}

std::string TipoOperacaoToStr(TdfeTipoOperacao v) { return Codigo(v, kTpOp); }
TdfeTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s) { return Procurar(ok, s, kTpOp); }

std::string CondicaoVeiculoToStr(TdfeCondicaoVeiculo v) { return Codigo(v, kCondVeic); }
TdfeCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, std::string_view s) {
  return Procurar(ok, s, kCondVeic);
}

std::string TipoArmaToStr(TdfeTipoArma v) { return Codigo(v, kTpArma); }
TdfeTipoArma StrToTipoArma(bool& ok, std::string_view s) { return Procurar(ok, s, kTpArma); }

std::string IndEscalaToStr(TdfeIndEscala v) { return Codigo(v, kIndEscala); }
TdfeIndEscala StrToIndEscala(bool& ok, std::string_view s) { return Procurar(ok, s, kIndEscala); }

std::string ModalidadeFreteToStr(TdfeModalidadeFrete v) { return Codigo(v, kModFrete); }
TdfeModalidadeFrete StrToModalidadeFrete(bool& ok, std::string_view s) {
  return Procurar(ok, s, kModFrete);
}

std::string AutorizacaoToStr(TAutorizacao v) { return Codigo(v, kAutorizacao); }
TAutorizacao StrToAutorizacao(bool& ok, std::string_view s) { return Procurar(ok, s, kAutorizacao); }

std::string IndIntermedToStr(TindIntermed v) { return Codigo(v, kIndIntermed); }
TindIntermed StrToIndIntermed(bool& ok, std::string_view s) { return Procurar(ok, s, kIndIntermed); }

std::string TpAtoToStr(TtpAto v) { return Codigo(v, kTpAto); }
TtpAto StrToTpAto(bool& ok, std::string_view s) { return Procurar(ok, s, kTpAto); }

std::string IndImportToStr(TindImport v) { return Codigo(v, kIndImport); }
TindImport StrToIndImport(bool& ok, std::string_view s) { return Procurar(ok, s, kIndImport); }

std::string MotRedAdRemToStr(TmotRedAdRem v) { return Codigo(v, kMotRedAdRem); }
TmotRedAdRem StrToMotRedAdRem(bool& ok, std::string_view s) { return Procurar(ok, s, kMotRedAdRem); }

std::string TpMotivoToStr(TtpMotivo v) { return Codigo(v, kTpMotivo); }
TtpMotivo StrToTpMotivo(bool& ok, std::string_view s) { return Procurar(ok, s, kTpMotivo); }

// From here on, most of the converters use the arrays indexed by the member, whose readers take no
// ok flag.
std::string TpGuiaToStr(TtpGuia v) { return CodigoIndexado(v, kTpGuia); }
TtpGuia StrToTpGuia(std::string_view s) { return ProcurarExato<TtpGuia>(s, kTpGuia, "TtpGuia"); }

std::string TpNFDebitoToStr(TtpNFDebito v) { return CodigoIndexado(v, kTpNFDebito); }
TtpNFDebito StrToTpNFDebito(std::string_view s) {
  return ProcurarExato<TtpNFDebito>(s, kTpNFDebito, "TtpNFDebito");
}

std::string TpNFCreditoToStr(TtpNFCredito v) { return CodigoIndexado(v, kTpNFCredito); }
TtpNFCredito StrToTpNFCredito(std::string_view s) {
  return ProcurarExato<TtpNFCredito>(s, kTpNFCredito, "TtpNFCredito");
}

std::string TpRegimeIBSCBSToStr(TtpRegimeIBSCBS v) { return CodigoIndexado(v, kTpRegimeIBSCBS); }
TtpRegimeIBSCBS StrToTpRegimeIBSCBS(std::string_view s) {
  return ProcurarExato<TtpRegimeIBSCBS>(s, kTpRegimeIBSCBS, "TtpRegimeIBSCBS");
}

std::string CAtivSNToStr(TcAtivSN v) { return CodigoIndexado(v, kCAtivSN); }
TcAtivSN StrToCAtivSN(std::string_view s) { return ProcurarExato<TcAtivSN>(s, kCAtivSN, "TcAtivSN"); }

std::string CSTISToStr(TCSTIS v) { return CodigoIndexado(v, kCSTIS); }
TCSTIS StrToCSTIS(std::string_view s) { return ProcurarExato<TCSTIS>(s, kCSTIS, "TCSTIS"); }

std::string TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v) { return CodigoIndexado(v, kTpCredPresIBSZFM); }
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(std::string_view s) {
  return ProcurarExato<TTpCredPresIBSZFM>(s, kTpCredPresIBSZFM, "TTpCredPresIBSZFM");
}

std::string LayOutToServico(TLayOut v) { return Codigo(v, kServicos); }
// Not an exact inverse of LayOutToServico: LayNFeCCe, LayNFeEvento and LayNFeEventoAN all become
// "RecepcaoEvento", and reading that name can't tell which of them it was.
TLayOut ServicoToLayOut(bool& ok, std::string_view s) { return Procurar(ok, s, kServicos); }

TSchemaNFe LayOutToSchema(TLayOut v) {
  // A negative value turns into a very large unsigned one, so the single upper bound below covers
  // both ends.
  const auto i = static_cast<std::size_t>(v);
  // schErro has two sources: a value outside the table, and the address layouts at its end, which
  // have no schema.
  return i < std::size(kSchemaDoLayOut) ? kSchemaDoLayOut[i] : schErro;
}

std::string SchemaNFeToStr(TSchemaNFe v) {
  const auto i = static_cast<std::size_t>(v);
  // Drops the three letters "sch" and keeps the rest as it is: "schNfe" gives "Nfe" and schErro
  // gives "Erro". Each name in the table must therefore begin with that prefix. A value outside
  // the table gives an empty text.
  return i < std::size(kNomesSchema) ? std::string(kNomesSchema[i].substr(3)) : std::string();
}

// Searches the stems: schCancSubst gives "e110112". A schema that is not tied to an event, such as
// schNfe, gives an empty text, which the caller has to tell from a stem.
std::string SchemaEventoToStr(TSchemaNFe v) {
  for (const auto& s : kStemsEvento)
    if (s.Schema == v) return std::string(s.Stem);
  return {};
}

// The inverse search. The whole stem must match, with its lower-case "e": "e110111" gives
// schcancNFe, while "110111" gives schErro.
TSchemaNFe StrToSchemaEvento(std::string_view stem) {
  for (const auto& s : kStemsEvento)
    if (s.Stem == stem) return s.Schema;
  return schErro;
}

// Looks among the event types of the NF-e family and no others, so that a code is read within this
// document's own events. Its address is registered below, so its parameters must keep the form
// that the register expects.
TZUReTipoEvento StrToTpEventoNFe(bool& ok, const std::string& s) {
  return StrToTpEventoMembros(ok, s, TiposEventoDaFamilia(feNFe));
}

// Puts the reader above under the name "NFe" in the shared register. Until this has been called,
// code that goes through the register can't reach it from there.
void RegistrarConversoesNFe() { RegistrarStrToTpEventoDFe(&StrToTpEventoNFe, "NFe"); }

}  // namespace tarvo::nfe
