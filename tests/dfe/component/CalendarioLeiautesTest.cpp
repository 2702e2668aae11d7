/*
 * Checks the calendar that tells, for a document kind, an environment and an issue date, which row
 * of layout rules is in force. Most tests query the program's own table and so pin its real dates,
 * packages and message texts: changing a row of that table means changing the expectations here.
 * Others parse small tables written inline, to test the reader's refusals and how a row inherits
 * from the one before. The package tests then follow a row to its folders on disk, using the
 * shared schemas as the present case and an empty temporary folder as the missing one.
 */
#include "dfe/component/CalendarioLeiautes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using namespace tarvo;
using tarvo::teste::SharedPath;

namespace {

constexpr auto P = TZUReTipoAmbiente::taProducao;
constexpr auto H = TZUReTipoAmbiente::taHomologacao;

const TCalendarioLeiautes& Calendario() { return TCalendarioLeiautes::DoPrograma(); }

// With the time left out this is midnight, the first second of the day. The tables below pair it
// with 23:59:59 of the day before to catch a switch that starts a second early or late.
TDateTime Em(int a, int m, int d, int h = 0, int n = 0, int s = 0) { return EncodeDateTime(a, m, d, h, n, s); }

// A document's dhEmi as the readers take it in: the clock as written, whatever the offset.
TDateTime Escrita(const std::string& dhEmi) {
  // The text must not be empty, since its last character decides the branch. For "Z" the clock
  // read is taken as UTC and turned into machine-local time first, the form DataHoraComoEscrita is
  // given for that suffix. Otherwise the offset is what follows the 19 characters of date and
  // time: "2026-12-31T23:59:59-05:00" gives "-05:00".
  const TDateTime lida = LerDataHora(dhEmi, "YYYY/MM/DD");
  return DataHoraComoEscrita(dhEmi.back() == 'Z' ? UnixToDateTimeLocal(DateTimeToUnixUTC(lida)) : lida,
                             dhEmi.back() == 'Z' ? "Z" : dhEmi.substr(19));
}

// The reference points into a row held by the program's calendar, so nothing is copied. A date
// with no row makes EmVigor throw, so a wrong case in a table fails loudly instead of being
// compared with default rules.
const TRegrasLeiaute& Regras(const char* doc, TZUReTipoAmbiente amb, TDateTime data) {
  return Calendario().EmVigor(doc, amb, data).Regras;
}

// Each switch on both sides of its first day, in the environment where it starts first and in
// the other one, which must not move with it.
TEST(CalendarioLeiautesTest, CadaChaveMudaNoPrimeiroSegundoDoSeuDia) {
  // Ler is a plain function pointer, which is why the lambdas below must stay without captures. It
  // lets switches of different types, such as a release number or an event list, share one table
  // of yes-or-no expectations.
  struct Caso {
    const char* Nome;
    const char* Documento;
    TZUReTipoAmbiente Ambiente;
    TDateTime Data;
    bool (*Ler)(const TRegrasLeiaute&);
    bool Esperado;
  };
  auto assinc = [](const TRegrasLeiaute& r) { return r.AutorizacaoAssincrona; };
  auto totais = [](const TRegrasLeiaute& r) { return r.TotaisIncluemIbsCbs; };
  auto icms = [](const TRegrasLeiaute& r) { return r.ExigeIcmsPrevistoPagtoAntecip; };
  // True while the event may still be sent, so a withdrawal shows as true before the date and
  // false from it on, the reverse of a rule that starts.
  auto ev211120 = [](const TRegrasLeiaute& r) { return r.EventoOferecido("211120"); };
  auto epec = [](const TRegrasLeiaute& r) { return r.EventoOferecido("110113"); };
  auto grupo = [](const TRegrasLeiaute& r) { return r.ExigeGrupoIbsCbs; };
  auto plataformas = [](const TRegrasLeiaute& r) { return r.ExigeGrupoIbsCbsPlataformas; };
  // Holds for release 4 as well, unlike the next one, which wants exactly 4. Used on 06/12/2026
  // and 07/12/2026 it finds the day production leaves the earlier release.
  auto release3 = [](const TRegrasLeiaute& r) { return r.ReleaseDPS >= 3; };
  auto release4 = [](const TRegrasLeiaute& r) { return r.ReleaseDPS == 4; };
  // Read the cases in pairs. For NF-e the asynchronous authorization ends on 01/02/2027 in
  // homologation and on 05/04/2027 in production: the case for production on 01/02/2027 still
  // expects true, which would fail if one environment's row leaked into the other. The cases
  // marked "segue em 2027" check that a later row, which has changes of its own, still carries the
  // earlier switch.
  const Caso casos[] = {
      {"TotaisIncluemIbsCbs NF-e 2026", "NFe", P, Em(2026, 12, 31, 23, 59, 59), totais, false},
      {"TotaisIncluemIbsCbs NF-e 2027", "NFe", P, Em(2027, 1, 1), totais, true},
      {"TotaisIncluemIbsCbs NF-e hom 2026", "NFe", H, Em(2026, 12, 31, 23, 59, 59), totais, false},
      {"TotaisIncluemIbsCbs NF-e hom 2027", "NFe", H, Em(2027, 1, 1), totais, true},
      {"TotaisIncluemIbsCbs NFC-e 2027", "NFCe", P, Em(2027, 1, 1), totais, true},
      {"TotaisIncluemIbsCbs CT-e 2026", "CTe", P, Em(2026, 12, 31, 23, 59, 59), totais, false},
      {"TotaisIncluemIbsCbs CT-e OS 2027", "CTeOS", P, Em(2027, 1, 1), totais, true},
      {"TotaisIncluemIbsCbs NFS-e 2027", "NFSeNacional", P, Em(2027, 1, 1), totais, true},
      {"ExigeGrupoIbsCbs NFS-e 2026", "NFSeNacional", P, Em(2026, 12, 31, 23, 59, 59), grupo, false},
      {"ExigeGrupoIbsCbs NFS-e 2027", "NFSeNacional", H, Em(2027, 1, 1), grupo, true},
      {"ExigeGrupoIbsCbsPlataformas NFS-e fevereiro", "NFSeNacional", P, Em(2027, 2, 28, 23, 59, 59), plataformas,
       false},
      {"ExigeGrupoIbsCbsPlataformas NFS-e março", "NFSeNacional", P, Em(2027, 3, 1), plataformas, true},
      {"ReleaseDPS NFS-e prod antes", "NFSeNacional", P, Em(2026, 12, 6, 23, 59, 59), release3, false},
      {"ReleaseDPS NFS-e prod 3", "NFSeNacional", P, Em(2026, 12, 7), release3, true},
      {"ReleaseDPS NFS-e PR 2 não é 3", "NFSeNacional", H, Em(2026, 11, 24), release3, false},
      {"ReleaseDPS NFS-e 4", "NFSeNacional", P, Em(2026, 12, 24), release4, true},
      {"ReleaseDPS NFS-e 4 segue em 2027", "NFSeNacional", H, Em(2027, 3, 1), release4, true},
      {"AutorizacaoAssincrona hom antes", "NFe", H, Em(2027, 1, 31, 23, 59, 59), assinc, true},
      {"AutorizacaoAssincrona hom", "NFe", H, Em(2027, 2, 1), assinc, false},
      {"AutorizacaoAssincrona prod em fevereiro", "NFe", P, Em(2027, 2, 1), assinc, true},
      {"AutorizacaoAssincrona prod antes", "NFe", P, Em(2027, 4, 4, 23, 59, 59), assinc, true},
      {"AutorizacaoAssincrona prod", "NFe", P, Em(2027, 4, 5), assinc, false},
      {"AutorizacaoAssincrona NFC-e prod", "NFCe", P, Em(2027, 4, 5), assinc, false},
      {"ExigeIcmsPrevistoPagtoAntecip hom", "NFe", H, Em(2027, 2, 1), icms, true},
      {"ExigeIcmsPrevistoPagtoAntecip prod em fevereiro", "NFe", P, Em(2027, 2, 28, 23, 59, 59), icms, false},
      {"ExigeIcmsPrevistoPagtoAntecip prod", "NFe", P, Em(2027, 3, 1), icms, true},
      {"ExigeIcmsPrevistoPagtoAntecip NFC-e nunca", "NFCe", P, Em(2027, 6, 1), icms, false},
      {"ExigeIcmsPrevistoPagtoAntecip CT-e hom", "CTe", H, Em(2027, 2, 1), icms, true},
      {"ExigeIcmsPrevistoPagtoAntecip CT-e prod", "CTe", P, Em(2027, 2, 1), icms, false},
      {"EventosRetirados 211120 antes", "NFe", P, Em(2026, 8, 2, 23, 59, 59), ev211120, true},
      {"EventosRetirados 211120", "NFe", P, Em(2026, 8, 3), ev211120, false},
      {"EventosRetirados 211120 segue em 2027", "NFe", H, Em(2027, 5, 1), ev211120, false},
      {"EventosRetirados EPEC CT-e prod antes", "CTe", P, Em(2026, 12, 13, 23, 59, 59), epec, true},
      {"EventosRetirados EPEC CT-e prod", "CTe", P, Em(2026, 12, 14), epec, false},
      {"EventosRetirados EPEC CT-e hom", "CTe", H, Em(2026, 10, 26), epec, false},
  };
  for (const Caso& c : casos) {
    // The cases share one assertion, so the name is what tells a failure apart. EXPECT rather than
    // ASSERT lets the remaining cases run after one fails.
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(c.Ler(Regras(c.Documento, c.Ambiente, c.Data)), c.Esperado);
  }
}

// From 2027 both documents include the new taxes in their totals, but by different formulas: NF-e
// has them inside the product value and CT-e adds them on top. The boolean switch can't tell these
// apart, so the formula is checked by itself, along with the source text that the row must cite
// for it.
TEST(CalendarioLeiautesTest, FormulaDosTotaisDe2027EhDadoDaLinhaComSuaFonte) {
  const TLinhaCalendario& nfe = Calendario().EmVigor("NFe", P, Em(2027, 1, 1));
  EXPECT_EQ(nfe.Regras.FormulaTotaisIbsCbs, TFormulaTotaisIbsCbs::ftDentroDoValor);
  EXPECT_NE(nfe.Fonte.find("NT 2026.008"), std::string::npos);
  const TLinhaCalendario& cte = Calendario().EmVigor("CTe", P, Em(2027, 1, 1));
  EXPECT_EQ(cte.Regras.FormulaTotaisIbsCbs, TFormulaTotaisIbsCbs::ftSomadosAoValor);
  // On the last day of 2026 the totals don't include the taxes yet, and the formula must say
  // "none" rather than already name the one of the coming year.
  EXPECT_EQ(Calendario().EmVigor("NFe", P, Em(2026, 12, 31)).Regras.FormulaTotaisIbsCbs,
            TFormulaTotaisIbsCbs::ftNenhuma);
}

// The issuer's clock decides: 23:59:59 in Acre (-05:00) is 04:59:59 UTC of the next day, and
// still 2026. A UTC text is judged by the UTC clock it was written with. Runs under several
// machine zones.
TEST(CalendarioLeiautesTest, DataDoEmitenteNoSeuFuso) {
  // Each case expects both a package and a switch because they change on different days: the
  // package on 14/12/2026, the totals on 01/01/2027. "2026-12-13T23:59:59-05:00" is already the
  // 14th in UTC and must still get the older package. "2027-01-01T02:59:59Z" is still 2026 at
  // -03:00 and must count as 2027.
  struct Caso {
    const char* dhEmi;
    const char* Pacote;
    bool Totais;
  } casos[] = {
      {"2026-12-31T23:59:59-03:00", "PL_010h_v1.03", false}, {"2026-12-31T23:59:59-05:00", "PL_010h_v1.03", false},
      {"2027-01-01T00:00:00-03:00", "PL_010h_v1.03", true},  {"2027-01-01T00:00:00-05:00", "PL_010h_v1.03", true},
      {"2026-12-13T23:59:59-05:00", "PL_010_V1.30", false},  {"2026-12-14T00:00:00-03:00", "PL_010h_v1.03", false},
      {"2027-01-01T02:59:59Z", "PL_010h_v1.03", true},       {"2026-12-31T23:59:59Z", "PL_010h_v1.03", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.dhEmi);
    const TLinhaCalendario& l = Calendario().EmVigor("NFe", P, Escrita(c.dhEmi));
    // The checked at() turns a row without packages into an exception that fails the test, where
    // plain indexing would read past the end.
    EXPECT_EQ(l.Pacotes.at(0), c.Pacote);
    EXPECT_EQ(l.Regras.TotaisIncluemIbsCbs, c.Totais);
  }
}

TEST(CalendarioLeiautesTest, UltimaLinhaNaoTemFimEDataAntesDaPrimeiraEhErro) {
  // A date decades ahead must fall on the last row, the one that began on 05/04/2027. Adding a
  // later NF-e production row to the table moves this expectation.
  const TLinhaCalendario& ultima = Calendario().EmVigor("NFe", P, Em(2099, 12, 31, 23, 59, 59));
  EXPECT_EQ(ultima.InicioTexto(), "05/04/2027");
  EXPECT_EQ(Calendario().Seguinte(ultima), nullptr);
  // With no next row the text says so in words, instead of ending after the current row.
  EXPECT_NE(Calendario().Situacao("NFe", P, Em(2030, 1, 1)).Texto.find("nenhuma mudança prevista"), std::string::npos);

  // Procurar and EmVigor differ in how they report a date that no row covers: the first returns
  // null for the caller to test, the second throws. Code about to send a document needs the
  // second, since it can't go on without rules.
  EXPECT_EQ(Calendario().Procurar("NFe", P, Em(2018, 8, 1, 23, 59, 59)), nullptr);
  try {
    // The last argument identifies the document and is copied into the message. It ends in three
    // dots here and the message adds its own full stop, hence the four dots expected below.
    Calendario().EmVigor("NFe", P, Em(2018, 8, 1, 23, 59, 59), "nota 12, chave 3518...");
    // Reached when no exception came. FAIL returns from the test, so the checks after it don't run
    // on a wrong premise.
    FAIL() << "a date before the first row must not be answered";
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "Nenhum leiaute do calendário cobre NF-e emitido em 01/08/2018 23:59:59 (Produção): nota 12, chave "
                 "3518.... Nada foi enviado.");
  }
  EXPECT_THROW(Calendario().EmVigor("MDFe", H, Em(2026, 4, 24)), EZUReDFeException);
  // A date left at zero is refused like one before the first row, so a document whose issue date
  // was not filled in doesn't silently get the oldest layout.
  EXPECT_THROW(Calendario().EmVigor("NFe", P, 0), EZUReDFeException);
}

TEST(CalendarioLeiautesTest, SituacaoDizALinhaDeHojeEAProximaMudanca) {
  // The hour is there to show that a time within the day doesn't disturb the row chosen or the
  // dates written.
  const TDateTime hoje = Em(2026, 12, 17, 10);
  EXPECT_EQ(Calendario().Situacao("NFe", P, hoje).Texto,
            "NF-e (Produção): PL_010h_v1.03 desde 14/12/2026; a partir de 01/01/2027: totais incluem IBS, CBS e IS; "
            "IBS, CBS e IS contidos no valor do produto ou serviço");
  // The date after "desde" is the start of the row, not of the package: PL_010h_v1.03 has been in
  // force since 14/12/2026, but the row of 01/03/2027 names it again when it brings in another
  // rule.
  EXPECT_EQ(Calendario().Situacao("NFe", P, Em(2027, 3, 2)).Texto,
            "NF-e (Produção): PL_010h_v1.03 desde 01/03/2027; a partir de 05/04/2027: autorização somente síncrona");
  EXPECT_EQ(Calendario().Situacao("CTe", H, hoje).Texto,
            "CT-e (Homologação): PL_CTe_400_NT2026.005_RTC_SN desde 16/11/2026; a partir de 01/01/2027: totais incluem "
            "IBS, CBS e IS; IBS, CBS e IS somados ao valor do item e do documento; IBS do Simples Nacional zero em "
            "compra da União");
  // The Simples Nacional's fields and its rules have two dates.
  EXPECT_EQ(Calendario().Situacao("CTe", H, Em(2026, 11, 1)).Texto,
            "CT-e (Homologação): PL_CTe_400_NT2026.005_RTC_SN desde 26/10/2026; a partir de 16/11/2026: regras do "
            "IBS/CBS do Simples Nacional aplicadas");
  // One second before the next row starts, so the coming change must still be announced as future.
  EXPECT_EQ(Calendario().Situacao("CTeOS", P, Em(2028, 12, 31, 23, 59, 59)).Texto,
            "CT-e OS (Produção): PL_CTe_400_NT2026.005_RTC_SN desde 01/03/2027; a partir de 01/01/2029: IBS do "
            "Simples Nacional em compra da União pela alíquota própria");
  // The national DPS of a release whose package cannot be had: the layout, the release and what
  // it is checked by, and the package of the event requests, which the release left as they were.
  EXPECT_EQ(Calendario().Situacao("NFSeNacional", P, hoje).Texto,
            "NFS-e nacional (Produção): leiaute 1.01 release 3, sem pacote oficial de schemas desde 07/12/2026 (DPS "
            "desta data verificada sem o seu schema oficial, pelas tabelas de campos e regras do programa); pedidos "
            "de evento no pacote nacional-1.01; a partir de 24/12/2026: DPS no leiaute da release 4, verificada também pelas tabelas de campos e regras do "
            "programa");
}

// Every package a row names is a folder of the shared schemas (the script checks the same
// before the build); a row whose official package is split names each folder.
TEST(CalendarioLeiautesTest, PacotesDasLinhasExistem) {
  // The folder of schemas kept with the tests, not the one a user configures, so the result
  // doesn't depend on the machine.
  const std::string raiz = SharedPath("schemas");
  // Each row is taken twice, as it is and as its event requests see it, because the two may name
  // different packages. A row without an official package has an empty list and passes through the
  // inner loop without a check, while its event package is still looked for.
  for (const TLinhaCalendario& linha : Calendario().Linhas())
    for (const TLinhaCalendario& l : {linha, linha.ParaEventos()})
      for (std::size_t i = 0; i < l.Pacotes.size(); ++i) {
        SCOPED_TRACE(l.Documento + " " + l.InicioTexto() + " " + l.Pacotes[i]);
        // Passing the index matters: a package split over several folders must have each of them
        // present, not just the first.
        ASSERT_TRUE(PastaDoPacote(raiz, l, i).has_value());
      }
  for (const char* familia : {"nfe", "cte", "nfse"})
    EXPECT_TRUE(PacotesAusentes(Calendario(), raiz, familia, Em(2026, 12, 17)).empty()) << familia;
}

// The setting names the folder of the packages; one that names one package folder, as earlier
// versions wrote it, or the family's folder still finds the package of the date beside it.
TEST(CalendarioLeiautesTest, PastaDoPacoteAceitaAPastaDosPacotesEAsDeVersoesAnteriores) {
  const TLinhaCalendario& l = Calendario().EmVigor("NFe", P, Em(2026, 12, 20));
  // The expected path is normalized and closed with a slash, the form PastaDoPacote returns, so
  // that the comparison is exact text.
  const std::string esperada = fs::path(SharedPath("schemas/nfe/PL_010h_v1.03")).lexically_normal().string() + "/";
  for (const char* configurada : {"schemas", "schemas/", "schemas/nfe", "schemas/nfe/PL_010_V1.30",
                                  "schemas/nfe/PL_009_V4/", "schemas/nfe/PL_010h_v1.03"}) {
    SCOPED_TRACE(configurada);
    // An empty result becomes "(nenhuma)", so a failure prints which setting found nothing instead
    // of throwing on access.
    EXPECT_EQ(PastaDoPacote(SharedPath(configurada), l).value_or("(nenhuma)"), esperada);
  }
  // A folder of another family is not taken for this one's.
  EXPECT_FALSE(PastaDoPacote(SharedPath("schemas/cte/PL_CTe_400_RTC"), l).has_value());
}

TEST(CalendarioLeiautesTest, PacoteAusenteOuInexistenteNaoEhFingidoValidado) {
  const teste::TTempFolder pasta;
  // The row of 01/01/2027 keeps the package that came in December, so the date in the message
  // below is the row's start and shows which row asked for the folder.
  const TLinhaCalendario& l = Calendario().EmVigor("NFe", P, Em(2027, 1, 1));
  try {
    // Unlike PastaDoPacote, which returns an empty optional, this one throws. The message carries
    // the full path searched and the caller's detail, enough for a user to see where to put the
    // package.
    PastaDoPacoteObrigatoria(pasta.Path(""), l, "nota 7");
    FAIL();
  } catch (const EZUReDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Pacote de schemas PL_010h_v1.03 (NF-e, em vigor a partir de 01/01/2027) não "
                                     "encontrado: procurado em " +
                                         pasta.Path("nfe/PL_010h_v1.03/") + " (nota 7)");
  }
  // The answer is a list, for a check made before any document is at hand. Later rows name the
  // same package, as the one of 01/03/2027 does, and it must still be reported once. The size is
  // asserted first because the next line indexes the list.
  const std::vector<std::string> faltas = PacotesAusentes(Calendario(), pasta.Path(""), "nfe", Em(2026, 12, 17));
  ASSERT_EQ(faltas.size(), 1u);
  EXPECT_EQ(faltas[0], "Pacote de schemas PL_010h_v1.03 (em vigor) não encontrado: procurado em " +
                           pasta.Path("nfe/PL_010h_v1.03/"));

  // A row that says no official package exists.
  const TCalendarioLeiautes semPacote = TCalendarioLeiautes::Ler(
      "[NFSeNacional Producao 2026-12-07]\nPacote = Nenhum\nFonte = Release 1-3 sem pacote oficial\n");
  // The row belongs to semPacote, so the reference is good only while that calendar is alive. The
  // same holds for eventos further down.
  const TLinhaCalendario& r = semPacote.EmVigor("NFSeNacional", P, Em(2026, 12, 8));
  // "Nenhum" is a keyword that leaves the list empty, not the name of a folder to be searched.
  EXPECT_TRUE(r.Pacotes.empty());
  // This file does exist in nacional-1.01, as the test of the split package shows. The row must
  // refuse it all the same: checking a document against the schema of another release would pass
  // for a validation that was not made.
  EXPECT_THROW(ArquivoDoPacote(SharedPath("schemas"), r, "DPS_v1.01.xsd"), EZUReDFeException);
  EXPECT_EQ(semPacote.Situacao("NFSeNacional", P, Em(2026, 12, 8)).Texto,
            "NFS-e nacional (Produção): sem pacote oficial de schemas desde 07/12/2026; nenhuma mudança prevista");

  // Its event requests, which the release left as they were, in a package of their own: found
  // there, missed when it is missing, and never the DPS's.
  const TCalendarioLeiautes eventos = TCalendarioLeiautes::Ler(
      "[NFSeNacional Producao 2026-12-07]\nPacote = Nenhum\nPacoteEventos = nacional-1.01\nReleaseDPS = 3\n"
      "Fonte = Release 1-3 sem pacote oficial\n");
  const TLinhaCalendario& e = eventos.EmVigor("NFSeNacional", P, Em(2026, 12, 8));
  EXPECT_TRUE(e.Pacotes.empty());
  EXPECT_THROW(ArquivoDoPacote(SharedPath("schemas"), e, "pedRegEvento_v1.01.xsd"), EZUReDFeException);
  // ParaEventos gives the row with the event package in the place of the document's, so the same
  // function serves both. The row itself, asked for the same file one line above, throws.
  EXPECT_EQ(ArquivoDoPacote(SharedPath("schemas"), e.ParaEventos(), "pedRegEvento_v1.01.xsd"),
            fs::path(SharedPath("schemas/nfse/nacional-1.01/pedRegEvento_v1.01.xsd")).lexically_normal().string());
  EXPECT_NE(eventos.Situacao("NFSeNacional", P, Em(2026, 12, 8)).Texto.find("; pedidos de evento no pacote nacional-1.01"),
            std::string::npos);
  // A row that declares it has no document package isn't missing one, so nothing is reported while
  // its event package is in place.
  EXPECT_TRUE(PacotesAusentes(eventos, SharedPath("schemas"), "nfse", Em(2026, 12, 8)).empty());
  const std::vector<std::string> semEventos = PacotesAusentes(eventos, pasta.Path(""), "nfse", Em(2026, 12, 8));
  ASSERT_EQ(semEventos.size(), 1u);
  EXPECT_EQ(semEventos[0], "Pacote de schemas nacional-1.01 (em vigor) não encontrado: procurado em " +
                               pasta.Path("nfse/nacional-1.01/"));
}

TEST(CalendarioLeiautesTest, PacoteDivididoEmPastasDaOArquivoDaPastaQueOTem) {
  // In June 2026 the national layout's package is spread over two folders. The caller names just
  // the file, and the folder that has it is found: version 1.00 in one, 1.01 in the other.
  const TLinhaCalendario& l = Calendario().EmVigor("NFSeNacional", P, Em(2026, 6, 1));
  EXPECT_EQ(ArquivoDoPacote(SharedPath("schemas"), l, "DPS_v1.00.xsd"),
            fs::path(SharedPath("schemas/nfse/nacional-1.00/DPS_v1.00.xsd")).lexically_normal().string());
  EXPECT_EQ(ArquivoDoPacote(SharedPath("schemas"), l, "DPS_v1.01.xsd"),
            fs::path(SharedPath("schemas/nfse/nacional-1.01/DPS_v1.01.xsd")).lexically_normal().string());
  // In neither folder, so it throws instead of returning a path that would fail later, at loading.
  EXPECT_THROW(ArquivoDoPacote(SharedPath("schemas"), l, "DPS_v1.02.xsd"), EZUReDFeException);
}

TEST(CalendarioLeiautesTest, TabelaMalFormadaEhRecusadaComALinha) {
  // Trecho is the piece of the message that identifies the error; comparing the whole text would
  // tie the cases to its wording. In the first case the header "[NFe,NFCe ...]" stands for a row
  // of each document, and it is the NF-e one that collides with the row above.
  struct Caso {
    const char* Nome;
    const char* Texto;
    const char* Trecho;
  } casos[] = {
      {"mesma data", "[NFe Producao 2027-01-01]\nPacote=A\nFonte=x\n[NFe,NFCe Producao 2027-01-01]\nPacote=B\nFonte=y\n",
       "começa no mesmo dia 01/01/2027"},
      {"sem fonte", "[NFe Producao 2027-01-01]\nPacote=A\n", "sem Fonte"},
      {"eventos sem pacote", "[NFSeNacional Producao 2027-01-01]\nPacote=Nenhum\nPacoteEventos=Nenhum\nFonte=x\n",
       "PacoteEventos sem pacote"},
      {"sem pacote", "[NFe Producao 2027-01-01]\nFonte=x\n", "sem Pacote"},
      {"chave desconhecida", "[NFe Producao 2027-01-01]\nPacote=A\nFonte=x\nTotais=1\n", "chave \"Totais\""},
      {"data", "[NFe Producao 2027-13-01]\nPacote=A\nFonte=x\n", "data \"2027-13-01\""},
      {"ambiente", "[NFe Prod 2027-01-01]\nPacote=A\nFonte=x\n", "ambiente \"Prod\""},
      {"documento", "[NFF Producao 2027-01-01]\nPacote=A\nFonte=x\n", "documento \"NFF\""},
      {"booleano", "[NFe Producao 2027-01-01]\nPacote=A\nFonte=x\nAutorizacaoAssincrona=sim\n", "não é 0 nem 1"},
      {"totais sem fórmula", "[NFe Producao 2027-01-01]\nPacote=A\nFonte=x\nTotaisIncluemIbsCbs=1\n",
       "sem FormulaTotaisIbsCbs"},
      {"evento", "[NFe Producao 2027-01-01]\nPacote=A\nFonte=x\nEventosRetirados=2111\n", "código de evento"},
      {"release", "[NFSeNacional Producao 2027-01-01]\nPacote=Nenhum\nFonte=x\nReleaseDPS=quatro\n",
       "release \"quatro\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    try {
      TCalendarioLeiautes::Ler(c.Texto, "teste.ini");
      // Marks the failure without leaving the loop, so the other malformed tables are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const EZUReDFeException& e) {
      EXPECT_NE(std::string(e.what()).find(c.Trecho), std::string::npos) << e.what();
      // The second argument of Ler names the source in its messages. Every refusal must give it
      // with a line number, so that whoever edits the table can find the row.
      EXPECT_NE(std::string(e.what()).find("teste.ini linha "), std::string::npos) << e.what();
    }
  }
}

// A switch a row does not name is carried from the row before; the next row's changes are
// what it changes, in words.
TEST(CalendarioLeiautesTest, LinhaHerdaAsChavesDaAnteriorEDizOQueMuda) {
  // The three rows separate what is inherited from what is replaced. The second turns asynchronous
  // authorization off and the third doesn't mention it; the third also changes the Evento version
  // alone.
  const TCalendarioLeiautes c = TCalendarioLeiautes::Ler(
      "[NFe Producao 2026-01-01]\nPacote=A\nVersoes=Documento 4.00, Evento 1.00\nFonte=x\n"
      "[NFe Producao 2026-06-01]\nPacote=A\nAutorizacaoAssincrona=0\nFonte=y\n"
      "[NFe Producao 2027-01-01]\nPacote=B\nVersoes=Evento 1.01\nEventosRetirados=211120\nFonte=z\n");
  const TLinhaCalendario& ultima = c.EmVigor("NFe", P, Em(2027, 2, 1));
  EXPECT_FALSE(ultima.Regras.AutorizacaoAssincrona);
  // Versions are inherited name by name: Documento comes from the first row through the second,
  // though the third has a Versoes line of its own.
  EXPECT_EQ(ultima.Versao("Documento"), "4.00");
  EXPECT_EQ(ultima.Versao("Evento"), "1.01");
  // Only the package and the event are announced. The Evento version went from 1.00 to 1.01 as
  // well, and that is not listed among the changes.
  EXPECT_EQ(ultima.Mudancas, (std::vector<std::string>{"pacote de schemas B", "evento 211120 não é mais recebido"}));
  // This row names package A again. A value repeated from the row before is not a change, so the
  // authorization stands alone.
  EXPECT_EQ(c.EmVigor("NFe", P, Em(2026, 6, 1)).Mudancas, std::vector<std::string>{"autorização somente síncrona"});
  // Rows are kept by environment: a table with production rows alone answers nothing for
  // homologation.
  EXPECT_EQ(c.Procurar("NFe", H, Em(2027, 2, 1)), nullptr);
}

}  // namespace
