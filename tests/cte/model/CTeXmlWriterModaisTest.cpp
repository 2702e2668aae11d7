/*
 * Builds CT-e documents filled modal by modal, writes them with the CT-e writer and checks the
 * resulting XML. Small fill functions load one modal group each; three builders put them into a
 * normal, an OS or a simplified document, and a table of cases lets the broad tests run the same
 * steps over these documents. The broad tests sign the text, validate it with xmllint, read it
 * back and write it again. The narrower ones compare exact fragments across layouts 2.00, 3.00 and
 * 4.00, or look for the alert that a broken rule leaves. Later tests depend on the exact values
 * and list positions set by the fill functions, so a change there moves many expected strings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::Elemento;
using tarvo::teste::M;
using tarvo::teste::LerCTe;
using tarvo::teste::ReadFile;
using tarvo::teste::SchemaCTe;
using tarvo::teste::SharedPath;

namespace {

// Both are 44-digit access keys whose last digit belongs to the validity check: WaterAndRailLimits
// replaces the final 5 of the second key with 0 and expects the key to be reported as invalid.
const std::string kChaveCTe = "35240311222333000181570010000012341123456789";
const std::string kChaveCTeAnterior = "35240211222333000181570010000009001123456705";

// --- Each modal filled as its schema asks ------------------------------------------------------

void PreencherRodo(TRodo& r) {
  // The punctuation is part of the test. The writer must reduce it to digits, so this value comes
  // out as 12345678, and the state registration and the phone below lose their dots, brackets and
  // dashes in the same way.
  r.RNTRC = "12.345.678";
  auto* occ = r.occ.New();
  occ->serie = "1";
  occ->nOcc = 123;
  occ->dEmi = EncodeDate(2024, 3, 4);
  occ->emiOcc.CNPJ = kCNPJTerceiro;
  occ->emiOcc.cInt = "C1";
  occ->emiOcc.IE = "110.042.490.114";
  occ->emiOcc.UF = "SP";
  occ->emiOcc.fone = "(11) 3333-4444";
}

void PreencherAereo(TAereo& a) {
  a.nMinu = 123456789;
  a.nOCA = "12345678901";
  a.dPrevAereo = EncodeDate(2024, 3, 6);
  a.natCarga.xDime = "100X50X40";
  // Two handling codes in a fixed order: they are written as 99 and 01 in layout 4.00, but as 99
  // and 1 in layout 2.00, which has one-digit codes for some of them.
  a.natCarga.cinfManu.New()->nInfManu = TpInfManu::imOUTRO;
  a.natCarga.cinfManu.New()->nInfManu = TpInfManu::imCEEAV;
  // Reaches the XML in layout 2.00; the layout 4.00 golden text has no cIMP although the field is
  // filled here.
  a.natCarga.cIMP = "ABC";
  a.tarifa.CL = "G";
  a.tarifa.cTar = "T1";
  a.tarifa.vTar = M("4.75");
  // Dangerous goods of the air group. The layout 4.00 golden text nests the last two fields in
  // infTotAP, while the layout 2.00 text of this group has no peri at all.
  auto* p = a.peri.New();
  p->nONU = "1234";
  p->qTotEmb = "2 CAIXAS";
  p->qTotProd = "10.5000";
  p->uniAP = TpUniMed::umLitros;
}

void PreencherAquav(TAquav& a) {
  a.vPrest = M("9000");
  a.vAFRMM = M("2250");
  // The booking number and the port of loading are filled for every layout, yet the layout 3.00
  // golden text omits both and the layout 2.00 one expects them.
  a.nBooking = "BK1";
  a.prtEmb = "SANTOS";
  a.xNavio = "NAVIO EXEMPLO";
  a.balsa.New()->xBalsa = "BALSA 1";
  a.nViag = "42";
  a.direc = TcteDirecao::drSul;
  a.irin = "PP1234";
  a.tpNav = TTipoNavegacao::tnCabotagem;
  // The two containers cover the two kinds of document a container can list: the first carries an
  // electronic invoice by its key, the second a paper invoice by series and number. The first also
  // has a seal and the second none, so the group without seals is tested too.
  auto* c = a.detCont.New();
  c->nCont = "ABCU1234567";
  c->Lacre.New()->nLacre = "S1";
  auto* nfe = c->infDoc.infNFe.New();
  nfe->chave = kChaveNFe;
  nfe->unidRat = 1.5;
  c = a.detCont.New();
  c->nCont = "ABCU7654321";
  auto* nf = c->infDoc.infNF.New();
  nf->serie = "1";
  nf->nDoc = "321";
  nf->unidRat = 2;
}

void PreencherFerrov(TFerrov& f) {
  f.tpTraf = TcteTipoTrafego::ttMutuo;
  f.trafMut.respFat = TcteTrafegoMutuo::tmDestino;
  f.trafMut.ferrEmi = TcteTrafegoMutuo::tmOrigem;
  // Differs on purpose from the 3500 of the group itself below, so a golden text shows which of
  // the two freights was written: 3000.00 inside trafMut in layout 3.00, 3500.00 beside it in
  // layout 2.00.
  f.trafMut.vFrete = M("3000");
  f.trafMut.chCTeFerroOrigem = kChaveCTeAnterior;
  f.fluxo = "FLX-9";
  f.idTrem = "T1";
  f.vFrete = M("3500");
  // The blank entry must leave no ferroEnv element behind. It also shifts the real railway to
  // index 1, which is the index WaterAndRailLimits uses to reach it.
  f.ferroEnv.New();  // an unused line
  auto* e = f.ferroEnv.New();
  e->CNPJ = kCNPJTerceiro;
  e->cInt = "F1";
  e->IE = "0620146640283";
  e->xNome = "FERROVIA PARCEIRA SA";
  e->enderFerro.xLgr = "RUA DOS TRILHOS";
  e->enderFerro.nro = "50";
  e->enderFerro.xBairro = "ESTACAO";
  e->enderFerro.cMun = 3106200;
  e->enderFerro.xMun = "BELO HORIZONTE";
  // A numeric postal code loses its leading zero; the writer pads it back to eight digits,
  // 03011000. The wagon number below is padded likewise, from 1234 to 00001234.
  e->enderFerro.CEP = 3011000;
  e->enderFerro.UF = "MG";
  auto* v = f.detVag.New();
  v->nVag = 1234;
  v->tpVag = "HFE";
  v->pesoR = M("60");
  v->pesoBC = M("58.5");
}

void PreencherDuto(TDuto& d) {
  // Six decimals, all of which must survive: the golden text expects 0.123456 and not an amount
  // rounded to cents.
  d.vTar = 0.123456;
  d.dIni = EncodeDate(2024, 3, 1);
  d.dFim = EncodeDate(2024, 3, 31);
  d.classDuto = TclassDuto::tcdOleoduto;
  d.tpContratacao = TtpContratacao::tcCapacidadeEntrada;
  d.codPontoEntrada = "PE-1";
  d.codPontoSaida = "PS-2";
  d.nContrato = "CT-2024";
}

void PreencherMultimodal(TMultimodal& m) {
  m.COTM = "COTM-123";
  m.indNegociavel = TdfeindNegociavel::inNegociavel;
  m.xSeg = "SEGURADORA MULTI";
  m.CNPJ = kCNPJTerceiro;
  m.nApol = "AP-77";
  m.nAver = "AV-88";
}

void PreencherRodoOS(TRodoOS& r) {
  r.TAF = "123456789012";
  r.veic.placa = "ABC1D23";
  r.veic.RENAVAM = "123456789";
  r.veic.UF = "SP";
  TPropOS& p = r.veic.prop;
  // The writer picks the tag from the content: this value comes out under CPF in the owner group,
  // not under CNPJ.
  p.CNPJCPF = kCPF;
  p.NroRegEstadual = "1234567890123456789012345";
  p.xNome = "PROPRIETARIO DO ONIBUS";
  p.IE = "ISENTO";
  p.UF = "SP";
  p.tpProp = TtpProp::tpTACIndependente;
  r.infFretamento.tpFretamento = TtpFretamento::tfEventual;
  r.infFretamento.dhViagem = EncodeDateTime(2024, 3, 9, 7, 30, 0);
}

// The group of the modal filled, and no other: a group the modal does not name is told.
void PreencherModal(TModal modal, TRodo& rodo, TAereo& aereo, TAquav& aquav) {
  rodo = TRodo{};  // the document of the tests comes with a road group
  // Rail, pipeline and multimodal fall into the default and leave the three groups empty. CTeModal
  // fills those itself afterwards, and the simplified document has no group for them.
  switch (modal) {
    case TModal::mdRodoviario: PreencherRodo(rodo); break;
    case TModal::mdAereo: PreencherAereo(aereo); break;
    case TModal::mdAquaviario: PreencherAquav(aquav); break;
    default: break;
  }
}

// A CT-e of that modal, every field of its modal group filled.
TCTe CTeModal(TModal modal, double versao = 4.00) {
  // The layout version is handed to Documento and also stays in the result, so a test can take one
  // document and change infCTe.versao to see the same data written under another layout.
  TCTe c = Documento(TModeloCTe::moCTe, versao);
  c.ide.modal = modal;
  TInfCTeNorm& n = c.infCTeNorm;
  auto* q = n.infCarga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->tpMed = "PESO BRUTO";
  q->qCarga = M("1500");
  n.infDoc.infNFe.New()->chave = kChaveNFe;
  PreencherModal(modal, n.rodo, n.aereo, n.aquav);
  // These three groups are filled here and not in PreencherModal because they exist in the normal
  // data alone. At most one of the conditions holds, so the document carries the group of its own
  // modal.
  if (modal == TModal::mdFerroviario) PreencherFerrov(n.ferrov);
  if (modal == TModal::mdDutoviario) PreencherDuto(n.duto);
  if (modal == TModal::mdMultimodal) PreencherMultimodal(n.multimodal);
  return c;
}

// The OS document of the tests: road transport of people with an owner who is not the carrier and
// an occasional charter. The tests that look for a missing group start from it and change one
// field.
TCTe CTeOSRodoviario() {
  TCTe c = Documento(TModeloCTe::moCTeOS);
  PreencherRodoOS(c.infCTeNorm.rodoOS);
  return c;
}

// Accepts any modal, including those the simplified CT-e does not know: such a document comes back
// with its modal set but no group filled, which is what the test of the alert needs. The modal
// groups live in infModal here, not in infCTeNorm.
TCTe CTeSimplificado(TModal modal) {
  TCTe c = Documento(TModeloCTe::moCTeSimp);
  c.ide.modal = modal;
  auto* q = c.infCarga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->tpMed = "01";  // the simplified CT-e codes the kind of measure
  q->qCarga = M("1500");
  auto* d = c.det.New();
  d->cMunIni = 3550308;
  d->xMunIni = "SAO PAULO";
  d->cMunFim = 3304557;
  d->xMunFim = "RIO DE JANEIRO";
  d->vPrest = M("100");
  d->vRec = M("100");
  auto* comp = d->Comp.New();
  comp->xNome = "FRETE PESO";
  comp->vComp = M("100");
  d->infNFe.New()->chave = kChaveNFe;
  PreencherModal(modal, c.infModal.rodo, c.infModal.aereo, c.infModal.aquav);
  return c;
}

// The modal element cut out of the document, in the layout's namespace, as its schema sees it.
std::string ConteudoModal(const std::string& xml, const std::string& elemento) {
  // The search goes through infModal first, so an element of the same name elsewhere in the
  // document cannot be taken by mistake.
  std::string e = Elemento(Elemento(xml, "infModal"), elemento);
  // Inside the document the element inherits its namespace from an ancestor, and cut out it would
  // lose it and fail its schema. The insertion point is just after the name: for rodo that is
  // position 5, giving the tag name followed by the attribute. An empty result is returned as it
  // is, since inserting at that position would throw, and the caller asserts on it.
  if (!e.empty()) e.insert(1 + elemento.size(), " xmlns=\"http://www.portalfiscal.inf.br/cte\"");
  return e;
}

// What xmllint says against the schema: empty when the text validates.
std::string ErrosXsd(const std::string& xml, const std::string& schema) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  const std::string saida = pasta.Path("saida.txt");
  // With nonet the schemas must come from local files. Both output streams go to one file, so the
  // messages can be shown by the failing test.
  const int rc = std::system(("xmllint --noout --nonet --schema '" + schema + "' '" + arquivo + "' >'" + saida +
                              "' 2>&1").c_str());
  // The exit code decides, not the text: xmllint prints a line even when the document validates,
  // so its output is read for a non-zero code alone.
  return rc == 0 ? std::string() : ReadFile(saida);
}

// xmlsec1's verdict with the certificate the document carries.
bool VerificaComOProprioCertificado(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  // The document has no DTD, so xmlsec1 must be told that the Id attribute of infCte is an
  // identifier; otherwise the reference in the signature would find nothing. The insecure option
  // skips the certificate chain, so the result speaks of the signature and the digest, not of who
  // issued the certificate.
  return std::system(("xmlsec1 --verify --insecure --id-attr:Id infCte '" + arquivo + "' >/dev/null 2>&1").c_str()) ==
         0;
}

// One row of the table below: how to build a document, the schema of the whole, the modal element
// to cut out and the schema of that element. Fazer is a plain function pointer, so the lambdas in
// the table must not capture anything.
struct TCasoModal {
  const char* Nome;
  TCTe (*Fazer)();
  const char* Schema;
  const char* Elemento;
  const char* SchemaModal;
  bool SoReforma;  // the modal schema of the set before the tax reform lacks fields written here
};

// Six modals of the normal CT-e, the OS and the three modals of the simplified one. The simplified
// rows reuse the modal schemas of the normal CT-e, because the modal element is the same in both.
// A new row is picked up by the round trip test and by the time zone test.
const TCasoModal kCasos[] = {
    {"rodo", [] { return CTeModal(TModal::mdRodoviario); }, "cte_v4.00.xsd", "rodo", "cteModalRodoviario_v4.00.xsd",
     false},
    {"aereo", [] { return CTeModal(TModal::mdAereo); }, "cte_v4.00.xsd", "aereo", "cteModalAereo_v4.00.xsd", false},
    {"aquav", [] { return CTeModal(TModal::mdAquaviario); }, "cte_v4.00.xsd", "aquav", "cteModalAquaviario_v4.00.xsd",
     false},
    {"ferrov", [] { return CTeModal(TModal::mdFerroviario); }, "cte_v4.00.xsd", "ferrov",
     "cteModalFerroviario_v4.00.xsd", false},
    {"duto", [] { return CTeModal(TModal::mdDutoviario); }, "cte_v4.00.xsd", "duto", "cteModalDutoviario_v4.00.xsd",
     true},
    {"multimodal", [] { return CTeModal(TModal::mdMultimodal); }, "cte_v4.00.xsd", "multimodal",
     "cteMultiModal_v4.00.xsd", false},
    {"rodoOS", CTeOSRodoviario, "cteOS_v4.00.xsd", "rodoOS", "cteModalRodoviarioOS_v4.00.xsd", false},
    {"simp rodo", [] { return CTeSimplificado(TModal::mdRodoviario); }, "cteSimp_v4.00.xsd", "rodo",
     "cteModalRodoviario_v4.00.xsd", false},
    {"simp aereo", [] { return CTeSimplificado(TModal::mdAereo); }, "cteSimp_v4.00.xsd", "aereo",
     "cteModalAereo_v4.00.xsd", false},
    {"simp aquav", [] { return CTeSimplificado(TModal::mdAquaviario); }, "cteSimp_v4.00.xsd", "aquav",
     "cteModalAquaviario_v4.00.xsd", false},
};

}  // namespace

// Each model with each of its modals: written, signed, valid for the document's schema and the
// modal's own, and read back and written again to the same bytes with its signature intact.
TEST(CTeXmlWriterModaisTest, SignedDocumentOfEachModalValidatesAndSurvivesTheRoundTrip) {
  for (const TCasoModal& caso : kCasos) {
    SCOPED_TRACE(caso.Nome);
    TCTe c = caso.Fazer();
    TEscrito r = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre; });
    EXPECT_EQ(r.Alertas, "");
    const std::string assinada = Assinar(r.Xml);
    // An assertion that fails here ends the whole test, so the remaining cases are not run; the
    // checks after it would have no text to work on.
    ASSERT_FALSE(assinada.empty());
    EXPECT_TRUE(Verifica(assinada));
    const std::string modal = ConteudoModal(assinada, caso.Elemento);
    ASSERT_FALSE(modal.empty());
    // Each document is checked against two sets of schemas, before and after the tax reform. The
    // modal element of the pipeline skips the older set, but its whole document is still checked
    // against both.
    for (bool reforma : {false, true}) {
      SCOPED_TRACE(reforma);
      EXPECT_EQ(ErrosXsd(assinada, SchemaCTe(caso.Schema, reforma)), "");
      if (reforma || !caso.SoReforma) {
        EXPECT_EQ(ErrosXsd(modal, SchemaCTe(caso.SchemaModal, reforma)), "");
      }
    }

    // The document read back is written without signing it again, so the signature has to travel
    // through the reader and come out over an unchanged infCte. A single different byte in that
    // element would break the digest.
    TCTe lida = LerCTe(assinada);
    TEscrito reescrita = Escrever(lida);
    EXPECT_EQ(reescrita.Alertas, "");
    EXPECT_TRUE(Elemento(reescrita.Xml, "infCte") == Elemento(assinada, "infCte"));
    EXPECT_TRUE(Verifica(reescrita.Xml));
    // The first comparison covers infCte alone; this second round compares the complete text, to
    // show that reading and writing has settled and changes nothing more.
    TCTe relida = LerCTe(reescrita.Xml);
    EXPECT_TRUE(Escrever(relida).Xml == reescrita.Xml);
  }
}

TEST(CTeXmlWriterModaisTest, SameBytesWhateverTheMachineFuso) {
  for (const TCasoModal& caso : kCasos) {
    SCOPED_TRACE(caso.Nome);
    std::string primeiro;
    for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
      SCOPED_TRACE(tz);
      // The zone is set before the document is built, so the making of the dates is tested under
      // it as well as the writing. The text of the first zone, UTC, is the reference for the other
      // three.
      FusoDaMaquina fuso(tz);
      TCTe c = caso.Fazer();
      const std::string xml = Escrever(c).Xml;
      if (primeiro.empty())
        primeiro = xml;
      else
        EXPECT_EQ(xml, primeiro);
    }
  }
  // The charter's date of travel carries the issuer state's offset, not the machine's.
  FusoDaMaquina fuso("Asia/Tokyo");
  TCTe os = CTeOSRodoviario();
  // The machine is nine hours ahead of UTC here, so an offset taken from it would read +09:00. The
  // expected -03:00 also shows that the hour is kept as entered, 07:30, and not converted.
  EXPECT_TRUE(Contem(Escrever(os).Xml, "<dhViagem>2024-03-09T07:30:00-03:00</dhViagem>"));
}

// --- Golden fragments ------------------------------------------------------------------------

TEST(CTeXmlWriterModaisTest, RoadGolden) {
  TCTe c = CTeModal(TModal::mdRodoviario);
  TRodo& r = c.infCTeNorm.rodo;
  // Layout 4.00 knows only the collection orders: the rest of the group is for layout 2.00.
  r.lota = TcteLotacao::ltSim;
  // Everything from here to the toll voucher is added to show that layout 4.00 leaves it out: the
  // first golden text must equal that of a document without these fields.
  r.dPrev = EncodeDate(2024, 3, 8);
  auto* v = r.veic.New();
  v->cInt = "V1";
  v->RENAVAM = "123456789";
  v->placa = "ABC1D23";
  v->tara = 8000;
  v->capKG = 20000;
  v->capM3 = 90;
  v->tpProp = TcteTipoPropriedade::tpTerceiro;
  v->tpRod = TTipoRodado::trTruck;
  v->tpCar = TTipoCarroceria::tcFechada;
  v->UF = "SP";
  v->Prop.CNPJCPF = kCPF;
  v->Prop.RNTRC = "ISENTO";
  v->Prop.xNome = "DONO DO CAMINHAO";
  v->Prop.IE = "ISENTO";
  v->Prop.UF = "SP";
  v->Prop.tpProp = TtpProp::tpTACIndependente;
  r.veic.New()->placa = "XYZ9876";  // the carrier's own: no owner group
  r.lacRodo.New()->nLacre = "L-1";
  auto* m = r.moto.New();
  m->xNome = "MOTORISTA";
  m->CPF = kCPF;
  auto* vale = r.valePed.New();
  vale->CNPJForn = kCNPJTerceiro;
  vale->nCompra = "VP1";
  vale->vValePed = M("12.5");
  EXPECT_EQ(Grupo(c, "infModal"),
            "<infModal versaoModal=\"4.00\"><rodo><RNTRC>12345678</RNTRC><occ><serie>1</serie><nOcc>123</nOcc><dEmi>"
            "2024-03-04</dEmi><emiOcc><CNPJ>34028316000103</CNPJ><cInt>C1</cInt><IE>110042490114</IE><UF>SP</UF>"
            "<fone>1133334444</fone></emiOcc></occ></rodo></infModal>");

  // Changing the version alone brings the added fields back. Their order follows the layout and
  // not the order of filling: the toll voucher was added last and comes before the vehicles. In
  // the second vehicle the fields not filled are still written, as zeros or empty tags.
  c.infCTe.versao = 2.00;
  EXPECT_EQ(Grupo(c, "rodo"),
            "<rodo><RNTRC>12345678</RNTRC><dPrev>2024-03-08</dPrev><lota>1</lota><occ><serie>1</serie><nOcc>123</nOcc>"
            "<dEmi>2024-03-04</dEmi><emiOcc><CNPJ>34028316000103</CNPJ><cInt>C1</cInt><IE>110042490114</IE><UF>SP"
            "</UF><fone>1133334444</fone></emiOcc></occ><valePed><CNPJForn>34028316000103</CNPJForn><nCompra>VP1"
            "</nCompra><vValePed>12.50</vValePed></valePed><veic><cInt>V1</cInt><RENAVAM>123456789</RENAVAM><placa>"
            "ABC1D23</placa><tara>8000</tara><capKG>20000</capKG><capM3>90</capM3><tpProp>T</tpProp><tpVeic>0"
            "</tpVeic><tpRod>01</tpRod><tpCar>02</tpCar><UF>SP</UF><prop><CPF>11144477735</CPF><RNTRC>ISENTO</RNTRC>"
            "<xNome>DONO DO CAMINHAO</xNome><IE>ISENTO</IE><UF>SP</UF><tpProp>1</tpProp></prop></veic><veic>"
            "<RENAVAM></RENAVAM><placa>XYZ9876</placa><tara>0</tara><capKG>0</capKG><capM3>0</capM3><tpProp>P"
            "</tpProp><tpVeic>0</tpVeic><tpRod>00</tpRod><tpCar>00</tpCar><UF></UF></veic><lacRodo><nLacre>L-1</nLacre></lacRodo><moto><xNome>"
            "MOTORISTA</xNome><CPF>11144477735</CPF></moto></rodo>");
  // Vehicles and drivers go with a full load only.
  r.lota = TcteLotacao::ltNao;
  // With lota at 0 the vehicles and drivers stay in memory but not in the text, while the seals do
  // not depend on the load and remain.
  const std::string rodo = Grupo(c, "rodo");
  EXPECT_TRUE(Contem(rodo, "<lota>0</lota>"));
  EXPECT_FALSE(Contem(rodo, "<veic>"));
  EXPECT_FALSE(Contem(rodo, "<moto>"));
  EXPECT_TRUE(Contem(rodo, "<lacRodo>"));
  c.infCTe.versao = 3.00;
  // Under layout 3.00 the loaded document must give the same group as a fresh one, so none of the
  // extra fields leaks into it.
  EXPECT_EQ(Grupo(c, "rodo"), Grupo(CTeModal(TModal::mdRodoviario, 3.00), "rodo"));
}

TEST(CTeXmlWriterModaisTest, AirWaterAndRailGolden) {
  TCTe c = CTeModal(TModal::mdAereo);
  // Filled although layout 4.00 has no place for it: the first golden text lacks it and the layout
  // 2.00 one shows it after the expected date.
  c.infCTeNorm.aereo.xLAgEmi = "AGENTE";
  EXPECT_EQ(Grupo(c, "aereo"),
            "<aereo><nMinu>123456789</nMinu><nOCA>12345678901</nOCA><dPrevAereo>2024-03-06</dPrevAereo><natCarga>"
            "<xDime>100X50X40</xDime><cInfManu>99</cInfManu><cInfManu>01</cInfManu></natCarga><tarifa><CL>G</CL>"
            "<cTar>T1</cTar><vTar>4.75</vTar></tarifa><peri><nONU>1234</nONU><qTotEmb>2 CAIXAS</qTotEmb><infTotAP>"
            "<qTotProd>10.5000</qTotProd><uniAP>3</uniAP></infTotAP></peri></aereo>");
  c.infCTe.versao = 2.00;
  // Layout 2.00 cannot express this code, so the entry is dropped: the golden text still has two
  // cInfManu elements out of three. In that layout the tariff also comes before the nature of the
  // cargo.
  c.infCTeNorm.aereo.natCarga.cinfManu.New()->nInfManu = TpInfManu::imPI965;  // no one-digit code
  EXPECT_EQ(Grupo(c, "aereo"),
            "<aereo><nMinu>123456789</nMinu><nOCA>12345678901</nOCA><dPrevAereo>2024-03-06</dPrevAereo><xLAgEmi>"
            "AGENTE</xLAgEmi><tarifa><CL>G</CL><cTar>T1</cTar><vTar>4.75</vTar></tarifa><natCarga><xDime>100X50X40"
            "</xDime><cInfManu>99</cInfManu><cInfManu>1</cInfManu><cIMP>ABC</cIMP></natCarga></aereo>");

  c = CTeModal(TModal::mdAquaviario, 3.00);
  EXPECT_EQ(Grupo(c, "aquav"),
            "<aquav><vPrest>9000.00</vPrest><vAFRMM>2250.00</vAFRMM><xNavio>NAVIO EXEMPLO</xNavio><balsa><xBalsa>"
            "BALSA 1</xBalsa></balsa><nViag>42</nViag><direc>S</direc><irin>PP1234</irin><detCont><nCont>ABCU1234567"
            "</nCont><lacre><nLacre>S1</nLacre></lacre><infDoc><infNFe><chave>" + kChaveNFe + "</chave><unidRat>1.50"
            "</unidRat></infNFe></infDoc></detCont><detCont><nCont>ABCU7654321</nCont><infDoc><infNF><serie>1</serie>"
            "<nDoc>321</nDoc><unidRat>2.00</unidRat></infNF></infDoc></detCont><tpNav>1</tpNav></aquav>");
  c.infCTe.versao = 2.00;
  // Checks of fragments and not of the whole: what changes in layout 2.00 is the booking number,
  // the port, and the place of tpNav and irin, which now come before the containers.
  EXPECT_TRUE(Contem(Grupo(c, "aquav"), "<vAFRMM>2250.00</vAFRMM><nBooking>BK1</nBooking><xNavio>"));
  EXPECT_TRUE(Contem(Grupo(c, "aquav"), "<direc>S</direc><prtEmb>SANTOS</prtEmb><tpNav>1</tpNav><irin>PP1234</irin>"
                                        "<detCont>"));
  EXPECT_TRUE(Contem(Grupo(c, "aquav"), "</detCont></aquav>"));

  c = CTeModal(TModal::mdFerroviario, 3.00);
  // Shared by both layouts because the railway itself is written alike and just its place moves:
  // inside trafMut in layout 3.00, after the freight of the group in layout 2.00. The blank entry
  // of the list appears in neither.
  const std::string ferroEnv = "<ferroEnv><CNPJ>34028316000103</CNPJ><cInt>F1</cInt><IE>0620146640283</IE><xNome>"
                               "FERROVIA PARCEIRA SA</xNome><enderFerro><xLgr>RUA DOS TRILHOS</xLgr><nro>50</nro>"
                               "<xBairro>ESTACAO</xBairro><cMun>3106200</cMun><xMun>BELO HORIZONTE</xMun><CEP>03011000"
                               "</CEP><UF>MG</UF></enderFerro></ferroEnv>";
  EXPECT_EQ(Grupo(c, "ferrov"), "<ferrov><tpTraf>1</tpTraf><trafMut><respFat>2</respFat><ferrEmi>1</ferrEmi><vFrete>"
                                "3000.00</vFrete><chCTeFerroOrigem>" + kChaveCTeAnterior + "</chCTeFerroOrigem>" +
                                    ferroEnv + "</trafMut><fluxo>FLX-9</fluxo></ferrov>");
  c.infCTe.versao = 2.00;
  EXPECT_EQ(Grupo(c, "ferrov"), "<ferrov><tpTraf>1</tpTraf><trafMut><respFat>2</respFat><ferrEmi>1</ferrEmi>"
                                "</trafMut><fluxo>FLX-9</fluxo><idTrem>T1</idTrem><vFrete>3500.00</vFrete>" +
                                    ferroEnv + "<detVag><nVag>00001234</nVag><tpVag>HFE</tpVag><pesoR>60.00</pesoR>"
                                               "<pesoBC>58.50</pesoBC></detVag></ferrov>");
  // Without mutual traffic the railways involved have no place from layout 3.00 on.
  c.infCTe.versao = 4.00;
  c.infCTeNorm.ferrov.tpTraf = TcteTipoTrafego::ttProprio;
  EXPECT_EQ(Grupo(c, "ferrov"), "<ferrov><tpTraf>0</tpTraf><fluxo>FLX-9</fluxo></ferrov>");
}

TEST(CTeXmlWriterModaisTest, PipelineMultimodalAndRoadOfTheCTeOSGolden) {
  TCTe c = CTeModal(TModal::mdDutoviario);
  EXPECT_EQ(Grupo(c, "infModal"),
            "<infModal versaoModal=\"4.00\"><duto><vTar>0.123456</vTar><dIni>2024-03-01</dIni><dFim>2024-03-31</dFim>"
            "<classDuto>3</classDuto><tpContratacao>1</tpContratacao><codPontoEntrada>PE-1</codPontoEntrada>"
            "<codPontoSaida>PS-2</codPontoSaida><nContrato>CT-2024</nContrato></duto></infModal>");
  // A fresh group shows which fields are optional: the zero tariff, the class and the codes
  // vanish, while the kind of contract is written even though its code is 0.
  c.infCTeNorm.duto = TDuto();
  c.infCTeNorm.duto.dIni = EncodeDate(2024, 3, 1);
  c.infCTeNorm.duto.dFim = EncodeDate(2024, 3, 2);
  c.infCTeNorm.duto.tpContratacao = TtpContratacao::tcPontaPonto;
  EXPECT_EQ(Grupo(c, "duto"), "<duto><dIni>2024-03-01</dIni><dFim>2024-03-02</dFim><tpContratacao>0</tpContratacao>"
                              "</duto>");

  c = CTeModal(TModal::mdMultimodal);
  EXPECT_EQ(Grupo(c, "multimodal"),
            "<multimodal><COTM>COTM-123</COTM><indNegociavel>1</indNegociavel><seg><infSeg><xSeg>SEGURADORA MULTI"
            "</xSeg><CNPJ>34028316000103</CNPJ></infSeg><nApol>AP-77</nApol><nAver>AV-88</nAver></seg></multimodal>");
  // The insurer's name governs the whole seg group: without it the policy, the endorsement and the
  // CNPJ are left out although they are still filled.
  c.infCTeNorm.multimodal.xSeg.clear();
  EXPECT_EQ(Grupo(c, "multimodal"), "<multimodal><COTM>COTM-123</COTM><indNegociavel>1</indNegociavel></multimodal>");
  // The name is put back so that the missing seg in the next check can come from layout 2.00 and
  // from nothing else.
  c.infCTeNorm.multimodal.xSeg = "SEGURADORA MULTI";
  c.infCTe.versao = 2.00;
  EXPECT_EQ(Grupo(c, "multimodal"), "<multimodal><COTM>COTM-123</COTM><indNegociavel>1</indNegociavel></multimodal>");

  c = CTeOSRodoviario();
  EXPECT_EQ(Grupo(c, "infModal"),
            "<infModal versaoModal=\"4.00\"><rodoOS><TAF>123456789012</TAF><veic><placa>ABC1D23</placa><RENAVAM>"
            "123456789</RENAVAM><prop><CPF>11144477735</CPF><NroRegEstadual>1234567890123456789012345</NroRegEstadual>"
            "<xNome>PROPRIETARIO DO ONIBUS</xNome><IE>ISENTO</IE><UF>SP</UF><tpProp>1</tpProp></prop><UF>SP</UF>"
            "</veic><infFretamento><tpFretamento>1</tpFretamento><dhViagem>2024-03-09T07:30:00-03:00</dhViagem>"
            "</infFretamento></rodoOS></infModal>");
}

// --- Rules of the modal groups -----------------------------------------------------------------

TEST(CTeXmlWriterModaisTest, ModalVersionFollowsTheLayout) {
  // The expected text is paired with the number, so the test does not rely on its own formatting
  // of a double. Three layouts times six modals make eighteen documents.
  for (auto [versao, texto] : {std::pair{2.00, "2.00"}, std::pair{3.00, "3.00"}, std::pair{4.00, "4.00"}}) {
    SCOPED_TRACE(texto);
    for (TModal modal : {TModal::mdRodoviario, TModal::mdAereo, TModal::mdAquaviario, TModal::mdFerroviario,
                         TModal::mdDutoviario, TModal::mdMultimodal}) {
      SCOPED_TRACE(static_cast<int>(modal));
      TCTe c = CTeModal(modal, versao);
      EXPECT_TRUE(Contem(Escrever(c).Xml, std::string("<infModal versaoModal=\"") + texto + "\">"));
    }
  }
}

TEST(CTeXmlWriterModaisTest, WhereTheDocumentHasNoModalGroup) {
  // The CT-e OS carries one for road transport other than of valuables only.
  TCTe os = CTeOSRodoviario();
  os.ide.tpServ = TcteTipoServico::tsTranspValores;
  EXPECT_FALSE(Contem(Escrever(os).Xml, "infModal"));
  // Rebuilt so that the modal is the single thing changed; with the service type of the previous
  // check still in place, the absence would prove nothing.
  os = CTeOSRodoviario();
  os.ide.modal = TModal::mdAereo;
  EXPECT_FALSE(Contem(Escrever(os).Xml, "infModal"));

  // The simplified CT-e knows road, air and water only: no empty infModal, an alert instead.
  for (TModal modal : {TModal::mdFerroviario, TModal::mdDutoviario, TModal::mdMultimodal}) {
    SCOPED_TRACE(static_cast<int>(modal));
    TCTe simp = CTeSimplificado(modal);
    TEscrito r = Escrever(simp);
    EXPECT_FALSE(Contem(r.Xml, "infModal"));
    // Compared in full and not searched, so this must be the one alert the document raises.
    EXPECT_EQ(r.Alertas, "TAG: ID:/infModal(Informações do modal) - Modal não permitido no CT-e "
                         "simplificado [" + ModalToStr(modal) + "].\n");
  }
  // The simplified CT-e writes its own modal groups, not the normal data's.
  TCTe simp = CTeSimplificado(TModal::mdAereo);
  // A decoy in the group the simplified CT-e must ignore: the text has to show the G filled in
  // infModal, not this M.
  simp.infCTeNorm.aereo.tarifa.CL = "M";
  EXPECT_TRUE(Contem(Escrever(simp).Xml, "</det><infModal versaoModal=\"4.00\"><aereo>"));
  EXPECT_TRUE(Contem(Escrever(simp).Xml, "<CL>G</CL>"));
}

TEST(CTeXmlWriterModaisTest, RoadRulesAndLimits) {
  // A registration as entered and the tag it must give: the word ISENTO passes whole, a number
  // keeps its digits, and an empty value still writes its tag.
  struct Caso {
    const char* RNTRC;
    const char* Escrito;
  };
  for (Caso caso : {Caso{"ISENTO", "<RNTRC>ISENTO</RNTRC>"}, Caso{"12.345.678", "<RNTRC>12345678</RNTRC>"},
                    Caso{"", "<RNTRC></RNTRC>"}}) {
    SCOPED_TRACE(caso.RNTRC);
    TCTe c = CTeModal(TModal::mdRodoviario);
    c.infCTeNorm.rodo.RNTRC = caso.RNTRC;
    EXPECT_TRUE(Contem(Grupo(c, "rodo"), caso.Escrito));
  }

  TCTe c = CTeModal(TModal::mdRodoviario);
  // Ten copies plus the original make eleven orders, one above the limit. The excess raises an
  // alert but does not stop the group from being written.
  for (int i = 0; i < 10; ++i) *c.infCTeNorm.rodo.occ.New() = *c.infCTeNorm.rodo.occ.Items(0);
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(Elemento(r.Xml, "rodo"), "</occ></rodo>"));
  EXPECT_EQ(r.Alertas, "TAG: ID:#06/occ(Ordens de Coleta associados) - Número de ocorrências maior que o "
                       "máximo permitido - Máximo 10.\n");

  TCTe v2 = CTeModal(TModal::mdRodoviario, 2.00);
  v2.infCTeNorm.rodo.lota = TcteLotacao::ltSim;
  v2.infCTeNorm.rodo.dPrev = EncodeDate(2024, 3, 8);
  // Five vehicles against a limit of four. The full load set above is needed, since without it no
  // vehicle would be written.
  for (int i = 0; i < 5; ++i) {
    auto* v = v2.infCTeNorm.rodo.veic.New();
    v->RENAVAM = "123456789";
    v->placa = "ABC1D23";
    v->UF = "SP";
    v->Prop.IE = "123";  // neither a number, a name nor an RNTRC: no owner
  }
  r = Escrever(v2);
  EXPECT_FALSE(Contem(r.Xml, "<prop>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#21/veic(Veiculos) - Número de ocorrências maior que o máximo permitido - "
                                "Máximo 4."));

  // Registrations checked against the state when asked to.
  c = CTeModal(TModal::mdRodoviario);
  c.infCTeNorm.rodo.occ.Items(0)->emiOcc.IE = "123";
  c.infCTeNorm.rodo.occ.Items(0)->emiOcc.UF = "XX";
  // The check of registrations is an option: the same document written without it, at the end of
  // the test, gives no alert for the state registration.
  r = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().ValidarInscricoes = true; });
  EXPECT_TRUE(Contem(r.Alertas, "ID:#13/IE(Inscrição Estadual) - Conteúdo inválido."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#14/UF(Sigla da UF) - Conteúdo inválido."));
  EXPECT_FALSE(Contem(Escrever(c).Alertas, "ID:#13/IE"));
}

// The charter is written for the transport of people with a kind chosen. The date of travel is
// filled in all the cases but belongs to the occasional kind: the continuous one is expected with
// its code 2 and nothing else.
TEST(CTeXmlWriterModaisTest, CharterOfTheCTeOS) {
  struct Caso {
    TcteTipoServico tpServ;
    TtpFretamento tipo;
    const char* Escrito;  // nullptr: no infFretamento
  };
  const Caso casos[] = {
      {TcteTipoServico::tsTranspPessoas, TtpFretamento::tpContinuo,
       "<infFretamento><tpFretamento>2</tpFretamento></infFretamento>"},
      {TcteTipoServico::tsTranspPessoas, TtpFretamento::tfNenhum, nullptr},
      {TcteTipoServico::tsExcessoBagagem, TtpFretamento::tfEventual, nullptr},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.tipo));
    TCTe c = CTeOSRodoviario();
    c.ide.tpServ = caso.tpServ;
    c.infCTeNorm.rodoOS.infFretamento.tpFretamento = caso.tipo;
    const std::string rodo = Grupo(c, "rodoOS");
    if (caso.Escrito)
      EXPECT_TRUE(Contem(rodo, caso.Escrito)) << rodo;
    else
      EXPECT_FALSE(Contem(rodo, "infFretamento")) << rodo;
  }
  // Without a term of authorisation the state registration; without a plate no vehicle.
  TCTe c = CTeOSRodoviario();
  c.infCTeNorm.rodoOS.TAF.clear();
  c.infCTeNorm.rodoOS.NroRegEstadual = "1234567890123456789012345";
  // A plate made of blanks counts as empty, so the registration is followed directly by the
  // charter, although the other vehicle fields are still filled.
  c.infCTeNorm.rodoOS.veic.placa = "  ";
  EXPECT_TRUE(Contem(Grupo(c, "rodoOS"), "<rodoOS><NroRegEstadual>1234567890123456789012345</NroRegEstadual>"
                                         "<infFretamento>"));
}

TEST(CTeXmlWriterModaisTest, AirRules) {
  TCTe c = CTeModal(TModal::mdAereo, 3.00);
  // Just cIMP is left, and layout 3.00 does not write it, so the group has no content and must not
  // appear as an empty element. In layout 2.00 the same field is enough to open it.
  c.infCTeNorm.aereo.natCarga = TNatCarga();
  c.infCTeNorm.aereo.natCarga.cIMP = "ABC";
  EXPECT_FALSE(Contem(Grupo(c, "aereo"), "natCarga"));
  c.infCTe.versao = 2.00;
  EXPECT_TRUE(Contem(Grupo(c, "aereo"), "</tarifa><natCarga><cIMP>ABC</cIMP></natCarga></aereo>"));
  // In layout 2.00 the special cargo is required once the group is written.
  c.infCTeNorm.aereo.natCarga.cIMP.clear();
  // The dimensions open the group and cIMP is now missing, so its tag is written empty and an
  // alert tells of it.
  c.infCTeNorm.aereo.natCarga.xDime = "10X10X10";
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(Elemento(r.Xml, "aereo"), "<natCarga><xDime>10X10X10</xDime><cIMP></cIMP></natCarga>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#14/cIMP(Carga Especial) - Nenhum valor informado."));

  // The dangerous goods of layout 2.00 sit in the normal data, in their older form.
  TCTe v2 = CTeModal(TModal::mdRodoviario, 2.00);
  // This list belongs to the normal data and is separate from the peri list of the air group. It
  // is written after infModal in layout 2.00 and disappears from layout 3.00 on.
  auto* p = v2.infCTeNorm.peri.New();
  p->nONU = "1203";
  p->xNomeAE = "GASOLINA";
  p->xClaRisco = "3";
  p->qTotProd = "500 L";
  p->pontoFulgor = "-43";
  EXPECT_TRUE(Contem(Escrever(v2).Xml, "</infModal><peri><nONU>1203</nONU><xNomeAE>GASOLINA</xNomeAE><xClaRisco>3"
                                       "</xClaRisco><qTotProd>500 L</qTotProd><pontoFulgor>-43</pontoFulgor></peri>"
                                       "</infCTeNorm>"));
  v2.infCTe.versao = 3.00;
  EXPECT_FALSE(Contem(Escrever(v2).Xml, "<peri>"));
}

TEST(CTeXmlWriterModaisTest, WaterAndRailLimits) {
  TCTe c = CTeModal(TModal::mdAquaviario);
  TAquav& a = c.infCTeNorm.aquav;
  // PreencherAquav already put in one barge and one seal in the first container, so three more of
  // each make four, one above the limit of three.
  for (int i = 0; i < 3; ++i) a.balsa.New()->xBalsa = "B";
  for (int i = 0; i < 3; ++i) a.detCont.Items(0)->Lacre.New()->nLacre = "L";
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Alertas, "ID:#07/balsa(Identificador da Balsa) - Número de ocorrências maior que o máximo "
                                "permitido - Máximo 3."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#18/lacre(Número dos Lacres) - Número de ocorrências maior que o máximo "
                                "permitido - Máximo 3."));

  c = CTeModal(TModal::mdFerroviario);
  // The key keeps its length and changes its last digit from 5 to 0, so the alert comes from the
  // check of the key and not from its size.
  c.infCTeNorm.ferrov.trafMut.chCTeFerroOrigem = kChaveCTeAnterior.substr(0, 43) + "0";
  c.infCTeNorm.ferrov.ferroEnv.Items(1)->enderFerro.UF = "XX";
  r = Escrever(c);
  EXPECT_TRUE(Contem(r.Alertas, "ID:#07/chCTeFerroOrigem(Chave do DFe) - Conteúdo inválido."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:C11/UF(Sigla da UF) - Conteúdo inválido."));
}

// --- Items of the simplified CT-e --------------------------------------------------------------

TEST(CTeXmlWriterModaisTest, SimplifiedItemsGolden) {
  TCTe c = CTeSimplificado(TModal::mdRodoviario);
  auto* d = c.det.New();
  // Padded to seven digits, 0123456, and still written, with an alert beside it: an invalid code
  // is reported, not dropped.
  d->cMunIni = 123456;  // six digits and no municipality
  d->xMunIni = "LUGAR";
  d->cMunFim = 3304557;
  d->xMunFim = "RIO DE JANEIRO";
  d->vPrest = M("50");
  d->vRec = M("50");
  auto* ant = d->infdocAnt.New();
  ant->chCTe = kChaveCTeAnterior;
  // The partial kind, code 2, brings its own list of invoices. The next entry leaves the kind
  // unset and is expected with code 1 and no list.
  ant->tpPrest = TtpPrest::tpParcial;
  ant->infNFeTranspParcial.New()->chNFe = kChaveNFe;
  d->infdocAnt.New()->chCTe = kChaveCTe;
  // An almost empty third item, so that the expected fragment can show where the second one ends
  // and that the numbering goes on to 3.
  c.det.New()->cMunIni = 3550308;
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "</infCarga><det nItem=\"1\"><cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni>"
                            "<cMunFim>3304557</cMunFim><xMunFim>RIO DE JANEIRO</xMunFim><vPrest>100.00</vPrest><vRec>"
                            "100.00</vRec><Comp><xNome>FRETE PESO</xNome><vComp>100.00</vComp></Comp><infNFe><chNFe>" +
                                kChaveNFe + "</chNFe></infNFe></det><det nItem=\"2\"><cMunIni>0123456</cMunIni>"));
  EXPECT_TRUE(Contem(r.Xml, "<vRec>50.00</vRec><infDocAnt><chCTe>" + kChaveCTeAnterior + "</chCTe><tpPrest>2"
                            "</tpPrest><infNFeTranspParcial><chNFe>" + kChaveNFe + "</chNFe></infNFeTranspParcial>"
                            "</infDocAnt><infDocAnt><chCTe>" + kChaveCTe + "</chCTe><tpPrest>1</tpPrest></infDocAnt>"
                            "</det><det nItem=\"3\">"));
  // The simplified CT-e names the key of an invoice chNFe; the chave tag used in the containers of
  // the water modal must not slip in here.
  EXPECT_FALSE(Contem(r.Xml, "<chave>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#027/cMunIni(Código do Município onde o CT-e está sendo emitido) - Conteúdo "
                                "inválido."));
}

TEST(CTeXmlWriterModaisTest, SimplifiedItemLimitsCountEachItsOwnList) {
  TCTe c = CTeSimplificado(TModal::mdRodoviario);
  auto* d = c.det.Items(0);
  // One entry above the limit of 990. The first has a key of three characters, which must raise
  // two alerts, one for the length and one for the content.
  for (int i = 0; i < 991; ++i) d->infdocAnt.New()->chCTe = i == 0 ? "123" : kChaveCTe;
  c.det.New()->infdocAnt.New()->chCTe = kChaveCTe;  // a second item with one entry
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(Elemento(r.Xml, "det"), "</infDocAnt></det>"));
  std::size_t n = 0;
  for (std::size_t p = r.Xml.find("<infDocAnt>"); p != std::string::npos; p = r.Xml.find("<infDocAnt>", p + 1)) ++n;
  // 991 entries of the first item and 1 of the second: the limit raises an alert but nothing is
  // cut from the text.
  EXPECT_EQ(n, 992u);
  EXPECT_TRUE(Contem(r.Alertas, "ID:#345/infDocAnt(Documentos anteriores) - Número de ocorrências maior que o máximo "
                                "permitido - Máximo 990.\n"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#298/chCTe(Chave do DFe) - Tamanho menor que o mínimo permitido [123]."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#298/chCTe(Chave de acesso do CT-e referenciado) - Conteúdo inválido."));
}

// --- Documents of other programs --------------------------------------------------------------

// Authorised documents of other programs, read and written back, keep their modal groups; the
// road CT-e of layout 2.00 keeps its whole signed content, so its own signature still verifies
// over what this writer wrote.
TEST(CTeXmlWriterModaisTest, OutsideDocumentsWrittenBackKeepTheirModal) {
  const std::string cte = ReadFile(SharedPath("fixtures/outside/cte200-procCTe.xml"));
  // The signature is verified before the document is read, so a failure at the end points to the
  // writing and not to the fixture.
  ASSERT_TRUE(VerificaComOProprioCertificado(cte));
  TCTe c = LerCTe(cte);
  // The vehicle's internal code is read as the document has it.
  ASSERT_EQ(c.infCTeNorm.rodo.veic.Count(), 1);
  // The inner space must be kept: the code is part of the signed content, and trimming or joining
  // it would break the digest.
  EXPECT_EQ(c.infCTeNorm.rodo.veic.Items(0)->cInt, "C 001");
  TEscrito r = Escrever(c);
  EXPECT_EQ(Elemento(r.Xml, "infModal"), Elemento(cte, "infModal"));
  EXPECT_EQ(Elemento(r.Xml, "infCTeNorm"), Elemento(cte, "infCTeNorm"));
  // Nothing is signed again here: the original signature is carried through and must still match
  // an infCte that this writer produced.
  EXPECT_TRUE(VerificaComOProprioCertificado(r.Xml));

  const std::string os = ReadFile(SharedPath("fixtures/outside/cteos300-procCTe.xml"));
  TCTe o = LerCTe(os);
  // For the OS document of layout 3.00 the comparison stops at the modal group; neither the rest
  // of its content nor its signature is checked.
  EXPECT_EQ(Elemento(Escrever(o).Xml, "infModal"), Elemento(os, "infModal"));
}
