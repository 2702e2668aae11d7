/*
 * Checks the converters between the CT-e enumerations and their codes, and compares those codes
 * with the XSD schemas themselves. Most tests give a table with one row per member to a common
 * checker, which writes each member, reads each code back, tries unknown texts and matches the
 * codes marked as the layout's with the enumerations found in the schema. Two checkers exist
 * because there are two kinds of reader: one reports through an ok flag and falls back to the
 * first member, the other raises an exception. The remaining tests cover versions, models,
 * services, schema file names and event codes, which do not fit that pattern.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cte/model/ConversaoCTe.h"
#include "support/XsdEnumeracoes.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::cte;
using tarvo::teste::TXsdEnumeracoes;

namespace {

// The reader is built on the first call and shared by the tests after it, so the reference stays
// valid and the package is loaded once.
const TXsdEnumeracoes& Schemas() {
  static const TXsdEnumeracoes xsd(tarvo::teste::SharedDir() + "/schemas/cte/PL_CTe_400");
  return xsd;
}

// The tax-reform edition of the layout, the only one that carries the pipeline groups.
const TXsdEnumeracoes& SchemasRTC() {
  static const TXsdEnumeracoes xsd(tarvo::teste::SharedDir() +
                                   "/schemas/cte/PL_CTe_400_RTC");
  return xsd;
}

// The package in production since NT 2026.004 v1.01 and NT 2026.005.
const TXsdEnumeracoes& SchemasSimplesNacional() {
  // A separate package from the two above: the tests on file names and event codes use it, while
  // the field enumerations are checked against the others.
  static const TXsdEnumeracoes xsd(tarvo::teste::SharedDir() + "/schemas/cte/PL_CTe_400_NT2026.005_RTC_SN");
  return xsd;
}

// Whether the layout in force still carries a code: older layouts (2.00, 3.00) had codes it
// dropped, and the program has a few of its own ("-1" of the delivery forms).
enum TOrigem { kLayout, kAntigo };

// Origem defaults to the layout, so only the exceptions are marked in a table. An empty Codigo
// means the member has no code, and it is left out of the comparison with the schema.
template <class E>
struct TLinha {
  E Valor;
  const char* Codigo;
  TOrigem Origem = kLayout;
};

std::string Minusculas(std::string s) {
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // accented bytes would give where char is signed.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Checks a pair converter against its table, one row per member in ordinal order:
// - every member gives its code, and a value past the last member gives the empty text;
// - every code reads back (in either letter case) to the member that owns it last;
// - an unknown text gives ok false and the first member of the table;
// - the codes marked as the layout's are exactly the xs:enumeration values of the elements
//   named (so a code missing here, or one the layout does not allow, is caught).
template <class E>
void ConferirPar(const std::vector<TLinha<E>>& linhas, std::function<std::string(E)> toStr,
                 std::function<E(bool&, std::string_view)> strTo, const TXsdEnumeracoes* xsd,
                 std::vector<std::string> elementos) {
  // An ASSERT here leaves only this helper, not the test that called it. It has to come first
  // because the code below takes the first and last rows and casts the row count to a member.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<E>()) << "one row per member";
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    SCOPED_TRACE(std::string("member ") + std::to_string(i) + " code \"" + l.Codigo + "\"");
    // The position must equal the member's ordinal; the check of a value past the last member
    // relies on this numbering having no gaps.
    ASSERT_EQ(static_cast<std::size_t>(l.Valor), i) << "rows in ordinal order";
    EXPECT_EQ(toStr(l.Valor), l.Codigo);
    // A member without a code is only written. Whether the empty text can be read differs between
    // converters, so the tests that need it check it themselves.
    if (*l.Codigo == '\0') continue;
    // Starts with the row's own member and is replaced by each later row with the same code, so
    // the last owner is what the reader must return.
    E esperado = l.Valor;
    for (const auto& outra : linhas)
      if (std::string(outra.Codigo) == l.Codigo) esperado = outra.Valor;
    for (const std::string& texto : {std::string(l.Codigo), Minusculas(l.Codigo)}) {
      // Starts at false so that a reader which leaves the flag alone is caught; the unknown-text
      // checks start at true for the same reason.
      bool ok = false;
      EXPECT_EQ(strTo(ok, texto), esperado) << texto;
      EXPECT_TRUE(ok) << texto;
    }
  }
  // With n members numbered from 0, the value n is the first one outside the table.
  EXPECT_EQ(toStr(static_cast<E>(linhas.size())), "");

  bool ok = true;
  EXPECT_EQ(strTo(ok, "zz"), linhas.front().Valor);
  EXPECT_FALSE(ok);
  ok = true;
  // A leading space must not be trimmed. The last row's code is used because accepting it would
  // give a member other than the first, which would show.
  EXPECT_EQ(strTo(ok, std::string(" ") + linhas.back().Codigo), linhas.front().Valor);
  EXPECT_FALSE(ok);

  // Tables whose field is gone from the layout in force, or is not an enumeration there, pass a
  // null schema and end here.
  if (!xsd) return;
  std::set<std::string> doLayout, doSchema;
  for (const auto& l : linhas)
    if (l.Origem == kLayout && *l.Codigo) doLayout.insert(l.Codigo);
  // The values of the named elements are joined, so one converter can serve several fields, as
  // with respFat and ferrEmi.
  for (const auto& e : elementos) {
    const auto v = xsd->Enumeracoes(e);
    // Catches a misspelt element name, which would otherwise add nothing to the set.
    EXPECT_FALSE(v.empty()) << "no enumeration for " << e;
    doSchema.insert(v.begin(), v.end());
  }
  // Set equality works in both directions: a schema code missing from the table fails, and so does
  // a code marked as the layout's that the schema lacks.
  EXPECT_EQ(doLayout, doSchema);
}

}  // namespace

// --- Schema reader used by the tests below ---------------------------------------------------

TEST(XsdEnumeracoesTest, ReadsInlineNamedAndDerivedTypes) {
  const auto& xsd = Schemas();
  EXPECT_EQ(xsd.Enumeracoes("direc"), (std::set<std::string>{"N", "L", "S", "O"}));
  // TDocAssoc is reached through a restriction of a named type.
  EXPECT_EQ(xsd.Enumeracoes("idDocAntPap/tpDoc").count("13"), 1u);
  // A path with the parent's name picks one of several elements called mod; infNF/mod, used
  // further down, has a different list.
  EXPECT_EQ(xsd.Enumeracoes("ide/mod"), (std::set<std::string>{"57", "64", "67"}));
  // An unknown name gives an empty set and no error. The tests that show a field is gone from the
  // layout depend on this.
  EXPECT_TRUE(xsd.Enumeracoes("naoExiste").empty());
}

// --- Document-level enumerations -------------------------------------------------------------

TEST(ConversaoCTeTest, VersaoCTe) {
  using enum TVersaoCTe;
  // No schema is passed because the version type is defined by a pattern, not by enumerated
  // values; the pattern is tried below instead.
  ConferirPar<TVersaoCTe>({{ve200, "2.00", kAntigo}, {ve300, "3.00", kAntigo}, {ve400, "4.00"}},
                          VersaoCTeToStr, StrToVersaoCTe, nullptr, {});
  // The version in force is the one the schemas accept.
  const auto padroes = Schemas().PadroesDoTipo("TVerCTe");
  // Must stop the test on failure, since the next line dereferences the first pattern.
  ASSERT_EQ(padroes.size(), 1u);
  EXPECT_TRUE(std::regex_match(VersaoCTeToStr(ve400), std::regex(*padroes.begin())));

  const struct {
    double numero;
    TVersaoCTe versao;
    bool ok;
  } numeros[] = {{2.0, ve200, true}, {3.0, ve300, true}, {4.0, ve400, true},
                 {3.1, ve200, false}, {0, ve200, false}, {400, ve200, false}};
  for (const auto& n : numeros) {
    SCOPED_TRACE(n.numero);
    // Starts as the opposite of the expected flag, so each row proves that the converter sets it.
    bool ok = !n.ok;
    // The number must match a version exactly: 3.1 is not taken as 3.00 nor 400 as 4.00, and a
    // failure returns the first version with ok false.
    EXPECT_EQ(DblToVersaoCTe(ok, n.numero), n.versao);
    EXPECT_EQ(ok, n.ok);
  }
  EXPECT_EQ(VersaoCTeToDbl(ve200), 2.0);
  EXPECT_EQ(VersaoCTeToDbl(ve300), 3.0);
  EXPECT_EQ(VersaoCTeToDbl(ve400), 4.0);
  // The versions are numbered 0 to 2, so 3 is the first value outside them and gives 0.
  EXPECT_EQ(VersaoCTeToDbl(static_cast<TVersaoCTe>(3)), 0.0);
}

TEST(ConversaoCTeTest, VersaoModal) {
  using enum TVersaoCTe;
  EXPECT_EQ(VersaoModalToStr(ve400, TModal::mdAereo), "4.00");
  EXPECT_EQ(VersaoModalToStr(ve300, TModal::mdRodoviario), "3.00");
  EXPECT_EQ(VersaoModalToStr(ve200, TModal::mdMultimodal), "2.00");
  // The two arguments fail differently: an unknown version falls back to 2.00, while an unknown
  // modal on the next line gives the empty text.
  EXPECT_EQ(VersaoModalToStr(static_cast<TVersaoCTe>(7), TModal::mdDutoviario), "2.00");
  EXPECT_EQ(VersaoModalToStr(ve400, static_cast<TModal>(6)), "");
}

// The common checker does not fit here. It expects a shared code to read back to its last owner,
// but 57 has to give moCTe, the first of the two members that write it.
TEST(ConversaoCTeTest, ModeloCTe) {
  using enum TModeloCTe;
  const std::vector<TLinha<TModeloCTe>> linhas = {
      {moCTe, "57"}, {moGTVe, "64"}, {moCTeOS, "67"}, {moCTeSimp, "57"}};
  ASSERT_EQ(linhas.size(), QuantidadeMembros<TModeloCTe>());
  for (const auto& l : linhas) EXPECT_EQ(ModeloCTeToStr(l.Valor), l.Codigo);
  // moCTeSimp shares "57" and is never read: the root element tells it apart.
  bool ok = false;
  EXPECT_EQ(StrToModeloCTe(ok, "57"), moCTe);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToModeloCTe(ok, "67"), moCTeOS);
  EXPECT_EQ(StrToModeloCTe(ok, "64"), moGTVe);
  EXPECT_TRUE(ok);
  // 55 is the NF-e's model: unknown here, so the first member comes back with ok false.
  EXPECT_EQ(StrToModeloCTe(ok, "55"), moCTe);
  EXPECT_FALSE(ok);

  std::set<std::string> codigos;
  for (const auto& l : linhas) codigos.insert(l.Codigo);
  // The set folds the two rows with 57 into one, leaving the three codes of the schema.
  EXPECT_EQ(codigos, Schemas().Enumeracoes("ide/mod"));

  EXPECT_EQ(ModeloCTeToPrefixo(moCTe), "CTe");
  EXPECT_EQ(ModeloCTeToPrefixo(moGTVe), "GTVe");
  EXPECT_EQ(ModeloCTeToPrefixo(moCTeOS), "CTeOS");
  EXPECT_EQ(ModeloCTeToPrefixo(moCTeSimp), "CTeSimp");
  // Unlike the code converters, the prefix of an unknown model falls back to the ordinary CT-e's
  // and not to the empty text.
  EXPECT_EQ(ModeloCTeToPrefixo(static_cast<TModeloCTe>(9)), "CTe");
}

TEST(ConversaoCTeTest, LayOutServicoESchema) {
  using enum TLayOutCTe;
  using enum TSchemaCTe;
  const struct {
    TLayOutCTe layout;
    const char* servico;
    TSchemaCTe schema;
  } linhas[] = {
      {LayCTeRecepcao, "CTeRecepcao", schCTe},
      {LayCTeRetRecepcao, "CTeRetRecepcao", schconsReciCTe},
      {LayCTeCancelamento, "CTeCancelamento", schcancCTe},
      {LayCTeInutilizacao, "CTeInutilizacao", schInutCTe},
      {LayCTeConsulta, "CTeConsultaProtocolo", schconsSitCTe},
      {LayCTeStatusServico, "CTeStatusServico", schconsStatServCTe},
      {LayCTeCadastro, "CTeConsultaCadastro", schconsCad},
      {LayCTeEvento, "RecepcaoEvento", schEventoCTe},
      {LayCTeEventoAN, "RecepcaoEventoAN", schEventoCTe},
      {LayCTeDistDFeInt, "CTeDistribuicaoDFe", schdistDFeInt},
      {LayCTeRecepcaoOS, "CTeRecepcaoOS", schCTeOS},
      {LayCTeRecepcaoSinc, "CTeRecepcaoSinc", schCTe},
      {LayCTeRecepcaoGTVe, "CTeRecepcaoGTVe", schGTVe},
      {LayCTeURLQRCode, "", schErro},
      {LayURLConsultaCTe, "", schErro},
      {LayCTeRecepcaoSimp, "CTeRecepcaoSimp", schCTeSimp},
  };
  // The row count must equal the member count, so a layout added to the enumeration fails here
  // until it gets a service and a schema.
  ASSERT_EQ(std::size(linhas), QuantidadeMembros<TLayOutCTe>());
  for (std::size_t i = 0; i < std::size(linhas); ++i) {
    const auto& l = linhas[i];
    SCOPED_TRACE(l.servico);
    // Stops the test on the first row out of ordinal order; the value 16 tried at the end is
    // outside only because the 16 rows are numbered from 0.
    ASSERT_EQ(static_cast<std::size_t>(l.layout), i);
    EXPECT_EQ(LayOutCTeToServico(l.layout), l.servico);
    // Several layouts share a schema, for instance reception and synchronous reception with
    // schCTe, so a schema does not identify its layout.
    EXPECT_EQ(LayOutCTeToSchema(l.layout), l.schema);
    // The two URL layouts have no service name, so there is nothing to read back for them.
    if (*l.servico) {
      bool ok = false;
      // The name is passed in lower case, which shows that the lookup ignores letter case.
      EXPECT_EQ(ServicoToLayOutCTe(ok, Minusculas(l.servico)), l.layout);
      EXPECT_TRUE(ok);
    }
  }
  bool ok = true;
  // A service of the NF-e is unknown here and gives the first layout, so a caller must look at ok
  // before using the result.
  EXPECT_EQ(ServicoToLayOutCTe(ok, "NFeAutorizacao"), LayCTeRecepcao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(LayOutCTeToServico(static_cast<TLayOutCTe>(16)), "");
}

// Each schema member is turned into a file name and searched for in the package, so a renamed
// member or a changed version shows up as a missing file.
TEST(ConversaoCTeTest, SchemaNamesAreTheLayoutFiles) {
  using enum TSchemaCTe;
  EXPECT_EQ(SchemaCTeToStr(schErro), "Erro");
  EXPECT_EQ(SchemaCTeToStr(schCTe), "CTe");
  EXPECT_EQ(SchemaCTeToStr(schconsSitCTe), "consSitCTe");
  EXPECT_EQ(SchemaCTeToStr(schevCancCTe), "evCancCTe");
  EXPECT_EQ(SchemaCTeToStr(static_cast<TSchemaCTe>(QuantidadeMembros<TSchemaCTe>())), "");

  // Schemas of messages the package in force no longer has (or that belong to another family):
  // it carries no invalidation schema either.
  const std::set<TSchemaCTe> semArquivo = {schErro, schcancCTe, schconsReciCTe, schconsCad,
                                           schdistDFeInt, schInutCTe};
  std::set<std::string> arquivos;
  // Names are compared in lower case on both sides, so a difference in letter case between member
  // and file does not count.
  for (const auto& a : SchemasSimplesNacional().Arquivos()) arquivos.insert(Minusculas(a));
  for (std::size_t i = 0; i < QuantidadeMembros<TSchemaCTe>(); ++i) {
    const auto s = static_cast<TSchemaCTe>(i);
    // The version is asked for each schema separately and written with two decimals: a schema at
    // version 4 called CTe would give cte_v4.00.xsd after lowering.
    const std::string arquivo =
        Minusculas(SchemaCTeToStr(s) + "_v" + FormatFloatFixed(VersaoDoEsquemaCTe(s, 4.00), 2) + ".xsd");
    SCOPED_TRACE(arquivo);
    // Checks both ways: a schema on the exception list must have no file, so an entry has to be
    // removed once the package brings one.
    EXPECT_EQ(arquivos.count(arquivo), semArquivo.count(s) ? 0u : 1u);
  }
}

// The first half checks the table of known codes; the second reads the codes from the schemas, so
// an event added to a package fails until the table has it.
TEST(ConversaoCTeTest, EventosCTe) {
  using enum TZUReTipoEvento;
  const struct {
    const char* codigo;
    TZUReTipoEvento evento;
  } linhas[] = {
      {"-99999", teNaoMapeado},
      {"110110", teCCe},
      {"110111", teCancelamento},
      {"110113", teEPEC},
      {"110160", teMultiModal},
      {"110170", teGTV},
      {"110180", teComprEntrega},
      {"110181", teCancComprEntrega},
      {"610110", tePrestDesacordo},
      {"310610", teMDFeAutorizado2},
      {"310611", teMDFeCancelado2},
      {"610111", teCancPrestDesacordo},
      {"110190", teInsucessoEntregaCTe},
      {"110191", teCancInsucessoEntregaCTe},
      {"510630", teRegistroPassagemMDFe},
      {"110300", teVinculacaoPagamento},
      {"110301", teCancVinculacaoPagamento},
      {"412140", teTributacaoSimplesNacional},
      {"412141", teCancTributacaoSimplesNacional},
  };
  // Collects the codes whose conversion was just tried; the schema check below looks them up here.
  std::set<std::string> conhecidos;
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.codigo);
    bool ok = false;
    EXPECT_EQ(StrToTpEventoCTe(ok, l.codigo), l.evento);
    EXPECT_TRUE(ok);
    conhecidos.insert(l.codigo);
  }
  bool ok = true;
  // 110112 has the form of an event code but is not in the table, so it gives teNaoMapeado with ok
  // false. The text -99999 gives the same member with ok true, so only the flag tells them apart.
  EXPECT_EQ(StrToTpEventoCTe(ok, "110112"), teNaoMapeado);
  EXPECT_FALSE(ok);

  // Every event schema of the layout and of the package in production names its code in its
  // heading; each is known here, but the presumed credit's appropriation by the tomador (211110),
  // which the program does not write yet.
  const std::regex codigo("\\b([1-9][0-9]{5})\\b");
  for (const TXsdEnumeracoes* pacote : {&Schemas(), &SchemasSimplesNacional()}) {
    int eventos = 0;
    for (const auto& arquivo : pacote->Arquivos()) {
      // Keeps the files that start with ev but not with evento, that is, the specific events
      // without the general event message. Calling rfind with position 0 tests only the start of
      // the name.
      if (arquivo.rfind("ev", 0) != 0 || arquivo.rfind("evento", 0) == 0) continue;
      const auto docs = pacote->Documentacao(arquivo);
      // Holds iterators into the strings of docs, so docs must stay alive while m is read. It is
      // empty when no text matched.
      std::smatch m;
      for (const auto& d : docs)
        if (std::regex_search(d, m, codigo)) break;
      SCOPED_TRACE(arquivo);
      ASSERT_FALSE(m.empty()) << "no event code in the schema's heading";
      // Skipped before the counter, so this event does not help to reach the minimum below.
      if (m[1].str() == "211110") continue;
      EXPECT_EQ(conhecidos.count(m[1].str()), 1u) << m[1].str();
      ++eventos;
    }
    // Guards against a loop that passes because the filter or the package gave it almost nothing
    // to check.
    EXPECT_GE(eventos, 10);
  }
}

TEST(ConversaoCTeTest, EventRegistry) {
  // The registry is shared by the whole process, so the test empties it first and again at the
  // end; otherwise the result would depend on which tests ran before.
  LimparStrToTpEventoDFe();
  bool ok = true;
  // With nothing registered even a valid cancellation code is unknown, which shows that the lookup
  // goes through the registry.
  EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "CTe"), TZUReTipoEvento::teNaoMapeado);
  EXPECT_FALSE(ok);

  RegistrarConversoesCTe();
  // The second call is deliberate: registering again must not add another entry, as the count at
  // the end confirms.
  RegistrarConversoesCTe();
  // The family name is accepted in any of the tried letter cases, and the registry keeps it in
  // upper case.
  EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "cte"), TZUReTipoEvento::teCancelamento);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpEventoDFe(ok, "610110", "CTE"), TZUReTipoEvento::tePrestDesacordo);
  EXPECT_EQ(StrToTpEventoDFe(ok, "999999", "CTe"), TZUReTipoEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  int registros = 0;
  // The comparison adds 1 for each entry of this family, so entries of other families would not
  // disturb the count.
  for (const auto& r : RegistroStrToTpEventoDFe()) registros += r.NomeDFe == "CTE";
  EXPECT_EQ(registros, 1);
  LimparStrToTpEventoDFe();
}

// --- Field enumerations ----------------------------------------------------------------------

TEST(ConversaoCTeTest, FormaPagamento) {
  using enum TcteFormaPagamento;
  // forPag belongs to layout 2.00; the layout in force has no such field.
  ConferirPar<TcteFormaPagamento>({{fpPago, "0", kAntigo}, {fpAPagar, "1", kAntigo},
                                   {fpOutros, "2", kAntigo}},
                                  TpforPagToStr, StrToTpforPag, nullptr, {});
  // An empty list confirms that the field is gone, which is why the table above is marked as old
  // and checked without a schema.
  EXPECT_TRUE(Schemas().Enumeracoes("forPag").empty());
  // A second name for the same conversion; it must agree with the table above.
  EXPECT_EQ(ForPagToStr(fpOutros), "2");
}

TEST(ConversaoCTeTest, TipoCTe) {
  using enum TcteTipoCTe;
  // Code 2 is marked as old because the schema no longer lists it, but it must still be written
  // and read so that older documents can be handled.
  ConferirPar<TcteTipoCTe>({{tcNormal, "0"},
                            {tcComplemento, "1"},
                            {tcAnulacao, "2", kAntigo},
                            {tcSubstituto, "3"},
                            {tcGTVe, "4"},
                            {tcCTeSimp, "5"},
                            {tcSubstCTeSimpl, "6"}},
                           TpCTeToStr, StrToTpCTe, &Schemas(), {"tpCTe"});
}

TEST(ConversaoCTeTest, TipoServico) {
  using enum TcteTipoServico;
  // The codes skip 5, so from tsTranspPessoas on they no longer equal the ordinal: that member is
  // number 5 and writes 6. A cast in place of the table would be wrong from there.
  ConferirPar<TcteTipoServico>({{tsNormal, "0"},
                                {tsSubcontratacao, "1"},
                                {tsRedespacho, "2"},
                                {tsIntermediario, "3"},
                                {tsMultimodal, "4"},
                                {tsTranspPessoas, "6"},
                                {tsTranspValores, "7"},
                                {tsExcessoBagagem, "8"},
                                {tsGTV, "9"}},
                               TpServToStr, StrToTpServ, &Schemas(), {"tpServ"});
  bool ok = true;
  // The gap is tried from the reading side too: 5 must be refused and not taken as the member with
  // that ordinal.
  EXPECT_EQ(StrToTpServ(ok, "5"), tsNormal);
  EXPECT_FALSE(ok);
}

TEST(ConversaoCTeTest, Retira) {
  using enum TcteRetira;
  // The codes run against the usual habit: yes is 0 and no is 1.
  ConferirPar<TcteRetira>({{rtSim, "0"}, {rtNao, "1"}}, TpRetiraToStr, StrToTpRetira,
                          &Schemas(), {"retira"});
}

TEST(ConversaoCTeTest, Tomador) {
  using enum TcteTomador;
  ConferirPar<TcteTomador>({{tmRemetente, "0"},
                            {tmExpedidor, "1"},
                            {tmRecebedor, "2"},
                            {tmDestinatario, "3"},
                            {tmOutros, "4"}},
                           TomadorToStr, StrToTomador, &Schemas(), {"toma"});
}

TEST(ConversaoCTeTest, Lotacao) {
  using enum TcteLotacao;
  // lota belongs to the road modal of layouts before 4.00.
  ConferirPar<TcteLotacao>({{ltNao, "0", kAntigo}, {ltSim, "1", kAntigo}}, TpLotacaoToStr,
                           StrToTpLotacao, nullptr, {});
  EXPECT_TRUE(Schemas().Enumeracoes("lota").empty());
}

TEST(ConversaoCTeTest, Direcao) {
  using enum TcteDirecao;
  // The members follow the order N, L, S, O. These codes are letters, so the lower-case reading in
  // the common checker has a real effect here, unlike with digits.
  ConferirPar<TcteDirecao>({{drNorte, "N"}, {drLeste, "L"}, {drSul, "S"}, {drOeste, "O"}},
                           TpDirecaoToStr, StrToTpDirecao, &Schemas(), {"direc"});
  bool ok = false;
  EXPECT_EQ(StrToTpDirecao(ok, "n"), drNorte);
  EXPECT_TRUE(ok);
}

TEST(ConversaoCTeTest, TipoTrafego) {
  using enum TcteTipoTrafego;
  ConferirPar<TcteTipoTrafego>({{ttProprio, "0"},
                                {ttMutuo, "1"},
                                {ttRodoferroviario, "2"},
                                {ttRodoviario, "3"}},
                               TpTrafegoToStr, StrToTpTrafego, &Schemas(), {"tpTraf"});
}

TEST(ConversaoCTeTest, TipoDataPeriodo) {
  using enum TcteTipoDataPeriodo;
  // The code -1 belongs to the program and is not in the schema, so it is marked as old to keep it
  // out of the comparison. The schema's own codes are 0 to 4.
  ConferirPar<TcteTipoDataPeriodo>({{tdSemData, "0"},
                                    {tdNaData, "1"},
                                    {tdAteData, "2"},
                                    {tdApartirData, "3"},
                                    {tdNoPeriodo, "4"},
                                    {tdNaoInformado, "-1", kAntigo}},
                                   TpDataPeriodoToStr, StrToTpDataPeriodo, &Schemas(),
                                   {"tpPer"});
}

TEST(ConversaoCTeTest, TipoHorarioIntervalo) {
  using enum TcteTipoHorarioIntervalo;
  // Built like the delivery date kinds above, with -1 again outside the schema's codes.
  ConferirPar<TcteTipoHorarioIntervalo>({{thSemHorario, "0"},
                                         {thNoHorario, "1"},
                                         {thAteHorario, "2"},
                                         {thApartirHorario, "3"},
                                         {thNoIntervalo, "4"},
                                         {thNaoInformado, "-1", kAntigo}},
                                        TpHorarioIntervaloToStr, StrToTpHorarioIntervalo,
                                        &Schemas(), {"tpHor"});
}

TEST(ConversaoCTeTest, TipoDocumento) {
  using enum TcteTipoDocumento;
  // The path names infOutros because the previous-document group also has a tpDoc with other
  // meanings: 10 is tdDutoviario here and daCCPI there.
  ConferirPar<TcteTipoDocumento>({{tdDeclaracao, "00"},
                                  {tdDutoviario, "10"},
                                  {tdCFeSAT, "59"},
                                  {tdNFCe, "65"},
                                  {tdOutros, "99"}},
                                 TpDocumentoToStr, StrToTpDocumento, &Schemas(),
                                 {"infOutros/tpDoc"});
}

TEST(ConversaoCTeTest, TipoDocumentoAnterior) {
  using enum TcteTipoDocumentoAnterior;
  // Only 07 to 13 are still in the layout; the others stay so that older documents can be read.
  // The 99 is old in this list although the tpDoc of infOutros still allows it.
  ConferirPar<TcteTipoDocumentoAnterior>(
      {{daCTRC, "00", kAntigo}, {daCTAC, "01", kAntigo}, {daACT, "02", kAntigo},
       {daNF7, "03", kAntigo},  {daNF27, "04", kAntigo}, {daCAN, "05", kAntigo},
       {daCTMC, "06", kAntigo}, {daATRE, "07"},          {daDTA, "08"},
       {daCAI, "09"},           {daCCPI, "10"},          {daCA, "11"},
       {daTIF, "12"},           {daBL, "13"},            {daOutros, "99", kAntigo}},
      TpDocumentoAnteriorToStr, StrToTpDocumentoAnterior, &Schemas(), {"idDocAntPap/tpDoc"});
  // The shorter name must give the same code as the converter checked above.
  EXPECT_EQ(TpDocAnteriorToStr(daBL), "13");
}

TEST(ConversaoCTeTest, ModeloNF) {
  using enum TcteModeloNF;
  // The parent is part of the name because ide/mod holds the document models 57, 64 and 67.
  ConferirPar<TcteModeloNF>({{moNF011AAvulsa, "01"}, {moNFProdutor, "04"}}, ModeloNFToStr,
                            StrToTpModeloNF, &Schemas(), {"infNF/mod"});

  // The text-only form compares exactly and raises.
  EXPECT_EQ(StrToModeloNF("04"), moNFProdutor);
  for (const char* texto : {"1", " 01", "01 ", ""}) {
    SCOPED_TRACE(texto);
    // Written as a try block because the message is checked as well: it must end with the rejected
    // text exactly as passed, spaces included.
    try {
      StrToModeloNF(texto);
      // Reached only when the call returned normally, so a missing exception is reported as a
      // failure.
      ADD_FAILURE() << "no exception";
    } catch (const EZUReException& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Valor string inválido para TcteModeloNF: ") + texto);
    }
  }
  bool ok = true;
  // The overload with a flag does not raise: the same text gives the first member and ok false.
  EXPECT_EQ(StrToModeloNF(ok, "1"), moNF011AAvulsa);
  EXPECT_FALSE(ok);
}

TEST(ConversaoCTeTest, TipoPropriedade) {
  using enum TcteTipoPropriedade;
  // The "P"/"T" owner kind belongs to the road modal of layouts before 4.00.
  ConferirPar<TcteTipoPropriedade>({{tpProprio, "P", kAntigo}, {tpTerceiro, "T", kAntigo}},
                                   TpPropriedadeToStr, StrToTpPropriedade, nullptr, {});
}

TEST(ConversaoCTeTest, TrafegoMutuo) {
  using enum TcteTrafegoMutuo;
  // Two elements are named because both use these codes; their values are joined before the
  // comparison.
  ConferirPar<TcteTrafegoMutuo>({{tmOrigem, "1"}, {tmDestino, "2"}}, TpTrafegoMutuoToStr,
                                StrToTpTrafegoMutuo, &Schemas(), {"respFat", "ferrEmi"});
  EXPECT_EQ(TrafegoMutuoToStr(tmDestino), "2");
}

TEST(ConversaoCTeTest, IndNegociavel) {
  using enum TdfeindNegociavel;
  ConferirPar<TdfeindNegociavel>({{inNaoNegociavel, "0"}, {inNegociavel, "1"}},
                                 IndNegociavelToStr, StrToIndNegociavel, &Schemas(),
                                 {"indNegociavel"});
}

TEST(ConversaoCTeTest, TipoVeiculo) {
  using enum TcteTipoVeiculo;
  ConferirPar<TcteTipoVeiculo>({{tvTracao, "0", kAntigo}, {tvReboque, "1", kAntigo}},
                               TpVeiculoToStr, StrToTpVeiculo, nullptr, {});
  // The vehicle kind has left the layout, so the table is checked only against itself.
  EXPECT_TRUE(Schemas().Enumeracoes("tpVeic").empty());
}

TEST(ConversaoCTeTest, RspSeg) {
  using enum TcteRspSeg;
  // Layout 4.00 keeps the insurance only in the CT-e OS, where the issuer or the taker answer
  // for it.
  ConferirPar<TcteRspSeg>({{rsRemetente, "0", kAntigo},
                           {rsExpedidor, "1", kAntigo},
                           {rsRecebedor, "2", kAntigo},
                           {rsDestinatario, "3", kAntigo},
                           {rsEmitenteCTe, "4"},
                           {rsTomadorServico, "5"}},
                          TpRspSegToStr, StrToTpRspSeg, &Schemas(), {"respSeg"});
  EXPECT_EQ(RspSeguroToStr(rsTomadorServico), "5");
}

TEST(ConversaoCTeTest, Especie) {
  using enum TEspecie;
  ConferirPar<TEspecie>({{teNumerario, "1"}, {teCheque, "2"}, {teMoeda, "3"}, {teOutros, "4"}},
                        EspecieToStr, StrToEspecie, &Schemas(), {"tpEspecie"});
}

TEST(ConversaoCTeTest, InfManuDuasCasas) {
  using enum TpInfManu;
  // The members and their codes run together only up to 15; the last one jumps to 99, so the code
  // cannot be derived from the ordinal.
  ConferirPar<TpInfManu>({{imCEEAV, "01"},
                          {imAPCDEA, "02"},
                          {imSAC, "03"},
                          {imAPDENR, "04"},
                          {imAPQI, "05"},
                          {imGSR, "06"},
                          {imNR, "07"},
                          {imAPCC, "08"},
                          {imAAGA, "09"},
                          {imPI965, "10"},
                          {imPI966, "11"},
                          {imPI967, "12"},
                          {imPI968, "13"},
                          {imPI969, "14"},
                          {imPI970, "15"},
                          {imOUTRO, "99"}},
                         InfManuToStrV3, StrToTpInfManuV3, &Schemas(), {"cInfManu"});
}

TEST(ConversaoCTeTest, InfManuUmaCasa) {
  using enum TpInfManu;
  // The same members in the older one-digit form: 01 becomes 1, while 99 stays as it is. The six
  // members with empty text have no code in this form, so the checker writes them but does not
  // read them.
  ConferirPar<TpInfManu>({{imCEEAV, "1", kAntigo},
                          {imAPCDEA, "2", kAntigo},
                          {imSAC, "3", kAntigo},
                          {imAPDENR, "4", kAntigo},
                          {imAPQI, "5", kAntigo},
                          {imGSR, "6", kAntigo},
                          {imNR, "7", kAntigo},
                          {imAPCC, "8", kAntigo},
                          {imAAGA, "9", kAntigo},
                          {imPI965, ""},
                          {imPI966, ""},
                          {imPI967, ""},
                          {imPI968, ""},
                          {imPI969, ""},
                          {imPI970, ""},
                          {imOUTRO, "99", kAntigo}},
                         InfManuToStr, StrToTpInfManu, nullptr, {});
  bool ok = true;
  // 10 is a valid code only in the two-digit form; here it is refused and gives the first member.
  // The call also covers the other name of the reader.
  EXPECT_EQ(StrToInfManu(ok, "10"), imCEEAV);
  EXPECT_FALSE(ok);
}

TEST(ConversaoCTeTest, UniMed) {
  using enum TpUniMed;
  // The codes start at 1 while the members start at 0, so the first unit writes 1.
  ConferirPar<TpUniMed>(
      {{umKG, "1"}, {umKGG, "2"}, {umLitros, "3"}, {umTI, "4"}, {umUnidades, "5"}},
      UniMedToStr, StrToUniMed, &Schemas(), {"uniAP"});
}

TEST(ConversaoCTeTest, Fretamento) {
  using enum TtpFretamento;
  ConferirPar<TtpFretamento>({{tfNenhum, ""}, {tfEventual, "1"}, {tpContinuo, "2"}},
                             tpFretamentoToStr, StrTotpFretamento, &Schemas(),
                             {"tpFretamento"});
  bool ok = false;
  // The common checker does not read members without a code, so this is where the empty text is
  // shown to be accepted as tfNenhum with ok true, not treated as unknown.
  EXPECT_EQ(StrTotpFretamento(ok, ""), tfNenhum);
  EXPECT_TRUE(ok);
}

TEST(ConversaoCTeTest, Componente) {
  using enum TtpComp;
  ConferirPar<TtpComp>({{tcCustodia, "1"},
                        {tcEmbarque, "2"},
                        {tcTempodeespera, "3"},
                        {tcMalote, "4"},
                        {tcAdValorem, "5"},
                        {tcOutros, "6"}},
                       tpCompToStr, StrTotpComp, &Schemas(), {"tpComp"});
}

TEST(ConversaoCTeTest, Numerario) {
  using enum TtpNumerario;
  ConferirPar<TtpNumerario>({{tnNacional, "1"}, {tnEstrangeiro, "2"}}, tpNumerarioToStr,
                            StrTotpNumerario, &Schemas(), {"tpNumerario"});
}

TEST(ConversaoCTeTest, CRT) {
  using enum TCRT;
  // crtNenhum takes ordinal 0 and writes no text, which makes the other members' codes equal to
  // their ordinals.
  ConferirPar<TCRT>({{crtNenhum, ""},
                     {crtSimplesNacional, "1"},
                     {crtSimplesExcessoReceita, "2"},
                     {crtRegimeNormal, "3"},
                     {crtSimplesNacionalMEI, "4"}},
                    CRTCTeToStr, StrToCRTCTe, &Schemas(), {"CRT"});
  bool ok = false;
  // An absent regime is a valid reading: ok is true, which sets it apart from an unknown code,
  // whose result is the same member.
  EXPECT_EQ(StrToCRTCTe(ok, ""), crtNenhum);
  EXPECT_TRUE(ok);
}

TEST(ConversaoCTeTest, Motivo) {
  using enum TtpMotivo;
  ConferirPar<TtpMotivo>(
      {{tmNaoEncontrado, "1"}, {tmRecusa, "2"}, {tmInexistente, "3"}, {tmOutro, "4"}},
      TpMotivoCTeToStr, StrToTpMotivoCTe, &Schemas(), {"tpMotivo"});
}

TEST(ConversaoCTeTest, Prestacao) {
  using enum TtpPrest;
  ConferirPar<TtpPrest>({{tpTotal, "1"}, {tpParcial, "2"}}, tpPrestToStr, StrTotpPrest,
                        &Schemas(), {"tpPrest"});
}

// The pipeline tables compare exactly and raise; their first entry is the empty text.
template <class E>
void ConferirTabelaExata(const std::vector<TLinha<E>>& linhas, std::string (*toStr)(E),
                         E (*strTo)(std::string_view), const char* tipo,
                         const std::set<std::string>& doSchema) {
  // Ends the helper when a member has no row, since the value cast from the row count would then
  // be a real member.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<E>());
  std::set<std::string> codigos;
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.Codigo);
    EXPECT_EQ(toStr(l.Valor), l.Codigo);
    // The empty text is read here too, unlike in the other checker, because these readers must
    // accept it as the first member.
    EXPECT_EQ(strTo(l.Codigo), l.Valor);
    // The empty text is left out of the set, since the schema lists only real codes.
    if (*l.Codigo) codigos.insert(l.Codigo);
  }
  EXPECT_EQ(toStr(static_cast<E>(linhas.size())), "");
  EXPECT_EQ(codigos, doSchema);
  // Each text is a near miss or an unknown code: a digit outside both tables, a code with a space
  // before or after it, and a letter.
  for (const char* texto : {"9", " 1", "1 ", "x"}) {
    SCOPED_TRACE(texto);
    try {
      strTo(texto);
      ADD_FAILURE() << "no exception";
    } catch (const EZUReException& e) {
      // The message carries the enumeration's name, so each caller passes the name its own reader
      // must report.
      EXPECT_EQ(std::string(e.what()),
                std::string("Valor string inválido para ") + tipo + ": " + texto);
    }
  }
}

TEST(ConversaoCTeTest, ClassDuto) {
  using enum TclassDuto;
  // The codes come from the tax-reform schemas, because this group exists only in that edition.
  ConferirTabelaExata<TclassDuto>(
      {{tcdNenhum, ""}, {tcdGasoduto, "1"}, {tcdMineroduto, "2"}, {tcdOleoduto, "3"}},
      classDutoToStr, StrToclassDuto, "TclassDuto", SchemasRTC().Enumeracoes("classDuto"));
  EXPECT_EQ(ClassDutoToStr(tcdOleoduto), "3");
}

TEST(ConversaoCTeTest, TipoContratacao) {
  using enum TtpContratacao;
  // The layout numbers the contracting kinds from 0.
  ConferirTabelaExata<TtpContratacao>({{tcNenhum, ""},
                                       {tcPontaPonto, "0"},
                                       {tcCapacidadeEntrada, "1"},
                                       {tcCapacidadeSaida, "2"}},
                                      tpContratacaoToStr, StrTotpContratacao, "TtpContratacao",
                                      SchemasRTC().Enumeracoes("tpContratacao"));
  // The capitalised name is a second entry to the same conversion and must give the same code.
  EXPECT_EQ(TpContratacaoToStr(tcCapacidadeSaida), "2");
}
