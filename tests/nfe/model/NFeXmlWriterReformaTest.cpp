/*
 * Checks the XML written for the IBS, CBS and selective-tax groups of a note, at item level and in
 * the totals. Table-driven tests start from a complete note, let a small function change it,
 * generate the XML and compare a one-line summary of the resulting element with the expected text.
 * Other tests call a single group routine of the writer directly after a full run, with the alert
 * list emptied first. Generated documents are also held against the schema package, and one test
 * sends the older single-phase groups through the reader and back.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeXmlReader.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::Resumo;

// The part of the expected summary that follows the two codes when a table row gives no text of
// its own. It shows that the regular group is written whole with zeros, not left out, when the
// note holds no values for it.
const char* const kGrupoZerado =
    "gIBSCBS(vBC=0.00 gIBSUF(pIBSUF=0.0000 vIBSUF=0.00) gIBSMun(pIBSMun=0.0000 vIBSMun=0.00) vIBS=0.00 "
    "gCBS(pCBS=0.0000 vCBS=0.00))";

// The regular computation of an item: base 100, state 0.1 %, municipality 0 %, CBS 0.9 %.
void Regular(TIBSCBS& g) {
  g.CST = TCSTIBSCBS::cst000;
  g.cClassTrib = "000001";
  // The amounts agree with the rates in percent: 100 x 0.1 % = 0.10 for the state and 100 x 0.9 %
  // = 0.90 for CBS. The municipality is not set, so vIBS equals the state share, 0.10 + 0.
  g.gIBSCBS.vBC = 100;
  g.gIBSCBS.gIBSUF.pIBSUF = 0.1;
  g.gIBSCBS.gIBSUF.vIBSUF = 0.1;
  g.gIBSCBS.vIBS = 0.1;
  g.gIBSCBS.gCBS.pCBS = 0.9;
  g.gIBSCBS.gCBS.vCBS = 0.9;
}

// One row of the item table. Rows are filled by position, so a new field in the middle shifts the
// values of all rows.
struct TCasoReforma {
  const char* Nome;
  // 55 is the NF-e and 65 the NFC-e. The model matters because the same codes can give different
  // groups, as the two CST 550 rows show.
  int Modelo;
  // Gets the whole note and the taxes of its first item, so a row can also change the head, as the
  // government-purchase and Simples Nacional rows do. A plain function pointer is enough because
  // the lambdas capture nothing.
  void (*Preparar)(TNFe& n, TImposto& i);
  const char* Esperado;  // IBSCBS as Resumo writes it
  bool Totais;           // whether the totals get IBSCBSTot
  // Text that must occur in the alerts. An empty text is a demand too: the run must then raise no
  // alert at all.
  const char* Alerta;
};

// A null expected text stands for the zeroed regular group, completed in the test from the CST and
// class the row has set. The text "(nada)" is the summary of an element that was not written.
const TCasoReforma kCasosReforma[] = {
    {"CST 000 sem valores", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst000;
       i.IBSCBS.cClassTrib = "000001";
     },
     nullptr, true, ""},
    {"sem a classificação", 55,
     [](TNFe&, TImposto& i) { i.IBSCBS.CST = TCSTIBSCBS::cst000; }, "(nada)", false, ""},
    {"CST 550 numa NFC-e", 65,
     [](TNFe&, TImposto& i) {
       // Same codes as the next row but in an NFC-e: the two codes are expected alone, while the
       // NF-e also gets the zeroed regular group.
       i.IBSCBS.CST = TCSTIBSCBS::cst550;
       i.IBSCBS.cClassTrib = "550001";
     },
     "IBSCBS(CST=550 cClassTrib=550001)", true, ""},
    {"CST 550 numa NF-e", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst550;
       i.IBSCBS.cClassTrib = "550001";
     },
     nullptr, true, ""},
    {"CST 010 sem subgrupo", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst010;
       i.IBSCBS.cClassTrib = "010001";
       // The donation flag is a value of its own: it is written as 1 although this CST brings no
       // sub-group with it.
       i.IBSCBS.indDoacao = TIndicadorEx::tieSim;
     },
     "IBSCBS(CST=010 cClassTrib=010001 indDoacao=1)", true, ""},
    {"diferimento, devolução e regime regular", 55,
     [](TNFe&, TImposto& i) {
       Regular(i.IBSCBS);
       // Deferral of 10 % on the state's 0.10 gives 0.01. The vIBSUF expected beside it stays
       // 0.10, because the writer puts out the amounts as the note holds them and does not
       // subtract the deferral.
       i.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif = 10;
       i.IBSCBS.gIBSCBS.gIBSUF.gDif.vDif = 0.01;
       i.IBSCBS.gIBSCBS.gCBS.gDevTrib.vDevTrib = 0.5;
       // One value is enough to bring in the whole gRed: pRedAliq is expected beside it as 0.0000.
       i.IBSCBS.gIBSCBS.gIBSMun.gRed.pAliqEfet = 0.05;
       i.IBSCBS.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cst000;
       i.IBSCBS.gIBSCBS.gTribRegular.cClassTribReg = "000001";
       // The regular-taxation group is filled for CBS alone, yet its four IBS fields are expected
       // with zeros. Leaving them out would change the expected text.
       i.IBSCBS.gIBSCBS.gTribRegular.pAliqEfetRegCBS = 0.9;
       i.IBSCBS.gIBSCBS.gTribRegular.vTribRegCBS = 0.9;
     },
     "IBSCBS(CST=000 cClassTrib=000001 gIBSCBS(vBC=100.00 gIBSUF(pIBSUF=0.1000 gDif(pDif=10.0000 vDif=0.01) "
     "vIBSUF=0.10) gIBSMun(pIBSMun=0.0000 gRed(pRedAliq=0.0000 pAliqEfet=0.0500) vIBSMun=0.00) vIBS=0.10 "
     "gCBS(pCBS=0.9000 gDevTrib(vDevTrib=0.50) vCBS=0.90) gTribRegular(CSTReg=000 cClassTribReg=000001 "
     "pAliqEfetRegIBSUF=0.0000 vTribRegIBSUF=0.00 pAliqEfetRegIBSMun=0.0000 vTribRegIBSMun=0.00 "
     "pAliqEfetRegCBS=0.9000 vTribRegCBS=0.90)))",
     true, ""},
    {"compra governamental: gRed em cada parcela e gTribCompraGov", 55,
     [](TNFe& n, TImposto& i) {
       Regular(i.IBSCBS);
       // With the purchase data in the head, gRed is expected in the state, municipality and CBS
       // shares, even though no reduction is set in any of them and the values are zero.
       n.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
       n.Ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
       n.Ide.gCompraGov.pRedutor = 10;
       // The CBS rate after the 10 % reducer: 0.9 x 0.90 = 0.81 %, which on the base of 100 gives
       // 0.81.
       i.IBSCBS.gIBSCBS.gTribCompraGov.pAliqCBS = 0.81;
       i.IBSCBS.gIBSCBS.gTribCompraGov.vTribCBS = 0.81;
     },
     "IBSCBS(CST=000 cClassTrib=000001 gIBSCBS(vBC=100.00 gIBSUF(pIBSUF=0.1000 gRed(pRedAliq=0.0000 "
     "pAliqEfet=0.0000) vIBSUF=0.10) gIBSMun(pIBSMun=0.0000 gRed(pRedAliq=0.0000 pAliqEfet=0.0000) vIBSMun=0.00) "
     "vIBS=0.10 gCBS(pCBS=0.9000 gRed(pRedAliq=0.0000 pAliqEfet=0.0000) vCBS=0.90) gTribCompraGov(pAliqIBSUF=0.0000 "
     "vTribIBSUF=0.00 pAliqIBSMun=0.0000 vTribIBSMun=0.00 pAliqCBS=0.8100 vTribCBS=0.81)))",
     true, ""},
    // A quantity is a value the note holds: the sub-group is written for it alone, whole.
    {"monofásico: a quantidade sozinha escreve o grupo", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst620;
       i.IBSCBS.cClassTrib = "620001";
       i.IBSCBS.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao.qBCMono = 100;
       // This sub-group is expected with the amount alone, while the gMonoPadrao above, given just
       // a quantity, also shows its zero rate and zero amount.
       i.IBSCBS.gIBSCBSMono.gIBSMonoAdRem.gMonoRet.vIBSMonoRet = 20;
       i.IBSCBS.gIBSCBSMono.gCBSMonoAdRem.gpBioDiferenca.qBCBioComb = 5;
     },
     "IBSCBS(CST=620 cClassTrib=620001 gIBSCBSMono(gIBSMonoAdRem(gMonoPadrao(qBCMono=100.0000 adRemIBS=0.0000 "
     "vIBSMono=0.00) gMonoRet(vIBSMonoRet=20.00)) gCBSMonoAdRem(gpBioDiferenca(qBCBioComb=5.0000 "
     "vCBSDiferenca=0.00)) vTotIBSMonoItem=0.00 vTotCBSMonoItem=0.00))",
     true, ""},
    {"monofásico ad rem completo", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst620;
       i.IBSCBS.cClassTrib = "620001";
       TgIBSCBSMono& m = i.IBSCBS.gIBSCBSMono;
       // Filled by position as quantity, rate per unit and amount: 100 x 1.2 = 120, and 50 x 1.2 =
       // 60 for the withheld part below. The CBS rows follow the same pattern with 0.9, giving 90
       // and 45.
       m.gIBSMonoAdRem.gMonoPadrao = {100, 1.2, 120};
       m.gIBSMonoAdRem.gMonoReten = {50, 1.2, 60};
       m.gCBSMonoAdRem.gMonoPadrao = {100, 0.9, 90};
       m.gCBSMonoAdRem.gMonoReten = {50, 0.9, 45};
       // The item totals add the two parts: 120 + 60 = 180 for IBS and 90 + 45 = 135 for CBS.
       m.vTotIBSMonoItem = 180;
       m.vTotCBSMonoItem = 135;
     },
     "IBSCBS(CST=620 cClassTrib=620001 gIBSCBSMono(gIBSMonoAdRem(gMonoPadrao(qBCMono=100.0000 adRemIBS=1.2000 "
     "vIBSMono=120.00) gMonoReten(qBCMonoReten=50.0000 adRemIBSReten=1.2000 vIBSMonoReten=60.00)) "
     "gCBSMonoAdRem(gMonoPadrao(qBCMono=100.0000 adRemCBS=0.9000 vCBSMono=90.00) gMonoReten(qBCMonoReten=50.0000 "
     "adRemCBSReten=0.9000 vCBSMonoReten=45.00)) vTotIBSMonoItem=180.00 vTotCBSMonoItem=135.00))",
     true, ""},
    // Ad rem wins when the note holds both ways of one tax: the layout takes one.
    {"monofásico ad valorem", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst620;
       i.IBSCBS.cClassTrib = "620001";
       TgIBSCBSMono& m = i.IBSCBS.gIBSCBSMono;
       // By position: base, state rate and amount, municipal rate and amount, then their sum. 1000
       // x 0.07 % = 0.70, 1000 x 0.03 % = 0.30, together 1.00.
       m.gIBSMonoAdValorem.gMonoPadrao = {1000, 0.07, 0.7, 0.03, 0.3, 1};
       m.gCBSMonoAdValorem.gMonoReten = {500, 0.9, 4.5};
       // CBS now has values both ways. The expected text keeps this 2.00 and drops the 3.00 as
       // well as the withheld ad valorem part, so the choice is made for the tax as a whole. IBS,
       // which has just ad valorem values, keeps them.
       m.gCBSMonoAdRem.gMonoRet.vCBSMonoRet = 2;
       m.gCBSMonoAdValorem.gMonoRet.vCBSMonoRet = 3;
       m.vTotIBSMonoItem = 1;
       m.vTotCBSMonoItem = 4.5;
     },
     "IBSCBS(CST=620 cClassTrib=620001 gIBSCBSMono(gIBSMonoAdValorem(gMonoPadrao(vBCMono=1000.00 "
     "pAliqMonoUF=0.0700 vIBSMonoUF=0.70 pAliqMonoMun=0.0300 vIBSMonoMun=0.30 vIBSMono=1.00)) "
     "gCBSMonoAdRem(gMonoRet(vCBSMonoRet=2.00)) vTotIBSMonoItem=1.00 vTotCBSMonoItem=4.50))",
     true, ""},
    {"Simples Nacional sem o IBS", 55,
     [](TNFe& n, TImposto& i) {
       n.Emit.CRT = TdfeCRT::crtSimplesExcessoReceita;
       i.IBSCBS.CST = TCSTIBSCBS::cst000;
       i.IBSCBS.cClassTrib = "000001";
       // Rate and amount of CBS alone: gTribSN is then expected with gCBSSN and without an IBS
       // counterpart, next to the zeroed regular group.
       i.IBSCBS.gTribSN.gCBSSN = {0.5, 0.5};
     },
     "IBSCBS(CST=000 cClassTrib=000001 gIBSCBS(vBC=0.00 gIBSUF(pIBSUF=0.0000 vIBSUF=0.00) gIBSMun(pIBSMun=0.0000 "
     "vIBSMun=0.00) vIBS=0.00 gCBS(pCBS=0.0000 vCBS=0.00)) gTribSN(gCBSSN(pCBSSN=0.5000 vCBSSN=0.50)))",
     true, ""},
    {"CBS zero na Zona Franca", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst000;
       i.IBSCBS.cClassTrib = "000001";
       // By position: type, process number, rate and amount. The sub-group has to appear inside
       // gCBS between pCBS and vCBS, although both of those are zero.
       i.IBSCBS.gIBSCBS.gCBS.gALCZFMCBS = {2, "123456789", 0.9, 0.9};
     },
     "IBSCBS(CST=000 cClassTrib=000001 gIBSCBS(vBC=0.00 gIBSUF(pIBSUF=0.0000 vIBSUF=0.00) gIBSMun(pIBSMun=0.0000 "
     "vIBSMun=0.00) vIBS=0.00 gCBS(pCBS=0.0000 gALCZFMCBS(tpALCZFMCBS=2 nProcSuframa=123456789 "
     "pAliqEfetRegCBS=0.9000 vTribRegCBS=0.90) vCBS=0.00)))",
     true, ""},
    {"transferência de crédito numa NF-e", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst800;
       i.IBSCBS.cClassTrib = "800001";
       // The IBS value comes first and the CBS value second. With this CST the transfer takes the
       // place of the regular group.
       i.IBSCBS.gTransfCred = {10, 20};
     },
     "IBSCBS(CST=800 cClassTrib=800001 gTransfCred(vIBS=10.00 vCBS=20.00))", true, ""},
    {"transferência de crédito numa NFC-e", 65,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst800;
       i.IBSCBS.cClassTrib = "800001";
     },
     "IBSCBS(CST=800 cClassTrib=800001)", true, ""},
    {"ajuste de competência", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst811;
       i.IBSCBS.cClassTrib = "811001";
       // A full date goes into the model, but just year and month are written: 1 March 2025 gives
       // 2025-03.
       i.IBSCBS.gAjusteCompet.competApur = EncodeDate(2025, 3, 1);
       i.IBSCBS.gAjusteCompet.vIBS = 1;
     },
     "IBSCBS(CST=811 cClassTrib=811001 gAjusteCompet(competApur=2025-03 vIBS=1.00 vCBS=0.00))", true, ""},
    {"estorno com o IBS de treze dígitos", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst010;
       i.IBSCBS.cClassTrib = "010001";
       i.IBSCBS.gEstornoCred = {100000, 100000};
     },
     "IBSCBS(CST=010 cClassTrib=010001 gEstornoCred(vIBSEstCred=100000.00 vCBSEstCred=100000.00))", true, ""},
    {"crédito presumido da operação vence o da ZFM", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst010;
       i.IBSCBS.cClassTrib = "010001";
       i.IBSCBS.gCredPresOper.vBCCredPres = 100;
       i.IBSCBS.gCredPresOper.cCredPres = TcCredPres::cp01;
       // By position: rate, credit and credit under a suspensive condition. One of the two amounts
       // is written: here the conditional 0.50 displaces the plain 1, while the CBS row below has
       // a zero there and so shows vCredPres=2.00.
       i.IBSCBS.gCredPresOper.gIBSCredPres = {1, 1, 0.5};
       i.IBSCBS.gCredPresOper.gCBSCredPres = {2, 2, 0};
       // Set on purpose beside the operation's credit. The expected text has no gCredPresIBSZFM,
       // so the first one excludes the second.
       i.IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensCapital;
     },
     "IBSCBS(CST=010 cClassTrib=010001 gCredPresOper(vBCCredPres=100.00 cCredPres=01 gIBSCredPres(pCredPres=1.0000 "
     "vCredPresCondSus=0.50) gCBSCredPres(pCredPres=2.0000 vCredPres=2.00)))",
     true, ""},
    {"crédito presumido da ZFM", 55,
     [](TNFe&, TImposto& i) {
       i.IBSCBS.CST = TCSTIBSCBS::cst010;
       i.IBSCBS.cClassTrib = "010001";
       // By position: period, type and amount. With no operation credit in the note, this group is
       // the one written.
       i.IBSCBS.gCredPresIBSZFM = {EncodeDate(2025, 2, 1), TTpCredPresIBSZFM::tcpBensCapital, 3};
     },
     "IBSCBS(CST=010 cClassTrib=010001 gCredPresIBSZFM(competApur=2025-02 tpCredPresIBSZFM=2 vCredPresIBSZFM=3.00))",
     true, ""},
};

// Runs each row on a fresh note, because the row's function changes it. A row passes when the item
// group, the presence of the totals group and the alerts all match, and when the whole document is
// valid under the schema package.
TEST(NFeXmlWriterReformaTest, GrupoIBSCBSDoItem) {
  for (const TCasoReforma& caso : kCasosReforma) {
    SCOPED_TRACE(caso.Nome);
    TNFe nota = teste::NotaCompleta(4.00, caso.Modelo);
    // Must come before the XML is generated. The expected text below reads the CST and class from
    // the same item, so it follows whatever the row has set.
    caso.Preparar(nota, nota.Det.Items(0)->Imposto);
    TNFeXmlWriter w(nota);
    w.GerarXml();
    const TZUReXmlNode* raiz = w.Document().Root();
    // For the first row this gives "IBSCBS(CST=000 cClassTrib=000001 " followed by the zeroed
    // group and a closing parenthesis.
    const std::string esperado =
        caso.Esperado ? caso.Esperado
                      : "IBSCBS(CST=" + CSTIBSCBSToStr(nota.Det.Items(0)->Imposto.IBSCBS.CST) + " cClassTrib=" +
                            nota.Det.Items(0)->Imposto.IBSCBS.cClassTrib + " " + kGrupoZerado + ")";
    EXPECT_EQ(Resumo(teste::Procurar(raiz, "IBSCBS")), esperado);
    // The item decides about the totals: the row without a classification writes no item group,
    // and then no totals group may appear either.
    EXPECT_EQ(teste::Procurar(raiz, "IBSCBSTot") != nullptr, caso.Totais);
    if (*caso.Alerta) {
      EXPECT_NE(teste::Alertas(w).find(caso.Alerta), std::string::npos) << teste::Alertas(w);
    } else {
      EXPECT_EQ(teste::Alertas(w), "");
    }
    // The NFC-e case of a group the schema keeps for NF-e is the one left without a subgroup.
    EXPECT_EQ(teste::ErrosDeSchema(w.Document().Xml(), teste::Esquema(teste::kPL010, 4.00)), "")
        << w.Document().Xml();
  }
}

// Calls the routine of the selective-tax group directly with a ready structure. The fields are
// filled by position: situation, class, base, percentage rate, rate per unit, unit, quantity and
// amount. The second row gives 100 x 10 % = 10, the third 1.5 x 10 = 15. The third also shows that
// a quantity without its unit is written with an empty uTrib and reported, not dropped.
TEST(NFeXmlWriterReformaTest, ImpostoSeletivo) {
  struct {
    const char* Nome;
    TgIS IS;
    const char* Esperado;
    const char* Alerta;
  } casos[] = {
      {"só situação e classe", {TCSTIS::cstis000, "000001", 0, 0, 0, "", 0, 0},
       "IS(CSTIS=000 cClassTribIS=000001)", ""},
      {"por alíquota", {TCSTIS::cstis000, "000001", 100, 10, 0, "", 0, 10},
       "IS(CSTIS=000 cClassTribIS=000001 vBCIS=100.00 pIS=10.0000 vIS=10.00)", ""},
      {"quantidade sem unidade", {TCSTIS::cstis000, "000001", 0, 0, 1.5, "", 10, 15},
       "IS(CSTIS=000 cClassTribIS=000001 vBCIS=0.00 pIS=0.0000 adRemIS=1.5000 uTrib= qTrib=10.0000 vIS=15.00)",
       "ID:UB09/uTrib(Unidade Tributável) - Nenhum valor informado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta();
    TNFeXmlWriter w(nota);
    w.GerarXml();
    // The full run may have left alerts of its own. Without this the checks below could not tell
    // them from those of the single group.
    w.ListaDeAlertas.clear();
    EXPECT_EQ(Resumo(w.GerarIS(c.IS)), c.Esperado);
    if (*c.Alerta) {
      EXPECT_NE(teste::Alertas(w).find(c.Alerta), std::string::npos) << teste::Alertas(w);
    } else {
      EXPECT_EQ(teste::Alertas(w), "");
    }
  }
}

TEST(NFeXmlWriterReformaTest, DocumentoReferenciadoDoItem) {
  TNFe nota = teste::NotaCompleta();
  TNFeXmlWriter w(nota);
  w.GerarXml();
  w.ListaDeAlertas.clear();
  // A key of blanks counts as no reference, so the item number 3 given with it is not written
  // either.
  EXPECT_EQ(Resumo(w.GerarDFeReferenciado({"  ", 3})), "(nada)");
  const std::string chave = teste::ChaveValida();
  // Item number 0 means none: nItem is left out and no alert is raised.
  EXPECT_EQ(Resumo(w.GerarDFeReferenciado({chave, 0})), "DFeReferenciado(chaveAcesso=" + chave + ")");
  EXPECT_EQ(teste::Alertas(w), "");
  std::string errada = chave;
  // Changes just the check digit: 4 becomes 5, and 9 wraps round to 0 so that it stays one digit.
  // The key is therefore certainly wrong, yet it is expected in the XML, with an alert beside it.
  errada.back() = errada.back() == '9' ? '0' : static_cast<char>(errada.back() + 1);
  EXPECT_EQ(Resumo(w.GerarDFeReferenciado({errada, 2})), "DFeReferenciado(chaveAcesso=" + errada + " nItem=2)");
  // The placeholder for the tag path is still in the text because the group was generated on its
  // own. Alerts raised inside a full run carry the path or nothing in that place.
  EXPECT_EQ(teste::Alertas(w),
            "TAG:%TAGNIVEL% ID:VB02/chaveAcesso(Chave de acesso do DF-e referenciado) - Conteúdo inválido.\n");
}

TEST(NFeXmlWriterReformaTest, CompraGovernamentalEPagamentoAntecipado) {
  TNFe nota = teste::NotaCompleta();
  TNFeXmlWriter w(nota);
  // The note changes after the writer was built on it, and again between the calls below. The
  // results follow these changes, so the writer reads the caller's note and not a copy.
  nota.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
  w.GerarXml();
  w.ListaDeAlertas.clear();
  // The type of entity alone does not make the group. It appears once the operation and the
  // reducer are set too.
  EXPECT_EQ(Resumo(w.GerarGCompraGov()), "(nada)");
  nota.Ide.gCompraGov.tpOperGov = TtpOperGov::togRecebimentoPag;
  nota.Ide.gCompraGov.pRedutor = 12.5;
  EXPECT_EQ(Resumo(w.GerarGCompraGov()), "gCompraGov(tpEnteGov=1 pRedutor=12.5000 tpOperGov=2)");

  EXPECT_EQ(Resumo(w.GerarGPagAntecipado()), "(nada)");
  // One more than the limit of 99. The extra key must not be cut off: all 100 are expected, with a
  // single alert about the number. The keys are valid and differ from each other, so nothing else
  // is reported.
  for (int i = 0; i < 100; ++i) nota.Ide.gPagAntecipado.New()->refNFe = teste::ChaveValida(i + 1);
  auto grupo = w.GerarGPagAntecipado();
  ASSERT_TRUE(grupo);
  EXPECT_EQ(grupo->Childrens().Count(), 100);
  EXPECT_EQ(teste::Alertas(w),
            "TAG:%TAGNIVEL% ID:BB02/refNFe(Chave de acesso das NF-e referenciadas) - Número de ocorrências maior que "
            "o máximo permitido - Máximo 99.\n");
}

// Generates the whole note for several states of its totals and compares the IBSCBSTot group. The
// blocks of both taxes appear even when they are zero, whereas gMono and gEstornoCred appear just
// in the row that gives them a value.
TEST(NFeXmlWriterReformaTest, TotaisDoDocumento) {
  struct {
    const char* Nome;
    void (*Preparar)(TTotal& t);
    const char* Esperado;
  } casos[] = {
      // The totals of both taxes are written, zero ones too: an authorised note carries them so.
      {"tudo zero", [](TTotal&) {},
       "IBSCBSTot(vBCIBSCBS=0.00 gIBS(gIBSUF(vDif=0.00 vDevTrib=0.00 vIBSUF=0.00) gIBSMun(vDif=0.00 vDevTrib=0.00 "
       "vIBSMun=0.00) vIBS=0.00 vCredPres=0.00 vCredPresCondSus=0.00) gCBS(vDif=0.00 vDevTrib=0.00 vCBS=0.00 "
       "vCredPres=0.00 vCredPresCondSus=0.00))"},
      {"só a parcela da UF", [](TTotal& t) { t.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 1; },
       "IBSCBSTot(vBCIBSCBS=0.00 gIBS(gIBSUF(vDif=0.00 vDevTrib=0.00 vIBSUF=1.00) gIBSMun(vDif=0.00 vDevTrib=0.00 "
       "vIBSMun=0.00) vIBS=0.00 vCredPres=0.00 vCredPresCondSus=0.00) gCBS(vDif=0.00 vDevTrib=0.00 vCBS=0.00 "
       "vCredPres=0.00 vCredPresCondSus=0.00))"},
      {"só o crédito presumido da CBS", [](TTotal& t) { t.IBSCBSTot.gCBS.vCredPres = 2; },
       "IBSCBSTot(vBCIBSCBS=0.00 gIBS(gIBSUF(vDif=0.00 vDevTrib=0.00 vIBSUF=0.00) gIBSMun(vDif=0.00 vDevTrib=0.00 "
       "vIBSMun=0.00) vIBS=0.00 vCredPres=0.00 vCredPresCondSus=0.00) gCBS(vDif=0.00 vDevTrib=0.00 vCBS=0.00 "
       "vCredPres=2.00 vCredPresCondSus=0.00))"},
      {"completo",
       [](TTotal& t) {
         TIBSCBSTot& i = t.IBSCBSTot;
         i.vBCIBSCBS = 100;
         // By position: deferral, refund and tax. The three zero or non-zero values come out one
         // by one in gIBSUF, and the next line does the same for the municipality.
         i.gIBS.gIBSUFTot = {0.01, 0, 0.1};
         i.gIBS.gIBSMunTot = {0, 0.02, 0};
         i.gIBS.vIBS = 0.1;
         i.gCBS.vCBS = 0.9;
         i.gMono.vCBSMonoRet = 3;
         i.gEstornoCred.vIBSEstCred = 4;
         // Belongs to the other totals group: it makes ISTot appear, which the test checks
         // separately from the summary.
         t.ISTot.vIS = 5;
       },
       "IBSCBSTot(vBCIBSCBS=100.00 gIBS(gIBSUF(vDif=0.01 vDevTrib=0.00 vIBSUF=0.10) gIBSMun(vDif=0.00 "
       "vDevTrib=0.02 vIBSMun=0.00) vIBS=0.10 vCredPres=0.00 vCredPresCondSus=0.00) gCBS(vDif=0.00 vDevTrib=0.00 "
       "vCBS=0.90 vCredPres=0.00 vCredPresCondSus=0.00) gMono(vIBSMono=0.00 vCBSMono=0.00 vIBSMonoReten=0.00 "
       "vCBSMonoReten=0.00 vIBSMonoRet=0.00 vCBSMonoRet=3.00) gEstornoCred(vIBSEstCred=4.00 vCBSEstCred=0.00))"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta();
    // The item needs a CST and a class, as otherwise the totals group would not be written and the
    // zero rows would have nothing to show.
    Regular(nota.Det.Items(0)->Imposto.IBSCBS);
    c.Preparar(nota.Total);
    TNFeXmlWriter w(nota);
    w.GerarXml();
    const TZUReXmlNode* raiz = w.Document().Root();
    EXPECT_EQ(Resumo(teste::Procurar(raiz, "IBSCBSTot")), c.Esperado);
    // The selective-tax total is tied to its amount: present with the 5 of the last row, absent in
    // the rows that leave it at zero.
    EXPECT_EQ(teste::Procurar(raiz, "ISTot") != nullptr, nota.Total.ISTot.vIS > 0);
    EXPECT_EQ(teste::ErrosDeSchema(w.Document().Xml(), teste::Esquema(teste::kPL010, 4.00)), "");
  }
}

// An item with the selective tax does not bring in the totals group by itself. The writer does not
// add up the items: ISTot depends on the amount held in the note's totals, which this test leaves
// alone.
TEST(NFeXmlWriterReformaTest, SemOImpostoSeletivoNosTotais) {
  TNFe nota = teste::NotaCompleta();
  nota.Det.Items(0)->Imposto.ISel = {TCSTIS::cstis000, "000001", 100, 10, 0, "", 0, 10};
  TNFeXmlWriter w(nota);
  w.GerarXml();
  EXPECT_NE(teste::Procurar(w.Document().Root(), "IS"), nullptr);
  EXPECT_EQ(teste::Procurar(w.Document().Root(), "ISTot"), nullptr);
}

// A note of the earlier layout holds only the earlier single-phase sub-groups, both taxes side by
// side: each is written whole, valid under the earlier package, and read back into the same
// note, which writes the same text again.
TEST(NFeXmlWriterReformaTest, MonofasicoDoLeiauteAnteriorEscritoELido) {
  TNFe nota = teste::NotaCompleta();
  TIBSCBS& t = nota.Det.Items(0)->Imposto.IBSCBS;
  t.CST = TCSTIBSCBS::cst620;
  t.cClassTrib = "620001";
  TgIBSCBSMono& m = t.gIBSCBSMono;
  // The order of the fields differs between the groups: here quantity, both rates, then both
  // amounts, but rate and amount in pairs in the next two. 100 x 0.02 = 2 and 100 x 0.18 = 18.
  m.gMonoPadrao = {100, 0.02, 0.18, 2, 18};
  m.gMonoReten = {50, 0.03, 1.5, 0.17, 8.5};
  m.gMonoRet = {40, 0.04, 1.6, 0.16, 6.4};
  // Percentages of the standard amounts: 0.5 % of 2 is 0.01, and 0.25 % of 18 is 0.045, rounded to
  // 0.05. The totals below are what remains: 2 - 0.01 = 1.99 and 18 - 0.05 = 17.95.
  m.gMonoDif = {0.5, 0.01, 0.25, 0.05};
  m.vTotIBSMonoItem = 1.99;
  m.vTotCBSMonoItem = 17.95;
  TNFeXmlWriter w(nota);
  w.GerarXml();
  const std::string xml = w.Document().Xml();
  const std::string esperado =
      "<gIBSCBSMono><gMonoPadrao><qBCMono>100.0000</qBCMono><adRemIBS>0.0200</adRemIBS><adRemCBS>0.1800</adRemCBS>"
      "<vIBSMono>2.00</vIBSMono><vCBSMono>18.00</vCBSMono></gMonoPadrao><gMonoReten><qBCMonoReten>50.0000"
      "</qBCMonoReten><adRemIBSReten>0.0300</adRemIBSReten><vIBSMonoReten>1.50</vIBSMonoReten><adRemCBSReten>"
      "0.1700</adRemCBSReten><vCBSMonoReten>8.50</vCBSMonoReten></gMonoReten><gMonoRet><qBCMonoRet>40.0000"
      "</qBCMonoRet><adRemIBSRet>0.0400</adRemIBSRet><vIBSMonoRet>1.60</vIBSMonoRet><adRemCBSRet>0.1600"
      "</adRemCBSRet><vCBSMonoRet>6.40</vCBSMonoRet></gMonoRet><gMonoDif><pDifIBS>0.5000</pDifIBS><vIBSMonoDif>"
      "0.01</vIBSMonoDif><pDifCBS>0.2500</pDifCBS><vCBSMonoDif>0.05</vCBSMonoDif></gMonoDif><vTotIBSMonoItem>1.99"
      "</vTotIBSMonoItem><vTotCBSMonoItem>17.95</vTotCBSMonoItem></gIBSCBSMono>";
  // Compared as literal text, without the summary, because the order of the elements and the
  // number of decimals are part of the check.
  EXPECT_NE(xml.find(esperado), std::string::npos) << xml;
  EXPECT_EQ(teste::Alertas(w), "");
  EXPECT_EQ(teste::ErrosDeSchema(xml, teste::Esquema("PL_010_V1.30", 4.00)), "") << xml;

  TNFe lida;
  TNFeXmlReader leitor(&lida);
  leitor.SetArquivo(xml);
  ASSERT_NO_THROW(leitor.LerXml());
  // Compares the sub-group as a whole with the one still held in the first note, so a field that
  // is lost or swapped while reading fails here.
  EXPECT_EQ(lida.Det.Items(0)->Imposto.IBSCBS.gIBSCBSMono, m);
  // Writing the note that was read proves that nothing needed for the output exists just in the
  // first note.
  TNFeXmlWriter outro(lida);
  outro.GerarXml();
  EXPECT_NE(outro.Document().Xml().find(esperado), std::string::npos) << outro.Document().Xml();
}

}  // namespace
}  // namespace tarvo::nfe
