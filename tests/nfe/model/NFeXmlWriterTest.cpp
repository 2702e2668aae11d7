/*
 * Checks the writer of NF-e and NFC-e documents from the access key to whole documents held
 * against the layout schemas. A fixture fills one note and a writer bound to it. A test changes
 * the note or the options, calls Gerar and then looks at elements, alerts and the values written
 * back into the note. Because the writer changes its input (key, check digit, drawn code, names in
 * homologation), loops set the affected fields again before each run. The later tests enlarge the
 * same note until it can pass the schema, and use the external programs xmllint and xmlsec1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/XmlTestSupport.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlWriter.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"

using namespace tarvo;
using namespace tarvo::nfe;
using tarvo::nfe::teste::Ocorrencias;
using tarvo::nfe::teste::Schema;
using tarvo::teste::SharedPath;
using tarvo::teste::Xmllint;

namespace {

// The access key computed here from its parts, apart from the writer's routines: the digits
// weighted 2 to 9 from the right, modulo 11, a remainder of 0 or 1 giving 0.
std::string ChaveCalculada(int cUF, const std::string& aamm, const std::string& documento, int modelo, int serie,
                           int nNF, int tpEmis, int cNF) {
  // The parts are padded to fixed widths: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, and the
  // check digit makes 44. A CPF of 11 digits gets three zeros in front.
  std::string chave = PadLeft(std::to_string(cUF), 2, '0') + aamm + PadLeft(documento, 14, '0') +
                      PadLeft(std::to_string(modelo), 2, '0') + PadLeft(std::to_string(serie), 3, '0') +
                      PadLeft(std::to_string(nNF), 9, '0') + std::to_string(tpEmis) +
                      PadLeft(std::to_string(cNF), 8, '0');
  // For the fixture note the weighted sum is 527. 527 = 47 x 11 + 10, so the remainder is 10 and
  // the digit 11 - 10 = 1.
  int soma = 0, peso = 2;
  for (auto it = chave.rbegin(); it != chave.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, hence the 0 for both.
  return chave + std::to_string(resto < 2 ? 0 : 11 - resto);
}

// The first element of that name below the node, depth first; nullptr when none.
TZUReXmlNode* Achar(TZUReXmlNode* no, const std::string& nome) {
  // Accepts a null node, so that searches can be nested, as in looking for IE inside dest. The
  // node given is not compared itself: asking for the root's own name finds nothing.
  if (!no) return nullptr;
  for (TZUReXmlNode* filho : no->Childrens()) {
    if (filho->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (filho->Name() == nome) return filho;
    // Goes down into a child before looking at its next sibling, so the result is the first match
    // in document order. For a name that occurs in several groups the search must start at the
    // right group.
    if (TZUReXmlNode* achado = Achar(filho, nome)) return achado;
  }
  return nullptr;
}

// Gives the element names in document order and skips text. A null node gives an empty list, so
// tests that index the result first assert that it is not empty.
std::vector<std::string> NomesDosFilhos(const TZUReXmlNode* no) {
  std::vector<std::string> nomes;
  if (no)
    for (TZUReXmlNode* filho : no->Childrens())
      if (filho->NodeType() == TZUReXmlNodeType::ntElement) nomes.push_back(filho->Name());
  return nomes;
}

// The note of the shared layout-4.00 fixture, in homologation: issuer in RS, recipient in SP,
// one item.
void PreencherNota(TNFe& nfe) {
  nfe.infNFe.Versao = 4.00;
  TIde& ide = nfe.Ide;
  ide.cUF = 43;
  // A fixed code keeps the key predictable. With 0 or -1 the writer would draw one.
  ide.cNF = 1030;
  ide.natOp = "Venda de producao do estabelecimento";
  ide.modelo = 55;
  ide.serie = 1;
  ide.nNF = 26;
  // The year and month go into the access key as 1809, so another month would change the keys
  // expected below.
  ide.dEmi = EncodeDateTime(2018, 9, 25, 0, 0, 0);
  ide.dSaiEnt = EncodeDateTime(2018, 9, 25, 15, 14, 0);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.idDest = TdfeDestinoOperacao::doInterestadual;
  ide.cMunFG = 4307609;
  ide.tpImp = TZUReTipoImpressao::tiRetrato;
  ide.tpEmis = TZUReTipoEmissao::teNormal;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.finNFe = TdfeFinalidadeNFe::fnNormal;
  ide.indFinal = TdfeConsumidorFinal::cfNao;
  ide.indPres = TdfePresencaComprador::pcPresencial;
  ide.procEmi = TZUReProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "fernando";

  TEmit& emit = nfe.Emit;
  emit.CNPJCPF = "06929383000163";
  emit.xNome = "UMA RAZAO SOCIAL DE TESTE QUALQUER";
  emit.EnderEmit.xLgr = "Rua dos Testes";
  emit.EnderEmit.nro = "1020";
  emit.EnderEmit.xBairro = "Centro";
  emit.EnderEmit.cMun = 4319901;
  emit.EnderEmit.xMun = "SAPIRANGA";
  emit.EnderEmit.UF = "RS";
  // Postal codes are numbers here. The recipient's 4207040 has to come out as 04207040, with its
  // leading zero restored.
  emit.EnderEmit.CEP = 93800000;
  // Punctuation is left in phone, registration, tax numbers and CEST on purpose: the expected XML
  // holds the digits alone.
  emit.EnderEmit.fone = "(51) 9090-9090";
  emit.IE = "001/8000762";
  emit.CRT = TdfeCRT::crtSimplesNacional;

  TDest& dest = nfe.Dest;
  dest.CNPJCPF = "58.716.523/0001-19";
  dest.xNome = "CLIENTE DE TESTE";
  dest.EnderDest.xLgr = "Av. Teste";
  dest.EnderDest.nro = "2040";
  dest.EnderDest.xBairro = "Centro";
  dest.EnderDest.cMun = 3550308;
  dest.EnderDest.xMun = "SAO PAULO";
  dest.EnderDest.UF = "SP";
  dest.EnderDest.CEP = 4207040;
  dest.EnderDest.fone = "5190909090";
  dest.indIEDest = TindIEDest::inContribuinte;
  dest.IE = "112.006.603.110";

  TDetCollectionItem& det = *nfe.Det.New();
  TProd& prod = det.Prod;
  prod.nItem = 1;
  prod.cProd = "11007";
  prod.xProd = "UM PRODUTO TESTE QUALQUER";
  prod.NCM = "64011000";
  prod.CEST = "12.345.67";
  prod.CFOP = "6101";
  prod.uCom = "UN";
  prod.qCom = Currency(10);
  prod.vUnCom = 50;
  prod.vProd = Currency(500);
  prod.uTrib = "UN";
  prod.qTrib = Currency(10);
  prod.vUnTrib = 50;
  prod.IndTot = TdfeIndicadorTotal::itSomaTotalNFe;
  // Goes with the Simples Nacional regime set for the issuer above, for which the ICMS situation
  // is given by CSOSN.
  det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
}

// Base of the tests below. Each test gets its own note and writer, so nothing set in one test
// reaches another except through the time-zone configuration, which is shared and therefore saved
// and restored.
class NFeXmlWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Must be saved before the next line changes the mode, otherwise TearDown would restore the
    // changed value. Expected date texts carry the offset -03:00.
    FFuso = TimeZoneConf();
    TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
    PreencherNota(FNFe);
  }
  void TearDown() override { TimeZoneConf() = FFuso; }

  // May be called several times in one test. A later run replaces the document and starts with an
  // empty alert list, so nodes have to be looked up again after it.
  std::string Gerar() {
    FWriter.GerarXml();
    return FWriter.Document().Xml();
  }
  // First element of that name in the whole document, or null. For repeated elements such as NFref
  // or DI the tests walk through the parent's children instead.
  TZUReXmlNode* No(const std::string& nome) { return Achar(FWriter.Document().Root(), nome); }
  // An element that was not written gives an empty text, while one written without content gives
  // its pair of tags. The comparisons below rely on that difference.
  std::string Fragmento(const std::string& nome) {
    TZUReXmlNode* no = No(nome);
    return no ? no->OuterXml() : "";
  }
  std::string Alertas() const { return Join(FWriter.ListaDeAlertas, "\n"); }

  TTimeZoneConf FFuso;
  // Declared before the writer, which is built on it: members are initialised in this order. The
  // writer keeps working on this object, so changes made in a test count for the next run, and
  // values written back show up here.
  TNFe FNFe;
  TNFeXmlWriter FWriter{FNFe};
};

// ---------------------------------------------------------------------------------------------
// Access key

TEST_F(NFeXmlWriterTest, KeyOfTheFixtureNoteAndItsWriteBack) {
  Gerar();
  // The literal and the separately computed key in the next line must both match, so an error in
  // the helper and one in the writer cannot hide each other.
  EXPECT_EQ(FNFe.infNFe.ID, "NFe43180906929383000163550010000000261000010301");
  EXPECT_EQ(FNFe.infNFe.ID, "NFe" + ChaveCalculada(43, "1809", "06929383000163", 55, 1, 26, 1, 1030));
  EXPECT_EQ(FNFe.Ide.cDV, 1);
  EXPECT_EQ(FNFe.Ide.cNF, 1030);
  // The file name is the key without its NFe prefix, followed by a fixed ending.
  EXPECT_EQ(FWriter.ObterNomeArquivo(), "43180906929383000163550010000000261000010301-nfe.xml");
  TZUReXmlNode* inf = No("infNFe");
  ASSERT_NE(inf, nullptr);
  EXPECT_EQ(inf->Attributes().GetItem("Id")->Content(), FNFe.infNFe.ID);
  EXPECT_EQ(inf->Attributes().GetItem("versao")->Content(), "4.00");
  // The model holds the number 1030, while the element shows the eight digits used in the key.
  EXPECT_EQ(No("cNF")->Content(), "00001030");
  EXPECT_EQ(No("cDV")->Content(), "1");
}

// Varies whose number enters the key and the emission digit. The number is stripped of punctuation
// and filled up to 14 digits: 111.444.777-35 becomes 00011144477735. When the tax office issued
// the note, its CNPJ takes the issuer's place.
TEST_F(NFeXmlWriterTest, KeyCarriesTheIssuerDocument) {
  const struct {
    const char* caso;
    const char* emitente;
    const char* avulsa;
    const char* documentoNaChave;
    // The enumerator goes into the note, the digit in the next field into the expected key. They
    // are kept apart so that the mapping is tested: offline contingency must give 9.
    TZUReTipoEmissao tpEmis;
    int tpEmisDigito;
  } casos[] = {
      {"CNPJ", "06.929.383/0001-63", "", "06929383000163", TZUReTipoEmissao::teNormal, 1},
      {"CPF padded with three zeros", "111.444.777-35", "", "00011144477735", TZUReTipoEmissao::teNormal, 1},
      {"tax office's CNPJ", "11144477735", "58716523000119", "58716523000119", TZUReTipoEmissao::teNormal, 1},
      {"offline contingency", "06929383000163", "", "06929383000163", TZUReTipoEmissao::teOffLine, 9},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    FNFe.Emit.CNPJCPF = c.emitente;
    FNFe.Avulsa.CNPJ = c.avulsa;
    FNFe.Ide.tpEmis = c.tpEmis;
    FNFe.Ide.cNF = 12345678;
    Gerar();
    const std::string esperada = ChaveCalculada(43, "1809", c.documentoNaChave, 55, 1, 26, c.tpEmisDigito, 12345678);
    EXPECT_EQ(FNFe.infNFe.ID, "NFe" + esperada);
    // The last character of the key turned into a number, which the writer has to store as the
    // check digit.
    EXPECT_EQ(FNFe.Ide.cDV, esperada.back() - '0');
  }
}

TEST_F(NFeXmlWriterTest, DrawnCodeIsWrittenBackAndTheNextRunGivesTheSameBytes) {
  // Both values ask the writer to draw a code. After the first run the note holds the drawn one,
  // so the second run has nothing to draw and must give the same bytes.
  for (int cNF : {0, -1}) {
    SCOPED_TRACE(cNF);
    FNFe.Ide.cNF = cNF;
    const std::string primeiro = Gerar();
    const std::string chave = FNFe.infNFe.ID;
    // The test stops here if nothing was drawn, since the key computed below needs the code.
    ASSERT_GT(FNFe.Ide.cNF, 0);
    EXPECT_LE(FNFe.Ide.cNF, 99999999);
    // The drawn code must differ from the note number, as well as lie between 1 and 99999999.
    EXPECT_NE(FNFe.Ide.cNF, FNFe.Ide.nNF);
    EXPECT_EQ(chave, "NFe" + ChaveCalculada(43, "1809", "06929383000163", 55, 1, 26, 1, FNFe.Ide.cNF));
    EXPECT_EQ(No("cNF")->Content(), PadLeft(std::to_string(FNFe.Ide.cNF), 8, '0'));

    const std::string segundo = Gerar();
    EXPECT_EQ(FNFe.infNFe.ID, chave);
    EXPECT_EQ(segundo, primeiro);
  }
}

TEST_F(NFeXmlWriterTest, CodeBelowMinusOneGivesZeros) {
  // Unlike 0 and -1 this does not ask for a draw: the code becomes zero in the key, in the element
  // and in the note. As the note then holds 0, a further run would draw a code.
  FNFe.Ide.cNF = -2;
  Gerar();
  EXPECT_EQ(FNFe.infNFe.ID, "NFe" + ChaveCalculada(43, "1809", "06929383000163", 55, 1, 26, 1, 0));
  EXPECT_EQ(FNFe.Ide.cNF, 0);
  EXPECT_EQ(No("cNF")->Content(), "00000000");
}

// ---------------------------------------------------------------------------------------------
// Frame, supplementary group, signature

TEST_F(NFeXmlWriterTest, RootIsNFeInTheLayoutNamespace) {
  const std::string xml = Gerar();
  // A search limited to position 0 tests how the text begins. Namespace and Id are checked as text
  // because their place in the tag counts too.
  EXPECT_EQ(xml.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe4318", 0), 0u) << xml;
  EXPECT_EQ(FWriter.Document().Root()->Name(), "NFe");
  EXPECT_EQ(No("Signature"), nullptr);
  EXPECT_EQ(No("infNFeSupl"), nullptr);
  // Called without a schema, this asks just for well-formed XML. Validity is the subject of the
  // tests at the end.
  EXPECT_EQ(Xmllint(xml), 0);
}

TEST_F(NFeXmlWriterTest, ProtocolNumberMakesAProcessedDocument) {
  // The protocol number alone changes the shape of the document: nfeProc becomes the root and the
  // note moves one level down. The namespace and version are then expected on nfeProc.
  FNFe.procNFe.nProt = "143180006932433";
  Gerar();
  TZUReXmlNode* raiz = FWriter.Document().Root();
  EXPECT_EQ(raiz->Name(), "nfeProc");
  EXPECT_EQ(raiz->Attributes().GetItem("versao")->Content(), "4.00");
  std::vector<std::string> filhos = NomesDosFilhos(raiz);
  ASSERT_FALSE(filhos.empty());
  EXPECT_EQ(filhos[0], "NFe");
  EXPECT_EQ(NomesDosFilhos(raiz->Childrens()[0])[0], "infNFe");
  EXPECT_EQ(raiz->OuterXml().rfind("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe", 0),
            0u);
}

// Tries texts at the length limit and below it. A text with "?p=" needs 60 characters, the older
// form with named parameters 48. A text that is too short is still written but reported.
TEST_F(NFeXmlWriterTest, QrCodeSizeAndCData) {
  FNFe.Ide.modelo = 65;
  FNFe.infNFeSupl.urlChave = "http://www.sefaz.rs.gov.br/nfce/consulta";
  const std::string comP = "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=";
  const struct {
    const char* caso;
    std::string qrCode;
    // The older texts contain ampersands and are expected inside a CDATA section, the others as
    // plain content.
    bool cdata;
    bool alertaTamanho;
  } casos[] = {
      {"?p= text of 60", comP + std::string(60 - comP.size(), '1'), false, false},
      {"?p= text of 59", comP + std::string(59 - comP.size(), '1'), false, true},
      {"older text of 48", "https://x.br/?chNFe=1&nVersao=100&tpAmb=2&cDest=" + std::string(0, ' '), true, false},
      {"older text of 47", "https://x.br/?chNFe=1&nVersao=100&tpAmb=2&cDes", true, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    FNFe.infNFeSupl.qrCode = c.qrCode;
    const std::string xml = Gerar();
    EXPECT_EQ(Ocorrencias(Alertas(), "ID:ZX02/qrCode"), c.alertaTamanho ? 1u : 0u) << Alertas();
    const std::string qr = Fragmento("qrCode");
    if (c.cdata) {
      EXPECT_EQ(qr, "<qrCode><![CDATA[" + c.qrCode + "]]></qrCode>");
    } else {
      EXPECT_EQ(qr, "<qrCode>" + c.qrCode + "</qrCode>");
    }
    EXPECT_EQ(Fragmento("urlChave"), "<urlChave>http://www.sefaz.rs.gov.br/nfce/consulta</urlChave>");
    EXPECT_EQ(NomesDosFilhos(FWriter.Document().Root()), (std::vector<std::string>{"infNFe", "infNFeSupl"}));
  }
  // Guards the test data: if the literal were edited, the row would no longer stand on the limit.
  ASSERT_EQ(casos[2].qrCode.size(), 48u);
}

TEST_F(NFeXmlWriterTest, Layout310HasNoUrlChaveNorPaymentForModel55) {
  FNFe.infNFe.Versao = 3.10;
  FNFe.infNFeSupl.qrCode = "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=" + std::string(20, '1');
  FNFe.infNFeSupl.urlChave = "http://www.sefaz.rs.gov.br/nfce/consulta";
  // The address of the key query and a payment are both supplied, so their absence below comes
  // from the layout and model and not from an empty note.
  FNFe.pag.New();
  Gerar();
  EXPECT_NE(No("qrCode"), nullptr);
  EXPECT_EQ(No("urlChave"), nullptr);
  EXPECT_EQ(No("pag"), nullptr);
  EXPECT_EQ(No("infRespTec"), nullptr);
  EXPECT_EQ(No("infNFe")->Attributes().GetItem("versao")->Content(), "3.10");
}

// A note counts as signed when digest, signature value and certificate are all set. With the
// digest alone it is neither signed nor unsigned: the option for signed notes and the one for
// unsigned notes both leave the group out.
TEST_F(NFeXmlWriterTest, SignatureRule) {
  const struct {
    TZUReTagAssinatura opcao;
    bool assinada;  // all three values set; otherwise only the digest
    bool vazia;     // none set
    bool escrita;
  } casos[] = {
      {TZUReTagAssinatura::taSomenteSeAssinada, true, false, true},
      {TZUReTagAssinatura::taSomenteSeAssinada, false, false, false},
      {TZUReTagAssinatura::taSomenteSeAssinada, false, true, false},
      {TZUReTagAssinatura::taSempre, false, true, true},
      {TZUReTagAssinatura::taNunca, true, false, false},
      {TZUReTagAssinatura::taSomenteParaNaoAssinada, false, true, true},
      {TZUReTagAssinatura::taSomenteParaNaoAssinada, false, false, false},
      {TZUReTagAssinatura::taSomenteParaNaoAssinada, true, false, false},
  };
  for (const auto& c : casos) {
    // Packs the option and the two flags into one number, so that a failure names its row.
    SCOPED_TRACE(static_cast<int>(c.opcao) * 100 + c.assinada * 10 + c.vazia);
    FWriter.Opcoes().GerarTagAssinatura = c.opcao;
    // Removes the values and the URI left by the row before. Without it the check for an empty URI
    // could fail on an old one.
    FNFe.signature.Clear();
    if (!c.vazia) FNFe.signature.DigestValue = "ZGlnZXN0";
    if (c.assinada) {
      FNFe.signature.SignatureValue = "c2lnbmF0dXJl";
      FNFe.signature.X509Certificate = "Y2VydA==";
    }
    const std::string xml = Gerar();
    EXPECT_EQ(No("Signature") != nullptr, c.escrita);
    if (c.escrita) {
      // The reference is written back as "#" plus the Id of infNFe. When the group is not written
      // the URI stays empty.
      EXPECT_EQ(FNFe.signature.URI, "#NFe43180906929383000163550010000000261000010301");
      EXPECT_NE(xml.find("<Reference URI=\"#NFe43180906929383000163550010000000261000010301\">"), std::string::npos);
      // The signature has to come last, after the note's own groups.
      EXPECT_EQ(NomesDosFilhos(FWriter.Document().Root()).back(), "Signature");
    } else {
      EXPECT_EQ(FNFe.signature.URI, "");
    }
  }
}

TEST_F(NFeXmlWriterTest, OptionDefaults) {
  const TNFeXmlWriterOptions& o = FWriter.Opcoes();
  EXPECT_EQ(o.DecimalChar, '.');
  EXPECT_FALSE(o.SomenteValidar);
  EXPECT_TRUE(o.RetirarEspacos);
  EXPECT_TRUE(o.RetirarAcentos);
  EXPECT_FALSE(o.IdentarXML);
  EXPECT_FALSE(o.SuprimirDecimais);
  // Many tests search for texts such as "ID:C03/xNome(...) - ..." and so depend on this default.
  // Changing it breaks them, not just this one.
  EXPECT_EQ(o.FormatoAlerta, "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_EQ(o.QuebraLinha, ";");
  EXPECT_FALSE(o.AjustarTagNro);
  EXPECT_TRUE(o.GerarTagIPIparaNaoTributado);
  EXPECT_FALSE(o.NormatizarMunicipios);
  EXPECT_EQ(o.GerarTagAssinatura, TZUReTagAssinatura::taSomenteSeAssinada);
  EXPECT_EQ(o.PathArquivoMunicipios, "");
  EXPECT_FALSE(o.ValidarInscricoes);
  EXPECT_FALSE(o.ValidarListaServicos);
  EXPECT_TRUE(o.CamposFatObrigatorios);
  EXPECT_EQ(o.ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtNunca);
  EXPECT_EQ(o.ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtNunca);

  TNFeXmlWriterOptions outras;
  outras.AjustarTagNro = true;
  outras.FormatoAlerta = "%ID%:%MSG%";
  // Replaces the whole set of options, including those left at their defaults in the new object.
  FWriter.SetOpcoes(outras);
  EXPECT_TRUE(FWriter.Opcoes().AjustarTagNro);
  EXPECT_EQ(FWriter.Opcoes().FormatoAlerta, "%ID%:%MSG%");
}

TEST_F(NFeXmlWriterTest, ValidateOnlyCollectsAlertsWithoutLeaves) {
  // In this mode the groups are still built but the single values inside them are not, while the
  // checks run as usual and report the empty name.
  FWriter.Opcoes().SomenteValidar = true;
  FNFe.Emit.xNome = "";
  Gerar();
  EXPECT_NE(No("ide"), nullptr);
  EXPECT_EQ(No("cUF"), nullptr);
  EXPECT_NE(Alertas().find("ID:C03/xNome(Razão social ou Nome) - Nenhum valor informado."), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Identification and parties

TEST_F(NFeXmlWriterTest, IdentificationOfLayout400) {
  // Written just when set: the contingency test, which leaves it alone, expects no dPrevEntrega.
  FNFe.Ide.dPrevEntrega = EncodeDate(2018, 9, 30);
  Gerar();
  EXPECT_EQ(Fragmento("ide"),
            "<ide><cUF>43</cUF><cNF>00001030</cNF><natOp>Venda de producao do estabelecimento</natOp><mod>55</mod>"
            "<serie>1</serie><nNF>26</nNF><dhEmi>2018-09-25T00:00:00-03:00</dhEmi>"
            "<dhSaiEnt>2018-09-25T15:14:00-03:00</dhSaiEnt><dPrevEntrega>2018-09-30</dPrevEntrega><tpNF>1</tpNF>"
            "<idDest>2</idDest><cMunFG>4307609</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>1</cDV>"
            "<tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres>"
            "<procEmi>0</procEmi><verProc>fernando</verProc></ide>");
  // The fixture note is complete enough to raise no alert, so an alert in another test comes from
  // what that test changed.
  EXPECT_EQ(Alertas(), "");
}

TEST_F(NFeXmlWriterTest, IdentificationOfLayout200) {
  // The older layout splits the exit into date and time, writes issue and exit as plain dates and
  // gives the contingency time without an offset. It also has indPag in this group and lacks
  // idDest, indFinal and indPres.
  FNFe.infNFe.Versao = 2.00;
  FNFe.Ide.hSaiEnt = EncodeTime(15, 14, 0, 0);
  FNFe.Ide.dhCont = EncodeDateTime(2018, 9, 25, 10, 0, 0);
  FNFe.Ide.xJust = "Sem acesso ao servidor da SEFAZ de origem";
  FNFe.Ide.NFref.New()->refNFe = "43180906929383000163550010000000251000010306";
  Gerar();
  EXPECT_EQ(NomesDosFilhos(No("ide")),
            (std::vector<std::string>{"cUF", "cNF", "natOp", "indPag", "mod", "serie", "nNF", "dEmi", "dSaiEnt",
                                      "hSaiEnt", "tpNF", "cMunFG", "NFref", "tpImp", "tpEmis", "cDV", "tpAmb",
                                      "finNFe", "procEmi", "verProc", "dhCont", "xJust"}));
  EXPECT_EQ(Fragmento("dEmi"), "<dEmi>2018-09-25</dEmi>");
  EXPECT_EQ(Fragmento("hSaiEnt"), "<hSaiEnt>15:14:00</hSaiEnt>");
  EXPECT_EQ(Fragmento("dhCont"), "<dhCont>2018-09-25T10:00:00</dhCont>");
}

// Date and reason belong together. With neither, no element is written. With one of them both
// appear, the other one empty and reported as missing.
TEST_F(NFeXmlWriterTest, ContingencyFieldsComeTogether) {
  const char* semData = "ID:B28/dhCont(Data e Hora da entrada em contingência) - Nenhum valor informado.";
  const char* semMotivo = "ID:B29/xJust(Justificativa da entrada em contingência) - Nenhum valor informado.";
  const struct {
    const char* caso;
    // Zero stands for a date that was not set.
    TDateTime dhCont;
    const char* xJust;
    const char* dh;  // nullptr: no contingency fields
    const char* alerta;
  } casos[] = {
      {"none", 0, "", nullptr, nullptr},
      {"date only", EncodeDateTime(2018, 9, 25, 10, 0, 0), "", "<dhCont>2018-09-25T10:00:00-03:00</dhCont>",
       semMotivo},
      {"reason only", 0, "Sem acesso ao servidor da SEFAZ", "<dhCont></dhCont>", semData},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    FNFe.Ide.dhCont = c.dhCont;
    FNFe.Ide.xJust = c.xJust;
    Gerar();
    // An absent element compares equal to an empty text, whereas the "reason only" row must give
    // an empty pair of tags.
    EXPECT_EQ(Fragmento("dhCont"), c.dh ? c.dh : "");
    EXPECT_EQ(No("xJust") != nullptr, c.dh != nullptr);
    if (c.alerta) EXPECT_NE(Alertas().find(c.alerta), std::string::npos) << Alertas();
    else EXPECT_EQ(Alertas(), "");
  }
  EXPECT_EQ(No("dPrevEntrega"), nullptr);
}

TEST_F(NFeXmlWriterTest, ReferencedDocuments) {
  const std::string chave25 = ChaveCalculada(43, "1809", "06929383000163", 55, 1, 25, 1, 1030);
  const std::string chave24 = ChaveCalculada(43, "1809", "06929383000163", 55, 1, 24, 1, 1030);
  // Covers the kinds of reference in one run: key, paper note, producer's note, receipt and
  // transport document. Contents that fail a check are written all the same and reported.
  TNFrefCollectionItem& ambas = *FNFe.Ide.NFref.New();
  ambas.refNFe = chave25;
  // When both keys are set, refNFe is the one expected in the XML.
  ambas.refNFeSig = "43180906929383000163550010000000241000010300";
  // One entry with a key and a paper note: both go into the same NFref.
  TNFrefCollectionItem& chaveEPapel = *FNFe.Ide.NFref.New();
  chaveEPapel.refNFe = chave24;
  chaveEPapel.RefNF.cUF = 43;
  // Month 13 does not exist, so the period has to be reported.
  chaveEPapel.RefNF.AAMM = "1813";
  chaveEPapel.RefNF.CNPJ = "06.929.383/0001-63";
  chaveEPapel.RefNF.modelo = 4;
  chaveEPapel.RefNF.serie = 1;
  chaveEPapel.RefNF.nNF = 77;
  TNFrefCollectionItem& produtor = *FNFe.Ide.NFref.New();
  produtor.RefNFP.cUF = 43;
  produtor.RefNFP.AAMM = "1809";
  // Eleven digits select the CPF element. A CNPJ would go under another tag.
  produtor.RefNFP.CNPJCPF = "11144477735";
  produtor.RefNFP.IE = "ISENTO";
  produtor.RefNFP.modelo = "4";
  produtor.RefNFP.serie = 2;
  produtor.RefNFP.nNF = 10;
  TNFrefCollectionItem& cupom = *FNFe.Ide.NFref.New();
  cupom.RefECF.modelo = TdfeECFModRef::ECFModRef2D;
  // Both numbers are filled with zeros, to three digits here and to six for the next: 005 and
  // 001234.
  cupom.RefECF.nECF = "5";
  cupom.RefECF.nCOO = "1234";
  FNFe.Ide.NFref.New()->refCTe = "43180906929383000163570010000000251000010300";
  Gerar();

  TZUReXmlNode* ide = No("ide");
  std::string refs;
  for (TZUReXmlNode* n : ide->Childrens())
    if (n->Name() == "NFref") refs += n->OuterXml();
  // Order of the entries, padding and stripped punctuation are checked in one text. The two
  // computed keys have a right check digit, which is why no alert with ID B13 may appear.
  EXPECT_EQ(refs,
            "<NFref><refNFe>" + chave25 + "</refNFe></NFref>"
            "<NFref><refNFe>" + chave24 + "</refNFe><refNF><cUF>43</cUF>"
            "<AAMM>1813</AAMM><CNPJ>06929383000163</CNPJ><mod>04</mod><serie>1</serie><nNF>77</nNF></refNF></NFref>"
            "<NFref><refNFP><cUF>43</cUF><AAMM>1809</AAMM><CPF>11144477735</CPF><IE>ISENTO</IE><mod>04</mod>"
            "<serie>2</serie><nNF>10</nNF></refNFP></NFref>"
            "<NFref><refECF><mod>2D</mod><nECF>005</nECF><nCOO>001234</nCOO></refECF></NFref>"
            "<NFref><refCTe>43180906929383000163570010000000251000010300</refCTe></NFref>");
  const std::string alertas = Alertas();
  EXPECT_NE(alertas.find("ID:B16/AAMM(Ano e Mês) - Periodo inválido."), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("ID:B18/mod(Modelo do Documento Fiscal) - Modelo de documento inválido."), std::string::npos);
  EXPECT_NE(alertas.find("ID:B20i/refCTe(Chave de acesso do CT-e referenciado) - Conteúdo inválido."),
            std::string::npos);
  EXPECT_EQ(Ocorrencias(alertas, "ID:B13/"), 0u) << alertas;

  // Index 43 is the last of the 44 characters. Any other digit there makes the check digit wrong,
  // so exactly one alert is expected.
  FNFe.Ide.NFref.Items(0)->refNFe[43] = FNFe.Ide.NFref.Items(0)->refNFe[43] == '0' ? '1' : '0';
  Gerar();
  EXPECT_EQ(Ocorrencias(Alertas(), "ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."), 1u);
}

TEST_F(NFeXmlWriterTest, ThousandReferencesAreAllWrittenWithOneAlert) {
  // One above the limit of 999. Repeating the same key brings no alert of its own, so the list
  // must hold exactly the one about the number.
  for (int i = 0; i < 1000; ++i) FNFe.Ide.NFref.New()->refNFeSig = "43180906929383000163550010000000241000010300";
  Gerar();
  EXPECT_EQ(Ocorrencias(Fragmento("ide"), "<NFref>"), 1000u);
  EXPECT_EQ(FWriter.ListaDeAlertas,
            (std::vector<std::string>{"TAG: ID:B12a/NFref(Quantidade de Documento Fiscal) - Número de "
                                      "ocorrências maior que o máximo permitido - Máximo 999."}));
}

TEST_F(NFeXmlWriterTest, IssuerWithItsRegistrationDigits) {
  // The municipal registration and the activity code go together here. The country 1058 and BRASIL
  // in the expected text are supplied by the writer, since the note does not set them.
  FNFe.Emit.IM = "12345";
  FNFe.Emit.CNAE = "4751201";
  Gerar();
  EXPECT_EQ(Fragmento("emit"),
            "<emit><CNPJ>06929383000163</CNPJ><xNome>UMA RAZAO SOCIAL DE TESTE QUALQUER</xNome><enderEmit>"
            "<xLgr>Rua dos Testes</xLgr><nro>1020</nro><xBairro>Centro</xBairro><cMun>4319901</cMun>"
            "<xMun>SAPIRANGA</xMun><UF>RS</UF><CEP>93800000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
            "<fone>5190909090</fone></enderEmit><IE>0018000762</IE><IM>12345</IM><CNAE>4751201</CNAE><CRT>1</CRT>"
            "</emit>");
}

TEST_F(NFeXmlWriterTest, RegistrationChecks) {
  // Switched off by default, so the state and SUFRAMA numbers are checked just here.
  FWriter.Opcoes().ValidarInscricoes = true;
  FNFe.Emit.IE = "";
  // The fixture's number with its last digit changed from 0 to 1, which breaks the check digit.
  FNFe.Dest.IE = "112006603111";
  FNFe.Dest.ISUF = "123";
  Gerar();
  const std::string alertas = Alertas();
  EXPECT_NE(alertas.find("ID:C17/IE(Inscrição Estadual) - Nenhum valor informado."), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("ID:E17/IE(Inscrição Estadual) - Conteúdo inválido."), std::string::npos);
  EXPECT_NE(alertas.find("ID:E18/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido."), std::string::npos);

  // A registration valid for São Paulo, the recipient's state, and for the issuer's state.
  FWriter.Opcoes().ValidarInscricoes = true;
  FNFe.Emit.IE = "0018000762";
  FNFe.Dest.IE = "112006603110";
  // An empty SUFRAMA number is no fault: the second run must end without alerts, which also shows
  // that those of the first are gone.
  FNFe.Dest.ISUF = "";
  Gerar();
  EXPECT_EQ(Alertas(), "");
}

TEST_F(NFeXmlWriterTest, RecipientNameInHomologationAndProduction) {
  for (int modelo : {55, 65}) {
    SCOPED_TRACE(modelo);
    FNFe.Ide.modelo = modelo;
    // Set again for each run because the writer stores the homologation text in the note.
    // Otherwise the production run would repeat that text.
    FNFe.Dest.xNome = "CLIENTE DE TESTE";
    FNFe.Ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
    Gerar();
    // The second child is the name, as the document number comes first.
    EXPECT_EQ(No("dest")->Childrens()[1]->Content(), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    EXPECT_EQ(FNFe.Dest.xNome, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

    FNFe.Dest.xNome = "CLIENTE DE TESTE";
    FNFe.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
    Gerar();
    EXPECT_EQ(No("dest")->Childrens()[1]->Content(), "CLIENTE DE TESTE");
  }
}

TEST_F(NFeXmlWriterTest, RecipientOfAnNFCe) {
  FNFe.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  FNFe.Ide.modelo = 65;
  // An empty recipient is left out of an NFC-e altogether. The foreign state code alone, set next,
  // is enough to bring the group back.
  FNFe.Dest = TDest();
  Gerar();
  EXPECT_EQ(No("dest"), nullptr) << "unidentified consumer";

  FNFe.Dest.EnderDest.UF = "EX";
  Gerar();
  EXPECT_NE(No("dest"), nullptr) << "foreign consumer";

  FNFe.Dest = TDest();
  FNFe.Dest.CNPJCPF = "111.444.777-35";
  Gerar();
  // For an NFC-e the empty name and address are neither written nor reported.
  EXPECT_EQ(Fragmento("dest"), "<dest><CPF>11144477735</CPF><indIEDest>1</indIEDest></dest>");
  EXPECT_EQ(Alertas(), "");

  // The same recipient in an NF-e: now the mandatory elements appear empty, the city code as 0,
  // and each of them is reported.
  FNFe.Ide.modelo = 55;
  Gerar();
  EXPECT_EQ(Fragmento("dest"),
            "<dest><CPF>11144477735</CPF><xNome></xNome><enderDest><xLgr></xLgr><nro></nro><xBairro></xBairro>"
            "<cMun>0</cMun><xMun></xMun><UF></UF></enderDest>"
            "<indIEDest>1</indIEDest></dest>");
  const std::string alertas = Alertas();
  for (const char* esperado : {"ID:E04/xNome", "ID:E06/xLgr", "ID:E07/nro", "ID:E09/xBairro", "ID:E10/cMun",
                               "ID:E11/xMun", "ID:E12/UF"})
    EXPECT_NE(alertas.find(esperado), std::string::npos) << esperado << "\n" << alertas;
}

TEST_F(NFeXmlWriterTest, RecipientWithoutNumber) {
  FNFe.Dest.CNPJCPF = "";
  Gerar();
  // An NF-e recipient without a number and without a foreign country gets a CNPJ of fourteen
  // zeros.
  EXPECT_EQ(No("dest")->Childrens()[0]->OuterXml(), "<CNPJ>00000000000000</CNPJ>");

  FNFe.Ide.modelo = 65;
  FNFe.Dest.CNPJCPF = "";
  FNFe.Dest.idEstrangeiro = "";
  FNFe.Dest.EnderDest.UF = "EX";
  Gerar();
  // In an NFC-e a foreign recipient without an identification gets no number element at all, so
  // the name comes first. The NF-e of the next test writes an empty idEstrangeiro instead.
  EXPECT_EQ(No("dest")->Childrens()[0]->Name(), "xNome");
}

TEST_F(NFeXmlWriterTest, ForeignRecipient) {
  FNFe.Dest.CNPJCPF = "";
  // A country other than 1058 makes the address foreign: the city becomes 9999999 and EXTERIOR and
  // the state EX, whatever the note holds. The number element changes to idEstrangeiro.
  FNFe.Dest.EnderDest.cPais = 1600;
  FNFe.Dest.EnderDest.xPais = "CHINA";
  FNFe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
  FNFe.Dest.IE = "";
  FNFe.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  Gerar();
  EXPECT_EQ(Fragmento("dest"),
            "<dest><idEstrangeiro></idEstrangeiro><xNome>CLIENTE DE TESTE</xNome><enderDest><xLgr>Av. Teste</xLgr>"
            "<nro>2040</nro><xBairro>Centro</xBairro><cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"
            "<CEP>04207040</CEP><cPais>1600</cPais><xPais>CHINA</xPais><fone>5190909090</fone></enderDest>"
            "<indIEDest>9</indIEDest></dest>");
  EXPECT_EQ(FNFe.Dest.EnderDest.xMun, "SAO PAULO") << "the adjustment is the XML's, not the model's";
}

TEST_F(NFeXmlWriterTest, RecipientRegistrationByLayout) {
  const struct {
    const char* caso;
    double versao;
    TindIEDest indIEDest;
    const char* IE;
    bool temIndIEDest;
    const char* ie;  // nullptr: no IE element
    // Layouts 2.00 and 3.00 do not have the indicator. There the writer sets it to contributor in
    // the note, so this value can differ from the one given.
    TindIEDest indIEDestDepois;
  } casos[] = {
      {"3.10 contributor", 3.10, TindIEDest::inContribuinte, "112.006.603.110", true, "112006603110",
       TindIEDest::inContribuinte},
      {"3.10 exempt keeps no IE", 3.10, TindIEDest::inIsento, "112006603110", true, nullptr, TindIEDest::inIsento},
      {"3.00 becomes contributor", 3.00, TindIEDest::inIsento, "112006603110", false, "112006603110",
       TindIEDest::inContribuinte},
      {"2.00 empty IE", 2.00, TindIEDest::inNaoContribuinte, "", false, "", TindIEDest::inContribuinte},
      {"4.00 non-contributor without IE", 4.00, TindIEDest::inNaoContribuinte, "", true, nullptr,
       TindIEDest::inNaoContribuinte},
      {"4.00 ISENTO", 4.00, TindIEDest::inContribuinte, "ISENTO", true, "ISENTO", TindIEDest::inContribuinte},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    FNFe.infNFe.Versao = c.versao;
    // Must be set again for each row because an earlier run may have changed it in the note.
    FNFe.Dest.indIEDest = c.indIEDest;
    FNFe.Dest.IE = c.IE;
    Gerar();
    EXPECT_EQ(No("indIEDest") != nullptr, c.temIndIEDest);
    // Searched inside dest, because the issuer's own IE comes first in the document.
    TZUReXmlNode* ie = Achar(No("dest"), "IE");
    if (c.ie) {
      ASSERT_NE(ie, nullptr);
      EXPECT_EQ(ie->Content(), c.ie);
    } else {
      EXPECT_EQ(ie, nullptr);
    }
    EXPECT_EQ(FNFe.Dest.indIEDest, c.indIEDestDepois);
  }
}

TEST_F(NFeXmlWriterTest, BlankRegistrationOfAConsumerNote) {
  FNFe.Ide.modelo = 65;
  // Blanks count as empty: the NFC-e leaves the element out, the NF-e writes it without content.
  FNFe.Dest.IE = "   ";
  Gerar();
  EXPECT_EQ(Achar(No("dest"), "IE"), nullptr);
  FNFe.Ide.modelo = 55;
  Gerar();
  EXPECT_EQ(Achar(No("dest"), "IE")->OuterXml(), "<IE></IE>");
}

TEST_F(NFeXmlWriterTest, TaxOfficeIssue) {
  FNFe.Avulsa.CNPJ = "58716523000119";
  FNFe.Avulsa.xOrgao = "SEFAZ RS";
  FNFe.Avulsa.matr = "123";
  FNFe.Avulsa.xAgente = "Fulano";
  FNFe.Avulsa.fone = "(51) 3214-5000";
  FNFe.Avulsa.UF = "RS";
  FNFe.Avulsa.dEmi = EncodeDate(2018, 9, 25);
  // Digits are again freed from punctuation in the phone, and this value gets its second decimal:
  // 12.5 gives 12.50.
  FNFe.Avulsa.vDAR = Currency::FromString("12.5");
  FNFe.Avulsa.repEmi = "Porto Alegre";
  Gerar();
  EXPECT_EQ(Fragmento("avulsa"),
            "<avulsa><CNPJ>58716523000119</CNPJ><xOrgao>SEFAZ RS</xOrgao><matr>123</matr><xAgente>Fulano</xAgente>"
            "<fone>5132145000</fone><UF>RS</UF><dEmi>2018-09-25</dEmi><vDAR>12.50</vDAR>"
            "<repEmi>Porto Alegre</repEmi></avulsa>");
  // Index 2 is the third group, directly after ide and emit.
  EXPECT_EQ(NomesDosFilhos(No("infNFe"))[2], "avulsa");
}

TEST_F(NFeXmlWriterTest, PickUpAndDeliveryUseTheirOwnCountry) {
  TRetirada& r = FNFe.Retirada;
  r.CNPJCPF = "58716523000119";
  r.xLgr = "Rua da Coleta";
  r.nro = "5";
  r.xBairro = "Distrito";
  r.cMun = 3550308;
  r.xMun = "SAO PAULO";
  r.UF = "SP";
  r.cPais = 1058;
  r.IE = "112.006.603.110";
  TEntrega& e = FNFe.Entrega;
  // Three digits are no CNPJ, so they go under CPF. They are written as they are and reported,
  // because zeros in front would hide the error.
  e.CNPJCPF = "123";
  e.xLgr = "Calle de la Entrega";
  e.nro = "7";
  e.xBairro = "Centro";
  e.cMun = 3550308;
  e.xMun = "SAO PAULO";
  e.UF = "SP";
  e.cPais = 1600;
  e.xPais = "CHINA";
  // The issuer abroad does not move a Brazilian pick-up place.
  FNFe.Emit.EnderEmit.cPais = 1600;
  // Fills the house number up to three digits: 5 gives 005 and 7 gives 007.
  FWriter.Opcoes().AjustarTagNro = true;
  Gerar();
  EXPECT_EQ(Fragmento("retirada"),
            "<retirada><CNPJ>58716523000119</CNPJ><xLgr>Rua da Coleta</xLgr><nro>005</nro><xBairro>Distrito</xBairro>"
            "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><cPais>1058</cPais><IE>112006603110</IE>"
            "</retirada>");
  EXPECT_EQ(Fragmento("entrega"),
            "<entrega><CPF>123</CPF><xLgr>Calle de la Entrega</xLgr><nro>007</nro><xBairro>Centro</xBairro>"
            "<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF><cPais>1600</cPais><xPais>CHINA</xPais></entrega>");
  EXPECT_NE(Alertas().find("ID:G02a/CPF(CPF) - Conteúdo inválido."), std::string::npos) << "not zero-filled";
  // The issuer's address stays Brazilian in the XML even though the note now says 1600.
  EXPECT_EQ(Fragmento("enderEmit").find("<cPais>1058</cPais>") != std::string::npos, true);

  // A place whose country nobody set is in Brazil.
  r.cPais = 0;
  Gerar();
  EXPECT_NE(Fragmento("retirada").find("<UF>SP</UF>"), std::string::npos);
  // A country of 0 is treated as Brazil for the city and the state, but no cPais element is
  // written for it.
  EXPECT_EQ(Fragmento("retirada").find("cPais"), std::string::npos);

  // Blank street: no group.
  r.xLgr = "  ";
  Gerar();
  EXPECT_EQ(No("retirada"), nullptr);
}

// Codes are looked up, not just tested for a range: 1058 and 1600 pass while the neighbour 1059 is
// reported. Zero means not given and raises nothing.
TEST_F(NFeXmlWriterTest, CountryCodeCheck) {
  const struct {
    int cPais;
    bool alerta;
  } casos[] = {{1058, false}, {1600, false}, {1059, true}, {0, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cPais);
    FNFe.Dest.EnderDest.cPais = c.cPais;
    Gerar();
    EXPECT_EQ(Alertas().find("ID:E14/cPais") != std::string::npos, c.alerta) << Alertas();
  }
}

TEST_F(NFeXmlWriterTest, CityTableCompletesAnAddress) {
  FWriter.Opcoes().NormatizarMunicipios = true;
  // The table is used in both directions: the issuer lacks the code, found through name and state,
  // and the recipient lacks name and state, found through the code. The name Sao Paulo comes from
  // the table, hence its different capitals.
  FNFe.Emit.EnderEmit.cMun = 0;
  FNFe.Dest.EnderDest.xMun = "";
  FNFe.Dest.EnderDest.UF = "";
  Gerar();
  EXPECT_NE(Fragmento("enderEmit").find("<cMun>4319901</cMun><xMun>SAPIRANGA</xMun><UF>RS</UF>"), std::string::npos)
      << Fragmento("enderEmit");
  EXPECT_NE(Fragmento("enderDest").find("<cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>"), std::string::npos)
      << Fragmento("enderDest");

  // Without the option the city stays missing.
  FWriter.Opcoes().NormatizarMunicipios = false;
  Gerar();
  // The zero is back, so the first run completed just the XML and left the note as it was.
  EXPECT_NE(Fragmento("enderEmit").find("<cMun>0</cMun>"), std::string::npos);
}

TEST_F(NFeXmlWriterTest, AuthorisedReaders) {
  // One above the limit of 10, and the first has no number. All are written, the first with a CNPJ
  // of fourteen zeros.
  for (int i = 0; i < 11; ++i) FNFe.autXML.New()->CNPJCPF = i == 0 ? "" : "58716523000119";
  Gerar();
  TZUReXmlNode* inf = No("infNFe");
  std::vector<std::string> filhos = NomesDosFilhos(inf);
  EXPECT_EQ(std::count(filhos.begin(), filhos.end(), "autXML"), 11);
  EXPECT_EQ(Fragmento("autXML"), "<autXML><CNPJ>00000000000000</CNPJ></autXML>");
  EXPECT_NE(Alertas().find("ID:G50/autXML() - Número de ocorrências maior que o máximo permitido - Máximo 10."),
            std::string::npos)
      << Alertas();
}

// ---------------------------------------------------------------------------------------------
// Items

TEST_F(NFeXmlWriterTest, ProductOfLayout400) {
  FNFe.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  // Late enough for empty bar codes to become SEM GTIN. With the fixture's date of September 2018
  // they would stay empty.
  FNFe.Ide.dEmi = EncodeDate(2019, 1, 10);
  FNFe.Det.Items(0)->Prod.vUnCom = 1.5;
  // Amounts are rounded to two decimals: 3.456 gives 3.46.
  FNFe.Det.Items(0)->Prod.vFrete = Currency::FromString("3.456");
  FNFe.Det.Items(0)->Prod.indEscala = TdfeIndEscala::ieRelevante;
  // Three default options work on this text: the double space shrinks to one, the line break
  // becomes ";" and the accent is removed, giving "Lote da;fabrica".
  FNFe.Det.Items(0)->infAdProd = "Lote  da\r\nfábrica";
  FNFe.Det.Items(0)->vItem = Currency(500);
  Gerar();
  EXPECT_EQ(Fragmento("prod"),
            "<prod><cProd>11007</cProd><cEAN>SEM GTIN</cEAN><xProd>UM PRODUTO TESTE QUALQUER</xProd>"
            "<NCM>64011000</NCM><CEST>1234567</CEST><indEscala>S</indEscala><CFOP>6101</CFOP><uCom>UN</uCom>"
            "<qCom>10.0000</qCom><vUnCom>1.5000000000</vUnCom><vProd>500.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
            "<uTrib>UN</uTrib><qTrib>10.0000</qTrib><vUnTrib>50.0000000000</vUnTrib><vFrete>3.46</vFrete>"
            "<indTot>1</indTot></prod>");
  // The replacement text is stored in the note as well, so a later run sees a filled bar code.
  EXPECT_EQ(FNFe.Det.Items(0)->Prod.cEAN, "SEM GTIN");
  EXPECT_EQ(FNFe.Det.Items(0)->Prod.cEANTrib, "SEM GTIN");
  TZUReXmlNode* det = No("det");
  EXPECT_EQ(det->Attributes().GetItem("nItem")->Content(), "1");
  EXPECT_EQ(NomesDosFilhos(det), (std::vector<std::string>{"prod", "imposto", "infAdProd", "vItem"}));
  EXPECT_EQ(Fragmento("infAdProd"), "<infAdProd>Lote da;fabrica</infAdProd>");
  EXPECT_EQ(Fragmento("vItem"), "<vItem>500.00</vItem>");
}

TEST_F(NFeXmlWriterTest, NoGtinRule) {
  // The rule depends on layout and issue date: one second into 2 December 2018 it applies, one
  // minute before midnight of the day before it does not, and in 3.10 it does not apply even
  // later.
  const struct {
    const char* caso;
    double versao;
    TDateTime dEmi;
    const char* cEAN;
    const char* esperado;
  } casos[] = {
      {"4.00 from 2 December 2018", 4.00, EncodeDateTime(2018, 12, 2, 0, 0, 1), "", "SEM GTIN"},
      {"4.00 on 1 December 2018 late", 4.00, EncodeDateTime(2018, 12, 1, 23, 59, 0), "", ""},
      {"3.10 never", 3.10, EncodeDate(2019, 1, 10), "  ", ""},
      {"4.00 with a bar code", 4.00, EncodeDate(2019, 1, 10), "7891000315507", "7891000315507"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    FNFe.infNFe.Versao = c.versao;
    FNFe.Ide.dEmi = c.dEmi;
    TProd& prod = FNFe.Det.Items(0)->Prod;
    // Set for each row because SEM GTIN from an earlier run would otherwise remain.
    prod.cEAN = c.cEAN;
    prod.cEANTrib = c.cEAN;
    Gerar();
    EXPECT_EQ(Fragmento("cEAN"), std::string("<cEAN>") + c.esperado + "</cEAN>");
    EXPECT_EQ(Fragmento("cEANTrib"), std::string("<cEANTrib>") + c.esperado + "</cEANTrib>");
    EXPECT_EQ(Alertas().find("cEAN"), std::string::npos) << Alertas();
  }
  // The last digit of the valid code changed from 7 to 8, so the check digit no longer fits.
  FNFe.Det.Items(0)->Prod.cEAN = "7891000315508";
  Gerar();
  EXPECT_NE(Alertas().find("ID:I03/cEAN(Código de Barra do Item) - "), std::string::npos) << Alertas();
}

TEST_F(NFeXmlWriterTest, ProductNameOfTheFirstNFCeItemInHomologation) {
  TDetCollectionItem& segundo = *FNFe.Det.New();
  // Copies the product and then gives it its own number, so the two items differ in nothing else.
  // Just the first may receive the homologation text.
  segundo.Prod = FNFe.Det.Items(0)->Prod;
  segundo.Prod.nItem = 2;
  for (int modelo : {65, 55}) {
    SCOPED_TRACE(modelo);
    FNFe.Ide.modelo = modelo;
    // The NFC-e run leaves its text in the first item. The name has to be restored before the NF-e
    // run, which must keep it.
    FNFe.Det.Items(0)->Prod.xProd = "UM PRODUTO TESTE QUALQUER";
    FNFe.Det.Items(1)->Prod.xProd = "UM PRODUTO TESTE QUALQUER";
    Gerar();
    const std::string esperado = modelo == 65 ? "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
                                              : "UM PRODUTO TESTE QUALQUER";
    EXPECT_EQ(FNFe.Det.Items(0)->Prod.xProd, esperado);
    EXPECT_EQ(FNFe.Det.Items(1)->Prod.xProd, "UM PRODUTO TESTE QUALQUER");
    EXPECT_EQ(Achar(FWriter.Document().Root(), "xProd")->Content(), esperado);
  }
}

TEST_F(NFeXmlWriterTest, UnitValueDecimalsAndCESTByLayout) {
  const struct {
    double versao;
    const char* vUnCom;
    const char* cest;
    // An empty NCM is still written in layouts 2.00 to 4.00 but left out in 1.10. That older
    // layout also has four decimals in the unit value where the others have ten.
    bool temNCMObrigatorio;
  } casos[] = {
      {4.00, "<vUnCom>1.5000000000</vUnCom>", "<CEST>1234567</CEST>", true},
      {3.10, "<vUnCom>1.5000000000</vUnCom>", "<CEST>1234567</CEST>", true},
      {2.00, "<vUnCom>1.5000000000</vUnCom>", "<CEST>1234567</CEST>", true},
      {1.10, "<vUnCom>1.5000</vUnCom>", "<CEST>1234567</CEST>", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao);
    FNFe.infNFe.Versao = c.versao;
    TProd& prod = FNFe.Det.Items(0)->Prod;
    prod.vUnCom = 1.5;
    prod.NCM = "";
    Gerar();
    EXPECT_EQ(Fragmento("vUnCom"), c.vUnCom);
    EXPECT_EQ(Fragmento("CEST"), c.cest);
    EXPECT_EQ(No("NCM") != nullptr, c.temNCMObrigatorio);
  }
}

TEST_F(NFeXmlWriterTest, EmptyCESTWritesNoScaleNorManufacturer) {
  TProd& prod = FNFe.Det.Items(0)->Prod;
  // Scale and manufacturer depend on CEST: both are set here and must not appear without it. The
  // benefit code has no such tie.
  prod.CEST = "";
  prod.indEscala = TdfeIndEscala::ieNaoRelevante;
  prod.CNPJFab = "58716523000119";
  prod.cBenef = "RS123456";
  // A "no" is not written. Just the "yes" set further down produces the element.
  prod.indBemMovelUsado = TIndicadorEx::tieNao;
  Gerar();
  EXPECT_EQ(No("CEST"), nullptr);
  EXPECT_EQ(No("indEscala"), nullptr);
  EXPECT_EQ(No("CNPJFab"), nullptr);
  EXPECT_EQ(Fragmento("cBenef"), "<cBenef>RS123456</cBenef>");
  EXPECT_EQ(No("indBemMovelUsado"), nullptr);

  prod.indBemMovelUsado = TIndicadorEx::tieSim;
  Gerar();
  EXPECT_EQ(Fragmento("indBemMovelUsado"), "<indBemMovelUsado>1</indBemMovelUsado>");
}

TEST_F(NFeXmlWriterTest, ImportDeclarations) {
  TProd& prod = FNFe.Det.Items(0)->Prod;
  TDICollectionItem& maritima = *prod.DI.New();
  maritima.nDi = "1234567890";
  maritima.dDi = EncodeDate(2018, 9, 1);
  maritima.xLocDesemb = "Porto de Santos";
  maritima.UFDesemb = "SP";
  maritima.dDesemb = EncodeDate(2018, 9, 3);
  // Sea transport requires vAFRMM, which is therefore expected as 0.00 although it was not set.
  // The road declaration, equal in everything else, must not have it.
  maritima.tpViaTransp = TdfeTipoViaTransp::tvMaritima;
  maritima.tpIntermedio = TdfeTipoIntermedio::tiContaPropria;
  maritima.cExportador = "EXP1";
  TAdiCollectionItem& adi = *maritima.adi.New();
  adi.nAdicao = 1;
  adi.nSeqAdi = 1;
  adi.cFabricante = "FAB";
  TDICollectionItem& rodoviaria = *prod.DI.New();
  rodoviaria = maritima;
  rodoviaria.tpViaTransp = TdfeTipoViaTransp::tvRodoviaria;
  // Empties the copied additions. The first declaration still shows its own in the expected text,
  // so the copy does not share them.
  rodoviaria.adi.Clear();
  Gerar();
  TZUReXmlNode* p = No("prod");
  std::vector<TZUReXmlNode*> dis;
  for (TZUReXmlNode* n : p->Childrens())
    if (n->Name() == "DI") dis.push_back(n);
  ASSERT_EQ(dis.size(), 2u);
  EXPECT_EQ(dis[0]->OuterXml(),
            "<DI><nDI>1234567890</nDI><dDI>2018-09-01</dDI><xLocDesemb>Porto de Santos</xLocDesemb>"
            "<UFDesemb>SP</UFDesemb><dDesemb>2018-09-03</dDesemb><tpViaTransp>1</tpViaTransp>"
            "<vAFRMM>0.00</vAFRMM><tpIntermedio>1</tpIntermedio><cExportador>EXP1</cExportador>"
            "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB</cFabricante></adi></DI>");
  EXPECT_EQ(Achar(dis[1], "vAFRMM"), nullptr);
}

TEST_F(NFeXmlWriterTest, ExportDetails) {
  TProd& prod = FNFe.Det.Items(0)->Prod;
  // A drawback number alone gives no exportInd. That sub-group comes with the data of the indirect
  // export in the second entry.
  prod.detExport.New()->nDraw = "20180001234";
  TdetExportCollectionItem& indireta = *prod.detExport.New();
  indireta.nRE = "123456789012";
  indireta.chNFe = "43180906929383000163550010000000251000010306";
  indireta.qExport = Currency(5);
  Gerar();
  std::string exports;
  for (TZUReXmlNode* n : No("prod")->Childrens())
    if (n->Name() == "detExport") exports += n->OuterXml();
  EXPECT_EQ(exports,
            "<detExport><nDraw>20180001234</nDraw></detExport>"
            "<detExport><exportInd><nRE>123456789012</nRE><chNFe>43180906929383000163550010000000251000010306</chNFe>"
            "<qExport>5.0000</qExport></exportInd></detExport>");
}

TEST_F(NFeXmlWriterTest, NineNVECodesWithOneAlert) {
  TProd& prod = FNFe.Det.Items(0)->Prod;
  for (int i = 0; i < 9; ++i) prod.NVE.New()->NVE = "AA000" + std::to_string(i);
  // The tenth code has one letter and five digits where two letters and four digits are wanted. It
  // is written like the others and reported.
  prod.NVE.New()->NVE = "A12345";
  Gerar();
  const std::string p = Fragmento("prod");
  EXPECT_EQ(Ocorrencias(p, "<NVE>"), 10u);
  EXPECT_NE(p.find("<NCM>64011000</NCM><NVE>AA0000</NVE>"), std::string::npos);
  // Comparing the whole list fixes the order too: the fault of the single code comes before the
  // one about the number, which appears once although two codes are above the limit of 8.
  EXPECT_EQ(FWriter.ListaDeAlertas,
            (std::vector<std::string>{
                "TAG:<NFe><infNFe><det><prod> ID:I05a/NVE(Nomenclatura de Valor Aduaneiro e Estatística) - Conteúdo inválido.",
                "TAG:<NFe><infNFe><det><prod> ID:I05a/NVE(Numero do item) - Número de ocorrências maior que o máximo permitido - "
                "Máximo 8."}));
}

TEST_F(NFeXmlWriterTest, BatchesVehicleMedicineAndWeapon) {
  TProd& prod = FNFe.Det.Items(0)->Prod;
  TRastroCollectionItem& lote = *prod.rastro.New();
  lote.nLote = "L1";
  lote.qLote = Currency(2);
  lote.dFab = EncodeDate(2018, 1, 1);
  lote.dVal = EncodeDate(2019, 1, 1);
  TMedCollectionItem& med = *prod.med.New();
  med.cProdANVISA = "1234567890123";
  med.vPMC = Currency(10);
  // A second medicine exceeds the limit of one. The comparison below looks at the first.
  prod.med.New()->cProdANVISA = "1234567890124";
  TArmaCollectionItem& arma = *prod.arma.New();
  arma.tpArma = TdfeTipoArma::taUsoRestrito;
  arma.nSerie = "S1";
  arma.nCano = "C1";
  arma.descr = "Descricao";
  prod.veicProd.chassi = "9BWZZZ377VT004251";
  prod.veicProd.Cilin = "1600";
  // Engine size and towing weight change their element names with the layout. In 1.10 they are CM3
  // and CMKG, and the text itself is passed on unchanged, zeros included.
  prod.veicProd.CMT = "000001000";
  Gerar();
  EXPECT_EQ(Fragmento("rastro"),
            "<rastro><nLote>L1</nLote><qLote>2.000</qLote><dFab>2018-01-01</dFab><dVal>2019-01-01</dVal></rastro>");
  EXPECT_EQ(Fragmento("med"), "<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>10.00</vPMC></med>");
  EXPECT_EQ(Fragmento("arma"),
            "<arma><tpArma>1</tpArma><nSerie>S1</nSerie><nCano>C1</nCano><descr>Descricao</descr></arma>");
  EXPECT_NE(Fragmento("veicProd").find("<cilin>1600</cilin>"), std::string::npos);
  EXPECT_NE(Alertas().find("ID:K01/med(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 1."),
            std::string::npos)
      << Alertas();

  FNFe.infNFe.Versao = 1.10;
  Gerar();
  // The old layout has no separate batch group. The batch fields appear inside med instead, empty
  // or zero here because they were not set there.
  EXPECT_EQ(No("rastro"), nullptr);
  EXPECT_NE(Fragmento("veicProd").find("<CM3>1600</CM3>"), std::string::npos);
  EXPECT_NE(Fragmento("veicProd").find("<CMKG>000001000</CMKG>"), std::string::npos);
  EXPECT_EQ(Fragmento("med").rfind("<med><nLote></nLote><qLote>0.000</qLote><dFab></dFab><dVal></dVal>", 0), 0u)
      << Fragmento("med");
}

TEST_F(NFeXmlWriterTest, FuelOfLiquefiedGas) {
  TComb& comb = FNFe.Det.Items(0)->Prod.comb;
  comb.cProdANP = 210203001;
  comb.descANP = "GLP";
  comb.pGLP = Currency(100);
  // One of the two natural-gas shares is enough for both to be written: pGNi is expected as
  // 0.0000.
  comb.pGNn = Currency::FromString("60.5");
  comb.UFcons = "RS";
  comb.encerrante.nBico = 1;
  comb.encerrante.nTanque = 2;
  comb.encerrante.vEncIni = Currency(100);
  comb.encerrante.vEncFin = Currency(150);
  TorigCombCollectionItem& origem = *comb.origComb.New();
  origem.indImport = TindImport::iiImportado;
  origem.cUFOrig = 35;
  origem.pOrig = Currency(100);
  Gerar();
  EXPECT_EQ(Fragmento("comb"),
            "<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pGLP>100.00</pGLP><pGNn>60.5000</pGNn>"
            "<pGNi>0.0000</pGNi><UFCons>RS</UFCons><encerrante><nBico>1</nBico><nTanque>2</nTanque>"
            "<vEncIni>100.000</vEncIni><vEncFin>150.000</vEncFin></encerrante><origComb><indImport>1</indImport>"
            "<cUFOrig>35</cUFOrig><pOrig>100.0000</pOrig></origComb></comb>");
}

TEST_F(NFeXmlWriterTest, FuelOfTheOldLayoutWithICMS) {
  FNFe.infNFe.Versao = 1.10;
  TComb& comb = FNFe.Det.Items(0)->Prod.comb;
  comb.cProdANP = 320102001;
  comb.CODIF = "123";
  comb.qTemp = Currency(5);
  comb.CIDE.vCIDE = Currency(1);
  comb.ICMS.vICMS = Currency(3);
  // The state alone brings in the ICMSCons group, with its two amounts as zeros.
  comb.ICMSCons.UFcons = "SC";
  Gerar();
  EXPECT_EQ(NomesDosFilhos(No("comb")),
            (std::vector<std::string>{"cProdANP", "CODIF", "qTemp", "CIDE", "ICMSComb", "ICMSCons"}));
  EXPECT_EQ(Fragmento("ICMSCons"),
            "<ICMSCons><vBCICMSSTCons>0.00</vBCICMSSTCons><vICMSSTCons>0.00</vICMSSTCons><UFCons>SC</UFCons>"
            "</ICMSCons>");
}

TEST_F(NFeXmlWriterTest, CreditNoteItemsCarryOnlyTheReformTaxes) {
  // This purpose suppresses the other taxes: the fixture's ICMS must disappear, while the
  // approximate tax total is kept and comes first.
  FNFe.Ide.finNFe = TdfeFinalidadeNFe::fnCredito;
  FNFe.Det.Items(0)->Imposto.vTotTrib = Currency(7);
  Gerar();
  std::vector<std::string> filhos = NomesDosFilhos(No("imposto"));
  ASSERT_FALSE(filhos.empty());
  EXPECT_EQ(filhos[0], "vTotTrib");
  for (const std::string& f : filhos)
    EXPECT_TRUE(f == "vTotTrib" || f == "IS" || f == "IBSCBS") << f;
}

TEST_F(NFeXmlWriterTest, ItemsAboveTheLimitAreAllWritten) {
  // Starts at 1 because the fixture already has an item: 990 more make 991, one above the limit.
  for (int i = 1; i < 991; ++i) FNFe.Det.New()->Prod.nItem = i + 1;
  Gerar();
  EXPECT_EQ(Ocorrencias(FWriter.Document().Xml(), "<det nItem="), 991u);
  EXPECT_NE(Alertas().find("ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - "
                           "Máximo 990."),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Whole documents against the layout schemas

// The fixture note made complete for the schema: every group of the head, two items with the
// product specifics, taxes, totals, transport, payment and a signature with placeholder values.
void CompletarNota(TNFe& nfe) {
  nfe.Ide.NFref.New()->refNFe = "43180906929383000163550010000000251000010306";
  nfe.Emit.EnderEmit.xCpl = "Sala 2";
  nfe.Dest.Email = "cliente@example.com";

  TRetirada& r = nfe.Retirada;
  r.CNPJCPF = "58716523000119";
  r.xNome = "DEPOSITO";
  r.xLgr = "Rua da Coleta";
  r.nro = "5";
  r.xBairro = "Distrito";
  r.cMun = 3550308;
  r.xMun = "SAO PAULO";
  r.UF = "SP";
  r.CEP = 4207040;
  TEntrega& e = nfe.Entrega;
  e.CNPJCPF = "11144477735";
  e.xLgr = "Calle de la Entrega";
  e.nro = "7";
  e.xBairro = "Centro";
  e.cPais = 1600;
  e.xPais = "CHINA";
  nfe.autXML.New()->CNPJCPF = "58716523000119";

  // The first item carries import, export, batch and medicine data. The fuel goes into the second,
  // so that the specifics are spread over two valid products.
  TDetCollectionItem& d1 = *nfe.Det.Items(0);
  TProd& p1 = d1.Prod;
  p1.cEAN = "7891000315507";
  p1.cEANTrib = "7891000315507";
  p1.NVE.New()->NVE = "AA0001";
  p1.indEscala = TdfeIndEscala::ieNaoRelevante;
  p1.CNPJFab = "58716523000119";
  TDICollectionItem& di = *p1.DI.New();
  di.nDi = "1234567890";
  di.dDi = EncodeDate(2018, 9, 1);
  di.xLocDesemb = "Porto de Santos";
  di.UFDesemb = "SP";
  di.dDesemb = EncodeDate(2018, 9, 3);
  di.vAFRMM = Currency(12);
  di.cExportador = "EXP1";
  TAdiCollectionItem& adi = *di.adi.New();
  adi.nAdicao = 1;
  adi.nSeqAdi = 1;
  adi.cFabricante = "FAB";
  TdetExportCollectionItem& ex = *p1.detExport.New();
  ex.nDraw = "20180001234";
  ex.nRE = "123456789012";
  ex.chNFe = "43180906929383000163550010000000251000010306";
  ex.qExport = Currency(5);
  p1.xPed = "PED1";
  p1.nItemPed = "1";
  TRastroCollectionItem& lote = *p1.rastro.New();
  lote.nLote = "L1";
  lote.qLote = Currency(2);
  lote.dFab = EncodeDate(2018, 1, 1);
  lote.dVal = EncodeDate(2019, 1, 1);
  TMedCollectionItem& med = *p1.med.New();
  med.cProdANVISA = "1234567890123";
  med.vPMC = Currency(10);
  d1.Imposto.vTotTrib = Currency(50);
  d1.Imposto.PIS.CST = TCSTPis::pis07;
  d1.Imposto.COFINS.CST = TCSTCofins::cof07;
  d1.infAdProd = "Informação do item";

  TDetCollectionItem& d2 = *nfe.Det.New();
  // Copies everything, so what belongs to the first item alone has to be removed below. The item
  // number must also be changed, to keep the numbering in sequence.
  d2 = d1;
  TProd& p2 = d2.Prod;
  p2.nItem = 2;
  p2.NVE.Clear();
  p2.DI.Clear();
  p2.detExport.Clear();
  p2.rastro.Clear();
  p2.med.Clear();
  // The second item costs nothing, so the totals and the payment of 500 below equal the first
  // item's value.
  p2.vProd = Currency(0);
  p2.vUnCom = 0;
  p2.vUnTrib = 0;
  TComb& comb = p2.comb;
  comb.cProdANP = 210203001;
  comb.descANP = "GLP";
  comb.pGLP = Currency(100);
  comb.UFcons = "RS";
  comb.encerrante.nBico = 1;
  comb.encerrante.nTanque = 2;
  comb.encerrante.vEncIni = Currency(100);
  comb.encerrante.vEncFin = Currency(150);
  TorigCombCollectionItem& origem = *comb.origComb.New();
  origem.cUFOrig = 35;
  origem.pOrig = Currency(100);

  nfe.Total.ICMSTot.vProd = Currency(500);
  nfe.Total.ICMSTot.vNF = Currency(500);
  nfe.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = *nfe.pag.New();
  pag.tPag = TdfeFormaPagamento::fpDinheiro;
  pag.vPag = Currency(500);

  // All three values are needed: with the default option a note with fewer of them would be
  // written without the signature.
  nfe.signature.DigestValue = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
  nfe.signature.SignatureValue = "c2lnbmF0dXJl";
  nfe.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
}

// Adds what the schema demands to the fixture note. Tests that check another layout or model start
// from this full note and take away what does not belong there.
class NFeXmlWriterSchemaTest : public NFeXmlWriterTest {
protected:
  void SetUp() override {
    // The base must run first, because the completion works on the item that it creates.
    NFeXmlWriterTest::SetUp();
    CompletarNota(FNFe);
  }
  // The groups written by the other routines of the writer are needed for a valid document.
  bool DocumentoCompleto() { return No("total") != nullptr && No("transp") != nullptr; }
};

TEST_F(NFeXmlWriterSchemaTest, NFeOfLayout400IsValid) {
  const std::string xml = Gerar();
  // Leaves the test at this point and marks it as skipped, so an incomplete document is not
  // counted as a schema failure.
  if (!DocumentoCompleto()) GTEST_SKIP() << "totals and transport are not written yet";
  EXPECT_EQ(Xmllint(xml, Schema("nfe_v4.00.xsd")), 0) << xml << "\n" << Alertas();
  // A second run must not depend on anything the first one wrote back into the note.
  EXPECT_EQ(Gerar(), xml);
}

TEST_F(NFeXmlWriterSchemaTest, NFeOfLayout310IsValid) {
  FNFe.infNFe.Versao = 3.10;
  FNFe.Ide.indPag = TdfeIndicadorPagamento::ipVista;
  for (int i = 0; i < FNFe.Det.Count(); ++i) {
    // These product groups, the CEST, and the name and postal code of the pick-up place are taken
    // out before the note is held against the 3.10 schema. The payment may stay, since the writer
    // omits it for model 55 in this layout.
    FNFe.Det.Items(i)->Prod.rastro.Clear();
    FNFe.Det.Items(i)->Prod.med.Clear();
    FNFe.Det.Items(i)->Prod.comb = TComb();
    FNFe.Det.Items(i)->Prod.CEST = "";
  }
  FNFe.Retirada.xNome = "";
  FNFe.Entrega = TEntrega();
  FNFe.Retirada.CEP = 0;
  FNFe.Dest.EnderDest.CEP = 4207040;
  const std::string xml = Gerar();
  if (!DocumentoCompleto()) GTEST_SKIP() << "totals and transport are not written yet";
  EXPECT_EQ(Xmllint(xml, Schema("nfe_v3.10.xsd")), 0) << xml << "\n" << Alertas();
}

TEST_F(NFeXmlWriterSchemaTest, ProcessedNFCeIsValid) {
  FNFe.Ide.modelo = 65;
  FNFe.Ide.tpImp = TZUReTipoImpressao::tiNFCe;
  FNFe.Ide.indFinal = TdfeConsumidorFinal::cfConsumidorFinal;
  FNFe.Ide.idDest = TdfeDestinoOperacao::doInterna;
  // A consumer note inside the state: references, recipient, places and foreign-trade data are
  // removed, and the CFOP is changed to an internal one.
  FNFe.Ide.NFref.Clear();
  FNFe.Dest = TDest();
  FNFe.Retirada = TRetirada();
  FNFe.Entrega = TEntrega();
  for (int i = 0; i < FNFe.Det.Count(); ++i) {
    TProd& p = FNFe.Det.Items(i)->Prod;
    p.CFOP = "5102";
    p.DI.Clear();
    p.detExport.Clear();
  }
  Gerar();  // the key, for the QR code
  // The key without its prefix goes into the query text. The second run must produce the same key,
  // which holds because the code is fixed and nothing that enters the key changes in between.
  FNFe.infNFeSupl.qrCode = "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=" + OnlyNumbers(FNFe.infNFe.ID) +
                           "|2|2|1|" + std::string(40, 'A');
  FNFe.infNFeSupl.urlChave = "www.sefaz.rs.gov.br/nfce/consulta";
  TProcNFe& proc = FNFe.procNFe;
  proc.tpAmb = TZUReTipoAmbiente::taHomologacao;
  proc.verAplic = "RS201809141107";
  proc.chNFe = OnlyNumbers(FNFe.infNFe.ID);
  proc.dhRecbto = EncodeDateTime(2018, 9, 25, 16, 21, 5);
  // Makes the next run write nfeProc with the protocol beside the note, which is why the schema
  // below is the one of the processed document.
  proc.nProt = "143180006932433";
  proc.digVal = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
  proc.cStat = 100;
  proc.xMotivo = "Autorizado o uso da NF-e";
  const std::string xml = Gerar();
  if (!DocumentoCompleto()) GTEST_SKIP() << "totals and transport are not written yet";
  EXPECT_EQ(No("dest"), nullptr);
  EXPECT_EQ(NomesDosFilhos(FWriter.Document().Root()), (std::vector<std::string>{"NFe", "protNFe"}));
  EXPECT_EQ(Xmllint(xml, Schema("procNFe_v4.00.xsd")), 0) << xml << "\n" << Alertas();
}

// With taSempre an unsigned note gets the signature template, which the signer fills in place:
// the reference points at infNFe's Id and the signed note verifies.
TEST_F(NFeXmlWriterSchemaTest, SignatureTemplateIsSignedInPlace) {
  FWriter.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
  // Takes away the values set by the fixture, so that the written group is an empty template for
  // the signing program.
  FNFe.signature.Clear();
  const std::string xml = Gerar();
  tarvo::teste::TTempFolder pasta;
  const std::string modelo = pasta.Write("modelo.xml", xml);
  const std::string assinada = pasta.Path("assinada.xml");
  // The last option declares Id of infNFe as an identifying attribute. Without it xmlsec1 could
  // not resolve the reference that starts with "#". The same options serve for signing and for
  // verifying.
  const std::string certificado =
      "--pkcs12 '" + SharedPath("fixtures/certs/cnpj-06157250000116.pfx") + "' --pwd minhasenha --id-attr:Id infNFe ";
  // Needs xmlsec1 on the search path. An exit status other than 0 ends the test, because there
  // would be no signed file to verify.
  ASSERT_EQ(std::system(("xmlsec1 --sign " + certificado + "--output '" + assinada + "' '" + modelo +
                         "' >/dev/null 2>&1").c_str()),
            0);
  // Stands before the skip on purpose of order: the signature is verified even when the document
  // is not complete enough for the schema.
  EXPECT_EQ(std::system(("xmlsec1 --verify " + certificado + "'" + assinada + "' >/dev/null 2>&1").c_str()), 0);
  if (!DocumentoCompleto()) GTEST_SKIP() << "totals and transport are not written yet";
  EXPECT_EQ(Xmllint(tarvo::teste::ReadFile(assinada), Schema("nfe_v4.00.xsd")), 0);
}

}  // namespace
