/*
 * Checks the totals of a generated note: every amount zero in three layout versions, the optional
 * amounts filled, and the service and withholding groups generated one by one. Each case starts
 * from NotaCompleta, changes nota.Total, runs TNFeXmlWriter and compares the tree as the compact
 * text of Resumo, so a missing, extra or reordered element fails just like a wrong amount.
 * GerarXml has to run before the document is searched. The alerts are compared as well where the
 * case is about the groups for services and withholdings.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::C;
using teste::Resumo;

// The totals of a note written on its own after a whole run.
std::string Total(TNFe& nota) {
  // The writer is local, so the result is a text and not a node of its document. A note without a
  // total element gives "(nada)", because Procurar returns nullptr and Resumo accepts it.
  TNFeXmlWriter w(nota);
  w.GerarXml();
  return Resumo(teste::Procurar(w.Document().Root(), "total"));
}

// Zero amounts are still written, and the version decides which elements exist: 3.10 adds
// vICMSDeson to those of 2.00, and 4.00 adds vFCP, vFCPST, vFCPSTRet and vIPIDevol to those of
// 3.10.
TEST(NFeXmlWriterTotaisTest, TudoZeroEmCadaVersao) {
  struct {
    double Versao;
    const char* Esperado;
  } casos[] = {
      {4.00,
       "total(ICMSTot(vBC=0.00 vICMS=0.00 vICMSDeson=0.00 vFCP=0.00 vBCST=0.00 vST=0.00 vFCPST=0.00 vFCPSTRet=0.00 "
       "vProd=0.00 vFrete=0.00 vSeg=0.00 vDesc=0.00 vII=0.00 vIPI=0.00 vIPIDevol=0.00 vPIS=0.00 vCOFINS=0.00 "
       "vOutro=0.00 vNF=0.00))"},
      {3.10,
       "total(ICMSTot(vBC=0.00 vICMS=0.00 vICMSDeson=0.00 vBCST=0.00 vST=0.00 vProd=0.00 vFrete=0.00 vSeg=0.00 "
       "vDesc=0.00 vII=0.00 vIPI=0.00 vPIS=0.00 vCOFINS=0.00 vOutro=0.00 vNF=0.00))"},
      {2.00,
       "total(ICMSTot(vBC=0.00 vICMS=0.00 vBCST=0.00 vST=0.00 vProd=0.00 vFrete=0.00 vSeg=0.00 vDesc=0.00 "
       "vII=0.00 vIPI=0.00 vPIS=0.00 vCOFINS=0.00 vOutro=0.00 vNF=0.00))"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Versao);
    TNFe nota = teste::NotaCompleta(c.Versao);
    // Drops the totals filled by NotaCompleta but keeps its item of 100.00. The expected
    // vProd=0.00 thus also shows that the writer takes the totals from here and does not add up
    // the items.
    nota.Total = TTotal();
    // Values of the reform totals do not count while no item has an IBSCBS group.
    nota.Total.IBSCBSTot.vBCIBSCBS = 100;
    nota.Total.IBSCBSTot.gIBS.vIBS = 10;
    // A deduction alone must not open ISSQNtot, so no version expects that group.
    nota.Total.ISSQNtot.vDeducao = C(5);
    EXPECT_EQ(Total(nota), c.Esperado);
  }
}

TEST(NFeXmlWriterTotaisTest, OsOpcionaisQuandoTemValor) {
  TNFe nota = teste::NotaCompleta();
  TICMSTot& t = nota.Total.ICMSTot;
  // The amounts set on ICMSTot all differ, so two swapped elements would show up in the text.
  t.vFCPUFDest = C(1);
  t.vICMSUFDest = C(2);
  t.vICMSUFRemet = C(3);
  t.qBCMono = C(100);
  t.vICMSMono = C(120);
  t.qBCMonoReten = C(50);
  t.vICMSMonoReten = C(60);
  t.qBCMonoRet = C(10);
  t.vICMSMonoRet = C(12);
  t.vTotTrib = C(30);
  // vNFTot is a child of total itself, beside ICMSTot, which is why it is compared apart from that
  // group.
  nota.Total.vNFTot = 130.5;
  TNFeXmlWriter w(nota);
  w.GerarXml();
  const TZUReXmlNode* total = teste::Procurar(w.Document().Root(), "total");
  EXPECT_EQ(Resumo(teste::Procurar(total, "ICMSTot")),
            "ICMSTot(vBC=100.00 vICMS=18.00 vICMSDeson=0.00 vFCPUFDest=1.00 vICMSUFDest=2.00 vICMSUFRemet=3.00 "
            "vFCP=0.00 vBCST=0.00 vST=0.00 vFCPST=0.00 vFCPSTRet=0.00 qBCMono=100.00 vICMSMono=120.00 "
            "qBCMonoReten=50.00 vICMSMonoReten=60.00 qBCMonoRet=10.00 vICMSMonoRet=12.00 vProd=100.00 vFrete=0.00 "
            "vSeg=0.00 vDesc=0.00 vII=0.00 vIPI=0.00 vIPIDevol=0.00 vPIS=1.65 vCOFINS=7.60 vOutro=0.00 vNF=100.00 "
            "vTotTrib=30.00)");
  // Taking the last child also proves the position: vNFTot must close the total group.
  EXPECT_EQ(Resumo(total->Childrens()[total->Childrens().Count() - 1]), "vNFTot=130.50");
  EXPECT_EQ(teste::ErrosDeSchema(w.Document().Xml(), teste::Esquema(teste::kPL010, 4.00)), "");
}

TEST(NFeXmlWriterTotaisTest, ServicosERetencoes) {
  struct {
    const char* Nome;
    double Versao;
    // Receives the totals as NotaCompleta filled them; a case only adds to them.
    void (*Preparar)(TTotal& t);
    // The whole text of the group, where "(nada)" means that the generator returned no node.
    const char* ISSQNtot;
    const char* retTrib;
    // A part of the alert text to be found. Empty is stricter: then no alert at all may appear.
    const char* Alerta;
  } casos[] = {
      {"só a dedução não escreve o grupo", 4.00, [](TTotal& t) { t.ISSQNtot.vDeducao = C(5); }, "(nada)", "(nada)",
       ""},
      {"com o ISS e sem data", 4.00,
       [](TTotal& t) {
         t.ISSQNtot.vISS = C(5);
         // RTISSNenhum leaves cRegTrib out without an alert, whereas the missing date still gives
         // an empty dCompet and an alert.
         t.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSNenhum;
       },
       "ISSQNtot(vISS=5.00 dCompet=)", "(nada)",
       "ID:W22a/dCompet(Data da Prestação do Serviço) - Nenhum valor informado."},
      {"completo", 4.00,
       [](TTotal& t) {
         t.ISSQNtot.vServ = C(100);
         t.ISSQNtot.vBC = C(100);
         t.ISSQNtot.vISS = C(5);
         t.ISSQNtot.dCompet = EncodeDate(2025, 3, 10);
         t.ISSQNtot.vDeducao = C(1);
         t.ISSQNtot.vISSRet = C(2);
         t.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSMicroempresaMunicipal;
         t.retTrib.vBCIRRF = C(100);
       },
       "ISSQNtot(vServ=100.00 vBC=100.00 vISS=5.00 dCompet=2025-03-10 vDeducao=1.00 vISSRet=2.00 cRegTrib=1)",
       "retTrib(vBCIRRF=100.00)", ""},
      {"antes de 3.10 acaba na COFINS", 3.00,
       [](TTotal& t) {
         t.ISSQNtot.vCOFINS = C(3);
         // Set only to be left out: in 3.00 the group ends at vCOFINS, without the deduction and
         // without an alert for the missing dCompet.
         t.ISSQNtot.vDeducao = C(1);
         t.retTrib.vRetPIS = C(1);
         t.retTrib.vRetPrev = C(2);
       },
       "ISSQNtot(vCOFINS=3.00)", "retTrib(vRetPIS=1.00 vRetPrev=2.00)", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta(c.Versao);
    c.Preparar(nota.Total);
    TNFeXmlWriter w(nota);
    w.GerarXml();
    // The full run has already reported its alerts. Clearing them leaves only those of the two
    // direct calls below, which keeps the comparisons with the expected alert exact.
    w.ListaDeAlertas.clear();
    EXPECT_EQ(Resumo(w.GerarISSQNTot()), c.ISSQNtot);
    EXPECT_EQ(Resumo(w.GerarRetTrib()), c.retTrib);
    if (*c.Alerta) {
      EXPECT_NE(teste::Alertas(w).find(c.Alerta), std::string::npos) << teste::Alertas(w);
    } else {
      EXPECT_EQ(teste::Alertas(w), "");
    }
  }
}

}  // namespace
}  // namespace tarvo::nfe
