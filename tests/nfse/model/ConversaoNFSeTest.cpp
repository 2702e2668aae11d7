/*
 * Verifies the converters between the NFS-e enumerations and the texts written in the layouts.
 * Converters of the lookup form report failure through a bool and are wrapped in one table,
 * Conversores(), so that a single test can walk their members as ordinals and compare the codes
 * with the national XML schemas. Converters of the indexed form raise an exception instead and
 * have their own table of cases. Further tests cover the generic lookup beneath such tables, the
 * member names, and the search for a provider by name, which is also compared with the city list
 * in the shared directory.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/XsdEnumeracoes.h"
#include "dfe/base/Exceptions.h"
#include "nfse/model/ConversaoNFSe.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::nfse;
using tarvo::teste::TXsdEnumeracoes;

namespace {

// The national layout in both editions the program writes.
const TXsdEnumeracoes& Nacional100() {
  // The static local reads the schema directory once, on first use, and later calls share that
  // object through the reference.
  static const TXsdEnumeracoes xsd(tarvo::teste::SharedDir() + "/schemas/nfse/nacional-1.00");
  return xsd;
}
const TXsdEnumeracoes& Nacional101() {
  static const TXsdEnumeracoes xsd(tarvo::teste::SharedDir() + "/schemas/nfse/nacional-1.01");
  return xsd;
}

// Works byte by byte. The cast to unsigned char is needed because tolower has undefined behaviour
// for negative values, which the bytes of accented UTF-8 letters can be where char is signed.
std::string Minusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One lookup-form converter pair, its members travelling as ordinals.
struct TConversor {
  std::string Nome;
  // Valid ordinals run from 0 to Membros - 1; Membros itself serves as the first value past the
  // end.
  std::size_t Membros;
  std::function<std::string(int)> ParaTexto;           // empty: to-text direction not offered
  std::function<int(bool&, std::string_view)> DeTexto;  // empty: from-text direction not offered
  std::string Elemento;                                 // national layout element, if any
  std::set<std::string> ForaDoLeiaute = {};             // codes of the program the layout lacks
};

// Wraps two function pointers on one enumeration so that converters of different types fit in one
// vector. E is deduced from the pointers; a nullptr argument defeats the deduction, so a row that
// lacks one direction has to name E, as Par<TtpPeriodo> does.
template <class E>
TConversor Par(std::string nome, std::string (*para)(E), E (*de)(bool&, std::string_view),
               std::string elemento = {}) {
  TConversor c{std::move(nome), QuantidadeMembrosNFSe<E>(), {}, {}, std::move(elemento)};
  // The null test comes first because a lambda around a null pointer would still make a non-empty
  // std::function, and the tests decide by emptiness whether a direction exists.
  if (para) c.ParaTexto = [para](int i) { return para(static_cast<E>(i)); };
  if (de) c.DeTexto = [de](bool& ok, std::string_view s) { return static_cast<int>(de(ok, s)); };
  return c;
}

// Takes the converter by value and returns it changed, so a row of the table can be wrapped in
// place.
TConversor ComForaDoLeiaute(TConversor c, std::set<std::string> fora) {
  c.ForaDoLeiaute = std::move(fora);
  return c;
}

const std::vector<TConversor>& Conversores() {
  // Built once and shared by two tests: a new row is at once put through the table checks, and its
  // name can be used in TCaso::Conversor. Names must stay unique, since the search by name keeps
  // the last match.
  static const std::vector<TConversor> v = {
      Par("StatusNFSe", StatusNFSeToStr, StrToStatusNFSe),
      Par("TipoEmissaoNFSe", TipoEmissaoNFSeToStr, StrToTipoEmissaoNFSe),
      Par("EmpreitadaGlobal", EmpreitadaGlobalToStr, StrToEmpreitadaGlobal),
      Par<TVersaoNFSe>("VersaoNFSe", VersaoNFSeToStr, StrToVersaoNFSe),
      Par("Frete", FreteToStr, StrToFrete),
      Par("Canhoto", CanhotoToStr, StrToCanhoto),
      Par("RegRec", RegRecToStr, StrToRegRec),
      Par("FrmRec", FrmRecToStr, StrToFrmRec),
      Par("Operacao", OperacaoToStr, StrToOperacao),
      Par("Unidade", UnidadeToStr, StrToUnidade),
      Par("TpConsulta", TpConsultaToStr, StrToTpConsulta),
      Par<TtpPeriodo>("TpPeriodo", nullptr, StrToTpPeriodo),
      Par<TtpRetorno>("TpRetorno", nullptr, StrToTpRetorno),
      Par("TipoLancamento", TipoLancamentoToStr, StrToTipoLancamento),
      Par<TParamMunic>("ParamMunic", ParamMunicToStr, nullptr),
      Par("LocalPrestacao", LocalPrestacaoToStr, StrToLocalPrestacao),
      Par("NaturezaOperacao", NaturezaOperacaoToStr, StrToNaturezaOperacao),
      Par("TpEmit", TpEmitToStr, StrToTpEmit, "tpEmit"),
      // 4 (an option still pending) is of the reform layout's release 4, whose package is not shipped.
      ComForaDoLeiaute(Par("OptanteSN", OptanteSNToStr, StrToOptanteSN, "opSimpNac"), {"4"}),
      Par("RegimeApuracaoSN", RegimeApuracaoSNToStr, StrToRegimeApuracaoSN, "regApTribSN"),
      Par("CMotivo", CMotivoToStr, StrToCMotivo, "cMotivo"),
      Par("NaoNIF", NaoNIFToStr, StrToNaoNIF, "cNaoNIF"),
      Par("AmbGer", AmbGerToStr, StrToAmbGer, "ambGer"),
      Par("TpEmisNFSe", TpEmisNFSeToStr, StrToTpEmisNFSe, "tpEmis"),
      Par("ProcEmiNFSe", ProcEmiNFSeToStr, StrToProcEmiNFSe, "procEmi"),
      Par("MdPrestacao", MdPrestacaoToStr, StrToMdPrestacao, "mdPrestacao"),
      Par("VincPrest", VincPrestToStr, StrToVincPrest, "vincPrest"),
      Par("MecAFComexP", MecAFComexPToStr, StrToMecAFComexP, "mecAFComexP"),
      Par("MecAFComexT", MecAFComexTToStr, StrToMecAFComexT, "mecAFComexT"),
      Par("MovTempBens", MovTempBensToStr, StrToMovTempBens, "movTempBens"),
      Par("Categ", CategToStr, StrToCateg, "categ"),
      Par("Objeto", ObjetoToStr, StrToObjeto, "objeto"),
      Par("CategVeic", CategVeicToStr, StrToCategVeic, "categVeic"),
      Par("Rodagem", RodagemToStr, StrToRodagem, "rodagem"),
      Par("TpDedRed", TpDedRedToStr, StrToTpDedRed, "tpDedRed"),
      Par("TribISSQN", TribISSQNToStr, StrToTribISSQN, "tribISSQN"),
      Par("TpImunidade", TpImunidadeToStr, StrToTpImunidade, "tpImunidade"),
      Par("TpRetISSQN", TpRetISSQNToStr, StrToTpRetISSQN, "tpRetISSQN"),
      Par<TtpBM>("TpBM", TpBMToStr, nullptr),
      Par("TpSusp", TpSuspToStr, StrToTpSusp, "tpSusp"),
      Par("CSTNFSe", CSTNFSeToStr, StrToCSTNFSe, "CST"),
      Par("TpRetPisCofins", TpRetPisCofinsToStr, StrToTpRetPisCofins, "tpRetPisCofins"),
      // The layout fixes indTotTrib at 0 (no estimate of the taxes is given); indSim is the
      // program's own.
      ComForaDoLeiaute(Par("IndTotTrib", IndTotTribToStr, StrToIndTotTrib, "indTotTrib"), {"1"}),
      Par("TpEventoNFSe", TpEventoNFSeToStr, StrToTpEventoNFSe),
  };
  return v;
}

// The properties every lookup table must have, checked over every member: each code reads back
// to its own member (in small letters too), so no code stands twice and none is attached to the
// wrong member; a text that is no code gives ordinal 0 with ok false; a value past the last
// member has no code; and where the national layout carries the field, each code is one that an
// edition of its schema allows.
TEST(ConversaoNFSe, EveryLookupTableReadsBackAndMatchesTheNationalSchemas) {
  for (const auto& c : Conversores()) {
    SCOPED_TRACE(c.Nome);
    if (c.DeTexto) {
      // Starts at true, so a converter that forgets to clear the flag fails the test.
      bool ok = true;
      EXPECT_EQ(c.DeTexto(ok, "#nenhum#"), 0);
      EXPECT_FALSE(ok);
    }
    // A row with no to-text direction, such as TpRetorno, offers no codes to walk through, so the
    // failed lookup above is its whole check here.
    if (!c.ParaTexto) continue;
    EXPECT_EQ(c.ParaTexto(static_cast<int>(c.Membros)), "");
    // The union of both editions: a code that only one of them allows is still accepted.
    std::set<std::string> permitidos;
    if (!c.Elemento.empty())
      for (const auto* xsd : {&Nacional100(), &Nacional101()})
        for (const auto& v : xsd->Enumeracoes(c.Elemento)) permitidos.insert(v);
    // Without this check a mistyped element name would give an empty set, and the comparison of
    // codes below would be skipped in silence.
    if (!c.Elemento.empty()) {
      EXPECT_FALSE(permitidos.empty()) << "no enumeration for " << c.Elemento;
    }
    for (std::size_t i = 0; i < c.Membros; ++i) {
      const std::string codigo = c.ParaTexto(static_cast<int>(i));
      SCOPED_TRACE("member " + std::to_string(i) + " code \"" + codigo + "\"");
      // Three kinds of code escape the schema check: the empty text, codes of a row with no
      // national element, and those listed in ForaDoLeiaute, such as "4" for OptanteSN.
      if (!codigo.empty() && !permitidos.empty() && !c.ForaDoLeiaute.count(codigo)) {
        EXPECT_TRUE(permitidos.count(codigo));
      }
      if (!c.DeTexto) continue;
      if (codigo.empty()) {
        // Either the member whose code is the empty text, or one without a code at all.
        bool ok = false;
        const int r = c.DeTexto(ok, "");
        // The ordinal may differ from i when several members have an empty text, so the check goes
        // back through the text. With ok false the table simply has no empty entry, and there is
        // nothing to compare.
        if (ok) {
          EXPECT_EQ(c.ParaTexto(r), "");
        }
        continue;
      }
      // For a code made of digits alone both texts are the same; the second pass matters for codes
      // with capital letters.
      for (const std::string& texto : {codigo, Minusculas(codigo)}) {
        bool ok = false;
        EXPECT_EQ(c.DeTexto(ok, texto), static_cast<int>(i)) << texto;
        EXPECT_TRUE(ok) << texto;
      }
    }
  }
}

// One expectation for a lookup converter. Conversor must equal a TConversor::Nome, and Esperado is
// an ordinal so that cases of different enumerations share one table.
struct TCaso {
  const char* Conversor;
  const char* Texto;
  int Esperado;
  bool Ok;
};

// Cases where the lookup's rules, not the table, decide the answer.
TEST(ConversaoNFSe, LookupRulesForTextsThatAreNoCode) {
  // A failed lookup still returns the member at ordinal 0, which may be a meaningful one: "3" for
  // TpRetPisCofins gives trpcRetido, and "4" for StatusNFSe gives snNormal. Only the flag tells
  // the outcomes apart, as RegRec shows: the empty text and "01" both give regNenhum, the first
  // with ok true and the second with ok false. Zero padding and surrounding blanks count as
  // differences, so "01" is not "1" and " 2.04" is not "2.04".
  static const TCaso casos[] = {
      {"StatusNFSe", "2", static_cast<int>(TStatusNFSe::snCancelado), true},
      {"StatusNFSe", "4", static_cast<int>(TStatusNFSe::snNormal), false},
      {"TpRetorno", "pdf", static_cast<int>(TtpRetorno::trPDF), true},
      {"TipoLancamento", "t", static_cast<int>(TTipoLancamento::tlDevidoNoMunicTomador), true},
      {"VersaoNFSe", "2.05", static_cast<int>(TVersaoNFSe::ve100), false},
      {"VersaoNFSe", " 2.04", static_cast<int>(TVersaoNFSe::ve100), false},
      {"VersaoNFSe", "2.04 ", static_cast<int>(TVersaoNFSe::ve100), false},
      {"RegRec", "", static_cast<int>(TRegRec::regNenhum), true},
      {"RegRec", "01", static_cast<int>(TRegRec::regNenhum), false},
      {"NaturezaOperacao", "16", static_cast<int>(TnfseNaturezaOperacao::no0), false},
      {"NaturezaOperacao", "", static_cast<int>(TnfseNaturezaOperacao::no0), false},
      {"NaturezaOperacao", "991", static_cast<int>(TnfseNaturezaOperacao::no991), true},
      {"TpEventoNFSe", "E101101", static_cast<int>(TtpEvento::teCancelamento), true},
      {"TpEventoNFSe", "101101", static_cast<int>(TtpEvento::teCancelamento), false},
      {"TpEventoNFSe", "e305103", static_cast<int>(TtpEvento::teDesbloqueioPorOficio), true},
      {"TpEventoNFSe", "", static_cast<int>(TtpEvento::teCancelamento), false},
      {"TpRetPisCofins", "", static_cast<int>(TtpRetPisCofins::trpcNenhum), true},
      {"TpRetPisCofins", "3", static_cast<int>(TtpRetPisCofins::trpcRetido), false},
      {"TpDedRed", "01", static_cast<int>(TtpDedRed::drAlimentacao), false},
      {"TpDedRed", "1", static_cast<int>(TtpDedRed::drAlimentacao), true},
      {"TpDedRed", "99", static_cast<int>(TtpDedRed::drOutrasDeducoes), true},
      {"TpImunidade", "0", static_cast<int>(TtpImunidade::timImunidade), true},
      {"MecAFComexT", "26", static_cast<int>(TmecAFComexT::matsZPE), true},
      {"MecAFComexT", "27", static_cast<int>(TmecAFComexT::matsDesconhecido), false},
      {"CMotivo", "1", static_cast<int>(TcMotivo::cmDesenquadramento), false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Conversor) + " \"" + caso.Texto + "\"");
    const TConversor* c = nullptr;
    for (const auto& x : Conversores())
      if (x.Nome == caso.Conversor) c = &x;
    // Stops before the null pointer or the empty function would be used, which a mistyped name or
    // a missing direction would cause.
    ASSERT_TRUE(c && c->DeTexto);
    // Starts as the opposite of the expected flag, so a converter that leaves it untouched fails
    // whether success or failure is expected.
    bool ok = !caso.Ok;
    EXPECT_EQ(c->DeTexto(ok, caso.Texto), caso.Esperado);
    EXPECT_EQ(ok, caso.Ok);
  }
}

TEST(ConversaoNFSe, CodesAndDescriptionsTheLayoutsWrite) {
  EXPECT_EQ(NaturezaOperacaoToStr(TnfseNaturezaOperacao::no991), "991");
  EXPECT_EQ(NaturezaOperacaoToStr(TnfseNaturezaOperacao::no0), "0");
  // Members that stand for no value do not share one text: noNenhum gives an empty text, whereas
  // matsDesconhecido below gives "00". An empty result is therefore no general test for such a
  // member.
  EXPECT_EQ(NaturezaOperacaoToStr(TnfseNaturezaOperacao::noNenhum), "");
  EXPECT_EQ(ParamMunicToStr(TParamMunic::pmRegimesEspeciais), "RegimesEspeciais");
  EXPECT_EQ(RegRecToStr(TRegRec::regNenhum), "");
  EXPECT_EQ(RegRecToStr(TRegRec::regMEI), "12");
  EXPECT_EQ(VersaoNFSeToStr(TVersaoNFSe::ve204), "2.04");
  EXPECT_EQ(MecAFComexTToStr(TmecAFComexT::matsZPE), "26");
  EXPECT_EQ(MecAFComexTToStr(TmecAFComexT::matsDesconhecido), "00");
  EXPECT_EQ(TpImunidadeToStr(TtpImunidade::timNenhum), "");
  EXPECT_EQ(TpEventoNFSeToStr(TtpEvento::teCancelamento), "e101101");
  EXPECT_EQ(TpEventoNFSeToStr(TtpEvento::teNenhum), "");
  EXPECT_EQ(TpEventoNFSeToDescricao(TtpEvento::teNenhum), "");
  // Descriptions are compared byte for byte. This one has no accents in "Substituicao" while the
  // next two keep theirs, so making the spelling uniform would change the text and fail here.
  EXPECT_EQ(TpEventoNFSeToDescricao(TtpEvento::teCancelamentoSubstituicao),
            "Cancelamento de NFS-e por Substituicao");
  EXPECT_EQ(TpEventoNFSeToDescricao(TtpEvento::teCancelamentoDeferido),
            "Cancelamento de NFS-e Deferido por Análise Fiscal");
  EXPECT_EQ(TpEventoNFSeToDescricao(TtpEvento::teDesbloqueioPorOficio), "Desbloqueio de NFS-e por Ofício");
}

// The event codes are the names of the detail elements of the national event requests.
TEST(ConversaoNFSe, EventCodesAreTheNationalEventElements) {
  // The schema is searched as plain text and not parsed, because element names are wanted here and
  // not enumeration values.
  const std::string texto =
      tarvo::teste::ReadFile(tarvo::teste::SharedDir() + "/schemas/nfse/nacional-1.01/tiposEventos_v1.01.xsd");
  ASSERT_FALSE(texto.empty());
  // The loop ends before teNenhum, whose code is empty. A member declared after teNenhum would not
  // be reached.
  for (int i = 0; i < static_cast<int>(TtpEvento::teNenhum); ++i) {
    const std::string codigo = TpEventoNFSeToStr(static_cast<TtpEvento>(i));
    SCOPED_TRACE(codigo);
    // The closing quote is part of the search, so a code cannot pass by being merely the beginning
    // of a longer name.
    EXPECT_NE(texto.find("name=\"" + codigo + "\""), std::string::npos);
  }
}

// One expectation for a converter that raises. Nome is more than a label here: it must be the type
// name that the converter puts into its exception message.
struct TCasoIndexado {
  const char* Nome;
  std::function<int(std::string_view)> DeTexto;
  const char* Texto;
  int Esperado;  // -1: raises
};

TEST(ConversaoNFSe, IndexedConvertersCompareExactlyAndRaiseNamingTheText) {
  // Turns a converter of any enumeration into a callable that returns the ordinal, so that
  // different return types fit the same std::function. StrToVersaoNFSe has two overloads and
  // cannot be passed by bare name to an auto parameter, which is why its rows wrap it in a lambda.
  const auto f = [](auto de) { return [de](std::string_view s) { return static_cast<int>(de(s)); }; };
  // The expected number is the member's ordinal and not its code: for TindFinal "1" gives 0 and
  // "0" gives 1, and for TtpReeRepRes "99" gives 4. Padding has to match exactly, so "09" is
  // refused for a one-digit code and "1" for a two-digit one. The empty text is a value for
  // TcMotivoEmisTI but an error for the other converters tried with it.
  const TCasoIndexado casos[] = {
      {"TLogradouroLocalPrestacaoServico", f(StrToLogradouroLocalPrestacaoServico), "2", 1},
      {"TLogradouroLocalPrestacaoServico", f(StrToLogradouroLocalPrestacaoServico), "3", -1},
      {"TLogradouroLocalPrestacaoServico", f(StrToLogradouroLocalPrestacaoServico), " 1", -1},
      {"TLogradouroLocalPrestacaoServico", f(StrToLogradouroLocalPrestacaoServico), "", -1},
      {"TcMotivoEmisTI", f(StrToCMotivoEmisTI), "", 0},
      {"TcMotivoEmisTI", f(StrToCMotivoEmisTI), "4", 4},
      {"TcMotivoEmisTI", f(StrToCMotivoEmisTI), "5", -1},
      {"TfinNFSe", f(StrToFinNFSe), "0", 0},
      {"TfinNFSe", f(StrToFinNFSe), "", -1},
      {"TindFinal", f(StrToIndFinal), "1", 0},
      {"TindFinal", f(StrToIndFinal), "0", 1},
      {"TindFinal", f(StrToIndFinal), "S", -1},
      {"TindDest", f(StrToIndDest), "1", 1},
      {"TtipoChaveDFe", f(StrToTipoChaveDFe), "9", 3},
      {"TtipoChaveDFe", f(StrToTipoChaveDFe), "09", -1},
      {"TtpReeRepRes", f(StrToTpReeRepRes), "99", 4},
      {"TtpReeRepRes", f(StrToTpReeRepRes), "1", -1},
      {"TVersaoNFSe", f([](std::string_view s) { return StrToVersaoNFSe(s); }), "2.04", 8},
      {"TVersaoNFSe", f([](std::string_view s) { return StrToVersaoNFSe(s); }), "2.05", -1},
      {"TVersaoNFSe", f([](std::string_view s) { return StrToVersaoNFSe(s); }), "", -1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Nome) + " \"" + c.Texto + "\"");
    if (c.Esperado >= 0) {
      EXPECT_EQ(c.DeTexto(c.Texto), c.Esperado);
      continue;
    }
    // The exception is caught by hand because its message is checked as well as its type.
    try {
      c.DeTexto(c.Texto);
      ADD_FAILURE() << "no exception";
    } catch (const EZUReException& e) {
      // The refused text ends the message unquoted, so for an empty text the message ends with the
      // colon and the blank.
      EXPECT_EQ(std::string(e.what()), std::string("Valor string inválido para ") + c.Nome + ": " + c.Texto);
    }
  }
  EXPECT_EQ(IndFinalToStr(TindFinal::ifSim), "1");
  EXPECT_EQ(CMotivoEmisTIToStr(TcMotivoEmisTI::meNenhum), "");
  EXPECT_EQ(TipoChaveDFeToStr(TtipoChaveDFe::tcOutro), "9");
  EXPECT_EQ(TpReeRepResToStr(TtpReeRepRes::trrr01), "01");
}

// The indexed tax-reform codes are the national schema's.
TEST(ConversaoNFSe, IndexedCodesMatchTheNationalSchema) {
  struct TLinha {
    const char* Elemento;
    std::vector<std::string> Codigos;
  };
  // The first three rows ask the converters for their codes; the last three write the codes out,
  // and so compare constants with the schema.
  const TLinha linhas[] = {
      {"finNFSe", {FinNFSeToStr(TfinNFSe::fnfsRegular)}},
      {"indFinal", {IndFinalToStr(TindFinal::ifSim), IndFinalToStr(TindFinal::ifNao)}},
      {"indDest", {IndDestToStr(TindDest::idTomadorAdquirenteDestinatarioIguais),
                   IndDestToStr(TindDest::idTomadorAdquirenteIguais)}},
      {"tipoChaveDFe", {"1", "2", "3", "9"}},
      {"tpReeRepRes", {"01", "02", "03", "04", "99"}},
      {"cMotivoEmisTI", {"1", "2", "3", "4"}},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.Elemento);
    const auto permitidos = Nacional101().Enumeracoes(l.Elemento);
    // Equality of sets is stricter than the membership test used for the lookup tables: a value
    // that the schema allows and the row lacks fails too.
    EXPECT_EQ(permitidos, std::set<std::string>(l.Codigos.begin(), l.Codigos.end()));
  }
}

// The generic lookup: the last equal entry wins, letters of either case match (accented ones
// too), accents and blanks count.
TEST(ConversaoNFSe, GenericLookupRules) {
  // "X" stands at index 4 and "x" at index 6; as case is ignored they are equal, and the later one
  // decides, so "X" gives 70 and not 50. The empty entry at index 5 makes the empty text a valid
  // code worth 60. A text that is not found gives the first value, 10, with ok false: "sao" does,
  // since it lacks the accent of "SÃO".
  const std::vector<std::string_view> textos = {"1", "2", "3", "SÃO", "X", "", "x"};
  const std::vector<int> valores = {10, 20, 30, 40, 50, 60, 70};
  struct {
    const char* Texto;
    int Esperado;
    bool Ok;
  } casos[] = {
      {"2", 20, true},  {"9", 10, false},  {"são", 40, true}, {"sao", 10, false},
      {" 2", 10, false}, {"2 ", 10, false}, {"", 60, true},   {"X", 70, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    bool ok = !c.Ok;
    EXPECT_EQ(StrToEnumeradoNFSe(ok, c.Texto, textos, valores), c.Esperado);
    EXPECT_EQ(ok, c.Ok);
  }
  const std::vector<std::string_view> semVazio = {"1", "2"};
  // Both texts map to the same value, which shows two rules below: an unfound text returns the
  // first value, 5, with ok false, and the way back from 5 takes the last equal entry, "2".
  const std::vector<int> doisValores = {5, 5};
  bool ok = true;
  EXPECT_EQ(StrToEnumeradoNFSe(ok, "", semVazio, doisValores), 5);
  EXPECT_FALSE(ok);

  EXPECT_EQ(EnumeradoToStrNFSe(30, textos, valores), "3");
  EXPECT_EQ(EnumeradoToStrNFSe(99, textos, valores), "");
  EXPECT_EQ(EnumeradoToStrNFSe(5, semVazio, doisValores), "2");

  // The lookup also accepts lists written in the call, here with the enumeration named explicitly.
  EXPECT_EQ(StrToEnumeradoNFSe<TStatusNFSe>(ok, "3", {"1", "2", "3"},
                                            {TStatusNFSe::snNormal, TStatusNFSe::snCancelado,
                                             TStatusNFSe::snSubstituido}),
            TStatusNFSe::snSubstituido);
  // Folding of case has to reach letters that take two bytes in UTF-8, while the accent itself
  // still distinguishes them from the plain letter.
  EXPECT_TRUE(MesmoTextoNFSe("Ç", "ç"));
  EXPECT_FALSE(MesmoTextoNFSe("c", "ç"));
}

TEST(ConversaoNFSe, MemberNamesAreTheDeclaredOnes) {
  // The counts pin the size of the enumerations: adding or removing a member means changing the
  // number here.
  EXPECT_EQ(QuantidadeMembrosNFSe<TnfseProvedor>(), 141u);
  EXPECT_EQ(QuantidadeMembrosNFSe<TnfseNaturezaOperacao>(), 103u);
  EXPECT_EQ(QuantidadeMembrosNFSe<TMetodo>(), 26u);
  EXPECT_EQ(QuantidadeMembrosNFSe<TStatusZUReNFSe>(), 19u);
  EXPECT_EQ(QuantidadeMembrosNFSe<TtpEvento>(), 17u);
  EXPECT_EQ(QuantidadeMembrosNFSe<TnfseRegimeEspecialTributacao>(), 24u);
  EXPECT_EQ(NomeMembro(TnfseProvedor::proNenhum), "proNenhum");
  EXPECT_EQ(NomeMembro(TnfseProvedor::proXTRTecnologia), "proXTRTecnologia");
  EXPECT_EQ(NomeMembro(TTipoEmissao::teContigenciaNFSe), "teContigenciaNFSe");
  EXPECT_EQ(NomeMembro(TSituacaoTrib::tsTibutadaNoTomador), "tsTibutadaNoTomador");
  EXPECT_EQ(NomeMembro(TStatusZUReNFSe::stNFSEObterDANFSE), "stNFSEObterDANFSE");
  // In these three the letter after "pro" is small. The spelling matters because the bare provider
  // name is what remains after the first three letters, here "fintelISS".
  EXPECT_EQ(NomeMembro(TnfseProvedor::profintelISS), "profintelISS");
  EXPECT_EQ(NomeMembro(TnfseProvedor::progeNFe), "progeNFe");
  EXPECT_EQ(NomeMembro(TnfseProvedor::proiiBrasil), "proiiBrasil");
  EXPECT_EQ(NomeMembro(TVersaoNFSe::ve100), "ve100");
  EXPECT_EQ(NomeMembro(TnfseSimNao::snSim), "snSim");
  // The value 2 lies outside the enumeration and has an empty name; no exception is raised.
  EXPECT_EQ(NomeMembro(static_cast<TnfseSimNao>(2)), "");
  EXPECT_EQ(MembroPorNome<TLayoutNFSe>("lnfsPadraoNacionalv101"), TLayoutNFSe::lnfsPadraoNacionalv101);
  // The search by name is exact unless the second argument is true, and it answers with an empty
  // optional when nothing matches.
  EXPECT_FALSE(MembroPorNome<TLayoutNFSe>("LNFSPROVEDOR"));
  EXPECT_EQ(MembroPorNome<TLayoutNFSe>("LNFSPROVEDOR", true), TLayoutNFSe::lnfsProvedor);
}

// Every provider name of the public city list is a member (its rows name members), and
// StrToProvedor finds each from the bare name.
TEST(ConversaoNFSe, StrToProvedorFindsEveryProviderOfTheCityList) {
  const auto nomes = NomesMembros(TnfseProvedor{});
  for (std::size_t i = 1; i < nomes.size(); ++i) {
    // Dropping the three letters of the prefix leaves the bare name, so "proGinfes" becomes
    // "Ginfes". The index in the list is then used as the ordinal, so names and members must be in
    // the same order.
    const std::string nome(nomes[i].substr(3));
    SCOPED_TRACE(nome);
    EXPECT_EQ(StrToProvedor(nome), static_cast<TnfseProvedor>(i));
    EXPECT_EQ(StrToProvedor(Minusculas(nome)), static_cast<TnfseProvedor>(i));
  }
  // proNenhum is the answer both for "Nenhum" and for a name that is not found, so a caller cannot
  // tell the two apart. Blanks are not trimmed, and a name that still has its prefix is not
  // recognised.
  struct {
    const char* Nome;
    TnfseProvedor Esperado;
  } casos[] = {
      {"Ginfes", TnfseProvedor::proGinfes},        {"GINFES", TnfseProvedor::proGinfes},
      {"PadraoNacional", TnfseProvedor::proPadraoNacional}, {"", TnfseProvedor::proNenhum},
      {"Nenhum", TnfseProvedor::proNenhum},        {" Ginfes", TnfseProvedor::proNenhum},
      {"Ginfes ", TnfseProvedor::proNenhum},       {"proGinfes", TnfseProvedor::proNenhum},
      {"Ginfis", TnfseProvedor::proNenhum},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(StrToProvedor(c.Nome), c.Esperado);
  }

  const std::string texto = tarvo::teste::ReadFile(tarvo::teste::SharedDir() + "/reference/nfse/municipios-provedores.csv");
  std::set<std::string> provedores;
  // Skips the header line. If the text holds no line break, npos + 1 wraps to 0; for an empty text
  // the loop then does not run and the assertion on the count fails.
  std::size_t inicio = texto.find('\n') + 1;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    // The last line may lack its line break; it then runs to the end of the text, and the step
    // past it ends the loop.
    if (fim == std::string::npos) fim = texto.size();
    const std::string linha = texto.substr(inicio, fim - inicio);
    inicio = fim + 1;
    // codigo_ibge, municipio (may be quoted), uf, provedor, …
    std::vector<std::string> campos;
    std::string campo;
    bool aspas = false;
    // A comma ends a field only outside quotes, and the quotes themselves are dropped: 1,"A,
    // B",SP,X gives the four fields 1, then A, B, then SP, then X. The exchange moves the finished
    // field out and leaves an empty one for the next.
    for (char ch : linha) {
      if (ch == '"') aspas = !aspas;
      else if (ch == ',' && !aspas) campos.push_back(std::exchange(campo, {}));
      else campo += ch;
    }
    // No comma follows the last field, so it has to be added after the loop.
    campos.push_back(campo);
    // The set keeps a provider once however many cities name it; lines with fewer than four fields
    // are passed over.
    if (campos.size() > 3) provedores.insert(campos[3]);
  }
  ASSERT_GT(provedores.size(), 20u);
  for (const auto& p : provedores) {
    SCOPED_TRACE(p);
    // The names in the list are looked up as they stand, with prefix and exact case, unlike the
    // bare names that StrToProvedor takes.
    EXPECT_TRUE(MembroPorNome<TnfseProvedor>(p).has_value());
  }
}

}  // namespace
