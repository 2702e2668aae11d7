/*
 * Checks the XML that TNFeXmlWriter produces for the tax and observation groups of one item,
 * together with the alerts it raises on the way. A table pairs a change to a complete sample note
 * with the summary text and the alert expected, and one loop runs it: change the note, run the
 * whole writer, empty the alerts, then call one group method again on item 0. Separate tests cover
 * what the table cannot show: values written back into the note, attribute contents, and a group
 * method that fills a list. The last test validates whole documents against two schema sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::C;
using teste::Resumo;
using TGrupo = TNFeXmlWriter::TNoXml (TNFeXmlWriter::*)(int);

// One row of the table. Versao and Modelo choose the sample note, Preparar then changes that note,
// its first item or the options, and Grupo is the writer method whose result is compared. Since
// Preparar is a plain function pointer, the lambdas in the table cannot capture anything.
struct TCasoImposto {
  const char* Nome;
  double Versao;
  int Modelo;
  // A pointer to a member of the writer taking the item's index, so methods that share this
  // signature can share the loop. GerarCredPresumido fills a list instead and has its own test.
  TGrupo Grupo;
  void (*Preparar)(TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions& o);
  // The summary shows elements as name=value with children in brackets, in document order, so a
  // row also fixes the order of tags and the number of decimal places. A group that is left out is
  // expected as "(nada)". Attributes do not show up in it.
  const char* Esperado;
  const char* Alerta;  // a text the alerts must hold; empty: no alert at all
};

// Values that a row does not set come from the sample note, which is why some expected texts hold
// figures absent from the lambda. Rows that need an empty tax group assign a fresh object first.
const TCasoImposto kCasosImposto[] = {
    // IPI
    {"IPI nunca numa NFC-e", 4.00, 65, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // The code and the value would be enough to write the group in model 55; model 65 alone
       // suppresses it here.
       d.Imposto.IPI.CST = TdfeCstIpi::ipi50;
       d.Imposto.IPI.vIPI = C(10);
     },
     "(nada)", ""},
    {"IPI não tributado sem a opção", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
       d.Imposto.IPI.CST = TdfeCstIpi::ipi52;
       // The next row leaves this option untouched and gets the group, so the default is on and
       // only an explicit false drops the untaxed form.
       o.GerarTagIPIparaNaoTributado = false;
     },
     "(nada)", ""},
    {"IPI não tributado com a opção", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.IPI.CST = TdfeCstIpi::ipi52; },
     "IPI(cEnq=999 IPINT(CST=52))", ""},
    {"IPI 00 sem enquadramento nem valores", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.IPI = TIPI(); }, "(nada)", ""},
    {"IPI 50 sem valores", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // The fresh object clears the sample's figures. The row above stops there and gets no
       // group; adding code 50 alone is enough for a complete IPITrib with zeros in it.
       d.Imposto.IPI = TIPI();
       d.Imposto.IPI.CST = TdfeCstIpi::ipi50;
     },
     "IPI(cEnq=999 IPITrib(CST=50 vBC=0.00 pIPI=0.0000 vIPI=0.00))", ""},
    {"IPI por alíquota e por unidade: alerta e a unidade vence", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // Both ways of stating the tax are filled: base 100 at 10 percent, and 5 units at 2, each
       // giving 10. The quantity pair is written, vBC and pIPI vanish from the output, and the
       // alert reports the conflict without stopping the group.
       TIPI& ipi = d.Imposto.IPI;
       ipi.CST = TdfeCstIpi::ipi50;
       ipi.cEnq = "101";
       ipi.vBC = C(100);
       ipi.pIPI = C(10);
       ipi.qUnid = C(5);
       ipi.vUnid = C(2);
       ipi.vIPI = C(10);
     },
     "IPI(cEnq=101 IPITrib(CST=50 qUnid=5.0000 vUnid=2.0000 vIPI=10.00))",
     "ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG "
     "<qUnid> e <vUnid>."},
    {"IPI em 3.10 começa pela classe de enquadramento", 3.10, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       TIPI& ipi = d.Imposto.IPI;
       ipi.CST = TdfeCstIpi::ipi99;
       // In 3.10 clEnq leads the group, followed by the seal fields and then cEnq. The 4.00 row
       // below sets the same clEnq and expects it to be dropped.
       ipi.clEnq = "A1";
       ipi.cSelo = "SELO1";
       ipi.qSelo = 3;
       ipi.vBC = C(100);
       ipi.pIPI = C(10);
       ipi.vIPI = C(10);
     },
     "IPI(clEnq=A1 cSelo=SELO1 qSelo=3 cEnq=999 IPITrib(CST=99 vBC=100.00 pIPI=10.0000 vIPI=10.00))", ""},
    {"IPI em 4.00 sem a classe", 4.00, 55, &TNFeXmlWriter::GerarIPI,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       d.Imposto.IPI.CST = TdfeCstIpi::ipi53;
       d.Imposto.IPI.clEnq = "A1";
     },
     "IPI(cEnq=999 IPINT(CST=53))", ""},
    // II
    {"II de importação sem valores", 4.00, 55, &TNFeXmlWriter::GerarII,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Prod.CFOP = "3102"; },
     "II(vBC=0.00 vDespAdu=0.00 vII=0.00 vIOF=0.00)", ""},
    {"II de venda interna sem valores", 4.00, 55, &TNFeXmlWriter::GerarII,
     [](TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&) {}, "(nada)", ""},
    {"II com IOF", 4.00, 55, &TNFeXmlWriter::GerarII,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.II.vIOF = C(3); },
     "II(vBC=0.00 vDespAdu=0.00 vII=0.00 vIOF=3.00)", ""},
    // PIS and COFINS
    {"PIS 01 sem valores numa NFC-e", 4.00, 65, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.PIS = TPIS(); }, "(nada)", ""},
    {"PIS 07 numa NFC-e", 4.00, 65, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // A fresh TPIS carries code 01 and zeros, which a model 65 note omits altogether. Code 07
       // is written for the same model even without values, so the omission depends on the code
       // and not just on the zeros.
       d.Imposto.PIS = TPIS();
       d.Imposto.PIS.CST = TCSTPis::pis07;
     },
     "PIS(PISNT(CST=07))", ""},
    {"PIS 01 sem valores numa NF-e", 4.00, 55, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.PIS = TPIS(); },
     "PIS(PISAliq(CST=01 vBC=0.00 pPIS=0.0000 vPIS=0.00))", ""},
    {"PIS 03 por quantidade", 4.00, 55, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       d.Imposto.PIS = TPIS();
       d.Imposto.PIS.CST = TCSTPis::pis03;
       // Code 03 takes the quantity form: 10 units at 0.5 make the 5.00 in vPIS.
       d.Imposto.PIS.qBCProd = C(10);
       d.Imposto.PIS.vAliqProd = C(0.5);
       d.Imposto.PIS.vPIS = C(5);
     },
     "PIS(PISQtde(CST=03 qBCProd=10.0000 vAliqProd=0.5000 vPIS=5.00))", ""},
    {"PIS 99 só por quantidade", 4.00, 55, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // Clearing the sample's base and rate matters here. Code 99 accepts either form, and a
       // leftover vBC would raise the conflict alert that the next row looks for.
       d.Imposto.PIS = TPIS();
       d.Imposto.PIS.CST = TCSTPis::pis99;
       d.Imposto.PIS.qBCProd = C(10);
       d.Imposto.PIS.vAliqProd = C(0.5);
       d.Imposto.PIS.vPIS = C(5);
     },
     "PIS(PISOutr(CST=99 qBCProd=10.0000 vAliqProd=0.5000 vPIS=5.00))", ""},
    {"PIS 99 por alíquota e por quantidade", 4.00, 55, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       d.Imposto.PIS = TPIS();
       d.Imposto.PIS.CST = TCSTPis::pis99;
       // A base without a rate already counts as the rate form, so it clashes with the quantity.
       // vPIS stays 0.00 although 10 times 0.5 is 5: the writer copies the amount from the note
       // and does not calculate it.
       d.Imposto.PIS.vBC = C(100);
       d.Imposto.PIS.qBCProd = C(10);
       d.Imposto.PIS.vAliqProd = C(0.5);
     },
     "PIS(PISOutr(CST=99 qBCProd=10.0000 vAliqProd=0.5000 vPIS=0.00))",
     "ID:Q05/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com "
     "as TAG <qBCProd> e <vAliqProd>."},
    {"PIS 49 por alíquota em 2.00", 2.00, 55, &TNFeXmlWriter::GerarPIS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.PIS.CST = TCSTPis::pis49; },
     "PIS(PISOutr(CST=49 vBC=100.00 pPIS=1.65 vPIS=1.65))", ""},
    {"COFINS 99 por alíquota e por quantidade", 4.00, 55, &TNFeXmlWriter::GerarCOFINS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // COFINS is not reset here, so the sample's base of 100 and rate of 7.6 are still present
       // and cause the alert. The expected vCOFINS=7.60 is the sample's amount too, not 10 times
       // 0.5.
       d.Imposto.COFINS.CST = TCSTCofins::cof99;
       d.Imposto.COFINS.qBCProd = C(10);
       d.Imposto.COFINS.vAliqProd = C(0.5);
     },
     "COFINS(COFINSOutr(CST=99 qBCProd=10.0000 vAliqProd=0.5000 vCOFINS=7.60))",
     "ID:S05/COFINSOutr(Grupo PIS outras operações) - As TAG <vBC> e <pCOFINS> não podem ser informadas em "
     "conjunto com as TAG <qBCProd> e <vAliqProd>."},
    {"COFINS 02", 4.00, 55, &TNFeXmlWriter::GerarCOFINS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.COFINS.CST = TCSTCofins::cof02; },
     "COFINS(COFINSAliq(CST=02 vBC=100.00 pCOFINS=7.6000 vCOFINS=7.60))", ""},
    {"COFINS 06 numa NFC-e", 4.00, 65, &TNFeXmlWriter::GerarCOFINS,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // Code 06 has its own element without amounts, and it is written for model 65 even when the
       // group holds nothing else.
       d.Imposto.COFINS = TCOFINS();
       d.Imposto.COFINS.CST = TCSTCofins::cof06;
     },
     "COFINS(COFINSNT(CST=06))", ""},
    {"PIS ST por alíquota somando em 4.00", 4.00, 55, &TNFeXmlWriter::GerarPISST,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       d.Imposto.PISST.vBc = C(100);
       d.Imposto.PISST.pPis = C(1.65);
       d.Imposto.PISST.vPIS = C(1.65);
       // The indicator is written in 4.00 as 1. The 3.10 row below has identical data and must
       // lose only this element. The row after that sets vPIS alone, which is not enough to open
       // the group.
       d.Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
     },
     "PISST(vBC=100.00 pPIS=1.6500 vPIS=1.65 indSomaPISST=1)", ""},
    {"PIS ST por alíquota em 3.10: sem o indicador", 3.10, 55, &TNFeXmlWriter::GerarPISST,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       d.Imposto.PISST.vBc = C(100);
       d.Imposto.PISST.pPis = C(1.65);
       d.Imposto.PISST.vPIS = C(1.65);
       d.Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
     },
     "PISST(vBC=100.00 pPIS=1.6500 vPIS=1.65)", ""},
    {"PIS ST só com o valor", 4.00, 55, &TNFeXmlWriter::GerarPISST,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.PISST.vPIS = C(1.65); }, "(nada)", ""},
    {"PIS ST pelas duas formas: a quantidade", 4.00, 55, &TNFeXmlWriter::GerarPISST,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // vBc is set without pPis, and that is enough to conflict with the quantity. As in PIS, the
       // quantity form is the one written.
       d.Imposto.PISST.vBc = C(100);
       d.Imposto.PISST.qBCProd = C(10);
       d.Imposto.PISST.vAliqProd = C(0.5);
       d.Imposto.PISST.vPIS = C(5);
     },
     "PISST(qBCProd=10.0000 vAliqProd=0.5000 vPIS=5.00)",
     "ID:R01/PISST(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com "
     "as TAG <qBCProd> e <vAliqProd>."},
    {"COFINS ST pelas duas formas", 4.00, 55, &TNFeXmlWriter::GerarCOFINSST,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // The mirror of the row above: here the rate is set without a base, and the quantity
       // without a unit value. The conflict is still reported, and the unset vAliqProd comes out
       // as 0.0000.
       d.Imposto.COFINSST.pCOFINS = C(7.6);
       d.Imposto.COFINSST.qBCProd = C(10);
       d.Imposto.COFINSST.vCOFINS = C(5);
       d.Imposto.COFINSST.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTNaoCompoe;
     },
     "COFINSST(qBCProd=10.0000 vAliqProd=0.0000 vCOFINS=5.00 indSomaCOFINSST=0)",
     "ID:T01/COFINSST(Grupo de COFINS Substituição Tributária) - As TAG <vBC> e <pCOFINS> não podem ser "
     "informadas em conjunto com as TAG <qBCProd> e <vAliqProd>."},
    // ISSQN
    {"ISSQN em 4.00", 4.00, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // Fills the full 4.00 layout so that the expected text fixes its order. Compare the rows
       // for 2.00 and 3.00, which write vAliq with two decimal places instead of four and stop
       // much earlier.
       TISSQN& s = d.Imposto.ISSQN;
       s.vBC = C(100);
       s.vAliq = C(5);
       s.vISSQN = C(5);
       s.cMunFG = 3550308;
       s.cListServ = "01.07";
       s.vDeducao = C(1);
       s.vISSRet = C(2);
       s.indISS = TdfeindISS::iiExigivel;
       s.cServico = "0107";
       s.cMun = 3550308;
       s.cPais = 1058;
       s.nProcesso = "123";
       s.indIncentivo = TindIncentivo::iiNao;
     },
     "ISSQN(vBC=100.00 vAliq=5.0000 vISSQN=5.00 cMunFG=3550308 cListServ=01.07 vDeducao=1.00 vISSRet=2.00 "
     "indISS=1 cServico=0107 cMun=3550308 cPais=1058 nProcesso=123 indIncentivo=2)",
     ""},
    {"ISSQN em 2.00 com a situação", 2.00, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       TISSQN& s = d.Imposto.ISSQN;
       s.vBC = C(100);
       s.cMunFG = 3550308;
       s.cListServ = "107";
       // cSitTrib belongs to the 2.00 layout and is written as N. vDeducao is set as well but must
       // not appear in this version.
       s.cSitTrib = TdfeISSQNcSitTrib::ISSQNcSitTribNORMAL;
       s.vDeducao = C(1);
     },
     "ISSQN(vBC=100.00 vAliq=0.00 vISSQN=0.00 cMunFG=3550308 cListServ=107 cSitTrib=N)", ""},
    {"ISSQN em 3.00: sem situação nem os campos de 3.10", 3.00, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       TISSQN& s = d.Imposto.ISSQN;
       s.vBC = C(100);
       s.cMunFG = 3550308;
       s.cListServ = "107";
       // The same data as the 2.00 row. In 3.00 the situation is gone and the deduction is still
       // not written, so this version gets the shortest form of the group.
       s.cSitTrib = TdfeISSQNcSitTrib::ISSQNcSitTribNORMAL;
       s.vDeducao = C(1);
     },
     "ISSQN(vBC=100.00 vAliq=0.00 vISSQN=0.00 cMunFG=3550308 cListServ=107)", ""},
    {"ISSQN: item da lista e município inválidos", 3.10, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
       TISSQN& s = d.Imposto.ISSQN;
       // Differs from the accepted 3550308 in the last digit only. Together with a list item that
       // fails validation it gives two alerts, yet both values are still written as they stand.
       // indISS=1 and indIncentivo=1 in the expected text are the defaults of the model.
       s.cMunFG = 3550309;
       s.cListServ = "99.99";
       o.ValidarListaServicos = true;
     },
     "ISSQN(vBC=0.00 vAliq=0.0000 vISSQN=0.00 cMunFG=3550309 cListServ=99.99 indISS=1 indIncentivo=1)",
     "ID:U05/cMunFG(Código do Município FG) - Conteúdo inválido.\nTAG:%TAGNIVEL% ID:U06/cListServ(Lista Prestação de "
     "Serviços) - Conteúdo inválido."},
    {"ISSQN: item 01.07 da lista", 3.10, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
       d.Imposto.ISSQN.cMunFG = 3550308;
       d.Imposto.ISSQN.cListServ = "01.07";
       // The counterpart of the row above: with the same check switched on, a known list item and
       // municipality raise no alert.
       o.ValidarListaServicos = true;
     },
     "ISSQN(vBC=0.00 vAliq=0.0000 vISSQN=0.00 cMunFG=3550308 cListServ=01.07 indISS=1 indIncentivo=1)", ""},
    {"ISSQN sem nada", 4.00, 55, &TNFeXmlWriter::GerarISSQN,
     [](TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&) {}, "(nada)", ""},
    // ICMSUFDest, impostoDevol, obsItem
    {"ICMSUFDest em 4.00", 4.00, 55, &TNFeXmlWriter::GerarICMSUFDest,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // The figures fit together: 18 less 12 percent of 100 is the 6.00 in vICMSUFDest.
       // pICMSInter has two decimal places while the other rates have four, and the unset
       // vICMSUFRemet is written as zero. The 3.10 row below sets vBCFCPUFDest and expects it to
       // be left out.
       TICMSUFDest& u = d.Imposto.ICMSUFDest;
       u.vBCUFDest = C(100);
       u.vBCFCPUFDest = C(100);
       u.pFCPUFDest = C(2);
       u.pICMSUFDest = C(18);
       u.pICMSInter = C(12);
       u.pICMSInterPart = C(100);
       u.vFCPUFDest = C(2);
       u.vICMSUFDest = C(6);
     },
     "ICMSUFDest(vBCUFDest=100.00 vBCFCPUFDest=100.00 pFCPUFDest=2.0000 pICMSUFDest=18.0000 pICMSInter=12.00 "
     "pICMSInterPart=100.0000 vFCPUFDest=2.00 vICMSUFDest=6.00 vICMSUFRemet=0.00)",
     ""},
    {"ICMSUFDest em 3.10", 3.10, 55, &TNFeXmlWriter::GerarICMSUFDest,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.ICMSUFDest.vBCFCPUFDest = C(100); },
     "ICMSUFDest(vBCUFDest=0.00 pFCPUFDest=0.0000 pICMSUFDest=0.0000 pICMSInter=0.00 pICMSInterPart=0.0000 "
     "vFCPUFDest=0.00 vICMSUFDest=0.00 vICMSUFRemet=0.00)",
     ""},
    {"impostoDevol", 4.00, 55, &TNFeXmlWriter::GerarImpostoDevol,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // These two fields sit on the item itself, not under Imposto, and the amount is nested one
       // level deeper in an IPI element.
       d.pDevol = C(100);
       d.vIPIDevol = C(10);
     },
     "impostoDevol(pDevol=100.00 IPI(vIPIDevol=10.00))", ""},
    {"obsItem só do fisco", 4.00, 55, &TNFeXmlWriter::GerarObsItem,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // A field name without text does not produce an obsCont; only the obsFisco with text is
       // written. Its xCampo is an attribute, so the summary shows xTexto alone.
       d.obsCont.xCampo = "SEM TEXTO";
       d.obsFisco.xCampo = "Lote";
       d.obsFisco.xTexto = "L-15";
     },
     "obsItem(obsFisco(xTexto=L-15))", ""},
    {"obsItem com xCampo longo", 4.00, 55, &TNFeXmlWriter::GerarObsItem,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
       // There are 21 digits between the blanks, which is over the maximum. The alert does not
       // suppress the element. The next row shows the opposite case: text without a name is also
       // written, with an alert about the empty xCampo.
       d.obsCont.xCampo = " 123456789012345678901 ";
       d.obsCont.xTexto = "texto";
     },
     "obsItem(obsCont(xTexto=texto))",
     "ID:VA03/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."},
    {"obsItem sem xCampo", 4.00, 55, &TNFeXmlWriter::GerarObsItem,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.obsFisco.xTexto = "texto"; },
     "obsItem(obsFisco(xTexto=texto))", "ID:VA06/xCampo(Identificação do Campo) - Nenhum valor informado."},
    {"obsItem vazio", 4.00, 55, &TNFeXmlWriter::GerarObsItem,
     [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.obsCont.xCampo = "Campo"; }, "(nada)", ""},
};

// Runs the table. The order inside the loop matters: the options must be in place before the
// writer runs, and the alerts must be emptied after the full run so that only those of the single
// group are compared.
TEST(NFeXmlWriterImpostosTest, GruposDoItem) {
  for (const TCasoImposto& caso : kCasosImposto) {
    // Adds the row's name to failure messages, since the expectations are shared by the whole
    // table.
    SCOPED_TRACE(caso.Nome);
    // A new note per row, because both Preparar and the writer may change it.
    TNFe nota = teste::NotaCompleta(caso.Versao, caso.Modelo);
    TNFeXmlWriterOptions opcoes;
    caso.Preparar(nota, *nota.Det.Items(0), opcoes);
    TNFeXmlWriter w(nota);
    w.SetOpcoes(opcoes);
    // The full run comes first since it can complete the model, for instance by filling an empty
    // cEnq with 999, as the next test shows.
    w.GerarXml();
    w.ListaDeAlertas.clear();
    // Calls the chosen method through its pointer for item 0. The brackets around w.*caso.Grupo
    // are required, because the call operator binds tighter.
    auto grupo = (w.*caso.Grupo)(0);
    EXPECT_EQ(Resumo(grupo), caso.Esperado);
    if (*caso.Alerta) {
      // Searches for a part of the text because the table leaves out the "TAG:%TAGNIVEL% " prefix
      // that begins an alert.
      EXPECT_NE(teste::Alertas(w).find(caso.Alerta), std::string::npos) << teste::Alertas(w);
      // Alerts are joined by line breaks, so the breaks inside the expected text give the number
      // of alerts less one. The row with an invalid municipality and list item holds one break and
      // therefore needs exactly two alerts; an extra, unexpected alert fails the row.
      const auto linhas = static_cast<std::size_t>(std::count(caso.Alerta, caso.Alerta + strlen(caso.Alerta), '\n'));
      EXPECT_EQ(w.ListaDeAlertas.size(), linhas + 1) << teste::Alertas(w);
    } else {
      EXPECT_EQ(teste::Alertas(w), "");
    }
  }
}

// The writer works on the caller's note and not on a copy: after GerarXml the 999 is found in the
// model itself. Code that reuses a note after writing it depends on this side effect.
TEST(NFeXmlWriterImpostosTest, IPISemEnquadramentoFicaCom999NoModelo) {
  TNFe nota = teste::NotaCompleta();
  nota.Det.Items(0)->Imposto.IPI.cEnq.clear();
  TNFeXmlWriter w(nota);
  w.GerarXml();
  EXPECT_EQ(nota.Det.Items(0)->Imposto.IPI.cEnq, "999");
}

// The name goes into the attribute with its outer blanks and accented letters intact. The summary
// does not show attributes, so the node is looked up and read directly.
TEST(NFeXmlWriterImpostosTest, ObservacaoDoItemLevaOCampoComoEsta) {
  TNFe nota = teste::NotaCompleta();
  nota.Det.Items(0)->obsCont.xCampo = " Lote Ação ";
  nota.Det.Items(0)->obsCont.xTexto = "L-15";
  TNFeXmlWriter w(nota);
  w.GerarXml();
  auto obs = w.GerarObsItem(0);
  // This pointer leads into the tree held by obs, so obs must stay alive while it is used.
  const TZUReXmlNode* cont = teste::Procurar(obs.get(), "obsCont");
  ASSERT_TRUE(cont);
  EXPECT_EQ(cont->Attributes().GetItem("xCampo")->Content(), " Lote Ação ");
}

// Five entries exceed the maximum of four. The writer reports this once but still writes all five,
// leaving the decision to the caller.
TEST(NFeXmlWriterImpostosTest, CreditosPresumidosAcimaDoLimite) {
  TNFe nota = teste::NotaCompleta();
  for (int i = 0; i < 5; ++i) {
    TCredPresumidoCollectionItem* c = nota.Det.Items(0)->Prod.CredPresumido.New();
    // Gives SP000100 to SP000104, so the last element can be recognised by its own code.
    c->cCredPresumido = "SP000" + std::to_string(100 + i);
    c->pCredPresumido = 1.5;
    c->vCredPresumido = 1.5;
  }
  TNFeXmlWriter w(nota);
  w.GerarXml();
  w.ListaDeAlertas.clear();
  TNFeXmlWriter::TNosXml lista;
  // A leftover element put in the list beforehand. The size of 5 expected below, and not 6, proves
  // that the method empties the list before filling it.
  lista.push_back(w.Document().CreateElement("sobra"));
  w.GerarCredPresumido(0, lista);
  // Stops the test on a wrong size, since the next line reads index 4.
  ASSERT_EQ(lista.size(), 5u);
  EXPECT_EQ(Resumo(lista[4]), "gCred(cCredPresumido=SP000104 pCredPresumido=1.5000 vCredPresumido=1.50)");
  EXPECT_EQ(teste::Alertas(w),
            "TAG:%TAGNIVEL% ID:I05g/gCred(Quantidade de Documento Fiscal) - Número de ocorrências maior que o "
            "máximo permitido - Máximo 4.\n");
}

// Notes whose items carry these groups pass the schemas: an import with II and taxed IPI, a
// service item with ISSQN, a sale to another state's final consumer with ICMSUFDest and the
// substitution groups of PIS and COFINS, a returned item with impostoDevol and observations.
TEST(NFeXmlWriterImpostosTest, NotasComOsGruposValidamNoSchema) {
  struct {
    const char* Nome;
    void (*Preparar)(TNFe& n);
  } notas[] = {
      {"importação",
       [](TNFe& n) {
         // The changes of the import belong together: the CNPJ gives way to a foreign identifier,
         // the address moves to state EX, and the operation becomes an entry from abroad with CFOP
         // 3102.
         TDetCollectionItem& d = *n.Det.Items(0);
         d.Prod.CFOP = "3102";
         n.Ide.tpNF = TTipoNFe::tnEntrada;
         n.Ide.idDest = TdfeDestinoOperacao::doExterior;
         n.Dest.CNPJCPF.clear();
         n.Dest.idEstrangeiro = "EXT123";
         n.Dest.EnderDest.cPais = 1600;
         n.Dest.EnderDest.xPais = "CHINA";
         n.Dest.EnderDest.UF = "EX";
         TDICollectionItem* di = d.Prod.DI.New();
         di->nDi = "2400012345";
         di->dDi = EncodeDate(2025, 3, 1);
         di->xLocDesemb = "SANTOS";
         di->UFDesemb = "SP";
         di->dDesemb = EncodeDate(2025, 3, 2);
         di->tpViaTransp = TdfeTipoViaTransp::tvMaritima;
         di->vAFRMM = Currency(10);
         di->tpIntermedio = TdfeTipoIntermedio::tiContaPropria;
         di->cExportador = "EXP1";
         TAdiCollectionItem* adi = di->adi.New();
         adi->nAdicao = 1;
         adi->nSeqAdi = 1;
         adi->cFabricante = "FAB1";
         d.Imposto.II.vBc = Currency(100);
         d.Imposto.II.vII = Currency(10);
         d.Imposto.IPI.CST = TdfeCstIpi::ipi50;
         // The IPI base is the import value plus its II, 100 plus 10, and 10 percent of 110 is the
         // 11 in vIPI.
         d.Imposto.IPI.vBC = Currency(110);
         d.Imposto.IPI.pIPI = Currency(10);
         d.Imposto.IPI.vIPI = Currency(11);
       }},
      {"serviço",
       [](TNFe& n) {
         TDetCollectionItem& d = *n.Det.Items(0);
         d.Imposto.ISSQN.vBC = Currency(100);
         d.Imposto.ISSQN.vAliq = Currency(5);
         d.Imposto.ISSQN.vISSQN = Currency(5);
         d.Imposto.ISSQN.cMunFG = 3550308;
         d.Imposto.ISSQN.cListServ = "01.07";
         d.Imposto.ISSQN.indISS = TdfeindISS::iiExigivel;
         d.Imposto.ISSQN.indIncentivo = TindIncentivo::iiNao;
         // The totals are set by hand to agree with the item: a service of 100 at 5 percent gives
         // 5.
         n.Total.ISSQNtot.vServ = Currency(100);
         n.Total.ISSQNtot.vISS = Currency(5);
         n.Total.ISSQNtot.dCompet = EncodeDate(2025, 3, 10);
       }},
      {"interestadual a consumidor final",
       [](TNFe& n) {
         TDetCollectionItem& d = *n.Det.Items(0);
         // Destination, state, municipality and CFOP must change together to describe one coherent
         // interstate sale.
         n.Ide.idDest = TdfeDestinoOperacao::doInterestadual;
         n.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
         n.Dest.EnderDest.UF = "MG";
         n.Dest.EnderDest.cMun = 3106200;
         n.Dest.EnderDest.xMun = "BELO HORIZONTE";
         d.Prod.CFOP = "6108";
         d.Imposto.ICMSUFDest.vBCUFDest = Currency(100);
         d.Imposto.ICMSUFDest.vBCFCPUFDest = Currency(100);
         d.Imposto.ICMSUFDest.pFCPUFDest = Currency(2);
         d.Imposto.ICMSUFDest.pICMSUFDest = Currency(18);
         d.Imposto.ICMSUFDest.pICMSInter = Currency(12);
         d.Imposto.ICMSUFDest.pICMSInterPart = Currency(100);
         d.Imposto.ICMSUFDest.vICMSUFDest = Currency(6);
         d.Imposto.PISST.vBc = Currency(100);
         d.Imposto.PISST.pPis = Currency(1);
         d.Imposto.PISST.vPIS = Currency(1);
         d.Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTNaoCompoe;
         // PISST uses the rate form and COFINSST the quantity form, so a single item sends both
         // variants through the schema.
         d.Imposto.COFINSST.qBCProd = Currency(10);
         d.Imposto.COFINSST.vAliqProd = Currency(1);
         d.Imposto.COFINSST.vCOFINS = Currency(10);
       }},
      {"devolução com observações",
       [](TNFe& n) {
         TDetCollectionItem& d = *n.Det.Items(0);
         n.Ide.finNFe = TdfeFinalidadeNFe::fnDevolucao;
         // A return refers to an earlier note, so a valid access key is added along with the
         // purpose.
         n.Ide.NFref.New()->refNFe = teste::ChaveValida();
         d.pDevol = Currency(100);
         d.vIPIDevol = Currency(10);
         d.obsCont.xCampo = "Pedido";
         d.obsCont.xTexto = "123";
         d.obsFisco.xCampo = "Lote";
         d.obsFisco.xTexto = "L-15";
         d.Imposto.PIS.CST = TCSTPis::pis99;
         d.Imposto.COFINS.CST = TCSTCofins::cof70;
       }},
  };
  for (const auto& caso : notas) {
    SCOPED_TRACE(caso.Nome);
    TNFe nota = teste::NotaCompleta();
    caso.Preparar(nota);
    TNFeXmlWriter w(nota);
    w.GerarXml();
    const std::string xml = w.Document().Xml();
    // An empty string means no schema errors. The same document must pass both schema sets, and
    // the first check prints the XML on failure.
    EXPECT_EQ(teste::ErrosDeSchema(xml, teste::Esquema(teste::kPL010, 4.00)), "") << xml;
    EXPECT_EQ(teste::ErrosDeSchema(xml, teste::Esquema(teste::kPL009, 4.00)), "");
  }
}

}  // namespace
}  // namespace tarvo::nfe
