/*
 * Checks the NF-e code converters in two directions, member to text and text to member, and
 * compares their codes with the published XSD schemas. Each test writes its table out as rows of
 * code, member and origin, and hands it with the converter pair to ConferirTabela (readers that
 * report through an ok flag) or ConferirEstrita (readers that throw). Both helpers end in
 * ConferirSchema, which reads the allowed codes through the shared schema readers Nota, Nota310
 * and Eventos. Tests whose converters do not fit these shapes, such as versions, services and
 * events, loop over tables of their own. The last test works on a process-wide registry, so it
 * clears it before and after use.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "support/XsdEnumeracoes.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::nfe;
using tarvo::teste::TXsdEnumeracoes;

namespace {

// The folder is tied to one schema package. Moving to another package means changing this name,
// after which the comparisons below show the codes that differ.
std::string Pasta() { return tarvo::teste::SharedDir() + "/schemas/nfe/PL_010h_v1.03"; }

// The note layout in force (4.00 with the tax-reform groups) and the one before it (3.10).
const TXsdEnumeracoes& Nota() {
  // Built on the first call and kept until the program ends, so the schema files are read once for
  // the whole run. TSchema stores the address of this object, which is why the function returns a
  // reference to a static and not a copy.
  static const TXsdEnumeracoes xsd(
      Pasta(), {"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd", "DFeTiposBasicos_v1.00.xsd"});
  return xsd;
}
const TXsdEnumeracoes& Nota310() {
  // Holds the earlier layout apart from Nota(). If both were loaded into one reader, a code
  // dropped in 4.00 would still look current and the kAntigo check could not tell the two layouts
  // apart.
  static const TXsdEnumeracoes xsd(Pasta(), {"leiauteNFe_v3.10.xsd", "tiposBasico_v3.10.xsd"});
  return xsd;
}
// The detail schemas of the events.
const TXsdEnumeracoes& Eventos() {
  // The detail schemas are picked by name pattern, grouped by the first digit of the event code,
  // so another event file under one of these digits needs no edit here.
  static const TXsdEnumeracoes xsd(Pasta(), {"e1*", "e2*", "e4*", "e6*", "e7*", "e9*"});
  return xsd;
}

// Where a code comes from: the layout in force, the layout before it (3.10), or neither (layout
// 2.00, whose schemas are not carried, or the program's own).
enum TOrigem { kLayout, kAntigo, kSemSchema };

// One row of a converter table. A code or a member may appear in more than one row, and the order
// of the rows carries meaning: ConferirTabela takes the first row as the fallback for unknown text
// and lets the last matching row win.
template <class E>
struct TLinha {
  // Must not be null, since the helpers dereference it to test for an empty code. The empty text
  // stands for a field left out of the document, and ConferirSchema skips such rows whatever their
  // origin.
  const char* Codigo;
  E Valor;
  // Rows without a mark count as part of the layout in force, so a code added to a table has to be
  // in the schema unless the row says otherwise.
  TOrigem Origem = kLayout;
};

// What the schemas say about a field.
struct TSchema {
  // Null means that there is no schema to compare with, and ConferirSchema then returns at once.
  // The object is not owned and has to outlive this one; the static readers above do.
  const TXsdEnumeracoes* Atual = nullptr;
  // Names of elements, alone ("modBC") or with their parent ("ide/mod"). With several names their
  // codes are joined into one set before the comparison.
  std::vector<std::string> Elementos;
  // The layout in force has a pattern instead of a list: every code of the table must match
  // it, and the list of the earlier layout must be in the table.
  bool SoPadrao = false;
  // Naming elements here adds a check: rows marked kAntigo must then be found in the 3.10 list as
  // well as being absent from the current one.
  std::vector<std::string> ElementosAntigos;  // in Nota310()
  // Codes the schemas allow that the table does not carry.
  std::set<std::string> ForaDaTabela;

  // This setter and the two after it return the object itself, so they can be chained on the
  // temporary made by Em(). That temporary lives until the end of the full expression, which
  // covers the helper call it is passed to; a reference kept beyond that statement would dangle.
  TSchema& SoPadraoNoLayout() {
    SoPadrao = true;
    return *this;
  }
  // Replaces the list and does not add to it, so a second call would drop the names given by the
  // first.
  TSchema& Antigos(std::vector<std::string> elementos) {
    ElementosAntigos = std::move(elementos);
    return *this;
  }
  // The codes named here are taken out of the expected set, and ConferirSchema also demands that
  // the schema really has them, so an entry that no longer applies makes the test fail.
  TSchema& Fora(std::set<std::string> codigos) {
    ForaDaTabela = std::move(codigos);
    return *this;
  }
};

// Starts the description of a field from its reader and element names. The reader's address is
// kept, so a temporary reader must not be passed.
TSchema Em(const TXsdEnumeracoes& xsd, std::vector<std::string> elementos) {
  TSchema s;
  s.Atual = &xsd;
  s.Elementos = std::move(elementos);
  return s;
}

std::string Minusculas(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char holding a non-ASCII byte can give.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compares the codes of a table with the schemas. With a list in the current layout the two sets
// must be equal, so both a missing and a surplus code fail. With only a pattern, the codes must
// match it and the 3.10 list serves as the minimum the table has to hold. Rows marked kSemSchema
// stay out of doLayout, so such a code fails the equality if the schema does list it.
template <class E>
void ConferirSchema(const std::vector<TLinha<E>>& linhas, const TSchema& schema) {
  if (!schema.Atual) return;
  std::set<std::string> doLayout, antigos, todos;
  for (const auto& l : linhas) {
    // The empty code means that the element is absent, which no enumeration lists, so it would
    // break the set comparison.
    if (!*l.Codigo) continue;
    todos.insert(l.Codigo);
    if (l.Origem == kLayout) doLayout.insert(l.Codigo);
    if (l.Origem == kAntigo) antigos.insert(l.Codigo);
  }
  // atual and padroes are filled one or the other, depending on SoPadrao; anterior is filled when
  // 3.10 elements are named.
  std::set<std::string> atual, padroes, anterior;
  for (const auto& e : schema.Elementos) {
    const auto v = schema.SoPadrao ? schema.Atual->Padroes(e) : schema.Atual->Enumeracoes(e);
    // An unknown element name gives an empty set and no error. Without this check a mistyped name
    // in pattern mode would leave nothing to match against, and the test would pass without having
    // compared a single code.
    EXPECT_FALSE(v.empty()) << "nothing in the schema for " << e;
    (schema.SoPadrao ? padroes : atual).insert(v.begin(), v.end());
  }
  for (const auto& e : schema.ElementosAntigos) {
    // The earlier layout is read as a list even when the current one has just a pattern; this is
    // what gives the pattern fields a concrete set of codes to be held against.
    const auto v = Nota310().Enumeracoes(e);
    EXPECT_FALSE(v.empty()) << "nothing in the 3.10 schema for " << e;
    anterior.insert(v.begin(), v.end());
  }

  // A pattern such as [0-9]{2} accepts "20" but also "77", so it can show that a code is well
  // formed but not that the table is complete. The 3.10 list below supplies that second half.
  if (schema.SoPadrao) {
    for (const auto& c : doLayout)
      for (const auto& p : padroes) EXPECT_TRUE(std::regex_match(c, std::regex(p))) << c << " ~ " << p;
    for (const auto& c : anterior) EXPECT_EQ(todos.count(c), 1u) << "3.10 code " << c << " missing";
  } else {
    // Example: the events' tpAutor list includes "8", which Fora names, so "8" is dropped from
    // esperado and the remaining codes must equal the rows of the layout.
    std::set<std::string> esperado;
    for (const auto& c : atual)
      if (!schema.ForaDaTabela.count(c)) esperado.insert(c);
    EXPECT_EQ(doLayout, esperado);
    // Keeps the exception list honest: a code excused here but gone from the schema is reported.
    for (const auto& c : schema.ForaDaTabela) EXPECT_EQ(atual.count(c), 1u) << c;
  }
  // A code kept for an earlier layout is one the layout in force dropped.
  for (const auto& c : antigos) {
    // Example: "2" of indPag is marked kAntigo. The current detPag/indPag must not list it, while
    // the 3.10 ide/indPag, with 0, 1 and 2, must.
    EXPECT_EQ(atual.count(c), 0u) << c << " is still in force";
    if (!schema.ElementosAntigos.empty()) {
      EXPECT_EQ(anterior.count(c), 1u) << c << " not in 3.10";
    }
  }
}

// Checks a table converter pair against its table, given row by row in table order:
// - the rows name every member, and nothing but members (and the "not informed" ordinal);
// - every member gives the code of the last row that holds it, one past the last member gives
//   the empty text;
// - every code reads back (in either letter case) to the member of the last row that has it;
// - an unknown text, or a code with a blank in front, gives ok false and the first row's member;
// - the codes agree with the schemas.
template <class E>
void ConferirTabela(const std::vector<TLinha<E>>& linhas, std::function<std::string(E)> toStr,
                    std::function<E(bool&, std::string_view)> strTo, const TSchema& schema = {}) {
  // The member count comes from the enumeration itself, so a member added to it without a row here
  // is caught by the coverage loop below.
  const int n = static_cast<int>(QuantidadeMembros<E>());
  std::set<int> cobertos;
  for (const auto& l : linhas) {
    const int v = static_cast<int>(l.Valor);
    // A row may hold a real member, from 0 to n-1, or the "not informed" ordinal, which lies
    // outside the members. A value between the two would mean a row that names nothing.
    EXPECT_TRUE((v >= 0 && v < n) || v == kOrdinalNaoInformado) << v;
    cobertos.insert(v);
  }
  for (int v = 0; v < n; ++v) EXPECT_EQ(cobertos.count(v), 1u) << "member " << v << " has no row";

  // Walks the covered ordinals and not 0 to n-1, so that the "not informed" value is checked too
  // when a table has a row for it.
  for (const int v : cobertos) {
    std::string esperado;
    // There is no break, so a later row overrides an earlier one. For crtRegimeNormal the rows ""
    // and "3" are both met and "3" remains, which is the code the writer must give.
    for (const auto& l : linhas)
      if (static_cast<int>(l.Valor) == v) esperado = l.Codigo;
    EXPECT_EQ(toStr(static_cast<E>(v)), esperado) << "member " << v;
  }
  // Skipped when a row already holds the ordinal n, because its expected text then comes from that
  // row.
  if (!cobertos.count(n)) {
    EXPECT_EQ(toStr(static_cast<E>(n)), "");
  }

  for (const auto& l : linhas) {
    E esperado = l.Valor;
    // The search goes over all rows again because two rows may share a code. The last one found
    // decides what the reader should return, just as the last one decides for the writer.
    for (const auto& outra : linhas)
      if (SameText(outra.Codigo, l.Codigo)) esperado = outra.Valor;
    // The lower-case form makes a difference for codes with letters, such as "2B" read as "2b";
    // for digits both texts are the same.
    for (const std::string& texto : {std::string(l.Codigo), Minusculas(l.Codigo)}) {
      // Set to the opposite of the result expected, here and in the loops below, so that a reader
      // that leaves the flag untouched fails.
      bool ok = false;
      EXPECT_EQ(strTo(ok, texto), esperado) << '"' << texto << '"';
      EXPECT_TRUE(ok) << '"' << texto << '"';
    }
  }
  // The second text is built from the last row: a table ending in "55" gives " 55x", one ending in
  // the empty code gives " x". The value returned on failure is the member of the first row, which
  // need not be ordinal 0, so callers must look at ok and not at the value.
  for (const std::string& texto : {std::string("zz"), std::string(" ") + linhas.back().Codigo + "x"}) {
    bool ok = true;
    EXPECT_EQ(strTo(ok, texto), linhas.front().Valor) << '"' << texto << '"';
    EXPECT_FALSE(ok) << '"' << texto << '"';
  }
  // The empty code is left out here, as a blank in front of it would test nothing but a lone
  // blank.
  for (const auto& l : linhas)
    if (*l.Codigo) {
      bool ok = true;
      strTo(ok, std::string(" ") + l.Codigo);
      EXPECT_FALSE(ok) << "no trimming: \" " << l.Codigo << '"';
    }
  ConferirSchema(linhas, schema);
}

// The strict converters: a table indexed by the member, exact comparison, an exception for
// anything else.
template <class E>
void ConferirEstrita(const std::vector<TLinha<E>>& linhas, std::function<std::string(E)> toStr,
                     std::function<E(std::string_view)> strTo, const std::string& tipo,
                     const TSchema& schema = {}) {
  // An assertion and not an expectation, since the loop below relies on one row per member. In a
  // helper it ends just the helper; the calling test goes on.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<E>());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    // Names the row in the messages of failures raised inside this iteration, including those of
    // the throw check.
    SCOPED_TRACE(std::string("code \"") + l.Codigo + '"');
    // The position of the row has to equal the ordinal of the member, so rows here cannot be
    // reordered or repeated as they can be for ConferirTabela.
    ASSERT_EQ(static_cast<std::size_t>(l.Valor), i) << "rows in ordinal order";
    EXPECT_EQ(toStr(l.Valor), l.Codigo);
    EXPECT_EQ(strTo(l.Codigo), l.Valor);
    // Runs for the empty row too, so a lone blank must be refused although the empty text is a
    // valid code.
    EXPECT_THROW(strTo(std::string(" ") + l.Codigo), EZUReException);
  }
  for (const std::string texto : {"zz", "9999"}) {
    // Written out as try and catch, not EXPECT_THROW, because the text of the exception is
    // compared as well.
    try {
      strTo(texto);
      ADD_FAILURE() << texto << " did not raise";
    } catch (const EZUReException& e) {
      // The message carries the type name and the refused text, so tipo must be spelled as the
      // converter spells it. For "zz" and TtpGuia it ends in "TtpGuia: zz".
      EXPECT_STREQ(e.what(), ("Valor string inválido para " + tipo + ": " + texto).c_str());
    }
  }
  ConferirSchema(linhas, schema);
}

}  // namespace

// --- Schema reader used below ------------------------------------------------------------------

TEST(XsdEnumeracoesNFeTest, ReadsInlineNamedAndPatternTypes) {
  // Pins down the schema reader before the tables rely on it: lists declared in the element, lists
  // reached through a named type, and types that have a pattern.
  EXPECT_EQ(Nota().Enumeracoes("ide/mod"), (std::set<std::string>{"55", "65"}));  // TMod
  EXPECT_EQ(Nota().Enumeracoes("ide/finNFe").count("6"), 1u);                     // TFinNFe
  // A pattern comes back as its source text, to be used later as a regular expression.
  EXPECT_EQ(Nota().Padroes("detPag/tPag"), (std::set<std::string>{"[0-9]{2}"}));
  EXPECT_EQ(Nota().Padroes("CSTIS"), (std::set<std::string>{"\\d{3}"}));          // TCST
  EXPECT_EQ(Nota310().Enumeracoes("ide/indPag"), (std::set<std::string>{"0", "1", "2"}));
  // In 4.00 the payment indicator is found under detPag and no longer under ide, so the old path
  // gives nothing. An unknown name does the same without an error, which is why ConferirSchema
  // checks for empty results.
  EXPECT_TRUE(Nota().Enumeracoes("ide/indPag").empty());
  EXPECT_TRUE(Nota().Enumeracoes("naoExiste").empty());
}

// --- Coded enumerations ------------------------------------------------------------------------

TEST(ConversaoNFeTest, IndicadorPagamento) {
  using enum TdfeIndicadorPagamento;
  // The rows are also in ordinal order, which lets the same table serve both helpers.
  // ConferirTabela alone would not need that.
  const std::vector<TLinha<TdfeIndicadorPagamento>> linhas = {
      {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras, kAntigo}, {"", ipNenhum}};
  // The enumeration is written out in the call because it cannot be deduced from a plain function
  // name passed as a std::function.
  ConferirTabela<TdfeIndicadorPagamento>(linhas, IndicadorPagamentoToStr, StrToIndicadorPagamento2,
                                         Em(Nota(), {"detPag/indPag"}).Antigos({"ide/indPag"}));
  // The strict form of the readers: the same codes, compared exactly.
  ConferirEstrita<TdfeIndicadorPagamento>(linhas, IndicadorPagamentoToStr, StrToIndicadorPagamento,
                                          "TdfeIndicadorPagamento");
  // Empty text is a valid code for the strict reader as well, so it returns a member and does not
  // throw.
  EXPECT_EQ(StrToIndicadorPagamento(""), ipNenhum);
  // An unknown "3" gives ipVista, the first row, and not ipNenhum. The flag is the one sign that
  // nothing was recognised.
  bool ok = true;
  EXPECT_EQ(StrToIndicadorPagamento2(ok, "3"), ipVista);
  EXPECT_FALSE(ok);
}

// Here the empty text belongs to a real member, dbiNenhum. The ST enumeration in the next test has
// no such member and uses the "not informed" ordinal for the same purpose.
TEST(ConversaoNFeTest, DeterminacaoBaseIcms) {
  using enum TdfeDeterminacaoBaseIcms;
  ConferirTabela<TdfeDeterminacaoBaseIcms>(
      {{"0", dbiMargemValorAgregado}, {"1", dbiPauta}, {"2", dbiPrecoTabelado},
       {"3", dbiValorOperacao}, {"", dbiNenhum}},
      DeterminacaoBaseIcmsToStr, StrToDeterminacaoBaseIcms, Em(Nota(), {"modBC"}));
}

TEST(ConversaoNFeTest, DeterminacaoBaseIcmsSTHoldsTheNotInformedOrdinal) {
  using enum TdfeDeterminacaoBaseIcmsST;
  // This value lies outside the declared members, so a switch over the enumeration or an array
  // indexed by it needs a case of its own for it.
  const auto nenhum = NaoInformado<TdfeDeterminacaoBaseIcmsST>();
  ConferirTabela<TdfeDeterminacaoBaseIcmsST>(
      {{"0", dbisPrecoTabelado}, {"1", dbisListaNegativa}, {"2", dbisListaPositiva},
       {"3", dbisListaNeutra}, {"4", dbisMargemValorAgregado}, {"5", dbisPauta},
       {"6", dbisValordaOperacao}, {"", nenhum}},
      DeterminacaoBaseIcmsSTToStr, StrToDeterminacaoBaseIcmsST, Em(Nota(), {"modBCST"}));
  bool ok = false;
  // Reading the empty text is a success: ok is true and the ordinal is 255, while unknown text
  // gives ok false and the first row's member. The two cases must not be merged.
  EXPECT_EQ(static_cast<int>(StrToDeterminacaoBaseIcmsST(ok, "")), 255);
  EXPECT_TRUE(ok);
  EXPECT_EQ(DeterminacaoBaseIcmsSTToStr(nenhum), "");
}

// The codes are compared with the union of two elements, motDesICMS and motDesICMSST. "2" is
// marked as being without a schema, so it would fail here if either element listed it.
TEST(ConversaoNFeTest, MotivoDesoneracaoICMS) {
  using enum TdfeMotivoDesoneracaoICMS;
  ConferirTabela<TdfeMotivoDesoneracaoICMS>(
      {{"1", mdiTaxi},
       {"2", mdiDeficienteFisico, kSemSchema},  // layout 2.00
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
       {"", NaoInformado<TdfeMotivoDesoneracaoICMS>()}},
      MotivoDesoneracaoICMSToStr, StrToMotivoDesoneracaoICMS,
      Em(Nota(), {"motDesICMS", "motDesICMSST"}));
  // The explicit 255 fixes the numeric value itself; the table above would accept whatever
  // NaoInformado returns, as long as the ordinal constant agrees with it.
  bool ok = false;
  EXPECT_EQ(static_cast<int>(StrToMotivoDesoneracaoICMS(ok, "")), 255);
  EXPECT_TRUE(ok);
}

// The rows follow the converter's own order and not the numeric one. With "00" in front, ipi00 is
// the answer to unknown text. The schema side joins the CST lists of the taxed group and the
// non-taxed group, since one enumeration serves both.
TEST(ConversaoNFeTest, CstIpiInTableOrder) {
  using enum TdfeCstIpi;
  ConferirTabela<TdfeCstIpi>(
      {{"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01},
       {"02", ipi02}, {"03", ipi03}, {"04", ipi04}, {"05", ipi05}, {"51", ipi51},
       {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55}},
      CstIpiToStr, StrToCstIpi, Em(Nota(), {"IPITrib/CST", "IPINT/CST"}));
}

// The codes jump from "4" to "9", so for six members the code cannot be had from the ordinal, and
// a cast in either direction would not work.
TEST(ConversaoNFeTest, IndicadorProcesso) {
  using enum TdfeIndicadorProcesso;
  ConferirTabela<TdfeIndicadorProcesso>(
      {{"0", ipSEFAZ}, {"1", ipJusticaFederal}, {"2", ipJusticaEstadual}, {"3", ipSecexRFB},
       {"4", ipCONFAZ}, {"9", ipOutros}},
      IndicadorProcessoToStr, StrToIndicadorProcesso, Em(Nota(), {"procRef/indProc"}));
}

// crtRegimeNormal stands in the first row with the empty code and again with "3". The first row
// makes it the answer to empty and unknown text; the later row makes "3" the code written.
// Swapping the two would change what is written to the document.
TEST(ConversaoNFeTest, CRTNormalRegimeHasTwoRows) {
  using enum TdfeCRT;
  ConferirTabela<TdfeCRT>({{"", crtRegimeNormal}, {"1", crtSimplesNacional},
                           {"2", crtSimplesExcessoReceita}, {"3", crtRegimeNormal}, {"4", crtMEI}},
                          CRTToStr, StrToCRT, Em(Nota(), {"emit/CRT"}));
  EXPECT_EQ(CRTToStr(crtRegimeNormal), "3");
  // The same member comes back in both cases and the flag tells them apart: the empty text is
  // accepted, "5" is not.
  bool ok = false;
  EXPECT_EQ(StrToCRT(ok, ""), crtRegimeNormal);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToCRT(ok, "5"), crtRegimeNormal);
  EXPECT_FALSE(ok);
}

// Code and ordinal run in opposite directions: itSomaTotalNFe is ordinal 0 but code "1".
// Converting by a cast would swap the meaning of the field.
TEST(ConversaoNFeTest, IndicadorTotalReversesTheOrdinals) {
  using enum TdfeIndicadorTotal;
  ConferirTabela<TdfeIndicadorTotal>({{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}},
                                     IndicadorTotalToStr, StrToIndicadorTotal, Em(Nota(), {"prod/indTot"}));
  EXPECT_EQ(static_cast<int>(itSomaTotalNFe), 0);
  bool ok = true;
  // The fallback is the first row, whose member is not ordinal 0, so it differs from a value that
  // was merely zero-initialised.
  EXPECT_EQ(StrToIndicadorTotal(ok, "x"), itNaoSomaTotalNFe);
  EXPECT_FALSE(ok);
}

// One of the tables with letters in its codes, so the lower-case reading done by the helper is a
// real check here.
TEST(ConversaoNFeTest, ECFModRef) {
  using enum TdfeECFModRef;
  ConferirTabela<TdfeECFModRef>(
      {{"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D}},
      ECFModRefToStr, StrToECFModRef, Em(Nota(), {"refECF/mod"}));
}

// No schema is passed, so the helper checks the converter pair alone. The two lines after it
// confirm that neither carried layout has the element, which is the ground for marking the rows
// kSemSchema.
TEST(ConversaoNFeTest, ISSQNcSitTribOfLayout200) {
  using enum TdfeISSQNcSitTrib;
  ConferirTabela<TdfeISSQNcSitTrib>(
      {{"", ISSQNcSitTribVazio}, {"N", ISSQNcSitTribNORMAL, kSemSchema},
       {"R", ISSQNcSitTribRETIDA, kSemSchema}, {"S", ISSQNcSitTribSUBSTITUTA, kSemSchema},
       {"I", ISSQNcSitTribISENTA, kSemSchema}},
      ISSQNcSitTribToStr, StrToISSQNcSitTrib);
  EXPECT_TRUE(Nota().Enumeracoes("cSitTrib").empty());
  EXPECT_TRUE(Nota310().Enumeracoes("cSitTrib").empty());
}

// Each using enum opens its names for the rest of the test body, so enumerations that share a
// member name cannot be put together in one test.
TEST(ConversaoNFeTest, DestinoConsumidorPresenca) {
  using enum TdfeDestinoOperacao;
  ConferirTabela<TdfeDestinoOperacao>({{"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}},
                                      DestinoOperacaoToStr, StrToDestinoOperacao, Em(Nota(), {"ide/idDest"}));
  using enum TdfeConsumidorFinal;
  ConferirTabela<TdfeConsumidorFinal>({{"0", cfNao}, {"1", cfConsumidorFinal}}, ConsumidorFinalToStr,
                                      StrToConsumidorFinal, Em(Nota(), {"ide/indFinal"}));
  using enum TdfePresencaComprador;
  ConferirTabela<TdfePresencaComprador>(
      {{"0", pcNao}, {"1", pcPresencial}, {"2", pcInternet}, {"3", pcTeleatendimento},
       {"4", pcEntregaDomicilio}, {"5", pcPresencialForaEstabelecimento}, {"9", pcOutros}},
      PresencaCompradorToStr, StrToPresencaComprador, Em(Nota(), {"ide/indPres"}));
}

TEST(ConversaoNFeTest, FormaPagamentoInTableOrder) {
  using enum TdfeFormaPagamento;
  ConferirTabela<TdfeFormaPagamento>(
      {{"01", fpDinheiro},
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
       {"91", fpPagamentoPosterior}},
      FormaPagamentoToStr, StrToFormaPagamento, Em(Nota(), {"detPag/tPag"}).SoPadraoNoLayout().Antigos({"pag/tPag"}));
}

// The last row is the empty code with the "not informed" ordinal, so a missing card brand reads
// successfully. Its codes, too, are held against the pattern and the 3.10 list.
TEST(ConversaoNFeTest, BandeiraCartaoHoldsTheNotInformedOrdinal) {
  using enum TdfeBandeiraCartao;
  ConferirTabela<TdfeBandeiraCartao>(
      {{"01", bcVisa},        {"02", bcMasterCard}, {"03", bcAmericanExpress}, {"04", bcSorocred},
       {"05", bcDinersClub},  {"06", bcElo},        {"07", bcHipercard},       {"08", bcAura},
       {"09", bcCabal},       {"10", bcAlelo},      {"11", bcBanesCard},       {"12", bcCalCard},
       {"13", bcCredz},       {"14", bcDiscover},   {"15", bcGoodCard},        {"16", bcGreenCard},
       {"17", bcHiper},       {"18", bcJcB},        {"19", bcMais},            {"20", bcMaxVan},
       {"21", bcPolicard},    {"22", bcRedeCompras}, {"23", bcSodexo},         {"24", bcValeCard},
       {"25", bcVerocheque},  {"26", bcVR},         {"27", bcTicket},          {"99", bcOutros},
       {"", NaoInformado<TdfeBandeiraCartao>()}},
      BandeiraCartaoToStr, StrToBandeiraCartao, Em(Nota(), {"card/tBand"}).SoPadraoNoLayout().Antigos({"card/tBand"}));
  bool ok = true;
  // "28" follows the consecutive codes but has no row, and it fits a two-digit pattern. The reader
  // still refuses it and returns the first row's member, so a caller that ignores ok would record
  // a wrong brand.
  EXPECT_EQ(StrToBandeiraCartao(ok, "28"), bcVisa);
  EXPECT_FALSE(ok);
}

// These codes have no leading zero and run from "1" to "13", so the reader has to compare whole
// texts: "1" is also the start of "10" to "13".
TEST(ConversaoNFeTest, ImportDeclarationCodes) {
  using enum TdfeTipoViaTransp;
  ConferirTabela<TdfeTipoViaTransp>(
      {{"1", tvMaritima}, {"2", tvFluvial}, {"3", tvLacustre}, {"4", tvAerea}, {"5", tvPostal},
       {"6", tvFerroviaria}, {"7", tvRodoviaria}, {"8", tvConduto}, {"9", tvMeiosProprios},
       {"10", tvEntradaSaidaFicta}, {"11", tvCourier}, {"12", tvEmMaos}, {"13", tvPorReboque}},
      TipoViaTranspToStr, StrToTipoViaTransp, Em(Nota(), {"DI/tpViaTransp"}));
  using enum TdfeTipoIntermedio;
  ConferirTabela<TdfeTipoIntermedio>({{"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}},
                                     TipoIntermedioToStr, StrToTipoIntermedio, Em(Nota(), {"DI/tpIntermedio"}));
}

// The seven codes must equal the schema's list exactly, so an eighth value in a new package would
// fail here until the enumeration has it.
TEST(ConversaoNFeTest, IndISS) {
  using enum TdfeindISS;
  ConferirTabela<TdfeindISS>(
      {{"1", iiExigivel}, {"2", iiNaoIncidencia}, {"3", iiIsencao}, {"4", iiExportacao},
       {"5", iiImunidade}, {"6", iiExigSuspDecisaoJudicial}, {"7", iiExigSuspProcessoAdm}},
      IndISSToStr, StrToIndISS, Em(Nota(), {"ISSQN/indISS"}));
}

TEST(ConversaoNFeTest, EventCodes) {
  using enum TdfeTipoAutor;
  // The events' schemas also know "8" (the successor company of the credit-transfer events),
  // which this table does not carry; "9" is in none of them.
  ConferirTabela<TdfeTipoAutor>(
      {{"1", taEmpresaEmitente}, {"2", taEmpresaDestinataria}, {"3", taEmpresa}, {"5", taFisco},
       {"6", taRFB}, {"9", taOutros, kSemSchema}},
      TipoAutorToStr, StrToTipoAutor, Em(Eventos(), {"detEvento/tpAutor"}).Fora({"8"}));
  using enum TAutorizacao;
  // taNaoInformar is a real member with the empty code. It is kept apart from "0", which states a
  // refusal and is written to the document.
  ConferirTabela<TAutorizacao>({{"0", taNaoPermite}, {"1", taPermite}, {"", taNaoInformar}},
                               AutorizacaoToStr, StrToAutorizacao,
                               Em(Eventos(), {"detEvento/tpAutorizacao"}));
  using enum TtpMotivo;
  ConferirTabela<TtpMotivo>({{"1", tmNaoEncontrado}, {"2", tmRecusa}, {"3", tmInexistente}, {"4", tmOutro}},
                            TpMotivoToStr, StrToTpMotivo, Em(Eventos(), {"detEvento/tpMotivo"}));
  // The security-code administration has no schema among these.
  using enum TdfeIndOperacao;
  ConferirTabela<TdfeIndOperacao>(
      {{"1", ioConsultaCSC, kSemSchema}, {"2", ioNovoCSC, kSemSchema}, {"3", ioRevogaCSC, kSemSchema}},
      IndOperacaoToStr, StrToIndOperacao);
}

// The empty code is the first row in both tables, so unknown text gives the "none" member. Empty
// text gives the same member, with ok true.
TEST(ConversaoNFeTest, IndSomaST) {
  using enum TIndSomaPISST;
  ConferirTabela<TIndSomaPISST>({{"", ispNenhum}, {"0", ispPISSTNaoCompoe}, {"1", ispPISSTCompoe}},
                                IndSomaPISSTToStr, StrToIndSomaPISST, Em(Nota(), {"PISST/indSomaPISST"}));
  using enum TIndSomaCOFINSST;
  ConferirTabela<TIndSomaCOFINSST>(
      {{"", iscNenhum}, {"0", iscCOFINSSTNaoCompoe}, {"1", iscCOFINSSTCompoe}}, IndSomaCOFINSSTToStr,
      StrToIndSomaCOFINSST, Em(Nota(), {"COFINSST/indSomaCOFINSST"}));
}

// No row has the empty code, so the helper does not treat empty text as valid here; an unknown
// purpose comes back as fnNormal with ok false.
TEST(ConversaoNFeTest, FinalidadeNFe) {
  using enum TdfeFinalidadeNFe;
  ConferirTabela<TdfeFinalidadeNFe>(
      {{"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao}, {"5", fnCredito},
       {"6", fnDebito}},
      FinalidadeNFeToStr, StrToFinalidadeNFe, Em(Nota(), {"ide/finNFe"}));
}

TEST(ConversaoNFeTest, ModeloDF) {
  using enum TdfeModeloDF;
  ConferirTabela<TdfeModeloDF>({{"55", moNFe}, {"65", moNFCe}}, ModeloDFToStr, StrToModeloDF,
                               Em(Nota(), {"ide/mod"}));
  EXPECT_EQ(ModeloDFToPrefixo(moNFe), "NFe");
  EXPECT_EQ(ModeloDFToPrefixo(moNFCe), "NFCe");
  // Ordinal 2 is one past the last member. The prefix function falls back to "NFe" there, whereas
  // ModeloDFToStr gives the empty text for the same value.
  EXPECT_EQ(ModeloDFToPrefixo(static_cast<TdfeModeloDF>(2)), "NFe");
  bool ok = true;
  EXPECT_EQ(StrToModeloDF(ok, "57"), moNFe);
  EXPECT_FALSE(ok);
}

// The reader of this pair takes a number and not a text, so the shared helpers do not fit and the
// checks are written out.
TEST(ConversaoNFeTest, VersaoDF) {
  using enum TdfeVersaoDF;
  const std::vector<TLinha<TdfeVersaoDF>> linhas = {
      {"2.00", ve200, kSemSchema}, {"3.00", ve300, kSemSchema}, {"3.10", ve310, kAntigo}, {"4.00", ve400}};
  for (const auto& l : linhas) EXPECT_EQ(VersaoDFToStr(l.Valor), l.Codigo);
  EXPECT_EQ(VersaoDFToStr(static_cast<TdfeVersaoDF>(4)), "");
  // The version in force is the one the note schema accepts, and 3.10 the one before it.
  const auto p400 = Nota().PadroesDoTipo("TVerNFe");
  const auto p310 = Nota310().PadroesDoTipo("TVerNFe");
  // Asserted before the dereferences below, since begin() of an empty set must not be read.
  // Exactly one pattern also means there is no choice of which to test.
  ASSERT_EQ(p400.size(), 1u);
  ASSERT_EQ(p310.size(), 1u);
  const std::regex v400(*p400.begin());
  const std::regex v310(*p310.begin());
  EXPECT_TRUE(std::regex_match(VersaoDFToStr(ve400), v400));
  EXPECT_TRUE(std::regex_match(VersaoDFToStr(ve310), v310));
  // The counter-check: without it a pattern loose enough to accept both versions would satisfy the
  // two lines above.
  EXPECT_FALSE(std::regex_match(VersaoDFToStr(ve310), v400));

  // Indexed by ordinal, so the order has to follow the members ve200, ve300, ve310, ve400.
  const double numeros[] = {2.0, 3.0, 3.1, 4.0};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(VersaoDFToDbl(static_cast<TdfeVersaoDF>(i)), numeros[i]);
  // A value beyond the members gives 0, which is not the number of a version and so can be told
  // apart.
  EXPECT_EQ(VersaoDFToDbl(static_cast<TdfeVersaoDF>(4)), 0);

  // The reader picks the highest version not above the number: 3.09 gives ve300, 3.1 gives ve310,
  // 3.99 still gives ve310 and 5.0 gives ve400. Numbers below 2 give ve200, and ok is true for
  // each case listed. The 3.10 parsed from text covers the way a version arrives from a file,
  // where the number must land on the threshold and not just under it.
  const struct {
    double numero;
    TdfeVersaoDF versao;
  } casos[] = {{0, ve200},   {2.5, ve200}, {2.99, ve200}, {3.0, ve300}, {3.09, ve300},
               {3.1, ve310}, {std::stod("3.10"), ve310},  {3.99, ve310}, {4.0, ve400}, {5.0, ve400}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.numero);
    bool ok = false;
    EXPECT_EQ(DblToVersaoDF(ok, c.numero), c.versao);
    EXPECT_TRUE(ok);
  }
}

// The code, the number and the row index agree here, so the index serves as the expected number.
// Past the last member the number is 0, the same as for veqr000; the empty text is what separates
// the two.
TEST(ConversaoNFeTest, VersaoQrCode) {
  using enum TdfeVersaoQrCode;
  const std::vector<TLinha<TdfeVersaoQrCode>> linhas = {
      {"0", veqr000}, {"1", veqr100}, {"2", veqr200}, {"3", veqr300}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(VersaoQrCodeToStr(linhas[i].Valor), linhas[i].Codigo);
    EXPECT_EQ(VersaoQrCodeToDbl(linhas[i].Valor), i);
  }
  EXPECT_EQ(VersaoQrCodeToStr(static_cast<TdfeVersaoQrCode>(4)), "");
  EXPECT_EQ(VersaoQrCodeToDbl(static_cast<TdfeVersaoQrCode>(4)), 0);
}

// In the first table "0" stands last, so unknown text gives toVendaConcessionaria, the member of
// "1", and not toOutros.
TEST(ConversaoNFeTest, VehicleAndWeaponCodes) {
  using enum TdfeTipoOperacao;
  ConferirTabela<TdfeTipoOperacao>(
      {{"1", toVendaConcessionaria}, {"2", toFaturamentoDireto}, {"3", toVendaDireta}, {"0", toOutros}},
      TipoOperacaoToStr, StrToTipoOperacao, Em(Nota(), {"veicProd/tpOp"}));
  using enum TdfeCondicaoVeiculo;
  ConferirTabela<TdfeCondicaoVeiculo>({{"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}},
                                      CondicaoVeiculoToStr, StrToCondicaoVeiculo,
                                      Em(Nota(), {"veicProd/condVeic"}));
  using enum TdfeTipoArma;
  ConferirTabela<TdfeTipoArma>({{"0", taUsoPermitido}, {"1", taUsoRestrito}}, TipoArmaToStr, StrToTipoArma,
                               Em(Nota(), {"arma/tpArma"}));
}

TEST(ConversaoNFeTest, IndEscala) {
  using enum TdfeIndEscala;
  ConferirTabela<TdfeIndEscala>({{"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}},
                                IndEscalaToStr, StrToIndEscala, Em(Nota(), {"prod/indEscala"}));
  bool ok = false;
  // Shows directly that a lower-case "s" is accepted, with ok true, although the schema has the
  // upper-case letter.
  EXPECT_EQ(StrToIndEscala(ok, "s"), ieRelevante);
  EXPECT_TRUE(ok);
}

// Unknown text gives mfContaEmitente, the first row, and not mfSemFrete. A caller that skips the
// ok flag would therefore assign the freight to the issuer.
TEST(ConversaoNFeTest, ModalidadeFrete) {
  using enum TdfeModalidadeFrete;
  ConferirTabela<TdfeModalidadeFrete>(
      {{"0", mfContaEmitente}, {"1", mfContaDestinatario}, {"2", mfContaTerceiros},
       {"3", mfProprioRemetente}, {"4", mfProprioDestinatario}, {"9", mfSemFrete}},
      ModalidadeFreteToStr, StrToModalidadeFrete, Em(Nota(), {"transp/modFrete"}));
}

// The tpAto codes have two digits and leave gaps ("08", "10", "12", "14", "15"), so neither a cast
// nor an unpadded number gives the right text.
TEST(ConversaoNFeTest, IndIntermedAndTpAto) {
  using enum TindIntermed;
  ConferirTabela<TindIntermed>(
      {{"", iiSemOperacao}, {"0", iiOperacaoSemIntermediador}, {"1", iiOperacaoComIntermediador}},
      IndIntermedToStr, StrToIndIntermed, Em(Nota(), {"ide/indIntermed"}));
  using enum TtpAto;
  ConferirTabela<TtpAto>(
      {{"", taNenhum}, {"08", taTermoAcordo}, {"10", taRegimeEspecial}, {"12", taAutorizacaoEspecifica},
       {"14", taAjusteSNIEF}, {"15", taConvenioICMS}},
      TpAtoToStr, StrToTpAto, Em(Nota(), {"procRef/tpAto"}));
}

// motRedAdRem is named without a parent, while origComb/indImport is tied to one; the reader
// accepts both forms.
TEST(ConversaoNFeTest, FuelCodes) {
  using enum TindImport;
  ConferirTabela<TindImport>({{"0", iiNacional}, {"1", iiImportado}}, IndImportToStr, StrToIndImport,
                             Em(Nota(), {"origComb/indImport"}));
  using enum TmotRedAdRem;
  ConferirTabela<TmotRedAdRem>({{"1", motTranspColetivo}, {"9", motOutros}}, MotRedAdRemToStr,
                               StrToMotRedAdRem, Em(Nota(), {"motRedAdRem"}));
}

// --- Strict converters -------------------------------------------------------------------------

TEST(ConversaoNFeTest, TpGuia) {
  using enum TtpGuia;
  // The empty code is ordinal 0, so for this table the digit equals the ordinal, from "1" to "7".
  // The strict converter is indexed by the member, and inserting a member in the middle would
  // shift the codes after it.
  ConferirEstrita<TtpGuia>({{"", tpgNenhum}, {"1", tpgGTA}, {"2", tpgTTA}, {"3", tpgDTA}, {"4", tpgATV},
                            {"5", tpgPTV}, {"6", tpgGTV}, {"7", tpgGuiaFlorestal}},
                           TpGuiaToStr, StrToTpGuia, "TtpGuia", Em(Nota(), {"guiaTransito/tpGuia"}));
}

// The first member of both enumerations has the empty code, meaning that the note is not of that
// kind. The same code can differ in meaning between the two: "01" is a credit transfer for debit
// notes and fines with interest for credit notes.
TEST(ConversaoNFeTest, TpNFDebitoAndCredito) {
  using enum TtpNFDebito;
  ConferirEstrita<TtpNFDebito>(
      {{"", tdNenhum}, {"01", tdTransferenciaCreditoCooperativa}, {"02", tdAnulacao},
       {"03", tdDebitosNaoProcessadas}, {"04", tdMultaJuros}, {"05", tdTransferenciaCreditoSucessao},
       {"06", tdPagamentoAntecipado}, {"07", tdPerdaEmEstoque}, {"08", tdDesenquadramentodoSN}},
      TpNFDebitoToStr, StrToTpNFDebito, "TtpNFDebito", Em(Nota(), {"ide/tpNFDebito"}));
  // Leading zeros are part of the code.
  EXPECT_THROW(StrToTpNFDebito("1"), EZUReException);
  using enum TtpNFCredito;
  ConferirEstrita<TtpNFCredito>(
      {{"", tcNenhum}, {"01", tcMultaJuros}, {"02", tcApropriacaoCreditoPresumido}, {"03", tcRetorno},
       {"04", tcReducaoValores}, {"05", tcTransferenciaCreditoSucessao},
       {"06", tcRetornoRecusaParcial}},
      TpNFCreditoToStr, StrToTpNFCredito, "TtpNFCredito", Em(Nota(), {"ide/tpNFCredito"}));
}

TEST(ConversaoNFeTest, CSTIS) {
  using enum TCSTIS;
  // The schema has a three-digit pattern in place of a list, so the check is that "000" matches
  // it; the empty row is skipped.
  ConferirEstrita<TCSTIS>({{"", cstisNenhum}, {"000", cstis000}}, CSTISToStr, StrToCSTIS, "TCSTIS",
                          Em(Nota(), {"CSTIS"}).SoPadraoNoLayout());
  // "0" is neither padded nor read as a number, so it does not become "000". The message repeats
  // the text as it was given.
  try {
    StrToCSTIS("0");
    ADD_FAILURE();
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Valor string inválido para TCSTIS: 0");
  }
}

// The empty code takes ordinal 0 and "0" takes ordinal 1, so the codes are one behind the
// ordinals: "4" is ordinal 5. A cast from the number would pick the neighbouring member.
TEST(ConversaoNFeTest, TpCredPresIBSZFM) {
  using enum TTpCredPresIBSZFM;
  ConferirEstrita<TTpCredPresIBSZFM>(
      {{"", tcpNenhum}, {"0", tcpSemCredito}, {"1", tcpBensConsumoFinal}, {"2", tcpBensCapital},
       {"3", tcpBensIntermediarios}, {"4", tcpBensInformaticaOutros}},
      TpCredPresIBSZFMToStr, StrToTpCredPresIBSZFM, "TTpCredPresIBSZFM", Em(Nota(), {"prod/tpCredPresIBSZFM"}));
}

// --- Services, schemas and events --------------------------------------------------------------

TEST(ConversaoNFeTest, ServiceNames) {
  using enum TLayOut;
  // In ordinal order. The three event layouts share one service, and the three NFC-e address
  // layouts have none.
  const std::vector<TLinha<TLayOut>> linhas = {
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
      {"", LayNFeURLQRCode},
      {"", LayURLConsultaNFe},
      {"", LayURLConsultaNFCe},
  };
  // Ties the table to the enumeration, so a new layout must be given a row, with or without a
  // service name.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<TLayOut>());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    SCOPED_TRACE(l.Codigo);
    ASSERT_EQ(static_cast<std::size_t>(l.Valor), i);
    EXPECT_EQ(LayOutToServico(l.Valor), l.Codigo);
    // Layouts without a service write the empty text, but reading it back is a failure, which the
    // loop at the end checks.
    if (!*l.Codigo) continue;
    // Three layouts write "RecepcaoEvento" and a name can be read back to one of them alone: the
    // last, LayNFeEventoAN. LayNFeCCe and LayNFeEvento therefore do not survive a trip through the
    // service name.
    const TLayOut esperado = std::string(l.Codigo) == "RecepcaoEvento" ? LayNFeEventoAN : l.Valor;
    for (const std::string& texto : {std::string(l.Codigo), Minusculas(l.Codigo)}) {
      bool ok = false;
      EXPECT_EQ(ServicoToLayOut(ok, texto), esperado) << texto;
      EXPECT_TRUE(ok) << texto;
    }
  }
  // A shortened name, the empty text and a leading blank are all refused. The layout returned is
  // then the first one, which is itself a real service, so ok has to be checked.
  for (const char* texto : {"NfeConsulta", "", " NfeAutorizacao"}) {
    bool ok = true;
    EXPECT_EQ(ServicoToLayOut(ok, texto), LayNfeRecepcao) << texto;
    EXPECT_FALSE(ok) << texto;
  }
}

TEST(ConversaoNFeTest, SchemaOfEachLayoutIsInTheSchemaFolder) {
  using enum TLayOut;
  using enum TSchemaNFe;
  const struct {
    TLayOut layout;
    TSchemaNFe schema;
    const char* nome;
  } casos[] = {
      {LayNfeRecepcao, schNfe, "Nfe"},
      {LayNfeRetRecepcao, schconsReciNFe, "consReciNFe"},
      {LayNfeCancelamento, schcancNFe, "cancNFe"},
      {LayNfeInutilizacao, schInutNFe, "InutNFe"},
      {LayNfeConsulta, schconsSitNFe, "consSitNFe"},
      {LayNfeStatusServico, schconsStatServ, "consStatServ"},
      {LayNfeCadastro, schconsCad, "consCad"},
      {LayNFeCCe, schenvEvento, "envEvento"},
      {LayNFeEvento, schenvEvento, "envEvento"},
      {LayNFeEventoAN, schenvEvento, "envEvento"},
      {LayNFeConsNFeDest, schconsNFeDest, "consNFeDest"},
      {LayNFeDownloadNFe, schdownloadNFe, "downloadNFe"},
      {LayNfeAutorizacao, schNfe, "Nfe"},
      {LayNfeRetAutorizacao, schretEnviNFe, "retEnviNFe"},
      {LayAdministrarCSCNFCe, schadmCscNFCe, "admCscNFCe"},
      {LayDistDFeInt, schdistDFeInt, "distDFeInt"},
      {LayNFCeEPEC, scheventoEPEC, "eventoEPEC"},
      {LayNFeURLQRCode, schErro, "Erro"},
      {LayURLConsultaNFe, schErro, "Erro"},
      {LayURLConsultaNFCe, schErro, "Erro"},
  };
  // Compares counts only; the rows are found by their layout field, so their order is free.
  ASSERT_EQ(std::size(casos), QuantidadeMembros<TLayOut>());
  // The file names of the layout in force, in lower case (the schema lookup ignores case).
  std::set<std::string> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(Pasta()))
    arquivos.insert(Minusculas(e.path().filename().string()));
  // Services of older layouts whose schemas this folder no longer carries.
  const std::set<std::string> semArquivo = {"cancNFe", "admCscNFCe", "Erro"};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(LayOutToSchema(c.layout), c.schema);
    EXPECT_EQ(SchemaNFeToStr(c.schema), c.nome);
    // The component's way from a service name to a schema name.
    bool ok = false;
    // For LayNFeCCe this comes back as LayNFeEventoAN, not the layout it started from. The schema
    // is still right because the three event layouts share schenvEvento.
    const TLayOut l = ServicoToLayOut(ok, LayOutToServico(c.layout));
    // The layouts with schErro have no service name, so the trip through the name cannot succeed
    // for them.
    if (c.schema != schErro) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(SchemaNFeToStr(LayOutToSchema(l)), c.nome);
    }
    if (semArquivo.count(c.nome)) continue;
    // The "_v" closes the name, so "Nfe" looks for "nfe_v" and is not satisfied by a longer name
    // that merely starts with the same letters. The version after it is left open.
    const std::string prefixo = Minusculas(c.nome) + "_v";
    bool achou = false;
    // rfind with position 0 can match at the start alone, so this is a test for a prefix.
    for (const auto& a : arquivos) achou = achou || a.rfind(prefixo, 0) == 0;
    EXPECT_TRUE(achou) << prefixo;
  }
  EXPECT_EQ(SchemaNFeToStr(schInsucessoEntregaNFe), "InsucessoEntregaNFe");
  // Ordinals outside the tables give the empty text for a schema and schErro for a layout. 20 is
  // one past the last of the twenty layouts.
  EXPECT_EQ(SchemaNFeToStr(static_cast<TSchemaNFe>(51)), "");
  EXPECT_EQ(LayOutToSchema(static_cast<TLayOut>(20)), schErro);
}

TEST(ConversaoNFeTest, EventCodeTable) {
  using enum TZUReTipoEvento;
  // "-99999" is a code like the others here: it reads as teNaoMapeado with ok true. Unknown codes
  // give the same member with ok false, so the member alone does not tell whether the text was
  // known.
  const std::vector<TLinha<TZUReTipoEvento>> linhas = {
      {"-99999", teNaoMapeado},
      {"110110", teCCe},
      {"110111", teCancelamento},
      {"110112", teCancSubst},
      {"110140", teEPECNFe},
      {"111500", tePedProrrog1},
      {"111501", tePedProrrog2},
      {"111502", teCanPedProrrog1},
      {"111503", teCanPedProrrog2},
      {"210200", teManifDestConfirmacao},
      {"210210", teManifDestCiencia},
      {"210220", teManifDestDesconhecimento},
      {"210240", teManifDestOperNaoRealizada},
      {"610600", teRegistroCTe},
      {"610614", teMDFeAutorizadoComCTe},
      {"790700", teAverbacaoExportacao},
      {"990900", teVistoriaSuframa},
      {"990910", teConfInternalizacao},
      {"110180", teComprEntrega},
      {"610554", teRegPasAutMDFeComCte},
      {"610510", teRegPasNfeProMDFe},
      {"610615", teCancelamentoMDFeAutComCTe},
      {"610610", teMDFeAutorizado},
      {"110130", teComprEntregaNFe},
      {"110131", teCancComprEntregaNFe},
      {"110150", teAtorInteressadoNFe},
      {"610130", teComprEntregaCTe},
      {"610131", teCancComprEntregaCTe},
      {"610601", teCTeCancelado},
      {"110192", teInsucessoEntregaNFe},
      {"110193", teCancInsucessoEntregaNFe},
      {"610514", teRegPasNfeProMDFeCte},
      {"610500", teRegistroPassagemNFe},
      {"110750", teConcFinanceira},
      {"110751", teCancConcFinanceira},
      {"510630", teRegistroPassagemMDFe},
      {"110001", teCancGenerico},
      {"112110", tePagIntegLibCredPresAdq},
      {"112120", teImporALCZFM},
      {"112130", tePerecPerdaRouboFurtoTranspContratFornec},
      {"112140", teFornecNaoRealizPagAntec},
      {"211110", teSolicApropCredPres},
      {"211120", teDestItemConsPessoal},
      {"211124", tePerecPerdaRouboFurtoTranspContratAqu},
      {"211128", teAceiteDebitoApuracaoNotaCredito},
      {"211130", teImobilizacaoItem},
      {"211140", teSolicApropCredCombustivel},
      {"211150", teSolicApropCredBensServicos},
      {"212110", teManifPedTransfCredIBSSucessao},
      {"212120", teManifPedTransfCredCBSSucessao},
      {"110300", teVinculacaoPagamento},
      {"412140", teTributacaoSimplesNacional},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.Codigo);
    bool ok = false;
    EXPECT_EQ(StrToTpEventoNFe(ok, l.Codigo), l.Valor);
    EXPECT_TRUE(ok);
    // The foundation writes the same code back.
    EXPECT_EQ(TpEventoToStr(l.Valor), l.Codigo);
  }
  // "110180 " has a trailing blank and is refused although "110180" is known, so text has to be
  // trimmed before the call. "310620" has the form of an event code but no row in this table.
  for (const char* codigo : {"999999", "", "110180 ", "310620"}) {
    bool ok = true;
    EXPECT_EQ(StrToTpEventoNFe(ok, codigo), teNaoMapeado) << codigo;
    EXPECT_FALSE(ok) << codigo;
  }
}

TEST(ConversaoNFeTest, EventSchemaStemsNameTheirEventAndFile) {
  using enum TSchemaNFe;
  const struct {
    TSchemaNFe schema;
    const char* stem;
  } casos[] = {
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
  // Collects the schemas that have a stem, so the loop at the end can require the empty text from
  // the rest.
  std::set<int> comStem;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.stem);
    comStem.insert(static_cast<int>(c.schema));
    EXPECT_EQ(SchemaEventoToStr(c.schema), c.stem);
    bool ok = false;
    // Drops the leading "e", so that "e110110" becomes the event code "110110".
    StrToTpEventoNFe(ok, std::string(c.stem).substr(1));
    EXPECT_TRUE(ok) << "the stem's code is an NF-e event";
    // The detail schema of version 1.00 is in the schema folder.
    EXPECT_TRUE(std::filesystem::exists(Pasta() + "/" + c.stem + "_v1.00.xsd") ||
                std::filesystem::exists(Pasta() + "/" + c.stem + "_v1.00 .xsd"));
  }
  // Covers the members not listed above, such as the request schemas. If a stem is added to the
  // converter but not to the table here, this loop reports it.
  for (int i = 0; i < static_cast<int>(QuantidadeMembros<TSchemaNFe>()); ++i)
    if (!comStem.count(i)) {
      EXPECT_EQ(SchemaEventoToStr(static_cast<TSchemaNFe>(i)), "") << i;
    }
}

TEST(ConversaoNFeTest, RegistrationMakesTheFoundationAnswerNFeCodes) {
  // The registry is shared by the whole process, and another test may have filled it. It has to be
  // empty for the next check, which shows that even a known code stays unmapped until the NF-e
  // reader is registered.
  LimparStrToTpEventoDFe();
  bool ok = true;
  EXPECT_EQ(StrToTpEventoDFe(ok, "110110", "nfe"), TZUReTipoEvento::teNaoMapeado);

  RegistrarConversoesNFe();
  RegistrarConversoesNFe();  // a second call changes nothing
  const auto registro = RegistroStrToTpEventoDFe();
  // One entry after two calls shows that registering again does not add a duplicate. Asserted,
  // because the next line reads the first element.
  ASSERT_EQ(registro.size(), 1u);
  // The name is kept in upper case, while the lookups below pass "nfe" and "NFe"; both find the
  // entry, so letter case does not matter to callers.
  EXPECT_EQ(registro[0].NomeDFe, "NFE");

  ok = false;
  EXPECT_EQ(StrToTpEventoDFe(ok, "110110", "nfe"), TZUReTipoEvento::teCCe);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpEventoDFe(ok, "110180", "NFe"), TZUReTipoEvento::teComprEntrega);
  EXPECT_EQ(StrToTpEventoDFe(ok, "999999", "NFe"), TZUReTipoEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  // Leaves the registry empty again, so tests that run later do not depend on this one having run.
  LimparStrToTpEventoDFe();
}
