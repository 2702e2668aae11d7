/*
 * Checks the ICMS group that the writer makes for an item, by tax situation, issuer regime, layout
 * version and options. Each row of kCasosICMS sets up the fields with a lambda and gives the
 * expected element as one line of text, which fixes the presence, order and decimals of the
 * fields. NotaDoCaso turns a row into a whole note; one test compares the group alone, and another
 * runs the note through the schemas the row names. A last test looks at the number of decimals by
 * version. GerarXml has to run before the group is written alone, since it sets the decimals of
 * the layout.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::C;
using teste::Resumo;

// Which official schemas the whole note of a row must pass.
enum class TEsquemas { Nenhum, Ambos, SoPL010 };

// One row of the table. Preparar receives the whole note, its emptied ICMS group and default
// options, and may change all three. A null Esperado means that the function Esperado composes the
// text from kRetido.
struct TCasoICMS {
  const char* Nome;
  double Versao;
  TdfeCRT CRT;
  void (*Preparar)(TNFe& n, TICMS& i, TNFeXmlWriterOptions& o);
  const char* Esperado;  // the child of ICMS, as Resumo writes it
  const char* Alerta;    // a text the alerts must hold; empty: no alert at all
  TEsquemas Esquemas;
};

constexpr TdfeCRT kNormal = TdfeCRT::crtRegimeNormal;
constexpr TdfeCRT kSimples = TdfeCRT::crtSimplesNacional;

// The issuer's own ICMS: 18 percent of 100 is 18. This kind of base is written as modBC=3.
void Proprio(TICMS& i) {
  i.modBC = TdfeDeterminacaoBaseIcms::dbiValorOperacao;
  i.vBC = C(100);
  i.pICMS = C(18);
  i.vICMS = C(18);
}
// Tax substitution on top of Proprio: 100 plus a margin of 40 percent gives a base of 140; 18
// percent of it is 25.20, and less the own 18 leaves 7.20.
void ST(TICMS& i) {
  i.modBCST = TdfeDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
  i.pMVAST = C(40);
  i.vBCST = C(140);
  i.pICMSST = C(18);
  i.vICMSST = C(7.2);
}
// Uses the same base of 140 as ST: 2 percent gives 2.80.
void FCPST(TICMS& i) {
  i.vBCFCPST = C(140);
  i.pFCPST = C(2);
  i.vFCPST = C(2.8);
}
// The 1.80 is what Reducao takes off the tax, 18 less 16.20. The deduction indicator stays unset,
// so rows that want it set it themselves.
void Deson(TICMS& i) {
  i.vICMSDeson = C(1.8);
  i.motDesICMS = TdfeMotivoDesoneracaoICMS::mdiOutros;
}
// Used in place of Proprio: 10 percent off 100 leaves a base of 90, and 18 percent of that is
// 16.20.
void Reducao(TICMS& i) {
  i.modBC = TdfeDeterminacaoBaseIcms::dbiValorOperacao;
  i.pRedBC = C(10);
  i.vBC = C(90);
  i.pICMS = C(18);
  i.vICMS = C(16.2);
}
// Earlier retention: the 10 of the substitute's own tax and the 8 retained make up 18 percent of
// 100. pRedBCEfet is not set, yet it appears as 0.0000 in kRetido because the effective group is
// written whole.
void Retido(TICMS& i) {
  i.vBCSTRet = C(100);
  i.pST = C(18);
  i.vICMSSubstituto = C(10);
  i.vICMSSTRet = C(8);
  i.vBCFCPSTRet = C(100);
  i.pFCPSTRet = C(2);
  i.vFCPSTRet = C(2);
  i.vBCEfet = C(100);
  i.pICMSEfet = C(18);
  i.vICMSEfet = C(18);
}
// Amounts retained and due to the destination state. pST and vICMSSubstituto are not set, so they
// appear only in the row that forces them.
void Repasse(TICMS& i) {
  i.vBCSTRet = C(100);
  i.vICMSSTRet = C(18);
  i.vBCSTDest = C(100);
  i.vICMSSTDest = C(12);
}

// Shared by the rows with a null Esperado, for CST 60 and CSOSN 500, whose elements hold the same
// fields in the same order after the code.
const char* const kRetido =
    "vBCSTRet=100.00 pST=18.0000 vICMSSubstituto=10.00 vICMSSTRet=8.00 vBCFCPSTRet=100.00 pFCPSTRet=2.0000 "
    "vFCPSTRet=2.00 pRedBCEfet=0.0000 vBCEfet=100.00 pICMSEfet=18.0000 vICMSEfet=18.00";

// One row per situation, layout, amounts and options that changes the element or its fields.
const TCasoICMS kCasosICMS[] = {
    {"00 sem FCP", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst00; Proprio(i); },
     "ICMS00(orig=0 CST=00 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00)", "", TEsquemas::Ambos},
    {"00 com FCP, sem vBCFCP", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst00;
       Proprio(i);
       // The base is set on purpose: ICMS00 carries only the percentage and amount of the FCP, so
       // vBCFCP must not appear.
       i.vBCFCP = C(100);
       i.pFCP = C(2);
       i.vFCP = C(2);
     },
     "ICMS00(orig=0 CST=00 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00 pFCP=2.0000 vFCP=2.00)", "",
     TEsquemas::Ambos},
    {"00 em 3.10: sem FCP, 4 decimais", 3.10, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst00;
       Proprio(i);
       // The amount is set to show that layout 3.10 leaves the FCP out.
       i.vFCP = C(2);
     },
     "ICMS00(orig=0 CST=00 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00)", "", TEsquemas::Ambos},
    {"00 em 2.00: 2 decimais", 2.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst00; Proprio(i); },
     "ICMS00(orig=0 CST=00 modBC=3 vBC=100.00 pICMS=18.00 vICMS=18.00)", "", TEsquemas::Nenhum},
    {"10 sem partilha, com ST, FCPST e ST desonerado", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst10;
       Proprio(i);
       // Must follow Proprio, which sets another value; this one is written as 0. The pRedBC on
       // the next line must not appear, because without UFST the element ICMS10 leaves it out.
       i.modBC = TdfeDeterminacaoBaseIcms::dbiMargemValorAgregado;
       i.pRedBC = C(10);
       ST(i);
       FCPST(i);
       i.vICMSSTDeson = C(1);
       i.motDesICMSST = TdfeMotivoDesoneracaoICMS::mdiOutros;
     },
     "ICMS10(orig=0 CST=10 modBC=0 vBC=100.00 pICMS=18.0000 vICMS=18.00 modBCST=4 pMVAST=40.0000 vBCST=140.00 "
     "pICMSST=18.0000 vICMSST=7.20 vBCFCPST=140.00 pFCPST=2.0000 vFCPST=2.80 vICMSSTDeson=1.00 motDesICMSST=9)",
     "", TEsquemas::Ambos},
    {"10 com UFST: pRedBC, pBCOp e UFST", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst10;
       Proprio(i);
       i.pRedBC = C(10);
       // UFST alone changes the shape of ICMS10: pRedBC appears, with 2 decimals, and pBCOp and
       // UFST close the element. The substitution fields are written even as zeros, and pMVAST at
       // zero is omitted.
       i.UFST = "MG";
     },
     "ICMS10(orig=0 CST=10 modBC=3 vBC=100.00 pRedBC=10.00 pICMS=18.0000 vICMS=18.00 modBCST=0 vBCST=0.00 "
     "pICMSST=0.0000 vICMSST=0.00 pBCOp=0.0000 UFST=MG)",
     "", TEsquemas::Nenhum},
    {"Part 10: pBCOp e UFST sempre, pRedBC zero omitido", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // The enum value selects the element ICMSPart, while the CST written inside it is plain 10.
       i.CST = TCSTIcms::cstPart10;
       Proprio(i);
       ST(i);
       i.pBCOp = C(50);
       i.UFST = "MG";
     },
     "ICMSPart(orig=0 CST=10 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00 modBCST=4 pMVAST=40.0000 "
     "vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 pBCOp=50.0000 UFST=MG)",
     "", TEsquemas::Ambos},
    {"20 sem desoneração", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst20; Reducao(i); },
     "ICMS20(orig=0 CST=20 modBC=3 pRedBC=10.0000 vBC=90.00 pICMS=18.0000 vICMS=16.20)", "", TEsquemas::Ambos},
    {"20 desonerado em 3.10: sem indDeduzDeson", 3.10, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst20;
       Reducao(i);
       Deson(i);
       // Set although the layout is 3.10, to show that the indicator is left out there while the
       // amount and motive stay.
       i.indDeduzDeson = TIndicadorEx::tieSim;
     },
     "ICMS20(orig=0 CST=20 modBC=3 pRedBC=10.0000 vBC=90.00 pICMS=18.0000 vICMS=16.20 vICMSDeson=1.80 "
     "motDesICMS=9)",
     "", TEsquemas::Ambos},
    {"20 desonerado em 4.00 com indDeduzDeson", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst20;
       Reducao(i);
       Deson(i);
       // The indicator is written as 1 in 4.00. Such a note is checked only against the newer
       // schema set, unlike the next row, which leaves the indicator unset.
       i.indDeduzDeson = TIndicadorEx::tieSim;
     },
     "ICMS20(orig=0 CST=20 modBC=3 pRedBC=10.0000 vBC=90.00 pICMS=18.0000 vICMS=16.20 vICMSDeson=1.80 "
     "motDesICMS=9 indDeduzDeson=1)",
     "", TEsquemas::SoPL010},
    {"20 desonerado em 4.00 sem indicador", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst20;
       Reducao(i);
       Deson(i);
     },
     "ICMS20(orig=0 CST=20 modBC=3 pRedBC=10.0000 vBC=90.00 pICMS=18.0000 vICMS=16.20 vICMSDeson=1.80 "
     "motDesICMS=9)",
     "", TEsquemas::Ambos},
    {"20 em 3.00: desoneração só a partir de 3.10", 3.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst20;
       Reducao(i);
       // These values must vanish: for CST 20 the relief is written only from 3.10 on. CST 70
       // differs, as its row for 3.00 shows. The percentages here also have 2 decimals.
       Deson(i);
     },
     "ICMS20(orig=0 CST=20 modBC=3 pRedBC=10.00 vBC=90.00 pICMS=18.00 vICMS=16.20)", "", TEsquemas::Nenhum},
    {"30 com ST e desoneração", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // CST 30 has no own ICMS, so neither Proprio nor Reducao is called and the element starts
       // with the substitution fields.
       i.CST = TCSTIcms::cst30;
       ST(i);
       Deson(i);
     },
     "ICMS30(orig=0 CST=30 modBCST=4 pMVAST=40.0000 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 vICMSDeson=1.80 "
     "motDesICMS=9)",
     "", TEsquemas::Ambos},
    {"40 em 2.00 sem valor", 2.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst40; },
     "ICMS40(orig=0 CST=40)", "", TEsquemas::Nenhum},
    {"40 em 2.00 com valor", 2.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst40;
       // In layout 2.00 the relieved amount travels in vICMS, together with the motive; in 4.00
       // the row for CST 41 uses vICMSDeson instead.
       i.vICMS = C(5);
       i.motDesICMS = TdfeMotivoDesoneracaoICMS::mdiOutros;
     },
     "ICMS40(orig=0 CST=40 vICMS=5.00 motDesICMS=9)", "", TEsquemas::Nenhum},
    {"41 desonerado", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // CST 40, 41 and 50 share the element ICMS40, and only the CST inside tells them apart.
       i.CST = TCSTIcms::cst41;
       Deson(i);
     },
     "ICMS40(orig=0 CST=41 vICMSDeson=1.80 motDesICMS=9)", "", TEsquemas::Ambos},
    {"50", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst50; },
     "ICMS40(orig=0 CST=50)", "", TEsquemas::Ambos},
    {"51 em SP sem valores", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst51;
       // dbiNenhum is what keeps modBC out of the element. With no amounts set, only origin and
       // CST are left.
       i.modBC = TdfeDeterminacaoBaseIcms::dbiNenhum;
     },
     "ICMS51(orig=0 CST=51)", "", TEsquemas::Ambos},
    {"51 no PR: os campos do diferimento sempre", 4.00, kNormal,
     [](TNFe& n, TICMS& i, TNFeXmlWriterOptions&) {
       // The state of the issuer alters the result: with 41 the deferral fields are written even
       // as zeros, where the row above omits them. modBC stays out in both.
       n.Ide.cUF = 41;
       i.CST = TCSTIcms::cst51;
       i.modBC = TdfeDeterminacaoBaseIcms::dbiNenhum;
     },
     "ICMS51(orig=0 CST=51 pRedBC=0.0000 vBC=0.00 pICMS=0.0000 vICMSOp=0.00 pDif=0.0000 vICMSDif=0.00 "
     "vICMS=0.00)",
     "", TEsquemas::Ambos},
    {"51 diferido com benefício e FCP diferido", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst51;
       Proprio(i);
       // The benefit code is why this row is checked only against the newer schema set.
       i.cBenefRBC = "SP123456";
       i.vICMSOp = C(18);
       i.pDif = C(50);
       i.vICMSDif = C(9);
       // Must come after Proprio, which set 18. Half of the 18 in vICMSOp is deferred, so 9 goes
       // to vICMSDif and 9 is left here; likewise the FCP of 2 splits into 1 and 1.
       i.vICMS = C(9);
       i.vBCFCP = C(100);
       i.pFCP = C(2);
       i.vFCP = C(2);
       i.pFCPDif = C(50);
       i.vFCPDif = C(1);
       i.vFCPEfet = C(1);
     },
     "ICMS51(orig=0 CST=51 modBC=3 cBenefRBC=SP123456 vBC=100.00 pICMS=18.0000 vICMSOp=18.00 pDif=50.0000 "
     "vICMSDif=9.00 vICMS=9.00 vBCFCP=100.00 pFCP=2.0000 vFCP=2.00 pFCPDif=50.0000 vFCPDif=1.00 vFCPEfet=1.00)",
     "", TEsquemas::SoPL010},
    {"60 sem retenção", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst60; },
     "ICMS60(orig=0 CST=60)", "", TEsquemas::Ambos},
    {"60 com a rejeição 938 forçada", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cst60;
       // With fgtSempre the retention fields are written as zeros, although none is set; the row
       // above shows the same CST without them.
       o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
     },
     "ICMS60(orig=0 CST=60 vBCSTRet=0.00 pST=0.0000 vICMSSubstituto=0.00 vICMSSTRet=0.00)", "", TEsquemas::Ambos},
    {"60 retido, FCP retido e efetivo", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // The name of this row must keep starting with "60", since Esperado picks the element by
       // that prefix.
       i.CST = TCSTIcms::cst60;
       Retido(i);
     },
     nullptr, "", TEsquemas::Ambos},
    {"60 com a 906 em homologação para consumidor final", 4.00, kNormal,
     [](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cst60;
       // The effective fields are forced only for a final consumer, and this option also asks for
       // the test environment. With both met, they are written as zeros.
       n.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
       o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
     },
     "ICMS60(orig=0 CST=60 pRedBCEfet=0.0000 vBCEfet=0.00 pICMSEfet=0.0000 vICMSEfet=0.00)", "",
     TEsquemas::Ambos},
    {"60 com a 906 de homologação numa nota de produção", 4.00, kNormal,
     [](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cst60;
       // Only the environment differs from the row above, and that is enough to leave the
       // effective fields out.
       n.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
       n.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
       o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
     },
     "ICMS60(orig=0 CST=60)", "", TEsquemas::Ambos},
    {"60 com a 906 numa venda a contribuinte", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cst60;
       // Even fgtSempre writes nothing here, because the note is not marked as a sale to a final
       // consumer.
       o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
     },
     "ICMS60(orig=0 CST=60)", "", TEsquemas::Ambos},
    {"60 antes de 2.00", 1.10, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst60;
       // Layout 1.10 takes the amounts from vBCST and vICMSST under those names. The 5 in vBCSTRet
       // is there to show that it is ignored.
       i.vBCST = C(100);
       i.vICMSST = C(18);
       i.vBCSTRet = C(5);
     },
     "ICMS60(orig=0 CST=60 vBCST=100.00 vICMSST=18.00)", "", TEsquemas::Nenhum},
    {"70 em 3.00: desonerado", 3.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst70;
       Reducao(i);
       i.vBCST = C(140);
       i.pICMSST = C(18);
       // 18 percent of 140 is 25.20; less the own 16.20 it leaves 9. Unlike CST 20, the relief set
       // by Deson is written already in layout 3.00.
       i.vICMSST = C(9);
       Deson(i);
     },
     "ICMS70(orig=0 CST=70 modBC=3 pRedBC=10.00 vBC=90.00 pICMS=18.00 vICMS=16.20 modBCST=0 vBCST=140.00 "
     "pICMSST=18.00 vICMSST=9.00 vICMSDeson=1.80 motDesICMS=9)",
     "", TEsquemas::Nenhum},
    {"70 completo em 4.00", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst70;
       Reducao(i);
       // Unlike ICMS00, this element does carry the FCP base: 2 percent of 90 is 1.80. The relief
       // of the own tax precedes that of the substitution, whatever the order of assignment here.
       i.vBCFCP = C(90);
       i.pFCP = C(2);
       i.vFCP = C(1.8);
       ST(i);
       FCPST(i);
       Deson(i);
       i.vICMSSTDeson = C(1);
       i.motDesICMSST = TdfeMotivoDesoneracaoICMS::mdiOutros;
     },
     "ICMS70(orig=0 CST=70 modBC=3 pRedBC=10.0000 vBC=90.00 pICMS=18.0000 vICMS=16.20 vBCFCP=90.00 pFCP=2.0000 "
     "vFCP=1.80 modBCST=4 pMVAST=40.0000 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 vBCFCPST=140.00 "
     "pFCPST=2.0000 vFCPST=2.80 vICMSDeson=1.80 motDesICMS=9 vICMSSTDeson=1.00 motDesICMSST=9)",
     "", TEsquemas::Ambos},
    {"90 só com ST: pMVAST com 2 decimais", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst90;
       // The substitution amounts alone bring in that group, and the own ICMS stays out. In ICMS90
       // pMVAST has 2 decimals even in 4.00, while pICMSST next to it has 4.
       i.pMVAST = C(40);
       i.vICMSST = C(10);
     },
     "ICMS90(orig=0 CST=90 modBCST=0 pMVAST=40.00 vBCST=0.00 pICMSST=0.0000 vICMSST=10.00)", "",
     TEsquemas::Ambos},
    {"Part 90 só com ST", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cstPart90;
       // As with CST 90, only the substitution part is written, but pBCOp and UFST always close
       // ICMSPart, here with pBCOp at zero.
       i.vICMSST = C(10);
       i.UFST = "MG";
     },
     "ICMSPart(orig=0 CST=90 modBCST=0 vBCST=0.00 pICMSST=0.0000 vICMSST=10.00 pBCOp=0.0000 UFST=MG)", "",
     TEsquemas::Nenhum},
    {"90 completo", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst90;
       // ICMS90 puts vBC before pRedBC, the reverse of ICMS70, so the expected texts of the two
       // cannot be copied from one another.
       Reducao(i);
       i.vBCFCP = C(90);
       i.pFCP = C(2);
       i.vFCP = C(1.8);
       ST(i);
       FCPST(i);
       Deson(i);
       i.vICMSSTDeson = C(1);
       i.motDesICMSST = TdfeMotivoDesoneracaoICMS::mdiOutros;
     },
     "ICMS90(orig=0 CST=90 modBC=3 vBC=90.00 pRedBC=10.0000 pICMS=18.0000 vICMS=16.20 vBCFCP=90.00 "
     "pFCP=2.0000 vFCP=1.80 modBCST=4 pMVAST=40.00 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 vBCFCPST=140.00 "
     "pFCPST=2.0000 vFCPST=2.80 vICMSDeson=1.80 motDesICMS=9 vICMSSTDeson=1.00 motDesICMSST=9)",
     "", TEsquemas::Ambos},
    {"repasse 41", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // The transfer value of CST 41 selects the element ICMSST, not the ICMS40 used for the
       // ordinary CST 41.
       i.CST = TCSTIcms::cstRep41;
       Repasse(i);
     },
     "ICMSST(orig=0 CST=41 vBCSTRet=100.00 vICMSSTRet=18.00 vBCSTDest=100.00 vICMSSTDest=12.00)", "",
     TEsquemas::Ambos},
    {"repasse 60 em 3.10: ICMS60 com os campos do repasse", 3.10, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // In 3.10 this situation is written as ICMS60 with the destination fields added; from the
       // next row on, 4.00 uses ICMSST.
       i.CST = TCSTIcms::cstRep60;
       Repasse(i);
     },
     "ICMS60(orig=0 CST=60 vBCSTRet=100.00 vICMSSTRet=18.00 vBCSTDest=100.00 vICMSSTDest=12.00)", "",
     TEsquemas::Nenhum},
    {"repasse 60 em 4.00 com FCP retido e a 938", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cstRep60;
       Repasse(i);
       i.vBCFCPSTRet = C(100);
       i.pFCPSTRet = C(2);
       i.vFCPSTRet = C(2);
       // Forces pST and vICMSSubstituto as zeros between the retained amounts that Repasse does
       // set. The option limited to the test environment suffices because the note is not a
       // production one.
       o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteHomologacao;
     },
     "ICMSST(orig=0 CST=60 vBCSTRet=100.00 pST=0.0000 vICMSSubstituto=0.00 vICMSSTRet=18.00 vBCFCPSTRet=100.00 "
     "pFCPSTRet=2.0000 vFCPSTRet=2.00 vBCSTDest=100.00 vICMSSTDest=12.00)",
     "", TEsquemas::Ambos},
    {"repasse em 3.10 com a 906: efetivo em qualquer versão", 3.10, kNormal,
     [](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CST = TCSTIcms::cstRep41;
       Repasse(i);
       // Together with the option below, this adds the effective fields to ICMSST in layout 3.10
       // as well, after the destination amounts.
       n.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
       o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
     },
     "ICMSST(orig=0 CST=41 vBCSTRet=100.00 vICMSSTRet=18.00 vBCSTDest=100.00 vICMSSTDest=12.00 "
     "pRedBCEfet=0.0000 vBCEfet=0.00 pICMSEfet=0.0000 vICMSEfet=0.00)",
     "", TEsquemas::Nenhum},
    {"02 de emitente do Simples", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst02;
       // A CSOSN is set too, to show that a single-phase CST wins over it for a Simples issuer.
       // The tax is a fixed amount per unit: 100 at 1.20 gives 120.
       i.CSOSN = TCSOSNIcms::csosn101;
       i.qBCMono = C(100);
       i.adRemICMS = C(1.2);
       i.vICMSMono = C(120);
     },
     "ICMS02(orig=0 CST=02 qBCMono=100.0000 adRemICMS=1.2000 vICMSMono=120.00)", "", TEsquemas::Ambos},
    {"15 sem quantidade: sem redução do ad rem", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst15;
       // Set without any quantity, the reduction must not appear; the quantity, rate and amount
       // fields are written as zeros all the same.
       i.pRedAdRem = C(10);
     },
     "ICMS15(orig=0 CST=15 qBCMono=0.0000 adRemICMS=0.0000 vICMSMono=0.00 qBCMonoReten=0.0000 "
     "adRemICMSReten=0.0000 vICMSMonoReten=0.00)",
     "", TEsquemas::Ambos},
    {"15 com redução do ad rem", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst15;
       i.qBCMono = C(100);
       i.adRemICMS = C(1.2);
       i.vICMSMono = C(120);
       // The retained part is counted separately: 50 at 1.20 gives 60. With quantities present the
       // reduction of 10 is written, with 2 decimals, followed by its motive.
       i.qBCMonoReten = C(50);
       i.adRemICMSReten = C(1.2);
       i.vICMSMonoReten = C(60);
       i.pRedAdRem = C(10);
       i.motRedAdRem = TmotRedAdRem::motOutros;
     },
     "ICMS15(orig=0 CST=15 qBCMono=100.0000 adRemICMS=1.2000 vICMSMono=120.00 qBCMonoReten=50.0000 "
     "adRemICMSReten=1.2000 vICMSMonoReten=60.00 pRedAdRem=10.00 motRedAdRem=9)",
     "", TEsquemas::Ambos},
    {"53 diferido", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst53;
       i.qBCMono = C(100);
       i.adRemICMS = C(1.2);
       // The operation's tax is 120; half of it is deferred, which leaves 60 in vICMSMono, written
       // last.
       i.vICMSMonoOp = C(120);
       i.pDif = C(50);
       i.vICMSMonoDif = C(60);
       i.vICMSMono = C(60);
     },
     "ICMS53(orig=0 CST=53 qBCMono=100.0000 adRemICMS=1.2000 vICMSMonoOp=120.00 pDif=50.0000 vICMSMonoDif=60.00 "
     "vICMSMono=60.00)",
     "", TEsquemas::Ambos},
    {"61 retido anteriormente", 4.00, kNormal,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst61;
       i.qBCMonoRet = C(100);
       i.adRemICMSRet = C(1.2);
       i.vICMSMonoRet = C(120);
     },
     "ICMS61(orig=0 CST=61 qBCMonoRet=100.0000 adRemICMSRet=1.2000 vICMSMonoRet=120.00)", "", TEsquemas::Ambos},
    {"Simples 101", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn101;
       i.pCredSN = C(2.5);
       i.vCredICMSSN = C(2.5);
     },
     "ICMSSN101(orig=0 CSOSN=101 pCredSN=2.5000 vCredICMSSN=2.50)", "", TEsquemas::Ambos},
    {"Simples 101 sem origem", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn101;
       // CSOSN 101 writes an empty orig and raises an alert when the origin is missing; the next
       // row shows that 102 drops the field without any alert.
       i.orig = TOrigemMercadoria::oeVazio;
     },
     "ICMSSN101(orig= CSOSN=101 pCredSN=0.0000 vCredICMSSN=0.00)",
     "ID:N11/orig(Origem da mercadoria) - Nenhum valor informado.", TEsquemas::Nenhum},
    {"Simples 102 sem origem", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn102;
       i.orig = TOrigemMercadoria::oeVazio;
     },
     "ICMSSN102(CSOSN=102)", "", TEsquemas::Nenhum},
    {"Simples 400 de MEI", 4.00, TdfeCRT::crtMEI,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CSOSN = TCSOSNIcms::csosn400; },
     "ICMSSN102(orig=0 CSOSN=400)", "", TEsquemas::SoPL010},
    {"Simples 201", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // ICMSSN201 carries substitution, its FCP and then the credit of the Simples. The row for
       // 203 uses the element ICMSSN202 and has no credit.
       i.CSOSN = TCSOSNIcms::csosn201;
       ST(i);
       FCPST(i);
       i.pCredSN = C(2.5);
       i.vCredICMSSN = C(2.5);
     },
     "ICMSSN201(orig=0 CSOSN=201 modBCST=4 pMVAST=40.0000 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 "
     "vBCFCPST=140.00 pFCPST=2.0000 vFCPST=2.80 pCredSN=2.5000 vCredICMSSN=2.50)",
     "", TEsquemas::Ambos},
    {"Simples 203", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn203;
       ST(i);
     },
     "ICMSSN202(orig=0 CSOSN=203 modBCST=4 pMVAST=40.0000 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20)", "",
     TEsquemas::Ambos},
    {"Simples 500 retido e efetivo", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       // The name does not start with "60", so Esperado wraps kRetido in ICMSSN500.
       i.CSOSN = TCSOSNIcms::csosn500;
       Retido(i);
     },
     nullptr, "", TEsquemas::Ambos},
    {"Simples 500 com a 906", 4.00, kSimples,
     [](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
       i.CSOSN = TCSOSNIcms::csosn500;
       n.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
       o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
     },
     "ICMSSN500(orig=0 CSOSN=500 pRedBCEfet=0.0000 vBCEfet=0.00 pICMSEfet=0.0000 vICMSEfet=0.00)", "",
     TEsquemas::Ambos},
    {"Simples 900 sem crédito", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn900;
       Proprio(i);
       // The credit amount without its percentage is not enough to bring in the credit fields, so
       // it must not appear.
       i.vCredICMSSN = C(1);
     },
     "ICMSSN900(orig=0 CSOSN=900 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00)", "", TEsquemas::Ambos},
    {"Simples 900 completo", 4.00, kSimples,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CSOSN = TCSOSNIcms::csosn900;
       // The base precedes its reduction as in ICMS90, but pMVAST has 4 decimals here.
       Reducao(i);
       ST(i);
       FCPST(i);
       i.pCredSN = C(2.5);
       i.vCredICMSSN = C(2.5);
     },
     "ICMSSN900(orig=0 CSOSN=900 modBC=3 vBC=90.00 pRedBC=10.0000 pICMS=18.0000 vICMS=16.20 modBCST=4 "
     "pMVAST=40.0000 vBCST=140.00 pICMSST=18.0000 vICMSST=7.20 vBCFCPST=140.00 pFCPST=2.0000 vFCPST=2.80 "
     "pCredSN=2.5000 vCredICMSSN=2.50)",
     "", TEsquemas::Ambos},
    {"excesso de receita segue o regime normal", 4.00, TdfeCRT::crtSimplesExcessoReceita,
     [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
       i.CST = TCSTIcms::cst00;
       // Set to show that this regime, although named after the Simples, goes by CST and ignores
       // the CSOSN.
       i.CSOSN = TCSOSNIcms::csosn102;
       Proprio(i);
     },
     "ICMS00(orig=0 CST=00 modBC=3 vBC=100.00 pICMS=18.0000 vICMS=18.00)", "", TEsquemas::Ambos},
    {"CST vazio", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cstVazio; },
     "ICMS(orig=0 CST=)", "ID:N12/CST(Código da situação tributária) - Nenhum valor informado.",
     TEsquemas::Nenhum},
    {"CSOSN vazio", 4.00, kSimples, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CSOSN = TCSOSNIcms::csosnVazio; },
     "ICMSSN(orig=0 CSOSN=)", "ID:N12a/CSOSN(Código de Situação da Operação – Simples Nacional) - Nenhum valor informado.",
     TEsquemas::Nenhum},
    {"80", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst80; },
     "ICMS80(orig=0 CST=80)", "", TEsquemas::Nenhum},
    {"81", 4.00, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = TCSTIcms::cst81; },
     "ICMS81(orig=0 CST=81)", "", TEsquemas::Nenhum},
};

// Rows whose expected text is too long for the table.
std::string Esperado(const TCasoICMS& caso) {
  // A row with its own text wins. Of the rows with a null text, a name that starts with "60" gets
  // ICMS60 and any other gets ICMSSN500, so a new null row for another element needs a branch
  // here.
  if (caso.Esperado) return caso.Esperado;
  if (std::string(caso.Nome).starts_with("60")) return std::string("ICMS60(orig=0 CST=60 ") + kRetido + ")";
  return std::string("ICMSSN500(orig=0 CSOSN=500 ") + kRetido + ")";
}

// The group is emptied first, so that the base note's ICMS cannot leak into a row and only what
// Preparar sets is tested. opcoes is an output as well: the caller must hand it to the writer
// after this call. The note's totals stay as in the base note.
TNFe NotaDoCaso(const TCasoICMS& caso, TNFeXmlWriterOptions& opcoes) {
  TNFe nota = teste::NotaCompleta(caso.Versao);
  nota.Emit.CRT = caso.CRT;
  TICMS& icms = nota.Det.Items(0)->Imposto.ICMS;
  icms = TICMS();
  caso.Preparar(nota, icms, opcoes);
  return nota;
}

// Compares the group's only child with the row's text, so a missing, extra or misplaced field, or
// a wrong number of decimals, fails the row.
TEST(NFeXmlWriterICMSTest, CadaSituacaoEscreveOsSeusCamposNaOrdem) {
  for (const TCasoICMS& caso : kCasosICMS) {
    SCOPED_TRACE(caso.Nome);
    // Created anew for each row, so that a forced option does not carry over to the next.
    TNFeXmlWriterOptions opcoes;
    TNFe nota = NotaDoCaso(caso, opcoes);
    TNFeXmlWriter w(nota);
    w.SetOpcoes(opcoes);
    // The run sets the layout's decimal switch; the group is then written again on its own.
    w.GerarXml();
    // Drops the alerts of the full run, so that the check below sees only those raised by writing
    // the group of item 0 again.
    w.ListaDeAlertas.clear();
    auto icms = w.GerarGrupoICMS(0);
    ASSERT_TRUE(icms);
    EXPECT_EQ(icms->Name(), "ICMS");
    // Stops the test unless there is exactly one child, since the next line reads the first.
    ASSERT_EQ(icms->Childrens().Count(), 1);
    EXPECT_EQ(Resumo(icms->Childrens()[0]), Esperado(caso));
    if (*caso.Alerta) {
      EXPECT_NE(teste::Alertas(w).find(caso.Alerta), std::string::npos) << teste::Alertas(w);
    } else {
      EXPECT_EQ(teste::Alertas(w), "");
    }
  }
}

// The whole note of each row passes the official schemas of its layout.
TEST(NFeXmlWriterICMSTest, ANotaDeCadaSituacaoValidaNoSchema) {
  for (const TCasoICMS& caso : kCasosICMS) {
    // Rows marked Nenhum have no schema to pass here; their group is still compared by the test
    // above.
    if (caso.Esquemas == TEsquemas::Nenhum) continue;
    SCOPED_TRACE(caso.Nome);
    TNFeXmlWriterOptions opcoes;
    TNFe nota = NotaDoCaso(caso, opcoes);
    TNFeXmlWriter w(nota);
    w.SetOpcoes(opcoes);
    w.GerarXml();
    const std::string xml = w.Document().Xml();
    EXPECT_EQ(teste::ErrosDeSchema(xml, teste::Esquema(teste::kPL010, caso.Versao)), "") << xml;
    // The newer schema set was checked for both remaining kinds of row; the older one applies only
    // to Ambos.
    if (caso.Esquemas == TEsquemas::Ambos) {
      EXPECT_EQ(teste::ErrosDeSchema(xml, teste::Esquema(teste::kPL009, caso.Versao)), "");
    }
  }
}

// Every percentage goes with 4 decimals from layout 3.10 on and 2 before, except the two that
// the layout always had with 2.
TEST(NFeXmlWriterICMSTest, PercentuaisPelaVersao) {
  // The rows 3.00 and 3.10 sit on the two sides of the change from 2 to 4 decimals.
  struct {
    double Versao;
    const char* pICMS;
  } versoes[] = {{2.00, "18.00"}, {3.00, "18.00"}, {3.10, "18.0000"}, {4.00, "18.0000"}};
  for (const auto& v : versoes) {
    SCOPED_TRACE(v.Versao);
    TNFe nota = teste::NotaCompleta(v.Versao);
    TICMS& i = nota.Det.Items(0)->Imposto.ICMS;
    // ICMSPart is used because it can hold all three percentages looked up below. pRedBC needs a
    // value other than zero, or the element would omit it.
    i.CST = TCSTIcms::cstPart10;
    i.pRedBC = C(10);
    i.pICMS = C(18);
    i.pMVAST = C(40);
    i.UFST = "MG";
    TNFeXmlWriter w(nota);
    w.GerarXml();
    auto icms = w.GerarGrupoICMS(0);
    EXPECT_EQ(teste::Procurar(icms.get(), "pICMS")->Content(), v.pICMS);
    // Stays at 2 decimals in every version within ICMSPart, although elements such as ICMS20 write
    // the same field with 4 in layout 4.00.
    EXPECT_EQ(teste::Procurar(icms.get(), "pRedBC")->Content(), "10.00");
    // The comparison with 3.10 is exact, because the table holds the same literal, so that version
    // falls on the side of 4 decimals.
    EXPECT_EQ(teste::Procurar(icms.get(), "pMVAST")->Content(), std::string("40") + (v.Versao >= 3.10 ? ".0000" : ".00"));
  }
}

}  // namespace
}  // namespace tarvo::nfe
