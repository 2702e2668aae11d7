/*
 * Converts enumerations of the NFS-e model to the code texts of the layouts and back, through
 * constant tables. Tables of pairs are written with Codigo and read with ProcurarNFSe, which hands
 * them to StrToEnumeradoNFSe; a miss there clears ok and still returns a member, so callers have
 * to test ok. Tables of bare texts tie a code to a member by position alone and go through
 * CodigoIndexado and ProcurarExato, whose readers have no ok. Pair tables are checked by
 * TabelaValida during the build, and nothing here changes at run time.
 */
#include "nfse/model/ConversaoNFSe.h"

#include <array>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TabelaCodigos.h"

namespace tarvo::nfse {

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and would
// pass a plain comparison with 0x80.
constexpr bool Ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Touches the letters a to z alone and needs no locale, which lets the table checks run it at
// compile time: 'n' gives 'N', while digits and the bytes of accented letters come back unchanged.
constexpr char MaiusculaAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The lengths have to agree first, so "1.0" does not equal "1.00", and the loop can index b by the
// size of a. Bytes other than ASCII letters must match exactly.
constexpr bool MesmoTextoAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (MaiusculaAscii(a[i]) != MaiusculaAscii(b[i])) return false;
  return true;
}

// A lookup table pairs its codes with members in member order, each member and each code (case
// ignored) at most once; checked when the program is compiled.
template <class E, std::size_t N>
constexpr bool TabelaValida(const TCodigo<E> (&tabela)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    // A negative ordinal turns into a huge number in this cast, so the one comparison rejects
    // values off either end of the enumeration.
    if (static_cast<std::size_t>(tabela[i].Valor) >= QuantidadeMembrosNFSe<E>()) return false;
    // Strictly rising ordinals rule out a repeated member by looking at the neighbour only. Gaps
    // pass, so a table may leave a member out, as kNatureza does with noNenhum.
    if (i > 0 && static_cast<int>(tabela[i].Valor) <= static_cast<int>(tabela[i - 1].Valor)) return false;
    // Codes follow no order of their own (kTpEvento has e105102 ahead of e101103), so each one is
    // compared with all the earlier ones.
    for (std::size_t j = 0; j < i; ++j)
      if (MesmoTextoAscii(tabela[i].Texto, tabela[j].Texto)) return false;
  }
  return true;
}

// Splits the rows into two parallel arrays on the stack, because StrToEnumeradoNFSe works on plain
// texts and ints and so serves any enumeration. The cast back is sound because the ints come from
// members of E, including the one returned on a miss. StrToFrete with "1" gives tfTomador and ok
// true; with "x" it gives tfPrestador and ok false.
template <class E, std::size_t N>
E ProcurarNFSe(bool& ok, std::string_view s, const TCodigo<E> (&tabela)[N]) {
  std::array<std::string_view, N> textos;
  std::array<int, N> valores;
  for (std::size_t i = 0; i < N; ++i) {
    textos[i] = tabela[i].Texto;
    valores[i] = static_cast<int>(tabela[i].Valor);
  }
  return static_cast<E>(StrToEnumeradoNFSe(ok, s, textos, valores));
}

// Defines a table together with its check, so that a table declared this way cannot miss it. The
// rows are taken as variable arguments because the preprocessor splits them at the commas inside
// their braces; __VA_ARGS__ puts them together again. #nome names the faulty table in the build
// error.
#define TARVO_TABELA(nome, Tipo, ...)                  \
  constexpr TCodigo<Tipo> nome[] = {__VA_ARGS__};      \
  static_assert(TabelaValida(nome), #nome ": pairs in member order, no member or code twice")

using enum TStatusNFSe;
using enum TTipoEmissao;
using enum TEmpreitadaGlobal;
using enum TVersaoNFSe;
using enum TnfseFrete;
using enum TnfseCanhoto;
using enum TRegRec;
using enum TFrmRec;
using enum TOperacao;
using enum TUnidade;
using enum TtpConsulta;
using enum TtpPeriodo;
using enum TtpRetorno;
using enum TTipoLancamento;
using enum TParamMunic;
using enum TLocalPrestacao;

// The first row of each pair table doubles as the answer to an unknown text: StrToStatusNFSe with
// "9" gives snNormal and ok false. As rows stand in member order, changing the order of an
// enumeration can change that answer.
TARVO_TABELA(kStatusNFSe, TStatusNFSe, {"1", snNormal}, {"2", snCancelado}, {"3", snSubstituido});
TARVO_TABELA(kTipoEmissao, TTipoEmissao, {"N", teNormalNFSe}, {"C", teContigenciaNFSe});
TARVO_TABELA(kEmpreitadaGlobal, TEmpreitadaGlobal, {"1", EgConstrucaoCivil}, {"2", EgOutros});
// Versions are compared as text, not as numbers, so "1.0" and "1" are misses and give ve100 with
// ok false.
TARVO_TABELA(kVersaoNFSe, TVersaoNFSe, {"1.00", ve100}, {"1.01", ve101}, {"1.02", ve102},
             {"1.03", ve103}, {"2.00", ve200}, {"2.01", ve201}, {"2.02", ve202}, {"2.03", ve203},
             {"2.04", ve204});
// Texts for the StrToVersaoNFSe without ok. There are no members beside them, so the position has
// to equal the ordinal in TVersaoNFSe; a new version needs its place here as well as its row in
// kVersaoNFSe.
constexpr std::string_view kVersaoIndexada[] = {"1.00", "1.01", "1.02", "1.03", "2.00",
                                                "2.01", "2.02", "2.03", "2.04"};
TARVO_TABELA(kFrete, TnfseFrete, {"0", tfPrestador}, {"1", tfTomador});
TARVO_TABELA(kCanhoto, TnfseCanhoto, {"0", tcNenhum}, {"1", tcCabecalho}, {"2", tcRodape});
// The codes have gaps, so they cannot be computed from the ordinal. A number in a gap, such as
// "01" or "10", is a miss and gives regNenhum with ok false.
TARVO_TABELA(kRegRec, TRegRec, {"", regNenhum}, {"00", regMovimento}, {"02", regCancelado},
             {"03", regIsento}, {"04", regImune}, {"07", regNaoIncidencia}, {"08", regEstimativa},
             {"09", regSocLiberal}, {"11", regSimplesNacional}, {"12", regMEI});
// "02" has no row here: it gives frmNenhum with ok false.
TARVO_TABELA(kFrmRec, TFrmRec, {"", frmNenhum}, {"00", frmNormal}, {"01", frmRetidoNaFonte},
             {"03", frmSimplesNacional}, {"04", frmFixoAnual}, {"05", frmSemRecolhimento},
             {"06", frmDevidoOutroMunicipio}, {"07", frmFixoMensal});
// The letters jump from D to J. Case is ignored on reading, so "j" gives toIntermediacao, while
// "E" is a miss.
TARVO_TABELA(kOperacao, TOperacao, {"A", toSemDeducao}, {"B", toComDeducaoMateriais},
             {"C", toImuneIsenta}, {"D", toDevolucaoSimplesRemessa}, {"J", toIntermediacao});
TARVO_TABELA(kUnidade, TUnidade, {"1", tuHora}, {"2", tuQtde}, {"3", tuMetroQuadrado},
             {"4", tuMetro}, {"5", tuUnidadeMigrada5}, {"6", tuMetroCubico}, {"7", tuQuilo});
TARVO_TABELA(kTpConsulta, TtpConsulta, {"1", tcPorNumero}, {"2", tcPorFaixa}, {"3", tcPorPeriodo},
             {"4", tcServicoPrestado}, {"5", tcServicoTomado}, {"6", tcPorCodigoVerificacao},
             {"7", tcPorChave});
TARVO_TABELA(kTpPeriodo, TtpPeriodo, {"1", tpEmissao}, {"2", tpCompetencia});
// "xml" and "pdf" are found too, since the comparison ignores case.
TARVO_TABELA(kTpRetorno, TtpRetorno, {"XML", trXml}, {"PDF", trPDF});
TARVO_TABELA(kTipoLancamento, TTipoLancamento, {"N", tlDevidoNoMunicPrestador},
             {"T", tlDevidoNoMunicTomador}, {"P", tlSimplesNacional}, {"R", tlIsentoImune},
             {"C", tlCancelado});
// Whole words serve as codes here, and ParamMunicToStr returns them with the capitals written in
// this table.
TARVO_TABELA(kParamMunic, TParamMunic, {"Aliquota", pmAliquota},
             {"HistoricoAliquota", pmHistoricoAliquota}, {"Convenio", pmConvenio},
             {"RegimesEspeciais", pmRegimesEspeciais}, {"Retencoes", pmRetencoes},
             {"Beneficios", pmBeneficios});
TARVO_TABELA(kLocalPrestacao, TLocalPrestacao, {"1", lpMunicipio}, {"2", lpForaMunicipio});
// Bare texts tied to TLogradouroLocalPrestacaoServico by position. They equal the codes of
// kLocalPrestacao but belong to another enumeration, so the two tables change independently.
constexpr std::string_view kLogradouroLocalPrestacao[] = {"1", "2"};

// Every nature of operation but the last, noNenhum, has its name without "no" as its code.
constexpr std::size_t kNaturezasComCodigo = QuantidadeMembrosNFSe<TnfseNaturezaOperacao>() - 1;
// The enumeration has 103 members, 102 of them with a code. Adding or removing one stops the build
// here, so that the rule that derives the codes is looked at again.
static_assert(kNaturezasComCodigo == 102);
// Index 102 is the last member. If another one took the last place, noNenhum would slip into the
// table with the code "Nenhum" and the new last member would lose its row.
static_assert(NomesMembros_TnfseNaturezaOperacao[kNaturezasComCodigo] == "noNenhum");

// A function cannot return a plain array, so the struct carries it; Linhas keeps the array type
// that TabelaValida, Codigo and ProcurarNFSe are given elsewhere.
struct TTabelaNatureza {
  TCodigo<TnfseNaturezaOperacao> Linhas[kNaturezasComCodigo];
};

// Derives each row from the member's name and ordinal. substr(2) drops the two letters "no"
// without copying: the code is a view into NomesMembros_TnfseNaturezaOperacao, so a renamed member
// changes its code in the documents too.
constexpr TTabelaNatureza GerarTabelaNatureza() {
  TTabelaNatureza t{};
  for (std::size_t i = 0; i < kNaturezasComCodigo; ++i)
    t.Linhas[i] = {NomesMembros_TnfseNaturezaOperacao[i].substr(2), static_cast<TnfseNaturezaOperacao>(i)};
  return t;
}
constexpr TTabelaNatureza kNatureza = GerarTabelaNatureza();
// Called directly because the rows are generated and do not pass through TARVO_TABELA. It also
// proves that no two names become the same code once the prefix is gone and case is ignored.
static_assert(TabelaValida(kNatureza.Linhas));

// ---------------------------------------------------------------------------------------------
// National layout and tax reform

using enum TtpEmit;
using enum TOptanteSN;
using enum TRegimeApuracaoSN;
using enum TcMotivo;
using enum TNaoNIF;
using enum TambGer;
using enum TtpEmis;
using enum TprocEmi;
using enum TmdPrestacao;
using enum TvincPrest;
using enum TmecAFComexP;
using enum TMovTempBens;
using enum Tcateg;
using enum Tobjeto;
using enum TcategVeic;
using enum Trodagem;
using enum TtpDedRed;
using enum TtribISSQN;
using enum TtpImunidade;
using enum TtpRetISSQN;
using enum TtpBM;
using enum TtpSusp;
using enum TCST;
using enum TtpRetPisCofins;
using enum TindTotTrib;
using enum TtpEvento;

// Several enumerations share a prefix: te begins members of TTipoEmissao, TtpEmit, TtpEmis and
// TtpEvento. The using enum lines bring them all into one scope, so a new member needs a name that
// none of the others has.
TARVO_TABELA(kTpEmit, TtpEmit, {"1", tePrestador}, {"2", teTomador}, {"3", teIntermediario});
TARVO_TABELA(kOptanteSN, TOptanteSN, {"1", osnNaoOptante}, {"2", osnOptanteMEI}, {"3", osnOptanteMEEPP},
             {"4", osnOptantePendente});
TARVO_TABELA(kRegimeApuracaoSN, TRegimeApuracaoSN, {"1", raFederaisMunicipalpeloSN},
             {"2", raFederaisSN}, {"3", raFederaisMunicipalforaSN});
// After "05" comes "99", so the last code does not follow from its position. The zero is part of
// the code: "1" does not find "01".
TARVO_TABELA(kCMotivo, TcMotivo, {"01", cmDesenquadramento}, {"02", cmEnquadramento},
             {"03", cmInclusao}, {"04", cmExclusao}, {"05", cmRejeicao}, {"99", cmOutros});
TARVO_TABELA(kNaoNIF, TNaoNIF, {"0", tnnNaoInformado}, {"1", tnnDispensado}, {"2", tnnNaoExigencia});
TARVO_TABELA(kAmbGer, TambGer, {"1", agPrefeitura}, {"2", agSistemaNacional});
TARVO_TABELA(kTpEmis, TtpEmis, {"1", tePadraoNacional}, {"2", teProprio});
TARVO_TABELA(kProcEmi, TprocEmi, {"1", peWebService}, {"2", peWebFisco}, {"3", peAppFisco});
TARVO_TABELA(kMdPrestacao, TmdPrestacao, {"0", mpDesconhecido}, {"1", mpTransfronteirico},
             {"2", mpConsumoBrasil}, {"3", mpMovimentoTempPessoasFisicas}, {"4", mpConsumoExterior});
TARVO_TABELA(kVincPrest, TvincPrest, {"0", vpSemVinculo}, {"1", vpControlada}, {"2", vpControladora},
             {"3", vpColigada}, {"4", vpMatriz}, {"5", vpFilial}, {"6", vpOutro});
// These codes are typed out, while those of the similar TmecAFComexT are generated further down.
// "2" is a miss and gives mapsDesconhecido with ok false; only "02" gives mapsACC.
TARVO_TABELA(kMecAFComexP, TmecAFComexP, {"00", mapsDesconhecido}, {"01", mapsNenhum},
             {"02", mapsACC}, {"03", mapsACE}, {"04", mapsBNDESPos}, {"05", mapsBNDESPre},
             {"06", mapsFGE}, {"07", mapsPROEXEqual}, {"08", mapsPROEXFinanc});
TARVO_TABELA(kMovTempBens, TMovTempBens, {"0", mtDesconhecido}, {"1", mtNao},
             {"2", mtVincDeclImport}, {"3", mtVincDeclExport});
TARVO_TABELA(kCateg, Tcateg, {"1", cLocacao}, {"2", cSubLocacao}, {"3", cArrendamento},
             {"4", cDireitoPassagem}, {"5", cPermissao});
TARVO_TABELA(kObjeto, Tobjeto, {"1", oFerrovia}, {"2", oRodovia}, {"3", oPostes}, {"4", oCabos},
             {"5", oDutos}, {"6", oCondutos});
// Two digits throughout, unlike the one-digit kCateg and kRodagem around it; a caller holding a
// number has to pad it before reading, as "8" does not find cvMotocicleta.
TARVO_TABELA(kCategVeic, TcategVeic, {"00", cvDesconhecido}, {"01", cvAutomovel},
             {"02", cvCaminhao}, {"03", cvAutomovelComSemiReboque}, {"04", cvCaminhaoComSemiReboque},
             {"05", cvAutomovelComReboque}, {"06", cvCaminhaoComReboque},
             {"07", cvCaminhaoTratorComSemiReboque}, {"08", cvMotocicleta},
             {"09", cvVeiculoEspecial}, {"10", cvVeiculoIsento});
TARVO_TABELA(kRodagem, Trodagem, {"1", trSimples}, {"2", trDupla});
// One digit up to "8", then "99". A padded "08" is a miss and gives drAlimentacao with ok false.
TARVO_TABELA(kTpDedRed, TtpDedRed, {"1", drAlimentacao}, {"2", drMateriais}, {"3", drProducaoExt},
             {"4", drReembolso}, {"5", drRepasseConsorciado}, {"6", drRepassePlanoSaude},
             {"7", drServicos}, {"8", drSubEmpreitada}, {"99", drOutrasDeducoes});
TARVO_TABELA(kTribISSQN, TtribISSQN, {"1", tiOperacaoTributavel}, {"2", tiImunidade},
             {"3", tiExportacao}, {"4", tiNaoIncidencia});
TARVO_TABELA(kTpImunidade, TtpImunidade, {"", timNenhum}, {"0", timImunidade}, {"1", timPatrimonio},
             {"2", timTemplos}, {"3", timPatrimonioPartidos}, {"4", timLivros}, {"5", timFonogramas});
TARVO_TABELA(kTpRetISSQN, TtpRetISSQN, {"1", trNaoRetido}, {"2", trRetidoPeloTomador},
             {"3", trRetidoPeloIntermediario});
TARVO_TABELA(kTpBM, TtpBM, {"1", tbIsencao}, {"2", tbReducaoBCperc}, {"3", tbReducaoBCvalor},
             {"4", tbAliquota});
TARVO_TABELA(kTpSusp, TtpSusp, {"", tsNenhum}, {"1", tsDecisaoJudicial}, {"2", tsProcessoAdm});
TARVO_TABELA(kCST, TCST, {"00", cst00}, {"01", cst01}, {"02", cst02}, {"03", cst03}, {"04", cst04},
             {"05", cst05}, {"06", cst06}, {"07", cst07}, {"08", cst08}, {"09", cst09});
// An unknown text gives trpcRetido, the member of the first row, so a caller that ignores ok would
// take it for a real retention.
TARVO_TABELA(kTpRetPisCofins, TtpRetPisCofins, {"1", trpcRetido}, {"2", trpcNaoRetido}, {"", trpcNenhum});
TARVO_TABELA(kIndTotTrib, TindTotTrib, {"0", indNao}, {"1", indSim});

// Rows follow the members, not the numbers in the codes. An event takes a row both here and in
// kTpEventoDescricao; the check accepts a table with a member left out, so forgetting one of the
// two does not stop the build.
TARVO_TABELA(kTpEvento, TtpEvento, {"e101101", teCancelamento},
             {"e105102", teCancelamentoSubstituicao}, {"e101103", teAnaliseParaCancelamento},
             {"e105104", teCancelamentoDeferido}, {"e105105", teCancelamentoIndeferido},
             {"e202201", teConfirmacaoPrestador}, {"e203202", teConfirmacaoTomador},
             {"e204203", teConfirmacaoIntermediario}, {"e205204", teConfirmacaoTacita},
             {"e202205", teRejeicaoPrestador}, {"e203206", teRejeicaoTomador},
             {"e204207", teRejeicaoIntermediario}, {"e205208", teAnulacaoRejeicao},
             {"e305101", teCancelamentoPorOficio}, {"e305102", teBloqueioPorOficio},
             {"e305103", teDesbloqueioPorOficio});
// The first three are written without accents, as the national layout's event requests carry them.
TARVO_TABELA(kTpEventoDescricao, TtpEvento, {"Cancelamento de NFS-e", teCancelamento},
             {"Cancelamento de NFS-e por Substituicao", teCancelamentoSubstituicao},
             {"Solicitacao de Analise Fiscal para Cancelamento de NFS-e", teAnaliseParaCancelamento},
             {"Cancelamento de NFS-e Deferido por Análise Fiscal", teCancelamentoDeferido},
             {"Cancelamento de NFS-e Indeferido por Análise Fiscal", teCancelamentoIndeferido},
             {"Confirmação do Prestador", teConfirmacaoPrestador},
             {"Confirmação do Tomador", teConfirmacaoTomador},
             {"Confirmação do Intermediário", teConfirmacaoIntermediario},
             {"Confirmação Tácita", teConfirmacaoTacita},
             {"Rejeição do Prestador", teRejeicaoPrestador},
             {"Rejeição do Tomador", teRejeicaoTomador},
             {"Rejeição do Intermediário", teRejeicaoIntermediario},
             {"Anulação da Rejeição", teAnulacaoRejeicao},
             {"Cancelamento de NFS-e por Ofício", teCancelamentoPorOficio},
             {"Bloqueio de NFS-e por Ofício", teBloqueioPorOficio},
             {"Desbloqueio de NFS-e por Ofício", teDesbloqueioPorOficio});

// Each member of mecAFComexT has its ordinal in two digits as its code.
constexpr std::size_t kMecanismosT = QuantidadeMembrosNFSe<TmecAFComexT>();
// 27 members give the codes "00" to "26". The assertion makes a change of the enumeration visible
// here, because inserting a member would shift the code of each one after it.
static_assert(kMecanismosT == 27);

// Owns the characters of the generated codes, since the rows hold only views. Each entry has two
// digits and a zero byte left by the value initialisation in GerarTabelaMecAFComexT.
struct TTabelaMecAFComexT {
  char Codigos[kMecanismosT][3];
};

constexpr TTabelaMecAFComexT GerarTabelaMecAFComexT() {
  TTabelaMecAFComexT t{};
  for (std::size_t i = 0; i < kMecanismosT; ++i) {
    // Tens, then units: i = 7 gives "07" and i = 26 gives "26".
    t.Codigos[i][0] = static_cast<char>('0' + i / 10);
    t.Codigos[i][1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
// Has to be a constant of the namespace and come before kMecAFComexT, whose rows point into it;
// views into a local table would dangle once the function returned.
constexpr TTabelaMecAFComexT kMecAFComexTCodigos = GerarTabelaMecAFComexT();

struct TLinhasMecAFComexT {
  TCodigo<TmecAFComexT> Linhas[kMecanismosT];
};

// Pairs the code at index i with the member of ordinal i. The explicit length 2 keeps the closing
// zero byte out of the code.
constexpr TLinhasMecAFComexT GerarLinhasMecAFComexT() {
  TLinhasMecAFComexT t{};
  for (std::size_t i = 0; i < kMecanismosT; ++i)
    t.Linhas[i] = {std::string_view(kMecAFComexTCodigos.Codigos[i], 2), static_cast<TmecAFComexT>(i)};
  return t;
}
constexpr TLinhasMecAFComexT kMecAFComexT = GerarLinhasMecAFComexT();
// With this check the generated rows meet the same conditions as the typed ones.
static_assert(TabelaValida(kMecAFComexT.Linhas));

// From here on the tables hold texts without members: the index is the ordinal. TabelaValida does
// not apply to them, so their order has to be kept in step with the enumerations by hand.
constexpr std::string_view kCMotivoEmisTI[] = {"", "1", "2", "3", "4"};
constexpr std::string_view kFinNFSe[] = {"0"};
// The first member has the code "1" here but "0" in kIndDest. The order carries the meaning, so
// sorting the texts would swap the codes of the two members.
constexpr std::string_view kIndFinal[] = {"1", "0"};
constexpr std::string_view kIndDest[] = {"0", "1"};
// The codes go from "3" to "9", so the ordinal of the last member, 3, is not its code.
constexpr std::string_view kTipoChaveDFe[] = {"1", "2", "3", "9"};
constexpr std::string_view kTpReeRepRes[] = {"01", "02", "03", "04", "99"};

#undef TARVO_TABELA

}  // namespace

// Two ASCII texts are compared in place without building strings. As soon as one side has another
// byte, both go through AnsiUpperCase, because MesmoTextoAscii would not fold accented letters.
bool MesmoTextoNFSe(std::string_view a, std::string_view b) {
  if (Ascii(a) && Ascii(b)) return MesmoTextoAscii(a, b);
  return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// The search behind the readers that report through ok. texto is compared as it comes, without
// trimming, so " 1" does not find "1".
int StrToEnumeradoNFSe(bool& ok, std::string_view texto, std::span<const std::string_view> textos,
                       std::span<const int> valores) {
  ok = false;
  // The default has to be fixed before the loop: the first value, or 0 when there are none, in
  // which case ok stays false as well.
  int r = valores.empty() ? 0 : valores[0];
  // Stops at the shorter of the two spans, so unequal lengths cause no read past the end. The loop
  // does not leave at a match, so with a repeated text the last one wins; the pair tables of this
  // code have no repeats.
  for (std::size_t i = 0; i < textos.size() && i < valores.size(); ++i)
    if (MesmoTextoNFSe(texto, textos[i])) {
      ok = true;
      r = valores[i];
    }
  return r;
}

// The counterpart for writing works on the same two parallel spans and leaves the search to the
// shared EnumeradoToStr.
std::string EnumeradoToStrNFSe(int valor, std::span<const std::string_view> textos,
                               std::span<const int> valores) {
  return EnumeradoToStr(valor, textos, valores);
}

std::string StatusNFSeToStr(TStatusNFSe v) { return Codigo(v, kStatusNFSe); }
// The model for the pairs of functions below: both directions use the same table, so a row added
// there serves writing and reading at once.
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kStatusNFSe); }

std::string TipoEmissaoNFSeToStr(TTipoEmissao v) { return Codigo(v, kTipoEmissao); }
TTipoEmissao StrToTipoEmissaoNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTipoEmissao); }

std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal v) { return Codigo(v, kEmpreitadaGlobal); }
TEmpreitadaGlobal StrToEmpreitadaGlobal(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kEmpreitadaGlobal);
}

std::string VersaoNFSeToStr(TVersaoNFSe v) { return Codigo(v, kVersaoNFSe); }
TVersaoNFSe StrToVersaoNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kVersaoNFSe); }
// This overload reports no ok and searches the bare texts with ProcurarExato; the name of the type
// is passed along as text. The overload above accepts a miss and answers ve100.
TVersaoNFSe StrToVersaoNFSe(std::string_view s) {
  return ProcurarExato<TVersaoNFSe>(s, kVersaoIndexada, "TVersaoNFSe");
}

std::string FreteToStr(TnfseFrete v) { return Codigo(v, kFrete); }
TnfseFrete StrToFrete(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kFrete); }

std::string CanhotoToStr(TnfseCanhoto v) { return Codigo(v, kCanhoto); }
TnfseCanhoto StrToCanhoto(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kCanhoto); }

std::string RegRecToStr(TRegRec v) { return Codigo(v, kRegRec); }
TRegRec StrToRegRec(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kRegRec); }

std::string FrmRecToStr(TFrmRec v) { return Codigo(v, kFrmRec); }
TFrmRec StrToFrmRec(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kFrmRec); }

std::string OperacaoToStr(TOperacao v) { return Codigo(v, kOperacao); }
TOperacao StrToOperacao(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kOperacao); }

std::string UnidadeToStr(TUnidade v) { return Codigo(v, kUnidade); }
TUnidade StrToUnidade(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kUnidade); }

std::string TpConsultaToStr(TtpConsulta v) { return Codigo(v, kTpConsulta); }
TtpConsulta StrToTpConsulta(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpConsulta); }

// TtpPeriodo and TtpRetorno are only read from text here; they have no writing counterpart.
TtpPeriodo StrToTpPeriodo(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpPeriodo); }
TtpRetorno StrToTpRetorno(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpRetorno); }

std::string TipoLancamentoToStr(TTipoLancamento v) { return Codigo(v, kTipoLancamento); }
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kTipoLancamento);
}

std::string ParamMunicToStr(TParamMunic v) { return Codigo(v, kParamMunic); }

std::string LocalPrestacaoToStr(TLocalPrestacao v) { return Codigo(v, kLocalPrestacao); }
TLocalPrestacao StrToLocalPrestacao(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kLocalPrestacao);
}

std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao v) { return Codigo(v, kNatureza.Linhas); }
// noNenhum has no row, so it cannot come out of this function: a miss gives the member of ordinal
// 0 with ok false.
TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kNatureza.Linhas);
}

TLogradouroLocalPrestacaoServico StrToLogradouroLocalPrestacaoServico(std::string_view s) {
  return ProcurarExato<TLogradouroLocalPrestacaoServico>(s, kLogradouroLocalPrestacao,
                                                         "TLogradouroLocalPrestacaoServico");
}

// Looks the provider up by the name of its member, so no table has to follow the enumeration: nome
// "X" is searched as "proX". A name that is not found becomes proNenhum and is not reported in any
// other way.
TnfseProvedor StrToProvedor(std::string_view nome) {
  return MembroPorNome<TnfseProvedor>("pro" + std::string(nome), true).value_or(TnfseProvedor::proNenhum);
}

std::string TpEmitToStr(TtpEmit v) { return Codigo(v, kTpEmit); }
TtpEmit StrToTpEmit(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpEmit); }

std::string OptanteSNToStr(TOptanteSN v) { return Codigo(v, kOptanteSN); }
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kOptanteSN); }

std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN v) { return Codigo(v, kRegimeApuracaoSN); }
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kRegimeApuracaoSN);
}

std::string CMotivoToStr(TcMotivo v) { return Codigo(v, kCMotivo); }
TcMotivo StrToCMotivo(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kCMotivo); }

std::string NaoNIFToStr(TNaoNIF v) { return Codigo(v, kNaoNIF); }
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kNaoNIF); }

std::string AmbGerToStr(TambGer v) { return Codigo(v, kAmbGer); }
TambGer StrToAmbGer(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kAmbGer); }

std::string TpEmisNFSeToStr(TtpEmis v) { return Codigo(v, kTpEmis); }
TtpEmis StrToTpEmisNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpEmis); }

std::string ProcEmiNFSeToStr(TprocEmi v) { return Codigo(v, kProcEmi); }
TprocEmi StrToProcEmiNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kProcEmi); }

std::string MdPrestacaoToStr(TmdPrestacao v) { return Codigo(v, kMdPrestacao); }
TmdPrestacao StrToMdPrestacao(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kMdPrestacao); }

std::string VincPrestToStr(TvincPrest v) { return Codigo(v, kVincPrest); }
TvincPrest StrToVincPrest(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kVincPrest); }

std::string MecAFComexPToStr(TmecAFComexP v) { return Codigo(v, kMecAFComexP); }
TmecAFComexP StrToMecAFComexP(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kMecAFComexP); }

std::string MecAFComexTToStr(TmecAFComexT v) { return Codigo(v, kMecAFComexT.Linhas); }
// "7" is a miss because the generated codes have two digits; "07" gives the member of ordinal 7.
TmecAFComexT StrToMecAFComexT(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kMecAFComexT.Linhas); }

std::string MovTempBensToStr(TMovTempBens v) { return Codigo(v, kMovTempBens); }
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kMovTempBens); }

std::string CategToStr(Tcateg v) { return Codigo(v, kCateg); }
Tcateg StrToCateg(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kCateg); }

std::string ObjetoToStr(Tobjeto v) { return Codigo(v, kObjeto); }
Tobjeto StrToObjeto(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kObjeto); }

std::string CategVeicToStr(TcategVeic v) { return Codigo(v, kCategVeic); }
TcategVeic StrToCategVeic(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kCategVeic); }

std::string RodagemToStr(Trodagem v) { return Codigo(v, kRodagem); }
Trodagem StrToRodagem(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kRodagem); }

std::string TpDedRedToStr(TtpDedRed v) { return Codigo(v, kTpDedRed); }
TtpDedRed StrToTpDedRed(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpDedRed); }

std::string TribISSQNToStr(TtribISSQN v) { return Codigo(v, kTribISSQN); }
TtribISSQN StrToTribISSQN(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTribISSQN); }

std::string TpImunidadeToStr(TtpImunidade v) { return Codigo(v, kTpImunidade); }
TtpImunidade StrToTpImunidade(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpImunidade); }

std::string TpRetISSQNToStr(TtpRetISSQN v) { return Codigo(v, kTpRetISSQN); }
TtpRetISSQN StrToTpRetISSQN(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpRetISSQN); }

// TtpBM is only written; there is no reader for it here.
std::string TpBMToStr(TtpBM v) { return Codigo(v, kTpBM); }

std::string TpSuspToStr(TtpSusp v) { return Codigo(v, kTpSusp); }
TtpSusp StrToTpSusp(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpSusp); }

std::string CSTNFSeToStr(TCST v) { return Codigo(v, kCST); }
TCST StrToCSTNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kCST); }

std::string TpRetPisCofinsToStr(TtpRetPisCofins v) { return Codigo(v, kTpRetPisCofins); }
TtpRetPisCofins StrToTpRetPisCofins(bool& ok, std::string_view s) {
  return ProcurarNFSe(ok, s, kTpRetPisCofins);
}

std::string IndTotTribToStr(TindTotTrib v) { return Codigo(v, kIndTotTrib); }
TindTotTrib StrToIndTotTrib(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kIndTotTrib); }

std::string TpEventoNFSeToStr(TtpEvento v) { return Codigo(v, kTpEvento); }
// Takes the text from the second event table, so the code and the description of an event are
// maintained separately.
std::string TpEventoNFSeToDescricao(TtpEvento v) { return Codigo(v, kTpEventoDescricao); }
// Searches the codes only: a description is a miss and gives teCancelamento with ok false.
// "E101101" is found like "e101101".
TtpEvento StrToTpEventoNFSe(bool& ok, std::string_view s) { return ProcurarNFSe(ok, s, kTpEvento); }

// The functions from here to the end use the tables of bare texts. Writer and reader share one
// array, so a text moved within it changes both directions together, and documents written earlier
// would then be read as another member.
std::string CMotivoEmisTIToStr(TcMotivoEmisTI v) { return CodigoIndexado(v, kCMotivoEmisTI); }
TcMotivoEmisTI StrToCMotivoEmisTI(std::string_view s) {
  return ProcurarExato<TcMotivoEmisTI>(s, kCMotivoEmisTI, "TcMotivoEmisTI");
}
std::string FinNFSeToStr(TfinNFSe v) { return CodigoIndexado(v, kFinNFSe); }
TfinNFSe StrToFinNFSe(std::string_view s) { return ProcurarExato<TfinNFSe>(s, kFinNFSe, "TfinNFSe"); }
std::string IndFinalToStr(TindFinal v) { return CodigoIndexado(v, kIndFinal); }
TindFinal StrToIndFinal(std::string_view s) { return ProcurarExato<TindFinal>(s, kIndFinal, "TindFinal"); }
std::string IndDestToStr(TindDest v) { return CodigoIndexado(v, kIndDest); }
TindDest StrToIndDest(std::string_view s) { return ProcurarExato<TindDest>(s, kIndDest, "TindDest"); }
std::string TipoChaveDFeToStr(TtipoChaveDFe v) { return CodigoIndexado(v, kTipoChaveDFe); }
TtipoChaveDFe StrToTipoChaveDFe(std::string_view s) {
  return ProcurarExato<TtipoChaveDFe>(s, kTipoChaveDFe, "TtipoChaveDFe");
}
std::string TpReeRepResToStr(TtpReeRepRes v) { return CodigoIndexado(v, kTpReeRepRes); }
TtpReeRepRes StrToTpReeRepRes(std::string_view s) {
  return ProcurarExato<TtpReeRepRes>(s, kTpReeRepRes, "TtpReeRepRes");
}

}  // namespace tarvo::nfse
