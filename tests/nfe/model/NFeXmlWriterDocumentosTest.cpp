/*
 * Builds notes of several kinds on one complete base note and checks that the writer's XML passes
 * the official schemas and survives reading back. Each row of kDocumentos gives a function that
 * alters the base note; Documento applies it and adds the QR code and protocol where wanted, and
 * Escrever turns the note into XML. The order matters: the writer must run once on the note before
 * its key can be copied into the QR code or the protocol. Ler goes the other way, from XML to a
 * new model, and serves both the round trip of the built notes and that of the sample files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dfe/base/StrUtils.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"

#include "nfe/model/NFeXmlReader.h"
#include "support/TestFiles.h"

// Whole documents of every kind the writer makes, against the official schemas; and, with the
// reader, the round trip of those documents and of the valid samples.
namespace tarvo::nfe {
namespace {

using teste::C;

// Fills optional groups that the base note may leave out, so that one document exercises them
// together. Where a list takes New() and then Items(0), both calls reach the same item only
// because the list starts empty.
void NotaNormalCompleta(TNFe& n) {
  n.Ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
  n.infIntermed = {teste::kCNPJDestinatario, "loja-123"};
  n.InfAdic.infAdFisco = "Informação ao fisco";
  n.InfAdic.infCpl = "Pedido 123\nEntrega no período da tarde";
  n.InfAdic.obsCont.New()->xCampo = "Pedido";
  n.InfAdic.obsCont.Items(0)->xTexto = "123";
  n.InfAdic.obsFisco.New()->xCampo = "Regime";
  n.InfAdic.obsFisco.Items(0)->xTexto = "Especial";
  n.InfAdic.procRef.New()->nProc = "PROC-1";
  n.InfAdic.procRef.Items(0)->tpAto = TtpAto::taRegimeEspecial;
  // These brace lists fill the members by position, so a change in the order of the struct's
  // fields would silently move the values.
  n.exporta = {"", "", "SP", "SANTOS", "CAMPINAS"};
  n.compra = {"EMP-1", "PED-1", "CONT-1"};
  n.cana.safra = "2024/2025";
  n.cana.ref = "03/2025";
  TForDiaCollectionItem* dia = n.cana.fordia.New();
  dia->dia = 5;
  dia->qtde = 20.5;
  // The sugar cane amounts agree with each other: 20.5 in the month plus 100 before gives 120.5,
  // and 100 supplied less 2 deducted gives 98.
  n.cana.qTotMes = 20.5;
  n.cana.qTotAnt = 100;
  n.cana.qTotGer = 120.5;
  n.cana.deduc.New()->xDed = "TAXA";
  n.cana.deduc.Items(0)->vDed = C(2);
  n.cana.vFor = C(100);
  n.cana.vTotDed = C(2);
  n.cana.vLiqFor = C(98);
  n.infRespTec = {teste::kCNPJEmitente, "Fulano de Tal", "suporte@exemplo.com.br", "11999998888", 0, ""};
  TTransp& t = n.Transp;
  t.modFrete = TdfeModalidadeFrete::mfContaEmitente;
  t.Transporta.CNPJCPF = teste::kCPF;
  t.Transporta.xNome = "JOAO TRANSPORTADOR";
  t.Transporta.UF = "SP";
  t.veicTransp.placa = "ABC1D23";
  t.Vol.New()->qVol = 1;
  // The invoice of 100 without discount is covered by the single instalment of 100 below.
  n.Cobr.Fat = {"F-1", C(100), C(0), C(100)};
  TDupCollectionItem* d = n.Cobr.Dup.New();
  d->nDup = "001";
  d->dVenc = EncodeDate(2025, 4, 10);
  d->vDup = C(100);
  n.Total.retTrib.vRetPIS = C(0.65);
  // The total repeats the 27.25 that the next line puts on the first item.
  n.Total.ICMSTot.vTotTrib = C(27.25);
  n.Det.Items(0)->Imposto.vTotTrib = C(27.25);
}

// Turns the first payment into a card payment outside an integrated system, with brand and
// authorization code. The second payment of 10 and the change of 10 cancel out, so the net amount
// paid is still that of the first payment.
void NotaNFCe(TNFe& n) {
  TpagCollectionItem* p = n.pag.Items(0);
  p->tPag = TdfeFormaPagamento::fpCartaoCredito;
  p->tpIntegra = TtpIntegra::tiPagNaoIntegrado;
  p->tBand = TdfeBandeiraCartao::bcVisa;
  p->cAut = "123456";
  n.pag.New()->vPag = C(10);
  n.pag.vTroco = C(10);
  // Assigning a new TIPI empties the group that the base note may have filled.
  n.Det.Items(0)->Imposto.IPI = TIPI();
}

// Regular taxation on a base of 100: 0.1 percent gives 0.1 of IBS and 0.9 percent gives 0.9 of
// CBS. The IBS total equals the state part because no municipal part is set.
void ReformaRegular(TIBSCBS& g) {
  g.CST = TCSTIBSCBS::cst000;
  g.cClassTrib = "000001";
  g.gIBSCBS.vBC = 100;
  g.gIBSCBS.gIBSUF.pIBSUF = 0.1;
  g.gIBSCBS.gIBSUF.vIBSUF = 0.1;
  g.gIBSCBS.vIBS = 0.1;
  g.gIBSCBS.gCBS.pCBS = 0.9;
  g.gIBSCBS.gCBS.vCBS = 0.9;
}

// Adds the reform groups to the item and repeats their sums in the totals; a change of an item
// value here needs the same change below. The presumed credit is 1 percent of 100.
void NotaReforma(TNFe& n) {
  n.Ide.cMunFGIBS = 3550308;
  TDetCollectionItem& d = *n.Det.Items(0);
  ReformaRegular(d.Imposto.IBSCBS);
  d.Imposto.IBSCBS.gCredPresOper.vBCCredPres = 100;
  d.Imposto.IBSCBS.gCredPresOper.cCredPres = TcCredPres::cp01;
  d.Imposto.IBSCBS.gCredPresOper.gCBSCredPres = {1, 1, 0};
  d.Imposto.ISel = {TCSTIS::cstis000, "000001", 100, 2.5, 0, "", 0, 2.5};
  // The base of 100 plus 0.1 of IBS, 0.9 of CBS and 2.5 of selective tax gives 103.5, the same
  // figure as vNFTot.
  d.vItem = C(103.5);
  d.DFeReferenciado = {teste::ChaveValida(), 1};
  TIBSCBSTot& t = n.Total.IBSCBSTot;
  t.vBCIBSCBS = 100;
  t.gIBS.gIBSUFTot.vIBSUF = 0.1;
  t.gIBS.vIBS = 0.1;
  t.gCBS.vCBS = 0.9;
  t.gCBS.vCredPres = 1;
  n.Total.ISTot.vIS = 2.5;
  n.Total.vNFTot = 103.5;
}

// Starts from NotaReforma, since the reduced rates derive from the ones set there. With the
// reduction of 10 percent, 0.1 becomes 0.09 and 0.9 becomes 0.81; on the base of 100 each amount
// equals its rate, and the pair in the middle stays zero.
void NotaCompraGovernamental(TNFe& n) {
  NotaReforma(n);
  n.Ide.gCompraGov = {TtpEnteGov::tcgMunicipios, 10, TtpOperGov::togFornecimento, {}};
  n.Det.Items(0)->Imposto.IBSCBS.gIBSCBS.gTribCompraGov = {0.09, 0.09, 0, 0, 0.81, 0.81};
  n.compra.xNEmp = "EMPENHO-1";
}

// Replaces the product with diesel taxed once by quantity: 1000 litres at 6 give 6000, and 1000
// litres at 1.12 give 1120 of retained ICMS. The commercial and taxable units are the same, so
// both quantities and prices match.
void NotaCombustivel(TNFe& n) {
  TDetCollectionItem& d = *n.Det.Items(0);
  TProd& p = d.Prod;
  p.xProd = "OLEO DIESEL B S10";
  p.NCM = "27101921";
  p.CFOP = "5656";
  p.uCom = "L";
  p.uTrib = "L";
  p.qCom = C(1000);
  p.qTrib = C(1000);
  p.vUnCom = 6;
  p.vUnTrib = 6;
  p.vProd = C(6000);
  p.comb.cProdANP = 820101034;
  p.comb.descANP = "OLEO DIESEL B S10 - COMUM";
  p.comb.UFcons = "SP";
  p.comb.pBio = C(14);
  TICMS& icms = d.Imposto.ICMS;
  // Clears the ordinary ICMS of the base note, so that only the fields of CST 61 remain. The
  // totals vBC and vICMS are set to zero below for the same reason.
  icms = TICMS();
  icms.CST = TCSTIcms::cst61;
  icms.qBCMonoRet = C(1000);
  icms.adRemICMSRet = C(1.12);
  icms.vICMSMonoRet = C(1120);
  TIBSCBS& g = d.Imposto.IBSCBS;
  g.CST = TCSTIBSCBS::cst620;
  g.cClassTrib = "620001";
  g.gIBSCBSMono.gIBSMonoAdRem.gMonoRet.vIBSMonoRet = 100;
  g.gIBSCBSMono.gCBSMonoAdRem.gMonoRet.vCBSMonoRet = 900;
  g.gIBSCBSMono.vTotIBSMonoItem = 100;
  g.gIBSCBSMono.vTotCBSMonoItem = 900;
  TICMSTot& t = n.Total.ICMSTot;
  t.vBC = C(0);
  t.vICMS = C(0);
  t.qBCMonoRet = C(1000);
  t.vICMSMonoRet = C(1120);
  t.vProd = C(6000);
  t.vNF = C(6000);
  n.Total.IBSCBSTot.gMono.vIBSMonoRet = 100;
  n.Total.IBSCBSTot.gMono.vCBSMonoRet = 900;
  // The payment follows the new note value of 6000.
  n.pag.Items(0)->vPag = C(6000);
}

struct TDocumento {
  const char* Nome;
  int Modelo;
  void (*Preparar)(TNFe& n);
  bool PL009;  // also valid against the layout before the reform
};

// Both main tests write each row twice, plain and processed, so the five rows give ten documents.
// A row with reform groups needs false in the last column, which limits it to the newer schema
// set.
const TDocumento kDocumentos[] = {
    {"NF-e com os grupos finais", 55, NotaNormalCompleta, true},
    {"NFC-e", 65, NotaNFCe, true},
    {"reforma tributária", 55, NotaReforma, false},
    {"compra governamental", 55, NotaCompraGovernamental, false},
    {"combustível monofásico", 55, NotaCombustivel, false},
};

// The note of a row, complete: the NFC-e with its QR code (which carries the key) and every
// note with a protocol, so that the processed form is written too when asked.
TNFe Documento(const TDocumento& d, bool processado) {
  TNFe n = teste::NotaCompleta(4.00, d.Modelo);
  d.Preparar(n);
  if (d.Modelo == 65 || processado) {
    // Run only for its effect on n: GerarXml fills infNFe.ID, and the XML itself is dropped.
    // Preparar has to come first, so that the key belongs to the finished note. A plain model 55
    // note skips this, as nothing below needs its key.
    TNFeXmlWriter w(n);
    w.GerarXml();  // the key
  }
  if (d.Modelo == 65) {
    // OnlyNumbers drops the letters in front of the key in ID. The 40 letters at the end are fixed
    // filler, not a calculated hash.
    n.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + OnlyNumbers(n.infNFe.ID) +
                          "|2|2|1|" + std::string(40, 'A');
    n.infNFeSupl.urlChave = "www.homologacao.nfce.fazenda.sp.gov.br/consulta";
  }
  if (processado) {
    TProcNFe& p = n.procNFe;
    p.tpAmb = TZUReTipoAmbiente::taHomologacao;
    p.verAplic = "SP_NFE_PL009_V4";
    // The protocol must carry the key of this very note, so it is copied from the ID filled above.
    // The digest and the protocol number are fixed texts, not calculated from the XML.
    p.chNFe = OnlyNumbers(n.infNFe.ID);
    p.dhRecbto = EncodeDateTime(2025, 3, 10, 10, 31, 2);
    p.nProt = "135250000000001";
    p.digVal = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
  }
  return n;
}

// Takes the note by non-const reference because the writer also fills in the model. The CSRT
// values are the same on every call; otherwise the hash, and with it the bytes compared in the
// round trip, would differ. Alerts and document are read only after GerarXml.
std::string Escrever(TNFe& n, std::vector<std::string>* alertas = nullptr) {
  TNFeXmlWriter w(n);
  w.IdCSRT = 1;
  w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  w.GerarXml();
  if (alertas) *alertas = w.ListaDeAlertas;
  return w.Document().Xml();
}

TEST(NFeXmlWriterDocumentosTest, CadaDocumentoValidaNoSchema) {
  for (const TDocumento& d : kDocumentos) {
    for (bool processado : {false, true}) {
      SCOPED_TRACE(std::string(d.Nome) + (processado ? " processada" : ""));
      TNFe n = Documento(d, processado);
      std::vector<std::string> alertas;
      const std::string xml = Escrever(n, &alertas);
      EXPECT_EQ(Join(alertas, "\n"), "");
      // A processed note has the outer element that joins note and protocol, so it needs its own
      // schema.
      const char* esquema = processado ? "/procNFe_v4.00.xsd" : "/nfe_v4.00.xsd";
      const std::string raiz = tarvo::teste::SharedDir() + "/schemas/nfe/";
      EXPECT_EQ(teste::ErrosDeSchema(xml, raiz + teste::kPL010 + esquema), "") << xml;
      if (d.PL009) {
        EXPECT_EQ(teste::ErrosDeSchema(xml, raiz + teste::kPL009 + esquema), "");
      }
    }
  }
}


// The reader fills n through the pointer, so n may be returned only after LerXml, and SetArquivo
// has to supply the text before that.
TNFe Ler(const std::string& xml) {
  TNFe n;
  TNFeXmlReader leitor(&n);
  leitor.SetArquivo(xml);
  leitor.LerXml();
  return n;
}

// Written, read and written again: the same bytes, and the same model.
TEST(NFeXmlWriterDocumentosTest, EscreverLerEscreverDaOsMesmosBytes) {
  for (const TDocumento& d : kDocumentos) {
    for (bool processado : {false, true}) {
      SCOPED_TRACE(std::string(d.Nome) + (processado ? " processada" : ""));
      TNFe n = Documento(d, processado);
      const std::string xml = Escrever(n);
      // lida holds only what the XML carried. A field that the reader misses is therefore absent
      // from the second writing and shows up as a difference in the bytes.
      TNFe lida = Ler(xml);
      const std::string outra = Escrever(lida);
      EXPECT_EQ(outra, xml);
      // What the reader cannot know is the code the writer hashes; the hash itself it reads.
      lida.infRespTec.idCSRT = n.infRespTec.idCSRT;
      lida.infRespTec.hashCSRT = n.infRespTec.hashCSRT;
      EXPECT_TRUE(Ler(outra) == Ler(xml));
    }
  }
}

// Every valid sample, read and written again with its texts as they are, still validates, keeps
// its values and, for a processed note, its protocol as the authorizer wrote it.
TEST(NFeXmlWriterDocumentosTest, AmostrasValidasLidasEEscritasDeNovo) {
  // Pairs each sample with the schema of its own layout version; the two samples with a protocol
  // take the procNFe schema.
  struct {
    const char* Arquivo;
    const char* Esquema;
  } amostras[] = {
      {"2017signed.xml", "nfe_v3.10.xsd"},
      {"2017protocoled.xml", "procNFe_v3.10.xsd"},
      {"exemplo_xml_envia_lote_modelo_55.xml", "nfe_v4.00.xsd"},
      {"exemplo_xml_envia_lote_modelo_65.xml", "nfe_v4.00.xsd"},
      {"nfce_com_qrcode.xml", "nfe_v4.00.xsd"},
      {"nfce_sem_qrcode.xml", "nfe_v4.00.xsd"},
      {"nfe_layout4.xml", "nfe_v4.00.xsd"},
      {"nfe_layout4_com_prot.xml", "procNFe_v4.00.xsd"},
  };
  const std::string pasta = tarvo::teste::SharedDir() + "/fixtures/nfe/";
  for (const auto& a : amostras) {
    SCOPED_TRACE(a.Arquivo);
    const std::string original = tarvo::teste::ReadFile(pasta + a.Arquivo);
    TNFe n = Ler(original);
    TNFeXmlWriter w(n);
    // Both options must be off before GerarXml, or the writer could change texts of the sample and
    // the model comparison below would fail.
    w.Opcoes().RetirarAcentos = false;
    w.Opcoes().RetirarEspacos = false;
    w.GerarXml();
    const std::string xml = w.Document().Xml();
    const std::string esquema = tarvo::teste::SharedDir() + "/schemas/nfe/" + teste::kPL010 + "/" + a.Esquema;
    EXPECT_EQ(teste::ErrosDeSchema(xml, esquema), "") << xml;
    // n is compared after the writer has run on it, so whatever GerarXml filled in has to come
    // back from the XML too.
    EXPECT_TRUE(Ler(xml) == n);

    // The raw trees are compared as well, because equal models do not show how the protocol itself
    // was written.
    TZUReXmlDocument antes, depois;
    antes.LoadFromXml(original);
    depois.LoadFromXml(xml);
    const TZUReXmlNode* protAntes = teste::Procurar(antes.Root(), "protNFe");
    const TZUReXmlNode* protDepois = teste::Procurar(depois.Root(), "protNFe");
    // The protocol must be in both texts or in neither. The assertion ends the test otherwise, so
    // protDepois is never null inside the block below.
    ASSERT_EQ(protAntes != nullptr, protDepois != nullptr);
    if (protAntes) {
      // Blanks between the elements of the sample aside, the same protocol.
      EXPECT_EQ(teste::Resumo(protDepois), teste::Resumo(protAntes));
      EXPECT_EQ(protDepois->Attributes().GetItem("versao")->Content(),
                protAntes->Attributes().GetItem("versao")->Content());
    }
  }
}


}  // namespace
}  // namespace tarvo::nfe
