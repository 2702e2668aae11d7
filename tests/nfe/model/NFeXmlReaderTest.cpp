/*
 * Checks TNFeXmlReader: XML goes in through SetArquivo or CarregarArquivo, LerXml fills the TNFe
 * the reader points to, and the tests compare the fields of that model. One full document is read
 * once and shared by the NFeXmlReaderCompleta tests, which must leave it unchanged. Many of the
 * other tests build small notes with Nota and Item and read them with Ler. Failures are checked by
 * exception type and message. The closing tests read sample documents, write some back and read
 * them again, and refuse notes whose infNFe or NFe is repeated or out of place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/XmlTestSupport.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlReader.h"

#include "nfe/model/NFeXmlWriter.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::nfe;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;

namespace {

// Used for the notes and frames built here, for the declared prefix and for an NFe cut out of its
// envelope, so that these all name the same namespace.
constexpr const char* kNamespace = "http://www.portalfiscal.inf.br/nfe";
// Has to match the Id in the full fixture: the frame test compares it with infNFe.ID and, with a
// "#" in front, with the URI of the signature.
constexpr const char* kId = "NFe43250906929383000163550010000000261000010301";

// Documents kept beside these tests; the samples used in common are found with SharedPath instead.
std::string Fixture(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/nfe/model/fixtures/" + nome;
}

// Builds the expected amount from text, so it is not passed through a double on the way.
Currency C(const char* texto) { return Currency::FromString(texto); }

// Reads a note given as text. A false result is recorded as a failure, but an exception passes on
// to the caller, which lets a test wrap this call in EXPECT_THROW. The reader works on the local
// note through a pointer, so the note is declared first and outlives it.
TNFe Ler(const std::string& xml) {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  leitor.SetArquivo(xml);
  EXPECT_TRUE(leitor.LerXml());
  return nfe;
}

// The same as Ler, except that the reader loads the document from the path itself.
TNFe LerArquivo(const std::string& caminho) {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  leitor.CarregarArquivo(caminho);
  EXPECT_TRUE(leitor.LerXml());
  return nfe;
}

// A bare note of the version with the given children of infNFe.
std::string Nota(const std::string& versao, const std::string& corpo, const std::string& depois = "") {
  // corpo goes inside infNFe, while depois follows it but is still inside NFe, where infNFeSupl
  // stands. Id and versao are filled in here because the reader refuses a note that lacks either
  // of them.
  return std::string("<NFe xmlns=\"") + kNamespace + "\"><infNFe Id=\"" + kId + "\" versao=\"" + versao +
         "\">" + corpo + "</infNFe>" + depois + "</NFe>";
}

// One item with the given extra product elements and tax groups.
std::string Item(const std::string& impostos, const std::string& prod = "") {
  // Both arguments are pasted in as they stand, so they must be well-formed fragments. prod comes
  // after the fixed cProd and xProd, and an empty impostos leaves an empty imposto element.
  return "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>P</xProd>" + prod + "</prod><imposto>" + impostos +
         "</imposto></det>";
}

// The machine's zone set for one test, put back after it.
class FusoDaMaquina {
public:
  explicit FusoDaMaquina(const char* tz) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the environment changes.
    if (const char* antes = std::getenv("TZ")) FAntes = antes;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ; without it, conversions could go on with the zone
    // loaded before. The zone holds for the whole process, not just for this object.
    tzset();
  }
  // Being a destructor, it also runs when an ASSERT or an exception leaves the test early, so the
  // zone does not carry over into later tests.
  ~FusoDaMaquina() {
    if (FAntes) {
      setenv("TZ", FAntes->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

private:
  // No value means that TZ was not set, which differs from being set to an empty text: in the
  // first case the destructor removes the variable, in the second it puts the empty text back.
  std::optional<std::string> FAntes;
};

// --- The whole layout 4.00 -------------------------------------------------------------------

class NFeXmlReaderCompleta : public ::testing::Test {
protected:
  // Google Test calls this once, before the first test of the suite, so the document is parsed a
  // single time for all of them.
  static void SetUpTestSuite() { FNFe = new TNFe(LerArquivo(Fixture("nfeproc_400_completa.xml"))); }
  static void TearDownTestSuite() {
    delete FNFe;
    // Cleared so that nothing can reach the note that was just freed.
    FNFe = nullptr;
  }
  static TNFe* FNFe;
};
// Static because Google Test makes a new fixture object for each test, and the note has to outlive
// those objects.
TNFe* NFeXmlReaderCompleta::FNFe = nullptr;

TEST_F(NFeXmlReaderCompleta, FrameProtocolAndSignature) {
  const TNFe& n = *FNFe;
  EXPECT_EQ(n.infNFe.ID, kId);
  EXPECT_DOUBLE_EQ(n.infNFe.Versao, 4.0);

  // The protocol as the authorizer wrote it, its Id, message and offset included.
  const TProcNFe& p = n.procNFe;
  // The protocol's version is kept as text, zeros included, while the note's own version above is
  // a number.
  EXPECT_EQ(p.Versao, "4.00");
  EXPECT_EQ(p.Id, "ID143250006932433");
  EXPECT_EQ(p.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(p.verAplic, "RS202509141107");
  EXPECT_EQ(p.chNFe, "43250906929383000163550010000000261000010301");
  // The clock time and the offset are kept apart: 16:21:05 here and -03:00 in dhRecbtoFuso. A time
  // that ends in Z is treated differently, as ProcessedFrames shows.
  EXPECT_EQ(p.dhRecbto, EncodeDateTime(2025, 9, 25, 16, 21, 5));
  EXPECT_EQ(p.dhRecbtoFuso, "-03:00");
  EXPECT_EQ(p.nProt, "143250006932433");
  EXPECT_EQ(p.digVal, "Hwr3X8T6PR7EUzdSHZYeHpn14e4=");
  EXPECT_EQ(p.cStat, 100);
  EXPECT_EQ(p.xMotivo, "Autorizado o uso da NF-e");
  EXPECT_EQ(p.cMsg, 200);
  EXPECT_EQ(p.xMsg, "Mensagem da SEFAZ ao contribuinte");

  EXPECT_EQ(n.signature.URI, std::string("#") + kId);
  EXPECT_EQ(n.signature.DigestValue, "Hwr3X8T6PR7EUzdSHZYeHpn14e4=");
  EXPECT_EQ(n.signature.SignatureValue, "c2lnbmF0dXJl");
  EXPECT_EQ(n.signature.X509Certificate, "Y2VydGlmaWNhZG8=");

  // The bare & in the expected address shows that the model receives decoded content and not the
  // XML escape.
  EXPECT_EQ(n.infNFeSupl.qrCode, "https://example.com/qrcode?p=4325&x=1");
  EXPECT_EQ(n.infNFeSupl.urlChave, "https://example.com/consulta");
}

TEST_F(NFeXmlReaderCompleta, Identification) {
  const TIde& ide = FNFe->Ide;
  EXPECT_EQ(ide.cUF, 43);
  EXPECT_EQ(ide.cNF, 1030);
  EXPECT_EQ(ide.natOp, "Venda de produção & revenda");
  // A new TIde starts at ipVista, so ipNenhum here shows that the reader sets the field for this
  // document and does not leave the default.
  EXPECT_EQ(ide.indPag, TdfeIndicadorPagamento::ipNenhum);
  EXPECT_EQ(ide.modelo, 55);
  EXPECT_EQ(ide.serie, 1);
  EXPECT_EQ(ide.nNF, 26);
  EXPECT_EQ(ide.dEmi, EncodeDateTime(2025, 9, 25, 8, 15, 30));
  EXPECT_EQ(ide.dSaiEnt, EncodeDateTime(2025, 9, 25, 15, 14, 0));
  EXPECT_EQ(ide.dPrevEntrega, EncodeDate(2025, 10, 2));
  EXPECT_EQ(ide.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(ide.idDest, TdfeDestinoOperacao::doInterestadual);
  EXPECT_EQ(ide.cMunFGIBS, 4307609);
  EXPECT_EQ(ide.tpImp, TZUReTipoImpressao::tiRetrato);
  EXPECT_EQ(ide.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(ide.finNFe, TdfeFinalidadeNFe::fnDebito);
  EXPECT_EQ(ide.tpNFDebito, TtpNFDebito::tdMultaJuros);
  EXPECT_EQ(ide.tpNFCredito, TtpNFCredito::tcNenhum);
  EXPECT_EQ(ide.indFinal, TdfeConsumidorFinal::cfConsumidorFinal);
  EXPECT_EQ(ide.indPres, TdfePresencaComprador::pcInternet);
  EXPECT_EQ(ide.indIntermed, TindIntermed::iiOperacaoComIntermediador);
  EXPECT_EQ(ide.verProc, "Tarvo 1.0");
  EXPECT_EQ(ide.dhCont, EncodeDateTime(2025, 9, 25, 7, 0, 0));

  // Five references, each of another kind, in document order. The ASSERT comes first because the
  // indexes below need the five items to exist.
  ASSERT_EQ(ide.NFref.Count(), 5);
  EXPECT_EQ(ide.NFref[0]->refNFe, "43250906929383000163550010000000251000010305");
  EXPECT_EQ(ide.NFref[1]->RefNF.modelo, 1);
  EXPECT_EQ(ide.NFref[1]->RefNF.AAMM, "2508");
  EXPECT_EQ(ide.NFref[1]->RefNF.nNF, 1234);
  EXPECT_EQ(ide.NFref[2]->RefNFP.CNPJCPF, "90483926086");
  // The model code is text in RefNFP, unlike the integer in RefNF.
  EXPECT_EQ(ide.NFref[2]->RefNFP.modelo, "4");
  EXPECT_EQ(ide.NFref[3]->RefECF.modelo, TdfeECFModRef::ECFModRef2D);
  EXPECT_EQ(ide.NFref[3]->RefECF.nCOO, "345678");
  EXPECT_EQ(ide.NFref[4]->refCTe, "43250906929383000163570010000000261000010309");

  EXPECT_EQ(ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgMunicipios);
  EXPECT_DOUBLE_EQ(ide.gCompraGov.pRedutor, 12.3456);
  EXPECT_EQ(ide.gCompraGov.tpOperGov, TtpOperGov::togRecebimentoPag);
  ASSERT_EQ(ide.gPagAntecipado.Count(), 2);
  EXPECT_EQ(ide.gPagAntecipado[1]->refNFe, "43250906929383000163550010000000221000010302");
}

TEST_F(NFeXmlReaderCompleta, Parties) {
  const TNFe& n = *FNFe;
  EXPECT_EQ(n.Emit.CNPJCPF, "06929383000163");
  EXPECT_EQ(n.Emit.xFant, "TESTE");
  EXPECT_EQ(n.Emit.IEST, "123456789");
  EXPECT_EQ(n.Emit.CRT, TdfeCRT::crtRegimeNormal);
  EXPECT_EQ(n.Emit.EnderEmit.cMun, 4319901);
  // The CEP is an integer, so a leading zero is not kept: the recipient's comes out with seven
  // digits, as 4207040.
  EXPECT_EQ(n.Emit.EnderEmit.CEP, 93800000);
  EXPECT_EQ(n.Emit.EnderEmit.fone, "5190909090");

  EXPECT_EQ(n.Avulsa.xOrgao, "Receita Estadual");
  EXPECT_EQ(n.Avulsa.dEmi, EncodeDate(2025, 9, 24));
  EXPECT_EQ(n.Avulsa.vDAR, C("10.5"));

  EXPECT_EQ(n.Dest.CNPJCPF, "58716523000119");
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
  EXPECT_EQ(n.Dest.ISUF, "123456789");
  EXPECT_EQ(n.Dest.IM, "4455");
  EXPECT_EQ(n.Dest.Email, "cliente@example.com");
  // The recipient's address has no country: Brazil.
  EXPECT_EQ(n.Dest.EnderDest.CEP, 4207040);
  EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");

  EXPECT_EQ(n.Retirada.Email, "deposito@example.com");
  EXPECT_EQ(n.Retirada.cPais, 1058);
  // No default country for the delivery place.
  EXPECT_EQ(n.Entrega.CNPJCPF, "90483926086");
  EXPECT_EQ(n.Entrega.cPais, 0);
  EXPECT_EQ(n.Entrega.xPais, "");

  ASSERT_EQ(n.autXML.Count(), 2);
  EXPECT_EQ(n.autXML[0]->CNPJCPF, "11222333000181");
  EXPECT_EQ(n.autXML[1]->CNPJCPF, "90483926086");
}

// The model's nItem is the position in the list plus one, whatever number the det element carries.
// The numbers in the fixture differ from the positions, so the test can tell the two apart.
TEST_F(NFeXmlReaderCompleta, ItemsAreNumberedInDocumentOrder) {
  const TDetCollection& det = FNFe->Det;
  ASSERT_EQ(det.Count(), 5);
  for (int i = 0; i < det.Count(); ++i) EXPECT_EQ(det[i]->Prod.nItem, i + 1);  // not 5, 9, 12 …
}

TEST_F(NFeXmlReaderCompleta, ProductAndItsSpecifics) {
  const TDetCollectionItem& i = *FNFe->Det[0];
  const TProd& p = i.Prod;
  EXPECT_EQ(p.cEAN, "SEM GTIN");
  ASSERT_EQ(p.NVE.Count(), 2);
  EXPECT_EQ(p.NVE[1]->NVE, "AB0002");
  EXPECT_EQ(p.indEscala, TdfeIndEscala::ieRelevante);
  EXPECT_EQ(p.CNPJFab, "06929383000163");
  ASSERT_EQ(p.CredPresumido.Count(), 1);
  EXPECT_EQ(p.CredPresumido[0]->cCredPresumido, "RS000001");
  EXPECT_DOUBLE_EQ(p.CredPresumido[0]->vCredPresumido, 12.5);
  EXPECT_EQ(p.tpCredPresIBSZFM, TTpCredPresIBSZFM::tcpBensCapital);
  // A quantity is a Currency, which holds four decimals; the unit prices that follow need more and
  // are doubles.
  EXPECT_EQ(p.qCom, C("1.2346"));
  // A unit price is a double and keeps all ten decimals of its layout.
  EXPECT_DOUBLE_EQ(p.vUnCom, 50.1234567891);
  EXPECT_DOUBLE_EQ(p.vUnTrib, 50.1234567891);
  EXPECT_EQ(p.vOutro, C("4"));
  EXPECT_EQ(p.indBemMovelUsado, TIndicadorEx::tieSim);
  // An item number kept as text, so its leading zeros survive.
  EXPECT_EQ(p.nItemPed, "000001");

  ASSERT_EQ(p.DI.Count(), 1);
  const TDICollectionItem& di = *p.DI[0];
  EXPECT_EQ(di.nDi, "2501234567");
  EXPECT_EQ(di.dDesemb, EncodeDate(2025, 8, 3));
  EXPECT_EQ(di.tpViaTransp, TdfeTipoViaTransp::tvMaritima);
  EXPECT_EQ(di.tpIntermedio, TdfeTipoIntermedio::tiContaOrdem);
  EXPECT_EQ(di.CNPJ, "11222333000181");
  ASSERT_EQ(di.adi.Count(), 2);
  EXPECT_EQ(di.adi[1]->nSeqAdi, 2);
  EXPECT_EQ(di.adi[0]->vDescDI, C("0.5"));

  ASSERT_EQ(p.detExport.Count(), 1);
  EXPECT_EQ(p.detExport[0]->nRE, "250000000001");
  ASSERT_EQ(p.rastro.Count(), 2);
  EXPECT_EQ(p.rastro[1]->dVal, EncodeDate(2027, 2, 10));
  // The fixture spreads the special groups over several items: med is on the fourth, arma on the
  // fifth and veicProd on the second. They are therefore reached through FNFe and not through p.
  const TProd& med = FNFe->Det[3]->Prod;
  ASSERT_EQ(med.med.Count(), 1);
  EXPECT_EQ(med.med[0]->cProdANVISA, "1234567890123");
  EXPECT_EQ(med.med[0]->vPMC, C("19.9"));
  ASSERT_EQ(FNFe->Det[4]->Prod.arma.Count(), 1);
  EXPECT_EQ(FNFe->Det[4]->Prod.arma[0]->tpArma, TdfeTipoArma::taUsoRestrito);
  EXPECT_EQ(FNFe->Det[4]->Prod.arma[0]->descr, "Descricao da arma");

  const TComb& c = p.comb;
  EXPECT_EQ(c.cProdANP, 210203001);
  EXPECT_EQ(c.UFcons, "RS");
  EXPECT_EQ(c.CIDE.vCIDE, C("1"));
  EXPECT_EQ(c.encerrante.nTanque, 3);
  EXPECT_EQ(c.encerrante.vEncFin, C("1010"));
  ASSERT_EQ(c.origComb.Count(), 2);
  EXPECT_EQ(c.origComb[0]->indImport, TindImport::iiImportado);
  EXPECT_EQ(c.origComb[1]->cUFOrig, 43);

  const TveicProd& v = FNFe->Det[1]->Prod.veicProd;
  EXPECT_EQ(v.tpOP, TdfeTipoOperacao::toVendaConcessionaria);
  EXPECT_EQ(v.Cilin, "1600");
  EXPECT_EQ(v.anoMod, 2026);
  EXPECT_EQ(v.tpVeic, 6);
  EXPECT_EQ(v.condVeic, TdfeCondicaoVeiculo::cvAcabado);
  EXPECT_EQ(v.lota, 5);

  // From here on the fields belong to the item itself, beside Prod and Imposto.
  EXPECT_EQ(i.infAdProd, "Informacao do item 1");
  EXPECT_EQ(i.pDevol, C("50"));
  EXPECT_EQ(i.vIPIDevol, C("1.55"));
  EXPECT_EQ(i.obsCont.xCampo, "Lote");
  EXPECT_EQ(i.obsFisco.xTexto, "Especial");
  EXPECT_EQ(i.vItem, C("65.88"));
  EXPECT_EQ(i.DFeReferenciado.nItem, 2);
}

TEST_F(NFeXmlReaderCompleta, ItemTaxes) {
  const TImposto& a = FNFe->Det[0]->Imposto;
  EXPECT_EQ(a.vTotTrib, C("7.89"));
  EXPECT_EQ(a.ICMS.orig, TOrigemMercadoria::oeEstrangeiraImportacaoDireta);
  EXPECT_EQ(a.ICMS.CST, TCSTIcms::cst00);
  EXPECT_EQ(a.ICMS.modBC, TdfeDeterminacaoBaseIcms::dbiValorOperacao);
  EXPECT_EQ(a.ICMS.vICMS, C("7.43"));
  EXPECT_EQ(a.ICMS.vFCP, C("1.24"));
  EXPECT_EQ(a.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
  EXPECT_EQ(a.ICMSUFDest.pICMSInterPart, C("100"));
  EXPECT_EQ(a.IPI.CST, TdfeCstIpi::ipi50);
  EXPECT_EQ(a.IPI.qSelo, 3);
  EXPECT_EQ(a.IPI.vIPI, C("3.09"));
  EXPECT_EQ(a.II.vBc, C("61.88"));
  EXPECT_EQ(a.PIS.CST, TCSTPis::pis01);
  EXPECT_EQ(a.PIS.vPIS, C("1.02"));
  EXPECT_EQ(a.PISST.indSomaPISST, TIndSomaPISST::ispPISSTCompoe);
  EXPECT_EQ(a.COFINS.vCOFINS, C("4.7"));
  EXPECT_EQ(a.COFINSST.indSomaCOFINSST, TIndSomaCOFINSST::iscCOFINSSTNaoCompoe);

  const TImposto& b = FNFe->Det[1]->Imposto;
  // The CST text 10 becomes an enumerator of its own because it stands in the ICMSPart group;
  // IcmsVariantsByElementName goes through the other names.
  EXPECT_EQ(b.ICMS.CST, TCSTIcms::cstPart10);
  EXPECT_EQ(b.ICMS.pBCOp, C("50"));
  EXPECT_EQ(b.ICMS.UFST, "SP");
  EXPECT_EQ(b.IPI.CST, TdfeCstIpi::ipi53);
  EXPECT_EQ(b.PIS.CST, TCSTPis::pis07);
  EXPECT_EQ(b.PIS.vPIS, Currency());
  EXPECT_EQ(b.COFINS.CST, TCSTCofins::cof03);
  EXPECT_EQ(b.COFINS.vAliqProd, C("2.5"));

  const TImposto& c = FNFe->Det[2]->Imposto;
  // The third item carries ISSQN and no ICMS, so its ICMS must equal an untouched TICMS: the
  // reader may not preset anything in a group that is absent.
  EXPECT_EQ(c.ICMS, TICMS());
  EXPECT_EQ(c.ISSQN.cListServ, "14.01");
  EXPECT_EQ(c.ISSQN.indISS, TdfeindISS::iiExigivel);
  EXPECT_EQ(c.ISSQN.indIncentivo, TindIncentivo::iiNao);
  EXPECT_EQ(c.ISSQN.vISSRet, C("5"));
  EXPECT_EQ(c.PIS.CST, TCSTPis::pis99);
  EXPECT_EQ(c.PIS.qBCProd, C("2"));
  EXPECT_EQ(c.COFINS.CST, TCSTCofins::cof06);

  const TImposto& d = FNFe->Det[3]->Imposto;
  EXPECT_EQ(d.ICMS.CSOSN, TCSOSNIcms::csosn400);
  // CST and CSOSN exclude each other: a group that gives a CSOSN leaves CST at cstVazio.
  EXPECT_EQ(d.ICMS.CST, TCSTIcms::cstVazio);
  const TImposto& e = FNFe->Det[4]->Imposto;
  EXPECT_EQ(e.ICMS.CST, TCSTIcms::cst60);
  EXPECT_EQ(e.ICMS.vICMSSubstituto, C("100"));
  EXPECT_EQ(e.ICMS.pST, C("18"));
}

TEST_F(NFeXmlReaderCompleta, ItemTaxReform) {
  const TImposto& i = FNFe->Det[0]->Imposto;
  EXPECT_EQ(i.ISel.CSTIS, TCSTIS::cstis000);
  EXPECT_EQ(i.ISel.uTrib, "KG");
  EXPECT_DOUBLE_EQ(i.ISel.qTrib, 1.2345);

  const TIBSCBS& g = i.IBSCBS;
  EXPECT_EQ(g.CST, TCSTIBSCBS::cst000);
  EXPECT_EQ(g.cClassTrib, "000001");
  EXPECT_EQ(g.indDoacao, TIndicadorEx::tieSim);
  // The amounts of the reform groups are doubles in the model, unlike the Currency of the older
  // taxes, hence the floating-point comparison here and below.
  EXPECT_DOUBLE_EQ(g.gIBSCBS.vBC, 61.88);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gDif.pDif, 10);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gDevTrib.vDevTrib, 0.02);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.05);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSMun.vIBSMun, 0.01);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gCBS.vCBS, 0.56);
  EXPECT_EQ(g.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cst200);
  EXPECT_DOUBLE_EQ(g.gIBSCBS.gTribCompraGov.vTribCBS, 0.56);
  EXPECT_DOUBLE_EQ(g.gEstornoCred.vIBSEstCred, 0.55);
  EXPECT_EQ(g.gCredPresOper.cCredPres, TcCredPres::cp03);
  EXPECT_DOUBLE_EQ(g.gCredPresOper.gIBSCredPres.vCredPres, 0.62);
  EXPECT_DOUBLE_EQ(g.gCredPresOper.gCBSCredPres.vCredPresCondSus, 0.1);
  // The first item uses gIBSCBS and the second gIBSCBSMono; the group an item does not use must
  // stay equal to a new one.
  EXPECT_EQ(g.gIBSCBSMono, TgIBSCBSMono());

  const TIBSCBS& mono = FNFe->Det[1]->Imposto.IBSCBS;
  EXPECT_EQ(mono.CST, TCSTIBSCBS::cst620);
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao.adRemIBS, 0.1);
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gIBSMonoAdRem.gMonoReten.vIBSMonoReten, 0.5);
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gIBSMonoAdRem.gMonoRet.vIBSMonoRet, 0.3);
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gCBSMonoAdValorem.gMonoPadrao.pAliqMonoCBS, 10);
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gCBSMonoAdValorem.gpBioDiferenca.vCBSDiferenca, 0.4);
  EXPECT_EQ(mono.gIBSCBSMono.gCBSMonoAdRem, TgCBSMonoAdRem());
  // gMonoPadrao exists at two levels. Filling those inside gIBSMonoAdRem and gCBSMonoAdValorem
  // must not touch the one that stands directly in gIBSCBSMono.
  EXPECT_EQ(mono.gIBSCBSMono.gMonoPadrao, TgMonoPadrao());
  EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.vTotCBSMonoItem, 3);
  // competApur is written as year and month, and the reader completes it with day 1: 2025-12
  // becomes 1 December 2025.
  EXPECT_EQ(mono.gCredPresIBSZFM.competApur, EncodeDate(2025, 12, 1));
  EXPECT_EQ(mono.gCredPresIBSZFM.tpCredPresIBSZFM, TTpCredPresIBSZFM::tcpBensConsumoFinal);
  EXPECT_DOUBLE_EQ(mono.gCredPresIBSZFM.vCredPresIBSZFM, 0.77);
  EXPECT_DOUBLE_EQ(FNFe->Det[2]->Imposto.IBSCBS.gTransfCred.vCBS, 0.22);
  EXPECT_EQ(FNFe->Det[3]->Imposto.IBSCBS.gAjusteCompet.competApur, EncodeDate(2026, 1, 1));
  EXPECT_DOUBLE_EQ(FNFe->Det[3]->Imposto.IBSCBS.gAjusteCompet.vIBS, 0.33);

  // An item without the groups leaves them empty.
  EXPECT_EQ(FNFe->Det[4]->Imposto.IBSCBS, TIBSCBS());
  EXPECT_EQ(FNFe->Det[4]->Imposto.ISel, TgIS());
}

TEST_F(NFeXmlReaderCompleta, Totals) {
  const TTotal& t = FNFe->Total;
  EXPECT_EQ(t.ICMSTot.vNF, C("1134.29"));
  EXPECT_EQ(t.ICMSTot.qBCMonoRet, C("3"));
  EXPECT_EQ(t.ICMSTot.vIPIDevol, C("1.55"));
  EXPECT_EQ(t.ISSQNtot.dCompet, EncodeDate(2025, 9, 25));
  EXPECT_EQ(t.ISSQNtot.vISSRet, C("5"));
  EXPECT_EQ(t.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSMEEPP);
  EXPECT_EQ(t.retTrib.vRetPrev, C("11"));
  // ISTot, IBSCBSTot and vNFTot hold doubles, while the totals before them are Currency.
  EXPECT_DOUBLE_EQ(t.ISTot.vIS, 0.76);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.vBCIBSCBS, 61.88);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.gIBSUFTot.vDevTrib, 0.02);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.gIBSMunTot.vIBSMun, 0.01);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.vCredPres, 0.62);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gCBS.vCredPresCondSus, 0.1);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gMono.vCBSMonoRet, 0.6);
  EXPECT_DOUBLE_EQ(t.IBSCBSTot.gEstornoCred.vCBSEstCred, 0.66);
  EXPECT_DOUBLE_EQ(t.vNFTot, 1135.68);
}

TEST_F(NFeXmlReaderCompleta, TransportBillingAndPayment) {
  const TNFe& n = *FNFe;
  EXPECT_EQ(n.Transp.modFrete, TdfeModalidadeFrete::mfContaDestinatario);
  EXPECT_EQ(n.Transp.Transporta.CNPJCPF, "90483926086");
  EXPECT_EQ(n.Transp.retTransp.cMunFG, 4319901);
  EXPECT_EQ(n.Transp.retTransp.CFOP, "5353");
  EXPECT_EQ(n.Transp.veicTransp.placa, "ABC1D23");
  ASSERT_EQ(n.Transp.Reboque.Count(), 1);
  ASSERT_EQ(n.Transp.Vol.Count(), 2);
  EXPECT_EQ(n.Transp.Vol[0]->qVol, 2);
  EXPECT_EQ(n.Transp.Vol[0]->pesoL, C("10.5"));
  ASSERT_EQ(n.Transp.Vol[0]->Lacres.Count(), 2);
  EXPECT_EQ(n.Transp.Vol[0]->Lacres[1]->nLacre, "LAC2");
  // A volume without seals has an empty list, not one item with an empty number.
  EXPECT_EQ(n.Transp.Vol[1]->Lacres.Count(), 0);

  EXPECT_EQ(n.Cobr.Fat.vLiq, C("1135.68"));
  ASSERT_EQ(n.Cobr.Dup.Count(), 2);
  EXPECT_EQ(n.Cobr.Dup[1]->dVenc, EncodeDate(2025, 11, 25));

  ASSERT_EQ(n.pag.Count(), 2);
  // The change is a field of the list itself; the payments are its items.
  EXPECT_EQ(n.pag.vTroco, C("10"));
  EXPECT_EQ(n.pag[0]->indPag, TdfeIndicadorPagamento::ipPrazo);
  EXPECT_EQ(n.pag[0]->tPag, TdfeFormaPagamento::fpBoletoBancario);
  EXPECT_EQ(n.pag[0]->dPag, EncodeDate(2025, 10, 25));
  EXPECT_EQ(n.pag[0]->UFPag, "RS");
  // A payment without a card brand holds the not-informed marker, so it cannot be taken for the
  // first brand of the enum.
  EXPECT_EQ(n.pag[0]->tBand, NaoInformado<TdfeBandeiraCartao>());
  EXPECT_EQ(n.pag[1]->indPag, TdfeIndicadorPagamento::ipNenhum);
  EXPECT_EQ(n.pag[1]->tPag, TdfeFormaPagamento::fpCartaoCredito);
  EXPECT_EQ(n.pag[1]->tpIntegra, TtpIntegra::tiPagIntegrado);
  EXPECT_EQ(n.pag[1]->tBand, TdfeBandeiraCartao::bcMasterCard);
  EXPECT_EQ(n.pag[1]->idTermPag, "TERM01");
}

TEST_F(NFeXmlReaderCompleta, OtherGroups) {
  const TNFe& n = *FNFe;
  EXPECT_EQ(n.infIntermed.idCadIntTran, "loja-teste");
  EXPECT_EQ(n.InfAdic.infCpl, "Informacao complementar");
  ASSERT_EQ(n.InfAdic.obsCont.Count(), 1);
  EXPECT_EQ(n.InfAdic.obsCont[0]->xCampo, "Pedido");
  ASSERT_EQ(n.InfAdic.obsFisco.Count(), 1);
  EXPECT_EQ(n.InfAdic.obsFisco[0]->xTexto, "123");
  ASSERT_EQ(n.InfAdic.procRef.Count(), 1);
  EXPECT_EQ(n.InfAdic.procRef[0]->indProc, TdfeIndicadorProcesso::ipJusticaFederal);
  EXPECT_EQ(n.InfAdic.procRef[0]->tpAto, TtpAto::taTermoAcordo);
  EXPECT_EQ(n.exporta.UFSaidaPais, "RS");
  EXPECT_EQ(n.exporta.xLocDespacho, "Recinto alfandegado");
  // Stays empty in this document; the layout 3.10 fixture is the one that fills UFembarq and
  // xLocEmbarq.
  EXPECT_EQ(n.exporta.UFembarq, "");
  EXPECT_EQ(n.compra.xCont, "CONT-1");

  ASSERT_EQ(n.cana.fordia.Count(), 2);
  EXPECT_EQ(n.cana.fordia[1]->dia, 2);
  // The cane quantities are doubles and keep ten decimals, as in qTotAnt below, whereas money such
  // as vLiqFor is a Currency.
  EXPECT_DOUBLE_EQ(n.cana.fordia[1]->qtde, 20.5);
  EXPECT_DOUBLE_EQ(n.cana.qTotAnt, 100.1234567891);
  ASSERT_EQ(n.cana.deduc.Count(), 1);
  EXPECT_EQ(n.cana.vLiqFor, C("295"));

  EXPECT_EQ(n.infRespTec.idCSRT, 1);
  EXPECT_EQ(n.infRespTec.hashCSRT, "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  EXPECT_EQ(n.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgGTA);
  // The permit number is an identifier and keeps its zeros.
  EXPECT_EQ(n.agropecuario.guiaTransito.nGuia, "000123");
}

// The same document with every element of the layout under a declared prefix reads alike.
TEST_F(NFeXmlReaderCompleta, DeclaredPrefixesReadAlike) {
  std::string xml = ReadFile(Fixture("nfeproc_400_completa.xml"));
  // Matches a letter right after "<" or "</", so <ide> becomes <ns:ide> and </ide> becomes
  // </ns:ide>. An XML declaration has "?" in that place and is left alone.
  xml = std::regex_replace(xml, std::regex("<(/?)([A-Za-z])"), "<$1ns:$2");
  // Declares the prefix on the root in place of the default namespace; without this step, ns would
  // be used without being declared.
  xml = std::regex_replace(xml, std::regex("<ns:nfeProc xmlns=\"[^\"]*\""),
                           std::string("<ns:nfeProc xmlns:ns=\"") + kNamespace + "\"");
  // Guards the test itself: if the patterns had matched nothing, the comparison below would pass
  // on the unchanged document.
  ASSERT_NE(xml.find("<ns:infNFe"), std::string::npos);
  EXPECT_TRUE(Ler(xml) == *FNFe);
}

// --- Version gates ---------------------------------------------------------------------------

TEST(NFeXmlReader, Layout310) {
  const TNFe n = LerArquivo(Fixture("nfe_310.xml"));
  EXPECT_DOUBLE_EQ(n.infNFe.Versao, 3.1);
  EXPECT_EQ(n.Ide.cNF, -2);  // eight zeros
  EXPECT_EQ(n.Ide.indPag, TdfeIndicadorPagamento::ipPrazo);
  EXPECT_EQ(n.Ide.dEmi, EncodeDateTime(2017, 3, 20, 10, 0, 0));
  EXPECT_EQ(n.Ide.dSaiEnt, EncodeDateTime(2017, 3, 20, 11, 30, 0));
  EXPECT_EQ(n.Ide.idDest, TdfeDestinoOperacao::doExterior);
  EXPECT_EQ(n.Ide.indFinal, TdfeConsumidorFinal::cfConsumidorFinal);
  EXPECT_EQ(n.Ide.indPres, TdfePresencaComprador::pcPresencial);
  // Layout 4.00 elements are not looked up.
  EXPECT_EQ(n.Ide.tpNFDebito, TtpNFDebito::tdNenhum);
  EXPECT_EQ(n.Ide.indIntermed, TindIntermed::iiSemOperacao);

  EXPECT_EQ(n.Emit.CNPJCPF, "90483926086");  // an empty CNPJ gives way to the CPF
  EXPECT_EQ(n.Emit.CRT, TdfeCRT::crtSimplesNacional);
  EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
  EXPECT_EQ(n.Emit.EnderEmit.xPais, "BRASIL");
  EXPECT_EQ(n.Emit.EnderEmit.CEP, 1001000);
  EXPECT_EQ(n.Dest.idEstrangeiro, "AB123");
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
  EXPECT_EQ(n.Dest.IM, "777");
  EXPECT_EQ(n.Dest.EnderDest.cPais, 2496);
  EXPECT_EQ(n.Entrega.cPais, 0);

  const TProd& p = n.Det[0]->Prod;
  EXPECT_EQ(p.indEscala, TdfeIndEscala::ieNenhum);
  EXPECT_EQ(p.CNPJFab, "");
  EXPECT_EQ(p.cBenef, "");
  EXPECT_EQ(p.CredPresumido.Count(), 0);
  const TImposto& i = n.Det[0]->Imposto;
  EXPECT_EQ(i.ICMS.CST, TCSTIcms::cstRep60);
  EXPECT_EQ(i.ICMS.vICMSSTDest, C("1.2"));
  EXPECT_EQ(i.IPI.CST, TdfeCstIpi::ipi53);  // entry note, no subgroup

  // ISSQNtot without cRegTrib reads the code 0.
  EXPECT_EQ(n.Total.ISSQNtot.dCompet, EncodeDate(2017, 3, 20));
  EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSNenhum);
  EXPECT_DOUBLE_EQ(n.Total.vNFTot, 0);
  EXPECT_EQ(n.Total.ISTot, TISTot());

  // Repeated pag groups, each one payment, without any cobr.
  ASSERT_EQ(n.pag.Count(), 2);
  // The two payments come from two pag elements here. In layout 4.00 a single pag holds a detPag
  // for each payment, yet in the model both forms give one list item per payment.
  EXPECT_EQ(n.pag[0]->vPag, C("6"));
  EXPECT_EQ(n.pag[1]->tBand, TdfeBandeiraCartao::bcVisa);
  EXPECT_EQ(n.pag[1]->cAut, "A1");

  EXPECT_EQ(n.exporta.UFembarq, "SP");
  EXPECT_EQ(n.exporta.xLocEmbarq, "Porto de Santos");
  EXPECT_EQ(n.procNFe, TProcNFe());  // a bare note has no protocol
}

TEST(NFeXmlReader, Layout200) {
  const TNFe n = LerArquivo(Fixture("nfe_200.xml"));
  EXPECT_DOUBLE_EQ(n.infNFe.Versao, 2.0);
  EXPECT_EQ(n.Ide.cNF, 12);
  EXPECT_EQ(n.Ide.indPag, TdfeIndicadorPagamento::ipVista);
  EXPECT_EQ(n.Ide.dEmi, EncodeDate(2012, 3, 15));
  EXPECT_EQ(n.Ide.dSaiEnt, EncodeDate(2012, 3, 16));
  // This layout gives the day and the hour in two elements, kept in two fields. In the 3.10 note
  // dSaiEnt holds both, as in 11:30 on 20 March.
  EXPECT_EQ(n.Ide.hSaiEnt, EncodeTime(14, 35, 10));
  // Not looked up before 3.10.
  EXPECT_EQ(n.Ide.idDest, TdfeDestinoOperacao::doInterna);
  EXPECT_EQ(n.Ide.indFinal, TdfeConsumidorFinal::cfNao);
  EXPECT_EQ(n.Ide.indPres, TdfePresencaComprador::pcNao);
  EXPECT_EQ(n.Dest.idEstrangeiro, "");
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
  EXPECT_EQ(n.Dest.IM, "");
  // The IE is text and keeps its leading zeros.
  EXPECT_EQ(n.Dest.IE, "0018000762");

  EXPECT_EQ(n.Det[0]->Imposto.ICMS.CST, TCSTIcms::cst41);
  EXPECT_EQ(n.Det[0]->Imposto.IPI, TIPI());  // no IPI group: nothing preset
  EXPECT_EQ(n.Det[0]->Imposto.ISSQN.cSitTrib, TdfeISSQNcSitTrib::ISSQNcSitTribNORMAL);
  EXPECT_EQ(n.Total.ISSQNtot.vServ, C("1"));
  // 0 is the empty date of the model, the value an empty date text gives as well.
  EXPECT_EQ(n.Total.ISSQNtot.dCompet, 0);
  EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TISSQNtot().cRegTrib);

  // A cobr without fat still gives its instalments; no payment before 3.10.
  EXPECT_EQ(n.Cobr.Fat, TFat());
  ASSERT_EQ(n.Cobr.Dup.Count(), 1);
  EXPECT_EQ(n.Cobr.Dup[0]->dVenc, EncodeDate(2012, 4, 15));
  EXPECT_EQ(n.pag.Count(), 0);
}

// --- The frame -------------------------------------------------------------------------------

TEST(NFeXmlReader, ProcessedFrames) {
  // The receipt time ends in Z, so the local time expected from it depends on the zone that is set
  // below.
  const std::string prot = "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><nProt>1432</nProt>"
                           "<cStat>100</cStat><dhRecbto>2025-09-25T16:21:05Z</dhRecbto></infProt></protNFe>";
  const std::string nfe = Nota("4.00", "<ide><nNF>7</nNF></ide>");
  auto proc = [&](const std::string& corpo) {
    return std::string("<nfeProc xmlns=\"") + kNamespace + "\" versao=\"4.00\">" + corpo + "</nfeProc>";
  };
  // In the POSIX form, BRT3 is a zone three hours behind UTC with no daylight saving. It makes
  // 16:21:05Z read as 13:21:05 on any machine, and it has to be set before the first read.
  FusoDaMaquina fuso("BRT3");

  // Only the protocol: the read stops there.
  TNFe soProtocolo = Ler(proc(prot));
  EXPECT_EQ(soProtocolo.procNFe.nProt, "1432");
  EXPECT_EQ(soProtocolo.procNFe.tpAmb, TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(soProtocolo.procNFe.Id, "");
  EXPECT_EQ(soProtocolo.procNFe.dhRecbto, EncodeDateTime(2025, 9, 25, 13, 21, 5));
  // The offset field keeps the Z as it was written, although the time beside it has been moved to
  // local time.
  EXPECT_EQ(soProtocolo.procNFe.dhRecbtoFuso, "Z");
  // The model holds nothing of a note, and the absence of one beside a protocol is not an error.
  EXPECT_EQ(soProtocolo.infNFe, TinfNFe());

  // Only the note: the protocol stays as it was.
  TNFe soNota = Ler(proc(nfe));
  EXPECT_EQ(soNota.Ide.nNF, 7);
  EXPECT_EQ(soNota.procNFe, TProcNFe());

  // Any other root is the document element itself.
  EXPECT_EQ(Ler(std::string("<outra><infNFe Id=\"x\" versao=\"4.00\"><ide><nNF>8</nNF></ide></infNFe></outra>"))
                .Ide.nNF,
            8);
}

// Of the endings tried, Z alone moves the clock: 01:00:00Z on 1 June is 22:00 on 31 May, three
// hours behind UTC. A numeric offset is dropped and the written time kept, so 23:30 with -03:00
// and with +01:00 give the same value. Fractions of a second are cut off, and both an empty text
// and a date of zeros give 0.
TEST(NFeXmlReader, DateTimesInUtcAreTakenToLocalTime) {
  FusoDaMaquina fuso("BRT3");
  struct Caso {
    const char* texto;
    TDateTime esperado;
  } casos[] = {
      {"2024-05-31T23:30:00-03:00", EncodeDateTime(2024, 5, 31, 23, 30, 0)},
      {"2024-05-31T23:30:00+01:00", EncodeDateTime(2024, 5, 31, 23, 30, 0)},
      {"2024-05-31T23:30:00", EncodeDateTime(2024, 5, 31, 23, 30, 0)},
      {"2024-05-31T23:30:00.123-03:00", EncodeDateTime(2024, 5, 31, 23, 30, 0)},
      {"2024-05-31T23:30:00Z", EncodeDateTime(2024, 5, 31, 20, 30, 0)},
      {"2024-06-01T01:00:00Z", EncodeDateTime(2024, 5, 31, 22, 0, 0)},
      {"2024-05-31T23:30:00.5Z", EncodeDateTime(2024, 5, 31, 20, 30, 0)},
      {"", 0},
      {"0000-00-00T00:00:00-03:00", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(Ler(Nota("4.00", std::string("<ide><dhEmi>") + c.texto + "</dhEmi></ide>")).Ide.dEmi, c.esperado);
  }
}

// A cNF of eight zeros and an absent cNF both read as -2, so the model cannot tell the two apart.
// Any other number is kept: 00000001 gives 1.
TEST(NFeXmlReader, NumericCodeZeroIsMarked) {
  EXPECT_EQ(Ler(Nota("4.00", "<ide><cNF>00000000</cNF></ide>")).Ide.cNF, -2);
  EXPECT_EQ(Ler(Nota("4.00", "<ide></ide>")).Ide.cNF, -2);
  EXPECT_EQ(Ler(Nota("4.00", "<ide><cNF>00000001</cNF></ide>")).Ide.cNF, 1);
}

TEST(NFeXmlReader, ContentRules) {
  // Blanks around a value are trimmed, in numbers and in texts, so " 43 " gives 43. When CNPJ and
  // CPF both have content, the CNPJ is taken. A country code of 0 and a blank country name count
  // as missing and give 1058 and BRASIL.
  const TNFe n = Ler(Nota("3.10",
                          "<ide><cUF> 43 </cUF><nNF>0123</nNF></ide>"
                          "<emit><CNPJ>  06929383000163 </CNPJ><CPF>90483926086</CPF>"
                          "<enderEmit><cPais>0</cPais><xPais> </xPais></enderEmit></emit>" +
                              Item("<IBSCBS><CST>000</CST><gIBSCBS><gIBSUF><pIBSUF>0.1234</pIBSUF></gIBSUF>"
                                   "</gIBSCBS></IBSCBS>",
                                   "<qCom>1234.5678</qCom><vProd></vProd><vUnCom>1.1234567891</vUnCom>"
                                   "<vFrete> 2.5 </vFrete>")));
  EXPECT_DOUBLE_EQ(n.infNFe.Versao, 3.1);
  EXPECT_EQ(n.Ide.cUF, 43);
  EXPECT_EQ(n.Ide.nNF, 123);
  // An absent integer element gives 0 without an error, whereas one that is present but empty is
  // refused, as NumberTexts shows for nNF.
  EXPECT_EQ(n.Ide.cMunFG, 0);
  EXPECT_EQ(n.Emit.CNPJCPF, "06929383000163");
  EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
  EXPECT_EQ(n.Emit.EnderEmit.xPais, "BRASIL");
  EXPECT_EQ(n.Det[0]->Prod.qCom, C("1234.5678"));
  // An empty optional amount is not informed: the note's empty amount, which is not written.
  EXPECT_EQ(n.Det[0]->Prod.vProd, Currency());
  // A unit value is a double and keeps the ten decimals of its layout.
  EXPECT_DOUBLE_EQ(n.Det[0]->Prod.vUnCom, 1.1234567891);
  EXPECT_EQ(n.Det[0]->Prod.vFrete, C("2.5"));
  // The note is of version 3.10, so the version does not hold this group back.
  EXPECT_DOUBLE_EQ(n.Det[0]->Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF, 0.1234);
  // An absent element of a present group gives its empty value: here the table's first code.
  EXPECT_EQ(n.Det[0]->Prod.IndTot, TdfeIndicadorTotal::itNaoSomaTotalNFe);
}

// Every number of the note is read as the layout writes it or refused naming the element: a
// garbled vNF is never read as another amount.
TEST(NFeXmlReader, NumberTexts) {
  struct Caso {
    const char* elemento;
    const char* texto;
    const char* valor;  // the value read, or null when the text is refused
    const char* erro;   // a part of the error, when refused
  };
  // An empty nNF or vNF is refused, while an empty vTotTrib reads as 0. The dot is the one decimal
  // sign accepted, so 1,00 and 1.234,56 fail, as do signs, exponents and a third decimal (1.005).
  // The amount with seventeen digits has the right form but is too large, so it gets the message
  // about the range instead of the one about the form.
  const Caso casos[] = {
      {"nNF", "0123", "123", nullptr},
      {"nNF", " 7 ", "7", nullptr},
      {"nNF", "", nullptr, "Nenhum valor informado para nNF"},
      {"nNF", "  ", nullptr, "Nenhum valor informado para nNF"},
      {"nNF", "1.0", nullptr, "Valor inválido para nNF (número inteiro): 1.0"},
      {"vNF", "1234.56", "1234.56", nullptr},
      {"vNF", " 10 ", "10", nullptr},
      {"vNF", "0.5", "0.5", nullptr},
      {"vNF", "", nullptr, "Nenhum valor informado para vNF"},
      {"vNF", "abc", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): abc"},
      {"vNF", "NaN", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): NaN"},
      {"vNF", "--1", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): --1"},
      {"vNF", "1,00", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): 1,00"},
      {"vNF", "1.0.0", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): 1.0.0"},
      {"vNF", "-1.00", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): -1.00"},
      {"vNF", "1.005", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): 1.005"},
      {"vNF", "1e2", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): 1e2"},
      {"vNF", "1.234,56", nullptr, "Valor inválido para vNF (número decimal com até 2 casas): 1.234,56"},
      {"vNF", "99999999999999999.00", nullptr, "Valor fora do intervalo permitido para vNF"},
      // An optional total left empty is not informed.
      {"vTotTrib", "", "0", nullptr},
      {"vTotTrib", "x", nullptr, "Valor inválido para vTotTrib (número decimal com até 2 casas): x"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.elemento) + " = '" + c.texto + "'");
    const std::string tag = c.elemento;
    // nNF stands in ide and the amounts in ICMSTot, so the note is built around the element under
    // test.
    const std::string xml =
        tag == "nNF" ? Nota("4.00", "<ide><nNF>" + std::string(c.texto) + "</nNF></ide>")
                     : Nota("4.00", "<total><ICMSTot><" + tag + ">" + c.texto + "</" + tag + "></ICMSTot></total>");
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(xml);
    if (c.valor) {
      ASSERT_NO_THROW(leitor.LerXml());
      if (tag == "nNF") EXPECT_EQ(nfe.Ide.nNF, std::stoi(c.valor));
      else if (tag == "vNF") EXPECT_EQ(nfe.Total.ICMSTot.vNF, C(c.valor));
      else EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib, C(c.valor));
      continue;
    }
    try {
      leitor.LerXml();
      // Reached when a text that should be refused was read; without it, a missing exception would
      // let the case pass.
      ADD_FAILURE() << "read without error";
    } catch (const EConvertError& e) {
      // The message has to name the element, and for a malformed text also the value. An exception
      // of another type is not caught here and would end the test at this case.
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    }
  }
}

// Each element reads at most the decimals its layout gives it, and no sign.
TEST(NFeXmlReader, DecimalsOfEachElement) {
  struct Caso {
    const char* prod;
    bool aceito;
  };
  // The cases lie on both sides of each limit: four decimals for qCom, ten for vUnCom, two for
  // vProd and three for qLote. 1.2345 is a good quantity and 1.23456 is refused, not rounded. The
  // remaining two show that a sign and a decimal comma are refused here too.
  const Caso casos[] = {
      {"<qCom>1.2345</qCom>", true},       {"<qCom>1.23456</qCom>", false},
      {"<vUnCom>1.1234567891</vUnCom>", true}, {"<vUnCom>1.12345678912</vUnCom>", false},
      {"<vProd>10.00</vProd>", true},      {"<vProd>10.001</vProd>", false},
      {"<vFrete>-2.50</vFrete>", false},   {"<vUnCom>1,5</vUnCom>", false},
      {"<rastro><qLote>1.234</qLote></rastro>", true}, {"<rastro><qLote>1.2345</qLote></rastro>", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.prod);
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(Nota("4.00", Item("", c.prod)));
    if (c.aceito) EXPECT_NO_THROW(leitor.LerXml());
    else EXPECT_THROW(leitor.LerXml(), EConvertError);
  }
}

// A daily supply of cane keeps the ten places its layout gives it, more than an amount (four)
// holds: rounded, it would be written as another quantity than the one read.
TEST(NFeXmlReader, ADailySupplyKeepsItsTenPlaces) {
  // Cut to four decimals, the first and the third quantity would be the same number; here they
  // must stay apart.
  const TNFe n = Ler(Nota("4.00", "<cana><forDia dia=\"1\"><qtde>1.00005</qtde></forDia>"
                                  "<forDia dia=\"2\"><qtde>1.00015</qtde></forDia>"
                                  "<forDia dia=\"3\"><qtde>1.0000500001</qtde></forDia></cana>"));
  ASSERT_EQ(n.cana.fordia.Count(), 3);
  EXPECT_DOUBLE_EQ(n.cana.fordia[0]->qtde, 1.00005);
  EXPECT_DOUBLE_EQ(n.cana.fordia[1]->qtde, 1.00015);
  EXPECT_DOUBLE_EQ(n.cana.fordia[2]->qtde, 1.0000500001);
  // Eleven decimals, one more than the element allows: the text is refused and not rounded to ten.
  EXPECT_THROW(Ler(Nota("4.00", "<cana><forDia dia=\"1\"><qtde>1.00000000001</qtde></forDia></cana>")), EConvertError);
}

// With no dest element at all, the field reads inNaoContribuinte. In the 2.00 note, which has a
// recipient but where the element is not looked up, it reads inContribuinte.
TEST(NFeXmlReader, RecipientAbsentIsNoTaxpayer) {
  const TNFe n = Ler(Nota("4.00", "<ide><mod>65</mod></ide>"));
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
  EXPECT_EQ(n.Dest.CNPJCPF, "");
}

TEST(NFeXmlReader, QrCodeLosesEscapedCDataMarkers) {
  // Once the escapes are decoded, the content is literally <![CDATA[abc]]>, and the reader strips
  // these markers from the text. The second case is a real CDATA section, which the XML parser
  // resolves and in which & needs no escape.
  const std::string supl = "<infNFeSupl><qrCode>&lt;![CDATA[abc]]&gt;</qrCode></infNFeSupl>";
  EXPECT_EQ(Ler(Nota("4.00", "<ide/>", supl)).infNFeSupl.qrCode, "abc");
  const std::string cdata = "<infNFeSupl><qrCode><![CDATA[https://q?p=1&x=2]]></qrCode></infNFeSupl>";
  EXPECT_EQ(Ler(Nota("4.00", "<ide/>", cdata)).infNFeSupl.qrCode, "https://q?p=1&x=2");
}

// A supply day without a usable day is left out with an alert; the rest is read.
TEST(NFeXmlReader, SupplyDayWithoutDayIsSkipped) {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  // Three supply days: one without the dia attribute, one whose dia is x, and one with " 3 ",
  // which is good once trimmed. vFor and infRespTec follow them to show that reading goes on after
  // a skipped day.
  leitor.SetArquivo(Nota("4.00", "<cana><safra>2025</safra><forDia><qtde>1</qtde></forDia>"
                                 "<forDia dia=\"x\"><qtde>2</qtde></forDia><forDia dia=\" 3 \"><qtde>3</qtde>"
                                 "</forDia><vFor>10</vFor></cana><infRespTec><idCSRT>7</idCSRT></infRespTec>"));
  EXPECT_TRUE(leitor.LerXml());
  ASSERT_EQ(nfe.cana.fordia.Count(), 1);
  EXPECT_EQ(nfe.cana.fordia[0]->dia, 3);
  EXPECT_DOUBLE_EQ(nfe.cana.fordia[0]->qtde, 3);
  EXPECT_EQ(nfe.cana.vFor, C("10"));
  EXPECT_EQ(nfe.infRespTec.idCSRT, 7);
  // One alert for each day left out, in document order; the second quotes the value that could not
  // be used.
  ASSERT_EQ(leitor.ListaDeAlertas.size(), 2u);
  EXPECT_NE(leitor.ListaDeAlertas[0].find("sem o atributo dia"), std::string::npos);
  EXPECT_NE(leitor.ListaDeAlertas[1].find("(x)"), std::string::npos);

  // The next read starts with no alert.
  TNFe outra;
  // A reader can be used again: SetNFe changes the target and SetArquivo the text, the two things
  // LerXml works on.
  leitor.SetNFe(&outra);
  leitor.SetArquivo(Nota("4.00", "<ide/>"));
  leitor.LerXml();
  EXPECT_TRUE(leitor.ListaDeAlertas.empty());
}

// --- Items ---------------------------------------------------------------------------------

TEST(NFeXmlReader, IcmsVariantsByElementName) {
  // The name of the group decides together with the CST text: 41 gives cst41 inside ICMS40 but
  // cstRep41 inside ICMSST, and 90 inside ICMSPart gives cstPart90. The ICMSSN groups fill CSOSN
  // instead and leave CST at cstVazio.
  struct Caso {
    const char* grupo;
    TCSTIcms cst;
    TCSOSNIcms csosn;
  } casos[] = {
      {"<ICMS40><CST>41</CST></ICMS40>", TCSTIcms::cst41, TCSOSNIcms::csosnVazio},
      {"<ICMS40><CST>50</CST></ICMS40>", TCSTIcms::cst50, TCSOSNIcms::csosnVazio},
      {"<ICMSST><CST>41</CST></ICMSST>", TCSTIcms::cstRep41, TCSOSNIcms::csosnVazio},
      {"<ICMSST><CST>60</CST></ICMSST>", TCSTIcms::cstRep60, TCSOSNIcms::csosnVazio},
      {"<ICMSPart><CST>10</CST></ICMSPart>", TCSTIcms::cstPart10, TCSOSNIcms::csosnVazio},
      {"<ICMSPart><CST>90</CST></ICMSPart>", TCSTIcms::cstPart90, TCSOSNIcms::csosnVazio},
      {"<ICMS60><CST>60</CST></ICMS60>", TCSTIcms::cst60, TCSOSNIcms::csosnVazio},
      {"<ICMS61><CST>61</CST></ICMS61>", TCSTIcms::cst61, TCSOSNIcms::csosnVazio},
      {"<ICMSSN102><CSOSN>400</CSOSN></ICMSSN102>", TCSTIcms::cstVazio, TCSOSNIcms::csosn400},
      {"<ICMSSN900><CSOSN>900</CSOSN></ICMSSN900>", TCSTIcms::cstVazio, TCSOSNIcms::csosn900},
      // A name outside the layout is not read.
      {"<ICMS99><CST>90</CST></ICMS99>", TCSTIcms::cstVazio, TCSOSNIcms::csosnVazio},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.grupo);
    const TNFe n = Ler(Nota("4.00", Item(std::string("<ICMS>") + c.grupo + "</ICMS>")));
    EXPECT_EQ(n.Det[0]->Imposto.ICMS.CST, c.cst);
    EXPECT_EQ(n.Det[0]->Imposto.ICMS.CSOSN, c.csosn);
  }
}

TEST(NFeXmlReader, IcmsReductionReasonAndDeduction) {
  // The reason is read whether pRedAdRem is 0, absent or 10.00, so it does not depend on a
  // reduction being present. For indDeduzDeson, 1 gives tieSim and 0 gives tieNao. The unknown
  // code 2 gives tieNenhum without an error, unlike the enumerated codes that FailureTexts shows
  // being refused.
  struct Caso {
    const char* campos;
    TmotRedAdRem motivo;
    TIndicadorEx deduz;
  } casos[] = {
      {"<pRedAdRem>0</pRedAdRem><motRedAdRem>1</motRedAdRem><indDeduzDeson>1</indDeduzDeson>",
       TmotRedAdRem::motTranspColetivo, TIndicadorEx::tieSim},
      {"<motRedAdRem>1</motRedAdRem><indDeduzDeson>0</indDeduzDeson>", TmotRedAdRem::motTranspColetivo,
       TIndicadorEx::tieNao},
      {"<pRedAdRem>10.00</pRedAdRem><motRedAdRem>9</motRedAdRem><indDeduzDeson>2</indDeduzDeson>",
       TmotRedAdRem::motOutros, TIndicadorEx::tieNenhum},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campos);
    const TNFe n = Ler(Nota("4.00", Item(std::string("<ICMS><ICMS02><CST>02</CST>") + c.campos +
                                         "</ICMS02></ICMS>")));
    EXPECT_EQ(n.Det[0]->Imposto.ICMS.motRedAdRem, c.motivo);
    EXPECT_EQ(n.Det[0]->Imposto.ICMS.indDeduzDeson, c.deduz);
  }
}

TEST(NFeXmlReader, IpiSituationWithoutSubgroupFollowsTheDirection) {
  auto cst = [](const char* tpNF, const char* ipi) {
    return Ler(Nota("4.00", std::string("<ide><tpNF>") + tpNF + "</tpNF></ide>" +
                                Item(std::string("<IPI><cEnq>999</cEnq>") + ipi + "</IPI>")))
        .Det[0]
        ->Imposto.IPI.CST;
  };
  EXPECT_EQ(cst("0", ""), TdfeCstIpi::ipi53);
  EXPECT_EQ(cst("1", ""), TdfeCstIpi::ipi03);
  EXPECT_EQ(cst("1", "<IPINT><CST>53</CST></IPINT>"), TdfeCstIpi::ipi53);
  // With both subgroups present, the CST of IPINT is the one kept: 52 and not 99.
  EXPECT_EQ(cst("0", "<IPITrib><CST>99</CST></IPITrib><IPINT><CST>52</CST></IPINT>"), TdfeCstIpi::ipi52);
}

TEST(NFeXmlReader, ImportAndFuelCodes) {
  // The % is a placeholder that via replaces with the code under test.
  const std::string di = "<DI><nDI>1</nDI><dDI>2025-01-01</dDI><dDesemb>2025-01-02</dDesemb>"
                         "<tpViaTransp>%</tpViaTransp><tpIntermedio>3</tpIntermedio></DI>";
  auto via = [&](const char* codigo) {
    std::string prod = std::regex_replace(di, std::regex("%"), codigo);
    return Ler(Nota("4.00", Item("", prod))).Det[0]->Prod.DI[0]->tpViaTransp;
  };
  // The leading zero makes no difference to the code.
  EXPECT_EQ(via("01"), via("1"));
  EXPECT_EQ(via("07"), TdfeTipoViaTransp::tvRodoviaria);

  const TNFe n = Ler(Nota("4.00", Item("", "<comb><cProdANP>1</cProdANP><pMixGN>10.5</pMixGN>"
                                           "<UFcons>MG</UFcons></comb>")));
  EXPECT_EQ(n.Det[0]->Prod.comb.pMixGN, C("10.5"));
  // A UFcons written directly in comb also fills ICMSCons.UFcons, as long as the ICMSCons group
  // does not give its own. In the next note comb says MG and the group SP, and SP is the value
  // kept.
  EXPECT_EQ(n.Det[0]->Prod.comb.ICMSCons.UFcons, "MG");
  const TNFe m = Ler(Nota("4.00", Item("", "<comb><UFcons>MG</UFcons><ICMSCons><UFCons>SP</UFCons>"
                                           "</ICMSCons></comb>")));
  EXPECT_EQ(m.Det[0]->Prod.comb.ICMSCons.UFcons, "SP");
}

// An observation without xCampo is kept with an empty field name, both on the item and in infAdic.
// It is neither dropped with an alert, as a supply day without dia is, nor refused.
TEST(NFeXmlReader, ObservationWithoutField) {
  const TNFe n = Ler(Nota("4.00", "<det nItem=\"1\"><prod/><obsItem><obsCont><xTexto>t</xTexto></obsCont>"
                                  "</obsItem></det><infAdic><obsCont><xTexto>u</xTexto></obsCont></infAdic>"));
  EXPECT_EQ(n.Det[0]->obsCont.xCampo, "");
  EXPECT_EQ(n.Det[0]->obsCont.xTexto, "t");
  ASSERT_EQ(n.InfAdic.obsCont.Count(), 1);
  EXPECT_EQ(n.InfAdic.obsCont[0]->xCampo, "");
  EXPECT_EQ(n.InfAdic.obsCont[0]->xTexto, "u");
}

// --- Failures --------------------------------------------------------------------------------

enum class TErro { Base, Conversao, Xml };

// One document that must fail, with the kind of exception expected. mensagem is not looked at when
// tipo is Xml, which is why those cases leave it empty.
struct CasoFalha {
  const char* nome;
  std::string xml;
  TErro tipo;
  std::string mensagem;  // the whole text; for a conversion error, a part that names the value
};

// Reads one document and checks which exception comes out. EZUReException is caught last, because
// a handler for a base class placed first would also take the types derived from it. An exception
// of some other type is not caught here and would end the whole test, leaving the later cases
// untried.
void ConferirFalha(const CasoFalha& c) {
  SCOPED_TRACE(c.nome);
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  leitor.SetArquivo(c.xml);
  try {
    leitor.LerXml();
    ADD_FAILURE() << "no exception";
  } catch (const EZUReXmlException& e) {
    EXPECT_EQ(c.tipo, TErro::Xml) << e.what();
  } catch (const EConvertError& e) {
    EXPECT_EQ(c.tipo, TErro::Conversao) << e.what();
    // A part of the text is enough for a conversion error, whereas the base type below is compared
    // as a whole.
    EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
  } catch (const EZUReException& e) {
    EXPECT_EQ(c.tipo, TErro::Base) << e.what();
    EXPECT_EQ(e.what(), c.mensagem);
  }
}

TEST(NFeXmlReader, FailureTexts) {
  const std::string det = "<det nItem=\"1\"><prod>%</prod></det>";
  // The replacement is a regex format string, so a "$" in s would be taken as a reference to a
  // group and not as a plain character.
  auto prod = [&](const std::string& s) { return std::regex_replace(det, std::regex("%"), s); };
  // An empty text is refused before any parsing, while blanks reach the parser. Codes outside
  // their table give the base type with the enum's name and the code. Texts that are no number or
  // date give EConvertError, and so do integers above 2147483647, however many digits they have. A
  // month such as 2026-13 is completed with a day before the conversion, so the message shows
  // 2026-13-01.
  const CasoFalha casos[] = {
      {"empty text", "", TErro::Base, "Arquivo xml da Nfe não carregado."},
      {"blanks go to the parser", "   ", TErro::Xml, ""},
      {"not well-formed", "<NFe><infNFe>", TErro::Xml, ""},
      {"no infNFe", "<enviNFe><idLote>1</idLote></enviNFe>", TErro::Base, "Arquivo xml incorreto."},
      {"processed without infNFe", std::string("<nfeProc><NFe/></nfeProc>"), TErro::Base, "Arquivo xml incorreto."},
      {"no Id", "<NFe><infNFe versao=\"4.00\"/></NFe>", TErro::Base, "Não encontrei o atributo: Id"},
      {"no versao", "<NFe><infNFe Id=\"NFe1\"/></NFe>", TErro::Base, "Não encontrei o atributo: versao"},
      {"versao no number", Nota("quatro", ""), TErro::Conversao, "quatro"},
      {"versao empty", Nota("", ""), TErro::Conversao, "''"},
      {"versao with a comma", Nota("3,10", ""), TErro::Conversao, "3,10"},
      {"dhEmi no date", Nota("4.00", "<ide><dhEmi>amanhã</dhEmi></ide>"), TErro::Conversao, "amanhã"},
      {"dEmi no date", Nota("2.00", "<ide><dEmi>2012-13-01</dEmi></ide>"), TErro::Conversao, "2012-13-01"},
      {"hSaiEnt no time", Nota("2.00", "<ide><hSaiEnt>xx:10</hSaiEnt></ide>"), TErro::Conversao, "xx:10"},
      {"indPag of ide", Nota("3.10", "<ide><indPag>7</indPag></ide>"), TErro::Base,
       "Valor string inválido para TdfeIndicadorPagamento: 7"},
      {"tpNFDebito", Nota("4.00", "<ide><tpNFDebito>99</tpNFDebito></ide>"), TErro::Base,
       "Valor string inválido para TtpNFDebito: 99"},
      {"tpNFCredito", Nota("4.00", "<ide><tpNFCredito>9</tpNFCredito></ide>"), TErro::Base,
       "Valor string inválido para TtpNFCredito: 9"},
      {"tpEnteGov", Nota("4.00", "<ide><gCompraGov><tpEnteGov>9</tpEnteGov></gCompraGov></ide>"), TErro::Base,
       "Valor string inválido para TtpEnteGov: 9"},
      {"tpOperGov", Nota("4.00", "<ide><gCompraGov><tpEnteGov>1</tpEnteGov><tpOperGov>5</tpOperGov>"
                                 "</gCompraGov></ide>"),
       TErro::Base, "Valor string inválido para TtpOperGov: 5"},
      {"cNF beyond 32 bits", Nota("4.00", "<ide><cNF>99999999999</cNF></ide>"), TErro::Conversao,
       "cNF (0 a 2147483647): 99999999999"},
      {"negative beyond 32 bits", Nota("4.00", "<ide><nNF>-2147483649</nNF></ide>"), TErro::Conversao, "nNF"},
      // Integers are digits alone, as the schema writes them: nothing is guessed out of a garbled one.
      {"signed integer", Nota("4.00", "<ide><serie>-5</serie></ide>"), TErro::Conversao,
       "Valor inválido para serie (número inteiro): -5"},
      {"blank inside an integer", Nota("4.00", "<ide><cUF>4 3</cUF></ide>"), TErro::Conversao, "cUF"},
      {"letter inside an integer", Nota("4.00", "<ide><nNF>12a3</nNF></ide>"), TErro::Conversao, "nNF"},
      {"decimal integer", Nota("4.00", "<ide><cMunFG>4314902.0</cMunFG></ide>"), TErro::Conversao, "cMunFG"},
      {"40-digit code", Nota("4.00", "<ide><cMunFG>1234567890123456789012345678901234567890</cMunFG></ide>"),
       TErro::Conversao, "cMunFG (0 a 2147483647)"},
      {"amount beyond Currency", Nota("4.00", prod("<vProd>9999999999999999.00</vProd>")), TErro::Conversao,
       "vProd"},
      {"tpCredPresIBSZFM", Nota("4.00", prod("<tpCredPresIBSZFM>9</tpCredPresIBSZFM>")), TErro::Base,
       "Valor string inválido para TTpCredPresIBSZFM: 9"},
      {"dDI no date", Nota("4.00", prod("<DI><dDI>ontem</dDI></DI>")), TErro::Conversao, "ontem"},
      {"dVal no date", Nota("4.00", prod("<rastro><dVal>31/02/2025</dVal></rastro>")), TErro::Conversao,
       "31/02/2025"},
      {"indPag of a payment", Nota("4.00", "<pag><detPag><indPag>5</indPag></detPag></pag>"), TErro::Base,
       "Valor string inválido para TdfeIndicadorPagamento: 5"},
      {"dVenc no date", Nota("4.00", "<cobr><dup><dVenc>x</dVenc></dup></cobr>"), TErro::Conversao, "'x'"},
      {"dCompet no date", Nota("4.00", "<total><ISSQNtot><dCompet>2025-99</dCompet></ISSQNtot></total>"),
       TErro::Conversao, "2025-99"},
      {"tpGuia", Nota("4.00", "<agropecuario><guiaTransito><tpGuia>9</tpGuia></guiaTransito></agropecuario>"),
       TErro::Base, "Valor string inválido para TtpGuia: 9"},
      {"CSTIS", Nota("4.00", Item("<IS><CSTIS>001</CSTIS></IS>")), TErro::Base,
       "Valor string inválido para TCSTIS: 001"},
      {"CST of IBSCBS", Nota("4.00", Item("<IBSCBS><CST>999</CST></IBSCBS>")), TErro::Base,
       "Valor string inválido para TCSTIBSCBS: 999"},
      {"CSTReg", Nota("4.00", Item("<IBSCBS><CST>000</CST><gIBSCBS><gTribRegular><CSTReg>1</CSTReg>"
                                   "</gTribRegular></gIBSCBS></IBSCBS>")),
       TErro::Base, "Valor string inválido para TCSTIBSCBS: 1"},
      {"cCredPres", Nota("4.00", Item("<IBSCBS><CST>000</CST><gCredPresOper><cCredPres>99</cCredPres>"
                                      "</gCredPresOper></IBSCBS>")),
       TErro::Base, "Valor string inválido para TcCredPres: 99"},
      {"tpCredPresIBSZFM of IBSCBS",
       Nota("4.00", Item("<IBSCBS><CST>000</CST><gCredPresIBSZFM><competApur>2026-01</competApur>"
                         "<tpCredPresIBSZFM>7</tpCredPresIBSZFM></gCredPresIBSZFM></IBSCBS>")),
       TErro::Base, "Valor string inválido para TTpCredPresIBSZFM: 7"},
      {"competApur no month", Nota("4.00", Item("<IBSCBS><CST>000</CST><gAjusteCompet><competApur>2026-13"
                                                "</competApur></gAjusteCompet></IBSCBS>")),
       TErro::Conversao, "2026-13-01"},
      {"competApur absent", Nota("4.00", Item("<IBSCBS><CST>000</CST><gAjusteCompet><vIBS>1</vIBS>"
                                              "</gAjusteCompet></IBSCBS>")),
       TErro::Conversao, "competApur"},
  };
  for (const CasoFalha& c : casos) ConferirFalha(c);
}

TEST(NFeXmlReader, NoTargetModel) {
  // Neither the constructor nor SetArquivo objects to a null target; the check is made when LerXml
  // runs.
  TNFeXmlReader leitor(nullptr);
  leitor.SetArquivo(Nota("4.00", ""));
  try {
    leitor.LerXml();
    ADD_FAILURE() << "no exception";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Destino não informado, informe a classe [TNFe] de destino.");
  }
}

// What was read before the failure stays in the model.
TEST(NFeXmlReader, FailureKeepsWhatWasRead) {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  // The unknown indPag stands after ide and the item, so both are already in the model when the
  // read fails.
  leitor.SetArquivo(Nota("4.00", "<ide><nNF>9</nNF></ide>" + Item("", "<cProd>A</cProd>") +
                                     "<pag><detPag><indPag>5</indPag></detPag></pag>"));
  EXPECT_THROW(leitor.LerXml(), EZUReException);
  EXPECT_EQ(nfe.Ide.nNF, 9);
  ASSERT_EQ(nfe.Det.Count(), 1);
  // The payment was added to the list before its code was refused, so a half-read payment remains.
  // After an exception, a caller has to treat the model as incomplete.
  EXPECT_EQ(nfe.pag.Count(), 1);
}

// --- The shared sample documents -------------------------------------------------------------

// Every sample that holds an NF-e is read; a request envelope is read through the NFe it
// carries. The schema templates (every value the placeholder "string") hold no version
// number, and reading them fails on it.
TEST(NFeXmlReader, SharedSamplesAreRead) {
  int lidos = 0;
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(SharedPath("fixtures/nfe"))) arquivos.push_back(e.path());
  // A directory is listed in no fixed order; sorting gives the same sequence, and so comparable
  // messages, on every run.
  std::sort(arquivos.begin(), arquivos.end());
  for (const auto& caminho : arquivos) {
    std::string texto = ReadFile(caminho.string());
    // Samples that never mention infNFe hold no note, so they are passed over and not counted.
    if (texto.find("infNFe") == std::string::npos) continue;
    SCOPED_TRACE(caminho.filename().string());
    TZUReXmlDocument doc;
    doc.LoadFromXml(texto);
    // The local name leaves out any prefix. A root of NFe or nfeProc is read as it stands; under
    // any other root the NFe element is cut out of the text first.
    const std::string raiz = doc.Root()->LocalName();
    if (raiz != "NFe" && raiz != "nfeProc") {
      // The NFe element of a batch or of its SOAP envelope, with its namespace.
      const auto ini = texto.find("<NFe");
      const auto fim = texto.find("</NFe>");
      ASSERT_NE(ini, std::string::npos);
      // 6 is the length of "</NFe>", so the cut ends just after the first closing tag. Of a batch
      // with several notes, the first is the one read.
      texto = texto.substr(ini, fim + 6 - ini);
      // Looks for xmlns in the opening tag alone, up to the first ">". A namespace declared on an
      // outer element is lost by the cut, so it is put back at position 4, right after "<NFe".
      if (texto.substr(0, texto.find('>')).find("xmlns") == std::string::npos)
        texto.insert(4, std::string(" xmlns=\"") + kNamespace + "\"");
    }
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(texto);
    if (texto.find("versao=\"string\"") != std::string::npos) {
      // A template counts as passed when it fails in this way, and it does not add to lidos.
      EXPECT_THROW(leitor.LerXml(), EConvertError);
      continue;
    }
    try {
      leitor.LerXml();
    } catch (const std::exception& e) {
      // The failure is noted and the loop goes on, so one unreadable sample does not hide the
      // result of the others.
      ADD_FAILURE() << e.what();
      continue;
    }
    ++lidos;
    // 47 characters are the prefix "NFe" plus the 44 digits of the access key.
    EXPECT_EQ(nfe.infNFe.ID.size(), 47u);
    EXPECT_GT(nfe.Det.Count(), 0);
    EXPECT_FALSE(nfe.Emit.xNome.empty());
  }
  // Keeps the test from passing on a folder that is empty or whose documents were nearly all
  // skipped.
  EXPECT_GE(lidos, 15);
}

TEST(NFeXmlReader, SharedProcessedNoteKeepsItsProtocol) {
  const TNFe n = LerArquivo(SharedPath("fixtures/nfe/nfe_layout4_com_prot.xml"));
  EXPECT_EQ(n.procNFe.nProt, "143180006932433");
  EXPECT_EQ(n.procNFe.cStat, 100);
  // The offset is numeric and not Z, so the time stays as written whatever the zone of the
  // machine, and no zone has to be set here.
  EXPECT_EQ(n.procNFe.dhRecbto, EncodeDateTime(2018, 9, 25, 16, 21, 5));
  EXPECT_EQ(n.procNFe.dhRecbtoFuso, "-03:00");
  EXPECT_EQ(n.Ide.cNF, 1030);
  ASSERT_EQ(n.pag.Count(), 1);
  EXPECT_EQ(n.pag[0]->vPag, C("500"));
  EXPECT_FALSE(n.signature.SignatureValue.empty());
}

// Reading, writing and reading again gives the same model: what the reader takes from a
// document is what the writer puts back. The writer also writes computed values into the model
// (the key, cDV, substitutions), so the model after writing is the one compared.
TEST(NFeXmlReader, ReadWriteReadGivesTheSameModel) {
  // The full fixtures of this folder are left out: they carry groups the writer does not write in
  // their situation (reform taxes only on a debit note, ICMSST under CRT 1, ICMS beside ISSQN).
  const std::string documentos[] = {
      SharedPath("fixtures/nfe/nfe_layout4_com_prot.xml"),
      SharedPath("fixtures/nfe/nfe_layout4.xml"),
      SharedPath("fixtures/nfe/nfce_com_qrcode.xml"),
      SharedPath("fixtures/nfe/exemplo_xml_envia_lote_modelo_55.xml"),
  };
  for (const std::string& caminho : documentos) {
    SCOPED_TRACE(caminho);
    TNFe lido = LerArquivo(caminho);
    // The writer works on lido itself, so lido has to outlive it, and the comparison has to come
    // after GerarXml.
    TNFeXmlWriter escritor(lido);
    // Accents and blanks as they were read.
    escritor.Opcoes().RetirarAcentos = false;
    escritor.Opcoes().RetirarEspacos = false;
    ASSERT_TRUE(escritor.GerarXml());
    const std::string xml = escritor.Document().Xml();
    // The second read starts from the written text alone, so a field that either the reader or the
    // writer drops shows up as a difference.
    const TNFe relido = Ler(xml);
    EXPECT_TRUE(relido == lido) << xml;
  }
}

}  // namespace

// A forged infNFe beside the signed one (before it, after it, or with the signed one moved into
// infNFeSupl), or a forged NFe before the signed one: the note is refused before any of its
// fields is read.
TEST(NFeXmlReader, ForgedInfNFeBesideTheSignedOneIsRefused) {
  const std::string xml = ReadFile(SharedPath("fixtures/outside/nfe400-hom-procNFe.xml"));
  // 9 is the length of "</infNFe>", so inf is the whole element, closing tag included. The
  // StringReplace calls below look for this exact text.
  const std::size_t a = xml.find("<infNFe "), b = xml.find("</infNFe>") + 9;
  const std::string inf = xml.substr(a, b - a);
  // Gives the altered note another Id by turning a final 7 into 8. The group is written $01
  // because $18 would mean group eighteen; $018 is group one followed by the digit 8.
  std::string forjado = std::regex_replace(inf, std::regex("Id=\"NFe(\\d+)7\""), "Id=\"NFe$018\"");
  // Replaces the first xNome alone and leaves any later one, such as the recipient's, as it was.
  forjado = std::regex_replace(forjado, std::regex("<xNome>[^<]*</xNome>"), "<xNome>EMITENTE FORJADO</xNome>",
                               std::regex_constants::format_first_only);
  forjado = std::regex_replace(forjado, std::regex("<vNF>[^<]*</vNF>"), "<vNF>0.01</vNF>");
  const std::string nfe = xml.substr(xml.find("<NFe "), xml.find("</NFe>") + 6 - xml.find("<NFe "));
  // Cut just before the signature and closed again, so this NFe carries the altered infNFe and no
  // signature.
  const std::string nfeForjada =
      StringReplace(nfe.substr(0, nfe.find("<Signature")), inf, forjado) + "</NFe>";
  // Both the number of elements and their place are checked. In the fourth case there is a single
  // infNFe, the original one, but it stands inside infNFeSupl and gets the message about its
  // place; the others are refused for the second element.
  const struct {
    const char* Nome;
    std::string Xml;
    const char* Motivo;
  } casos[] = {
      {"forjado antes", StringReplace(xml, inf, forjado + inf), "O documento tem mais de um elemento \"infNFe\""},
      {"forjado depois", StringReplace(xml, inf, inf + forjado), "O documento tem mais de um elemento \"infNFe\""},
      {"original no suplemento", StringReplace(xml, inf, forjado + "<infNFeSupl>" + inf + "</infNFeSupl>"),
       "O documento tem mais de um elemento \"infNFe\""},
      {"só o original, fora do lugar", StringReplace(xml, inf, "<infNFeSupl>" + inf + "</infNFeSupl>"),
       "O elemento \"infNFe\" não está em seu lugar no documento"},
      {"NFe forjada antes", StringReplace(xml, nfe, nfeForjada + nfe), "O documento tem mais de um elemento \"NFe\""},
  };
  // Makes sure the altered text really differs from the original; with a pattern that matched
  // nothing, the cases would merely repeat the same note.
  ASSERT_NE(forjado.find("EMITENTE FORJADO"), std::string::npos);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota;
    TNFeXmlReader leitor(&nota);
    leitor.SetArquivo(c.Xml);
    try {
      leitor.LerXml();
      ADD_FAILURE() << "read";
    } catch (const EZUReException& e) {
      EXPECT_STREQ(e.what(), c.Motivo);
    }
    // Empty fields show that the refusal comes before any reading, in contrast to
    // FailureKeepsWhatWasRead, where the groups read before the error stay in the model.
    EXPECT_EQ(nota.infNFe.ID, "");
    EXPECT_EQ(nota.Emit.xNome, "");
    EXPECT_EQ(nota.procNFe.nProt, "");
  }
  // The unchanged document is still read, so the refusals above come from the changes and not from
  // the sample itself.
  EXPECT_EQ(Ler(xml).infNFe.ID, "NFe41170706117473000150550010000463201612756527");
}
