/*
 * Checks that TProcNFe joins a signed NF-e and the authorizer's protocol into one nfeProc
 * document. The suite signs a note once with xmlsec1, builds the authorizer's answers around that
 * note's key and digest, and keeps the results in static members that the tests read. Each test
 * fills a TProcNFe from files, texts or single fields, calls GerarXML and looks at the generator's
 * text and alerts. Documents that should succeed are checked against the XSD schemas, and most of
 * them also for an untouched note and a signature that still verifies. The machine running the
 * suite therefore needs xmlsec1 on its path, and a failed signing stops the tests in SetUp.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/XmlTestSupport.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"
#include "nfe/model/ProcNFe.h"

using namespace tarvo;
using namespace tarvo::nfe;
using tarvo::nfe::teste::Ocorrencias;
using tarvo::nfe::teste::Schema;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;
using tarvo::teste::TTempFolder;
using tarvo::teste::Xmllint;

namespace {

// The two keys have the same length and differ in two digits only: the tenth from the end (6
// against 7) and the last (1 against 7). A comparison of their beginnings alone would take one
// note's protocol for the other's.
constexpr const char* kChave = "43180906929383000163550010000000261000010301";
constexpr const char* kOutraChave = "43180906929383000163550010000000271000010307";

// The NFe element of a text, start tag to end tag.
std::string ElementoNFe(const std::string& xml) {
  // The search is case sensitive, so the wrapper's <nfeProc start tag is passed over and the first
  // hit is the note itself.
  const auto ini = xml.find("<NFe");
  const auto fim = xml.find("</NFe>");
  // The 6 is the length of "</NFe>", which keeps the end tag in the result. A text lacking either
  // tag gives an empty string.
  return ini == std::string::npos || fim == std::string::npos ? "" : xml.substr(ini, fim + 6 - ini);
}

// Returns what lies between the first "de" and the first "ate" after it, or an empty string when
// either is missing. For "<cStat>100</cStat>" ini is 0, the start tag has 7 characters and fim is
// 10, so substr(7, 3) gives "100". An element that is present but empty gives the same result as a
// missing one.
std::string Entre(const std::string& xml, const std::string& de, const std::string& ate) {
  const auto ini = xml.find(de);
  // A missing start is passed on as npos, so the single test on the next line covers both
  // failures.
  const auto fim = ini == std::string::npos ? ini : xml.find(ate, ini + de.size());
  return fim == std::string::npos ? "" : xml.substr(ini + de.size(), fim - ini - de.size());
}

// Builds a protocol on one line, with no Id attribute on infProt and no namespace of its own. The
// missing Id lets the tests see whether GerarXML adds one, and the single line allows comparison
// byte for byte. The arguments go in without escaping, so they must already be fit for XML.
std::string Protocolo(const std::string& chave, const std::string& nProt, const std::string& digVal,
                      int cStat = 100, const std::string& xMotivo = "Autorizado o uso da NF-e") {
  return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS201809141107</verAplic><chNFe>" +
         chave + "</chNFe><dhRecbto>2018-09-25T16:21:05-03:00</dhRecbto><nProt>" + nProt +
         "</nProt><digVal>" + digVal + "</digVal><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
         xMotivo + "</xMotivo></infProt></protNFe>";
}

// A note of the shared fixtures signed here with the test certificate, and the answers of the
// authorizer about it: a batch result listing another note's protocol first, and the query of
// the note after its cancellation.
class ProcNFeTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, because signing starts an external process. The order matters:
  // the note must be signed before its digest can be read, and the digest must be known before the
  // protocols that quote it are built.
  static void SetUpTestSuite() {
    FPasta = new TTempFolder();
    std::string nota = ReadFile(SharedPath("fixtures/nfe/nfe_layout4.xml"));
    // The old digest, signature value and certificate are emptied so that the note becomes a
    // template, whose blanks xmlsec1 fills in when signing.
    nota = std::regex_replace(nota, std::regex("<DigestValue>[^<]*</DigestValue>"), "<DigestValue></DigestValue>");
    nota = std::regex_replace(nota, std::regex("<SignatureValue>[^<]*</SignatureValue>"),
                              "<SignatureValue></SignatureValue>");
    // [\s\S] is used because a dot does not match line breaks in this regex grammar, and the
    // certificate data may span several lines.
    nota = std::regex_replace(nota, std::regex("<X509Data>[\\s\\S]*</X509Data>"), "<X509Data/>");
    const std::string modelo = FPasta->Write("modelo.xml", nota);
    FNotaAssinada = FPasta->Path("nota-assinada.xml");
    // The --id-attr option tells xmlsec1 that the Id attribute of infNFe is an XML identifier.
    // Without a DTD it can't know that, and the signature's reference to the signed element would
    // not resolve.
    const std::string cmd = "xmlsec1 --sign --pkcs12 '" + SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                            "' --pwd minhasenha --id-attr:Id infNFe --output '" + FNotaAssinada + "' '" +
                            modelo + "' >/dev/null 2>&1";
    // The outcome is only stored here and is asserted in SetUp, so that each test reports the
    // failed signing instead of failing later on a missing file.
    FAssinou = std::system(cmd.c_str()) == 0;
    // The digest is taken from the freshly signed note, so the protocol's digVal agrees with the
    // note it authorizes.
    FDigest = Entre(ReadFile(FNotaAssinada), "<DigestValue>", "</DigestValue>");

    FProtocolo = Protocolo(kChave, "143180006932433", FDigest);
    const std::string cabecalho =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\">\n<tpAmb>2</tpAmb>\n<verAplic>RS201809141107</verAplic>\n<nRec>431000011246553</nRec>\n"
        "<cStat>104</cStat>\n<xMotivo>Lote processado</xMotivo>\n<cUF>43</cUF>\n"
        "<dhRecbto>2018-09-25T16:21:06-03:00</dhRecbto>\n";
    // Line breaks separate the elements of this answer while the protocols inside have none, so a
    // protocol taken out of it can still be compared exactly with FProtocolo.
    FRecibo = FPasta->Write("recibo.xml", cabecalho +
                                              Protocolo(kOutraChave, "143180006932432", "AAAAAAAAAAAAAAAAAAAAAAAAAAA=") +
                                              "\n" + FProtocolo + "\n</retConsReciNFe>\n");
    FReciboSemANota = FPasta->Write(
        "recibo-outra.xml", cabecalho + Protocolo(kOutraChave, "143180006932432", "AAAAAAAAAAAAAAAAAAAAAAAAAAA=") +
                                "\n</retConsReciNFe>\n");
    // The note's own rejection carries no protocol number.
    FReciboRejeitada = FPasta->Write(
        "recibo-rejeitada.xml",
        cabecalho + std::regex_replace(Protocolo(kChave, "", FDigest, 539, "Rejeicao: Duplicidade"),
                                       std::regex("<nProt></nProt>"), "") +
            "\n</retConsReciNFe>\n");

    // This answer holds two protocol numbers and two kinds of status: 143180006932433 with 100 for
    // the authorization, and 143180007000001 with 101 for the cancellation. The differing values
    // show which of the two ended up in the document.
    FSituacaoCancelada = FPasta->Write(
        "situacao.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>RS20181001</verAplic><cStat>101</cStat>"
        "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>43</cUF>"
        "<dhRecbto>2018-10-02T09:00:00-03:00</dhRecbto><chNFe>" +
            std::string(kChave) + "</chNFe>" + FProtocolo +
            "<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>RS20181001</verAplic>"
            "<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>43</cUF><chNFe>" +
            kChave +
            "</chNFe><dhRecbto>2018-10-01T10:00:00-03:00</dhRecbto><nProt>143180007000001</nProt>"
            "</infCanc></retCancNFe></retConsSitNFe>");
  }
  static void TearDownTestSuite() {
    delete FPasta;
    FPasta = nullptr;
  }

  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works with an
    // unsigned note.
    ASSERT_TRUE(FAssinou) << "xmlsec1 could not sign the note";
    // The time zone settings outlive a test and one of the tests changes them, so a copy is kept
    // here and put back in TearDown.
    FFuso = TimeZoneConf();
  }
  void TearDown() override { TimeZoneConf() = FFuso; }

  // The nfeProc is valid, holds the signed note byte for byte, and its signature still
  // verifies.
  void ConferirDocumento(const std::string& xml) {
    // The signed note comes with an XML declaration of its own, which must be dropped on wrapping:
    // a second declaration inside the document would make it malformed.
    EXPECT_EQ(Ocorrencias(xml, "<?xml"), 1u);
    // rfind with position 0 can match only at the very start, which makes this a "begins with"
    // test. It fixes the order of the attributes and the version 4.00, so the method suits
    // documents of that version only.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                        0),
              0u);
    // The schema check would accept a note whose spacing or text had been changed; this comparison
    // and the signature check below would not.
    EXPECT_EQ(ElementoNFe(xml), ElementoNFe(ReadFile(FNotaAssinada)));
    EXPECT_EQ(Xmllint(xml, Schema("procNFe_v4.00.xsd")), 0) << xml.substr(xml.find("<protNFe"));
    const std::string arquivo = FPasta->Write("proc.xml", xml);
    // --insecure leaves out the check of the certificate chain, which the test certificate need
    // not pass. The digest and the signature value are still verified.
    const std::string cmd = "xmlsec1 --verify --insecure --id-attr:Id infNFe '" + arquivo + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "the note's signature no longer verifies";
  }

  // Joins the alerts one to a line, for use as the message of a failed assertion.
  static std::string Alertas(const TProcNFe& p) {
    std::string r;
    for (const auto& a : p.Gerador().ListaDeAlertas) r += a + "\n";
    return r;
  }

  // These are static because SetUpTestSuite, which fills them, runs before any fixture object
  // exists. Tests should only read them, since a change would carry over to the tests that follow.
  static TTempFolder* FPasta;
  static std::string FNotaAssinada, FDigest, FProtocolo, FRecibo, FReciboSemANota, FReciboRejeitada,
      FSituacaoCancelada;
  static bool FAssinou;
  TTimeZoneConf FFuso;
};

TTempFolder* ProcNFeTest::FPasta = nullptr;
std::string ProcNFeTest::FNotaAssinada, ProcNFeTest::FDigest, ProcNFeTest::FProtocolo, ProcNFeTest::FRecibo,
    ProcNFeTest::FReciboSemANota, ProcNFeTest::FReciboRejeitada, ProcNFeTest::FSituacaoCancelada;
bool ProcNFeTest::FAssinou = false;

// Checks the inputs themselves, so that a faulty fixture shows up here and is not mistaken for an
// error in TProcNFe.
TEST_F(ProcNFeTest, FixturesAreLayoutDocuments) {
  EXPECT_EQ(Xmllint(ReadFile(FNotaAssinada), Schema("nfe_v4.00.xsd")), 0);
  EXPECT_EQ(Xmllint(ReadFile(FRecibo), Schema("retConsReciNFe_v4.00.xsd")), 0);
  EXPECT_EQ(Xmllint(ReadFile(FSituacaoCancelada), Schema("retConsSitNFe_v4.00.xsd")), 0);
}

TEST_F(ProcNFeTest, FromTheSignedNoteAndTheBatchResult) {
  TProcNFe p;
  p.PathNFe = FNotaAssinada;
  p.PathRetConsReciNFe = FRecibo;
  p.Versao = "4.00";
  p.nProt = "143180006932432";  // set by hand, and not the note's: the key decides
  // An ASSERT, because the code below cuts the output at "<protNFe", and substr would throw if
  // that text were not found.
  ASSERT_TRUE(p.GerarXML()) << Alertas(p);
  EXPECT_TRUE(p.Gerador().ListaDeAlertas.empty());
  // The test never sets chNFe: GerarXML takes it from the note and then uses it to pick the
  // protocol, replacing the wrong number set above.
  EXPECT_EQ(p.chNFe, kChave);
  EXPECT_EQ(p.nProt, "143180006932433");

  const std::string& xml = p.Gerador().ArquivoFormatoXML;
  ConferirDocumento(xml);
  // The note's protocol, as received, with the identifier it lacked.
  const std::string prot = xml.substr(xml.find("<protNFe"));
  // The text runs from the protocol to the end of the document, so the comparison also proves that
  // nothing stands between </protNFe> and </nfeProc>. The added identifier is "ID" followed by the
  // protocol number.
  EXPECT_EQ(prot, std::regex_replace(FProtocolo, std::regex("<infProt>"), "<infProt Id=\"ID143180006932433\">") +
                      "</nfeProc>");
  EXPECT_EQ(Ocorrencias(xml, kOutraChave), 0u);
}

TEST_F(ProcNFeTest, FromTheTwoTexts) {
  TProcNFe p;
  p.XML_NFe = ReadFile(FNotaAssinada);  // with its XML declaration
  p.XML_prot = FProtocolo;
  p.Versao = "4.00";
  ASSERT_TRUE(p.GerarXML()) << Alertas(p);
  const std::string& xml = p.Gerador().ArquivoFormatoXML;
  ConferirDocumento(xml);
  // A protocol handed over as text is written exactly as given, without the Id that the route
  // through the batch result adds.
  EXPECT_EQ(xml.substr(xml.find("<protNFe")), FProtocolo + "</nfeProc>");

  // Without a version the note's own is written.
  TProcNFe semVersao;
  semVersao.XML_NFe = p.XML_NFe;
  semVersao.XML_prot = FProtocolo;
  ASSERT_TRUE(semVersao.GerarXML());
  // Equality of the whole text shows that the version read from the note has the same effect as
  // setting "4.00" by hand.
  EXPECT_EQ(semVersao.Gerador().ArquivoFormatoXML, xml);

  // An NFe element without its own namespace declaration, as inside a stored nfeProc.
  TProcNFe interno;
  interno.XML_NFe = ReadFile(SharedPath("fixtures/nfe/nfe_layout4_com_prot.xml"));
  interno.XML_prot = FProtocolo;
  interno.Versao = "4.00";
  ASSERT_TRUE(interno.GerarXML()) << Alertas(interno);
  // Only the schema is checked, because ConferirDocumento compares with FNotaAssinada and this
  // note comes from another file.
  EXPECT_EQ(Xmllint(interno.Gerador().ArquivoFormatoXML, Schema("procNFe_v4.00.xsd")), 0);
}

// The query answers with status 101, yet the document must carry the original authorization, with
// its status 100 and its own number.
TEST_F(ProcNFeTest, CancelledNoteCarriesItsAuthorisation) {
  TProcNFe p;
  p.PathNFe = FNotaAssinada;
  p.PathRetConsSitNFe = FSituacaoCancelada;
  p.Versao = "4.00";
  ASSERT_TRUE(p.GerarXML()) << Alertas(p);
  const std::string& xml = p.Gerador().ArquivoFormatoXML;
  ConferirDocumento(xml);
  EXPECT_EQ(Entre(xml, "<nProt>", "</nProt>"), "143180006932433");
  EXPECT_EQ(Entre(xml, "<infProt Id=\"", "\""), "ID143180006932433");
  EXPECT_EQ(Entre(xml, "<cStat>", "</cStat>"), "100");
  // The cancellation's number must be nowhere in the document, not merely absent from the first
  // nProt.
  EXPECT_EQ(Ocorrencias(xml, "143180007000001"), 0u);
}

TEST_F(ProcNFeTest, FromTheProtocolFields) {
  // The expected offsets below depend on state and date, so the detection mode is set explicitly
  // and not left to whatever was configured before. TearDown restores it.
  TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  // The start of verAplic decides the state: on the same date and time AM gives -04:00, while SVRS
  // falls back to the key's state and gives -02:00. The version decides the form, since 3.10 and
  // 4.00 write the offset and 2.00 leaves it out.
  const struct {
    const char* verAplic;
    TDateTime dhRecbto;
    const char* versao;
    const char* esperado;
  } casos[] = {
      // A virtual authorizer takes the key's state (43, RS), here in its last summer time.
      {"SVRS201809141107", EncodeDateTime(2018, 12, 10, 12, 0, 5), "4.00", "2018-12-10T12:00:05-02:00"},
      {"SVRS201809141107", EncodeDateTime(2018, 9, 25, 16, 21, 5), "4.00", "2018-09-25T16:21:05-03:00"},
      {"AM4.00", EncodeDateTime(2018, 12, 10, 12, 0, 5), "4.00", "2018-12-10T12:00:05-04:00"},
      {"RS201809141107", EncodeDateTime(2018, 9, 25, 16, 21, 5), "3.10", "2018-09-25T16:21:05-03:00"},
      {"RS201809141107", EncodeDateTime(2018, 9, 25, 16, 21, 5), "2.00", "2018-09-25T16:21:05"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.verAplic) + " " + c.versao);
    TProcNFe p;
    p.PathNFe = FNotaAssinada;
    p.tpAmb = TZUReTipoAmbiente::taHomologacao;
    p.verAplic = c.verAplic;
    p.dhRecbto = c.dhRecbto;
    p.nProt = "143180006932433";
    p.digVal = FDigest;
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    p.Versao = c.versao;
    ASSERT_TRUE(p.GerarXML()) << Alertas(p);
    const std::string& xml = p.Gerador().ArquivoFormatoXML;
    // The note has a tpAmb of its own ahead of the protocol, and Entre takes the first match, so
    // the search is limited to the protocol part.
    const std::string prot = xml.substr(xml.find("<protNFe"));
    EXPECT_EQ(Entre(prot, "<dhRecbto>", "</dhRecbto>"), c.esperado);
    EXPECT_EQ(Entre(prot, "<infProt Id=\"", "\""), "ID143180006932433");
    // The key is not among the fields set above, so this value can only come from the note file.
    EXPECT_EQ(Entre(prot, "<chNFe>", "</chNFe>"), kChave);
    EXPECT_EQ(Entre(prot, "<tpAmb>", "</tpAmb>"), "2");
    // ConferirDocumento expects version 4.00 in the start tag and uses the 4.00 schema, so the
    // older versions get only the field checks.
    if (std::string(c.versao) == "4.00") ConferirDocumento(xml);
  }

  // An identifier given with the number is kept; the number is written without it, and the
  // authorizer's message goes in when there is one.
  TProcNFe p;
  // tpAmb and digVal are left unset in this run, and the document is still expected to pass the
  // schema at the end.
  p.PathNFe = FNotaAssinada;
  p.verAplic = "RS201809141107";
  p.dhRecbto = EncodeDateTime(2018, 9, 25, 16, 21, 5);
  p.nProt = "ID143180006932433";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso da NF-e";
  p.cMsg = 200;
  p.xMsg = "Mensagem & aviso";
  p.Versao = "4.00";
  ASSERT_TRUE(p.GerarXML()) << Alertas(p);
  const std::string& xml = p.Gerador().ArquivoFormatoXML;
  EXPECT_EQ(Entre(xml, "<infProt Id=\"", "\""), "ID143180006932433");
  EXPECT_EQ(Entre(xml, "<nProt>", "</nProt>"), "143180006932433");
  EXPECT_EQ(Entre(xml, "<cMsg>", "</cMsg>"), "200");
  // The message is given as plain text, so its ampersand must come out escaped or the document
  // would not parse.
  EXPECT_EQ(Entre(xml, "<xMsg>", "</xMsg>"), "Mensagem &amp; aviso");
  EXPECT_EQ(Xmllint(xml, Schema("procNFe_v4.00.xsd")), 0);
}

TEST_F(ProcNFeTest, NoDocumentMeansFalseWithTheReasons) {
  // Each row lists its alerts in full and in order. In the first row the run goes on after the
  // missing note: one alert for the file, one for the empty key, and one for each of the two
  // protocols in FRecibo, four in all.
  const struct {
    const char* caso;
    std::string PathNFe, recibo, situacao, XML_NFe, XML_prot;
    std::vector<std::string> alertas;
  } casos[] = {
      // Without a key no protocol of the answer is the note's: one alert for each.
      {"note file missing", FPasta->Path("nao-existe.xml"), FRecibo, "", "", "",
       {"ID:XR04/NFE(NFE) - Arquivo não encontrado.", "ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado.",
        "ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado.",
        "ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}},
      {"both answers", FNotaAssinada, FRecibo, FSituacaoCancelada, "", "",
       {"ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Informe somente um arquivo de resposta."}},
      {"no answer and no fields", FPasta->Path("nao-existe.xml"), "", "", "", "",
       {"ID:XR04/NFE(NFE) - Arquivo não encontrado.", "ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado.",
        "ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Arquivo não encontrado."}},
      {"answer file missing", FNotaAssinada, FPasta->Path("nao-existe.xml"), "", "", "",
       {"ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado."}},
      {"query file missing", FNotaAssinada, "", FPasta->Path("nao-existe.xml"), "", "",
       {"ID:XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado."}},
      {"answer about another note", FNotaAssinada, FReciboSemANota, "", "", "",
       {"ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}},
      {"note rejected", FNotaAssinada, FReciboRejeitada, "", "", "",
       {"ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}},
      {"only the note", "", "", "", ReadFile(FNotaAssinada), "",
       {"ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}},
      {"only the protocol", "", "", "", "", FProtocolo, {"ID:XR04/NFE(NFE) - Nenhum valor informado."}},
      {"no NFe element", "", "", "", "<nfeProc/>", FProtocolo, {"ID:XR04/NFE(NFE) - Elemento NFe não encontrado."}},
      {"another note's protocol", "", "", "", ReadFile(FNotaAssinada),
       Protocolo(kOutraChave, "143180006932432", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="),
       {"ID:XR05/NFEPROC(nfeProc) - Protocolo de outra NF-e."}},
      {"protocol text cut short", "", "", "", ReadFile(FNotaAssinada), "<protNFe versao=\"4.00\"><infProt>",
       {"ID:XR05/NFEPROC(nfeProc) - XML inválido: "}},
  };
  // A document built and checked before spares the check of that very text only: given one,
  // every case fails all the same.
  TProcNFe valido;
  valido.XML_NFe = ReadFile(FNotaAssinada);
  valido.XML_prot = FProtocolo;
  valido.Versao = "4.00";
  ASSERT_TRUE(valido.GerarXML()) << Alertas(valido);
  for (const auto& c : casos) {
    // Both elements must have the type std::string for the list's type to be deduced, hence
    // std::string() and not "".
    for (const std::string& conferido : {std::string(), valido.Gerador().ArquivoFormatoXML}) {
      SCOPED_TRACE(std::string(c.caso) + (conferido.empty() ? "" : ", with a document checked before"));
      TProcNFe p;
      // A marker from before the run: finding it unchanged afterwards proves that a failed run
      // does not touch the earlier output.
      p.Gerador().ArquivoFormatoXML = "anterior";
      p.PathNFe = c.PathNFe;
      p.PathRetConsReciNFe = c.recibo;
      p.PathRetConsSitNFe = c.situacao;
      p.XML_NFe = c.XML_NFe;
      p.XML_prot = c.XML_prot;
      p.Versao = "4.00";
      p.JaConferido = conferido;
      EXPECT_FALSE(p.GerarXML());
      EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "anterior");
      // The count is asserted before the loop, which indexes both lists with the same i.
      ASSERT_EQ(p.Gerador().ListaDeAlertas.size(), c.alertas.size()) << Alertas(p);
      for (std::size_t i = 0; i < c.alertas.size(); ++i) {
        const std::string esperado = "TAG: " + c.alertas[i];
        if (esperado.back() == ' ')  // the parser's own words follow
          EXPECT_EQ(p.Gerador().ListaDeAlertas[i].rfind(esperado, 0), 0u) << p.Gerador().ListaDeAlertas[i];
        else
          EXPECT_EQ(p.Gerador().ListaDeAlertas[i], esperado);
      }
    }
  }
}

// Runs the same object twice, first failing and then succeeding, to show that alerts do not pile
// up from run to run.
TEST_F(ProcNFeTest, EachRunStartsWithNoAlerts) {
  TProcNFe p;
  p.PathNFe = FNotaAssinada;
  p.PathRetConsReciNFe = FReciboSemANota;
  p.Versao = "4.00";
  EXPECT_FALSE(p.GerarXML());
  EXPECT_EQ(p.Gerador().ListaDeAlertas.size(), 1u);
  // The failed run left the note's text; with the protocol set too the texts are used.
  p.XML_prot = FProtocolo;
  // The answer file without the note's protocol is still set, so success here shows that the two
  // texts take precedence over it.
  EXPECT_TRUE(p.GerarXML()) << Alertas(p);
  EXPECT_TRUE(p.Gerador().ListaDeAlertas.empty());
}

TEST_F(ProcNFeTest, IndentedOutputBreaksLines) {
  TProcNFe p;
  p.XML_NFe = ReadFile(FNotaAssinada);
  p.XML_prot = FProtocolo;
  p.Versao = "4.00";
  p.Gerador().Opcoes().IdentarXML = true;
  ASSERT_TRUE(p.GerarXML());
  const std::string& xml = p.Gerador().ArquivoFormatoXML;
  // Line breaks are CR LF and go between the parts of the wrapper only. Breaks inside the note
  // would alter the signed content, which is why the note is compared again below.
  EXPECT_NE(xml.find("?>\r\n<nfeProc"), std::string::npos);
  EXPECT_NE(xml.find("</NFe>\r\n<protNFe"), std::string::npos);
  EXPECT_EQ(ElementoNFe(xml), ElementoNFe(ReadFile(FNotaAssinada)));
  EXPECT_EQ(Xmllint(xml, Schema("procNFe_v4.00.xsd")), 0);
}

TEST_F(ProcNFeTest, CopyTakesTheValuesNotTheGenerator) {
  TProcNFe p;
  // This path need not exist: the test never calls GerarXML and handles the values alone.
  p.PathNFe = "a.xml";
  p.tpAmb = TZUReTipoAmbiente::taHomologacao;
  p.chNFe = kChave;
  p.dhRecbto = EncodeDate(2018, 9, 25);
  p.Id = "ID143180000000001";
  p.dhRecbtoFuso = "-03:00";
  p.cStat = 100;
  p.cMsg = 5;
  p.XML_prot = FProtocolo;
  p.Gerador().ArquivoFormatoXML = "texto";
  TProcNFe c;
  c.Assign(p);
  EXPECT_TRUE(c == p);
  // The objects compare equal although their generators hold different texts, so the generator
  // takes no part in the comparison.
  EXPECT_EQ(c.Gerador().ArquivoFormatoXML, "");
  // From here one field at a time is changed, with Assign restoring the rest in between, so each
  // inequality is due to that single field.
  c.cMsg = 0;
  EXPECT_FALSE(c == p);
  c.Assign(p);
  c.dhRecbtoFuso = "Z";
  EXPECT_FALSE(c == p);
  c.Assign(p);
  c.Id.clear();
  EXPECT_FALSE(c == p);
  const TProcNFe d(p);
  EXPECT_TRUE(d == p);
  // The copy constructor must give the copy a generator of its own; with a shared one, a run on
  // either object would overwrite the other's output.
  EXPECT_NE(&d.Gerador(), &p.Gerador());
}

}  // namespace
