/*
 * Checks how TProcCTe::GerarXML joins a CT-e document and its authorization protocol into one
 * envelope. Input arrives either as text in XML_CTe and XML_prot, or as file paths and loose
 * members from which GerarXML fills those two texts itself. The result is then read from
 * Gerador().ArquivoFormatoXML and the complaints from Gerador().ListaDeAlertas, so both are looked
 * at only after the call. Chave and Protocolo build a protocol that matches a given document,
 * while Assinador runs xmlsec1 for the tests that need a real signature. Some tests call GerarXML
 * again on the same object to check that nothing of the earlier run survives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cte/model/CTeTestSupport.h"
#include "cte/model/ProcCTe.h"
#include "dfe/xml/Gerador.h"
#include "support/StandInServer.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::teste;
using tarvo::teste::ReadFile;
using tarvo::teste::TTempFolder;
using tarvo::teste::Xmllint;

namespace {

// The envelope is compared as a whole string, so this must match to the byte, with no line break
// between it and the root element.
constexpr const char* Declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Signs and checks with the test certificates (an ICP-style holder of the test CA).
class Assinador {
public:
  // A function-local static: the certificates are looked up on the first call and shared by the
  // tests that sign. The public methods are const, so no test can alter what another one sees.
  static Assinador& Instancia() {
    static Assinador a;
    return a;
  }

  // The constructor swallows its exceptions, so an empty key is how a failed setup shows. FChave
  // is assigned last there, which means a filled key implies that the certificate and the CA were
  // assigned too.
  bool Pronto() const { return !FChave.empty(); }

  // The template with its signature filled by xmlsec1 (enveloped, C14N, RSA-SHA1).
  std::string Assinar(const std::string& modelo) const {
    TTempFolder dir;
    std::string entrada = dir.Write("modelo.xml", modelo);
    std::string saida = dir.Path("assinado.xml");
    // No DTD tells xmlsec1 which attribute is an ID, so --id-attr names Id on infCte; without it
    // the signature's "#CTe..." reference would find no target. Passing the certificate after the
    // key, split by a comma, lets xmlsec1 put it into the signature, where the envelope test
    // expects X509Certificate to be filled.
    std::string cmd = "xmlsec1 --sign --privkey-pem '" + FChave + "','" + FCertificado +
                      "' --id-attr:Id infCte --output '" + saida + "' '" + entrada + "' >/dev/null 2>&1";
    // A failed run becomes an empty string, which the callers test with ASSERT_FALSE(empty())
    // before going on.
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadFile(saida);
  }

  // xmlsec1's verdict on every signature of the text: 0 when they verify.
  int Verificar(const std::string& xml) const {
    TTempFolder dir;
    std::string arquivo = dir.Write("doc.xml", xml);
    // No key is given here: it comes from the certificate inside the signature, which has to chain
    // up to the test CA.
    std::string cmd = "xmlsec1 --verify --trusted-pem '" + FCA + "' --id-attr:Id infCte '" + arquivo +
                      "' >/dev/null 2>&1";
    // This is the raw status of std::system, not xmlsec1's exit code, so it is only good for
    // comparing with 0.
    return std::system(cmd.c_str());
  }

private:
  Assinador() {
    // An exception leaving here would pass through Instancia() into the calling test. Caught, it
    // leaves FChave empty, and the test can fail with its own message.
    try {
      const TTestCertificates& c = TTestCertificates::Get();
      FCA = c.CA();
      FCertificado = c.IcpCert();
      FChave = c.IcpKey();
    } catch (const std::exception&) {
    }
  }

  std::string FChave, FCertificado, FCA;
};

// The group carries no xmlns of its own: inside the envelope it falls under the default namespace
// declared by the root. The reading checks repeat these literal values, so a change here has to be
// made there as well. With comFisco false the infFisco group is left out entirely.
std::string Protocolo(const std::string& chave, bool comFisco = true) {
  return "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000012345\"><tpAmb>2</tpAmb>"
         "<verAplic>SP-CTe-2024</verAplic><chCTe>" +
         chave +
         "</chCTe><dhRecbto>2024-03-05T10:25:40-03:00</dhRecbto><nProt>135240000012345</nProt>"
         "<digVal>nv0udfIVKqN0WZmpHLGPDsSFMXU=</digVal><cStat>100</cStat>"
         "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>" +
         (comFisco ? "<infFisco><cMsg>321</cMsg><xMsg>MENSAGEM DO FISCO</xMsg></infFisco>" : "") + "</protCTe>";
}

std::string Chave(const std::string& documento) {
  // The searched text Id="CTe is 7 characters long, so p + 7 is the first digit of the 44-digit
  // key. The document must contain that attribute, since npos is not checked.
  std::size_t p = documento.find("Id=\"CTe");
  return documento.substr(p + 7, 44);
}

}  // namespace

// The four envelopes around a document signed here: each validates against its schema, the
// signature inside still verifies, and reading the envelope gives the bare document's model
// plus the protocol.
TEST(ProcCTeTest, EnvelopesOfTheFourModels) {
  const Assinador& assinador = Assinador::Instancia();
  ASSERT_TRUE(assinador.Pronto()) << "openssl não criou a chave de teste";
  struct Caso {
    const char* Arquivo;
    const char* Envelope;
    const char* Elemento;
    const char* Schema;
  };
  // TProcCTe is never told the model: it has to pick the envelope from the document element it
  // finds, so each row pairs one element with its expected wrapper and schema.
  const Caso casos[] = {
      {"cte_v400.xml", "cteProc", "CTe", "procCTe_v4.00.xsd"},
      {"cteos_v400.xml", "cteOSProc", "CTeOS", "procCTeOS_v4.00.xsd"},
      {"gtve_v400.xml", "GTVeProc", "GTVe", "procGTVe_v4.00.xsd"},
      {"ctesimp_v400.xml", "cteSimpProc", "CTeSimp", "procCTeSimp_v4.00.xsd"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Arquivo);
    const std::string assinado = assinador.Assinar(FixtureCTe(k.Arquivo));
    ASSERT_FALSE(assinado.empty());
    ASSERT_EQ(assinador.Verificar(assinado), 0);

    // A new object for each model, so neither alerts nor a key can carry over from the row before.
    TProcCTe p;
    p.XML_CTe = assinado;
    p.XML_prot = Protocolo(Chave(assinado));
    p.Versao = "4.00";
    ASSERT_TRUE(p.GerarXML());
    EXPECT_TRUE(p.Gerador().ListaDeAlertas.empty());
    const std::string& saida = p.Gerador().ArquivoFormatoXML;
    // The document element exactly as cut from the signed text, the protocol as given.
    EXPECT_EQ(saida, std::string(Declaracao) + "<" + k.Envelope + " versao=\"4.00\" xmlns=\"" + NAMESPACE_CTE +
                         "\">" + Elemento(assinado, k.Elemento) + p.XML_prot + "</" + k.Envelope + ">");
    EXPECT_EQ(p.chCTe, Chave(assinado));
    EXPECT_EQ(Xmllint(saida, SchemaCTe(k.Schema)), 0);
    EXPECT_EQ(assinador.Verificar(saida), 0);

    const TCTe envelope = LerCTe(saida);
    const TCTe bare = LerCTe(assinado);
    // The same comparisons run for all four models, including groups that a given model may not
    // use; what counts is that wrapping changes nothing in what is read.
    EXPECT_EQ(envelope.ide, bare.ide);
    EXPECT_EQ(envelope.emit, bare.emit);
    EXPECT_EQ(envelope.infCTeNorm, bare.infCTeNorm);
    EXPECT_EQ(envelope.det, bare.det);
    EXPECT_EQ(envelope.detGTV, bare.detGTV);
    EXPECT_EQ(envelope.signature.DigestValue, bare.signature.DigestValue);
    EXPECT_FALSE(envelope.signature.X509Certificate.empty());
    EXPECT_EQ(envelope.signature.URI, "#CTe" + Chave(assinado));

    // The bare document leaves the protocol untouched.
    EXPECT_EQ(bare.procCTe.nProt, "");
    const TProcCTe& prot = envelope.procCTe;
    EXPECT_EQ(prot.tpAmb, TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(prot.verAplic, "SP-CTe-2024");
    EXPECT_EQ(prot.chCTe, Chave(assinado));
    // The text says 10:25:40-03:00 and the value read is 10:25:40: the offset is dropped, not
    // applied.
    EXPECT_DOUBLE_EQ(prot.dhRecbto, EncodeDateTime(2024, 3, 5, 10, 25, 40));
    EXPECT_EQ(prot.nProt, "135240000012345");
    EXPECT_EQ(prot.digVal, "nv0udfIVKqN0WZmpHLGPDsSFMXU=");
    EXPECT_EQ(prot.cStat, 100);
    EXPECT_EQ(prot.xMotivo, "Autorizado o uso do CT-e");
    EXPECT_EQ(prot.cMsg, 321);
    EXPECT_EQ(prot.xMsg, "MENSAGEM DO FISCO");
    // The attributes of the protocol are not read.
    EXPECT_EQ(prot.Id, "");
    EXPECT_EQ(prot.Versao, "");
  }
}

TEST(ProcCTeTest, WritesNothingWithoutBothParts) {
  const std::string documento = FixtureCTe("cte_v400.xml");
  TProcCTe p;
  p.XML_CTe = documento;
  p.XML_prot = Protocolo(Chave(documento));
  p.Versao = "4.00";
  // This success matters to what follows: it fills the output, so the later checks for "" prove
  // that a failed call clears it.
  ASSERT_TRUE(p.GerarXML());

  // An earlier envelope never stays in the output.
  p.XML_prot.clear();
  EXPECT_FALSE(p.GerarXML());
  EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "");

  p.XML_prot = Protocolo(Chave(documento));
  p.XML_CTe.clear();
  EXPECT_FALSE(p.GerarXML());
  EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "");

  // Text without any of the four document elements declaring their namespace.
  p.XML_CTe = "<cte:CTe xmlns:cte=\"http://www.portalfiscal.inf.br/cte\"><cte:infCte Id=\"CTe" + Chave(documento) +
              "\"/></cte:CTe>";
  EXPECT_FALSE(p.GerarXML());
  EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "");
  ASSERT_EQ(p.Gerador().ListaDeAlertas.size(), 1u);
  EXPECT_NE(p.Gerador().ListaDeAlertas[0].find("XR02"), std::string::npos);
}

TEST(ProcCTeTest, CopyTakesTheValuesAndHasItsOwnGenerator) {
  const std::string documento = FixtureCTe("gtve_v400.xml");
  TProcCTe p;
  p.XML_CTe = documento;
  p.XML_prot = Protocolo(Chave(documento));
  p.Versao = "4.00";
  p.nProt = "135240000012345";
  // The protocol text says cMsg 321, yet the copy made after GerarXML must still hold 7: with both
  // texts given, generating does not read the protocol back into the members.
  p.cMsg = 7;
  p.dhRecbto = EncodeDateTime(2024, 3, 7, 8, 1, 2);
  ASSERT_TRUE(p.GerarXML());

  TProcCTe copia(p);
  EXPECT_NE(&copia.Gerador(), &p.Gerador());
  EXPECT_EQ(copia.Gerador().ArquivoFormatoXML, "");
  EXPECT_EQ(copia.nProt, p.nProt);
  EXPECT_EQ(copia.cMsg, 7);
  EXPECT_DOUBLE_EQ(copia.dhRecbto, p.dhRecbto);
  EXPECT_EQ(copia.XML_prot, p.XML_prot);
  // The copy starts with an empty output but has the texts and the version, enough to produce the
  // same envelope by itself.
  ASSERT_TRUE(copia.GerarXML());
  EXPECT_EQ(copia.Gerador().ArquivoFormatoXML, p.Gerador().ArquivoFormatoXML);

  // A document's copy carries its own protocol holder too.
  auto c = std::make_unique<TCTe>();
  c->procCTe.nProt = "1";
  TCTe outra(*c);
  c.reset();
  EXPECT_EQ(outra.procCTe.nProt, "1");
  EXPECT_FALSE(outra.procCTe.GerarXML());
}

// With neither answer file named, the protocol is written from the members.
TEST(ProcCTeTest, FileFormFromTheMembers) {
  TTempFolder dir;
  const std::string documento = FixtureCTe("cteos_v400.xml");
  TProcCTe p;
  p.PathCTe = dir.Write("cteos.xml", documento);
  p.Versao = "4.00";
  p.tpAmb = TZUReTipoAmbiente::taHomologacao;
  p.verAplic = "RS<1>";
  // A member date has no offset, so it is written as 2024-03-06T07:20:05, without the -03:00 seen
  // in protocols taken from an answer.
  p.dhRecbto = EncodeDateTime(2024, 3, 6, 7, 20, 5);
  p.nProt = "135240000000077";
  p.digVal = "ZGln";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso do CT-e";
  ASSERT_TRUE(p.GerarXML());
  // GerarXML leaves the file's content in XML_CTe, the protocol it built in XML_prot and the
  // document's key in chCTe, which the caller never set.
  EXPECT_EQ(p.XML_CTe, documento);
  EXPECT_EQ(p.chCTe, Chave(documento));
  // No Id, no fiscal message; values escaped.
  EXPECT_EQ(p.XML_prot,
            "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS&lt;1&gt;</verAplic><chCTe>" +
                Chave(documento) +
                "</chCTe><dhRecbto>2024-03-06T07:20:05</dhRecbto><nProt>135240000000077</nProt>"
                "<digVal>ZGln</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                "</infProt></protCTe>");
  EXPECT_NE(p.Gerador().ArquivoFormatoXML.find("<cteOSProc versao=\"4.00\""), std::string::npos);

  // The first run filled both texts, and they count as input when set. Clearing them sends the
  // second run back to the file and the members, so the new Id and message can show up.
  p.XML_CTe.clear();
  p.XML_prot.clear();
  p.Id = "CTe135240000000077";
  // With xMsg filled, a cMsg of 0 does not suppress the group: it is written as <cMsg>0</cMsg>.
  p.cMsg = 0;
  p.xMsg = "AVISO";
  ASSERT_TRUE(p.GerarXML());
  EXPECT_NE(p.XML_prot.find("<infProt Id=\"CTe135240000000077\"><tpAmb>"), std::string::npos);
  EXPECT_NE(p.XML_prot.find("</infProt><infFisco><cMsg>0</cMsg><xMsg>AVISO</xMsg></infFisco></protCTe>"),
            std::string::npos);
}

TEST(ProcCTeTest, FileFormAlerts) {
  TTempFolder dir;
  struct Caso {
    const char* Nome;
    std::string PathCTe, PathRecibo, PathSituacao;
    // Fragments expected in this order, one for each alert; the number of alerts must match as
    // well.
    std::vector<std::string> Alertas;
  };
  const std::string doc = dir.Write("cte.xml", FixtureCTe("cte_v400.xml"));
  // The element name and namespace are right, but there is no infCte and so no key: the file is
  // found and the complaint is about the key.
  const std::string semChave = dir.Write("sem.xml", "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"/>");
  // Problems are gathered rather than stopping at the first: with nothing set, the document, the
  // key and the protocol source each give an alert. In the last two rows dir.Path only names a
  // file that was never written, so the document passes and the absent answer is the single
  // complaint.
  const Caso casos[] = {
      {"nada", "", "", "", {"ID:XR04/CTe(CTe) - Arquivo não encontrado.", "XR01/ID/CTe", "XR06/RECIBO/SITUAÇÃO"}},
      {"documento sem chave", semChave, "", "", {"XR01/ID/CTe(Numero da chave do CTe) - Nenhum valor informado", "XR06"}},
      {"recibo ausente", doc, dir.Path("nao.xml"), "", {"XR06/PROTOCOLO(PROTOCOLO)"}},
      {"situação ausente", doc, "", dir.Path("nao.xml"), {"XR06/SITUAÇÃO(SITUAÇÃO)"}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    TProcCTe p;
    p.PathCTe = k.PathCTe;
    p.PathRetConsReciCTe = k.PathRecibo;
    p.PathRetConsSitCTe = k.PathSituacao;
    EXPECT_FALSE(p.GerarXML());
    EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "");
    const auto& alertas = p.Gerador().ListaDeAlertas;
    ASSERT_EQ(alertas.size(), k.Alertas.size());
    // The sizes were asserted equal just above, so i stays inside both lists.
    for (std::size_t i = 0; i < alertas.size(); ++i) EXPECT_NE(alertas[i].find(k.Alertas[i]), std::string::npos) << alertas[i];
  }
}

// A lot result: the protCTe group of this document, found among others.
TEST(ProcCTeTest, FileFormFromALotResult) {
  TTempFolder dir;
  const std::string documento = Assinador::Instancia().Assinar(FixtureCTe("cte_v400.xml"));
  ASSERT_FALSE(documento.empty());
  const std::string outro = Protocolo("35240211222333000181570010000009001123456705", false);
  const std::string nosso = Protocolo(Chave(documento), false);
  // The other document's protocol comes first, so simply taking the first protCTe would fail. The
  // line breaks around the groups must not end up in XML_prot, which is compared with nosso
  // exactly.
  const std::string lote = "<retConsReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
                           "<tpAmb>2</tpAmb><cStat>104</cStat>\n" + outro + "\n" + nosso + "\n</retConsReciCTe>";
  TProcCTe p;
  p.PathCTe = dir.Write("cte.xml", documento);
  p.PathRetConsReciCTe = dir.Write("lote.xml", lote);
  p.Versao = "4.00";
  p.nProt = "999";  // left by the caller: only the answer's number counts
  ASSERT_TRUE(p.GerarXML());
  EXPECT_TRUE(p.Gerador().ListaDeAlertas.empty());
  EXPECT_EQ(p.XML_prot, nosso);
  EXPECT_EQ(p.nProt, "135240000012345");
  EXPECT_EQ(Xmllint(p.Gerador().ArquivoFormatoXML, SchemaCTe("procCTe_v4.00.xsd")), 0);
  EXPECT_EQ(Assinador::Instancia().Verificar(p.Gerador().ArquivoFormatoXML), 0);

  // Only foreign protocols here, twice over: none may be borrowed, so XML_prot stays empty and the
  // second alert reports the missing protocol number.
  TProcCTe semNosso;
  semNosso.PathCTe = p.PathCTe;
  semNosso.PathRetConsReciCTe = dir.Write("outro.xml", "<retConsReciCTe>" + outro + outro + "</retConsReciCTe>");
  EXPECT_FALSE(semNosso.GerarXML());
  ASSERT_EQ(semNosso.Gerador().ListaDeAlertas.size(), 2u);
  EXPECT_NE(semNosso.Gerador().ListaDeAlertas[1].find("XR01/PROTOCOLO/CTe(Numero do protocolo)"), std::string::npos);
  EXPECT_EQ(semNosso.XML_prot, "");
}

// A situation answer: the protocol rebuilt from its infProt, or from its infCanc when the
// document was cancelled.
TEST(ProcCTeTest, FileFormFromASituationAnswer) {
  TTempFolder dir;
  const std::string documento = FixtureCTe("cte_v400.xml");
  const std::string chave = Chave(documento);
  // The answer has its own cStat and xMotivo outside protCTe. The outer reason is "Autorizado" and
  // the inner one "Autorizado o uso do CT-e", so the comparison with esperado shows which level
  // was read.
  const std::string autorizado =
      "<retConsSitCTe versao=\"4.00\"><tpAmb>2</tpAmb><cStat>100</cStat><xMotivo>Autorizado</xMotivo>"
      "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000012345\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>" +
      chave +
      "</chCTe><dhRecbto>2024-03-05T10:25:40-03:00</dhRecbto><nProt>135240000012345</nProt>"
      "<digVal>ZGln</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
      "<infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg></infFisco></protCTe></retConsSitCTe>";
  TProcCTe p;
  p.PathCTe = dir.Write("cte.xml", documento);
  p.PathRetConsSitCTe = dir.Write("sit.xml", autorizado);
  p.Versao = "4.00";
  ASSERT_TRUE(p.GerarXML());
  const std::string esperado =
      "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000012345\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>" +
      chave +
      "</chCTe><dhRecbto>2024-03-05T10:25:40-03:00</dhRecbto><nProt>135240000012345</nProt>"
      "<digVal>ZGln</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
      "<infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg></infFisco></protCTe>";
  EXPECT_EQ(p.XML_prot, esperado);
  EXPECT_EQ(Xmllint(p.Gerador().ArquivoFormatoXML, SchemaCTe("procCTe_v4.00.xsd")), 0);

  // Without a fiscal message there is no infFisco.
  TProcCTe semFisco;
  semFisco.PathCTe = p.PathCTe;
  semFisco.PathRetConsSitCTe =
      dir.Write("sit2.xml", Trocar(autorizado, "<infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg></infFisco>", ""));
  ASSERT_TRUE(semFisco.GerarXML());
  EXPECT_EQ(semFisco.XML_prot.find("infFisco"), std::string::npos);

  // Both groups are present, and nProt 1 in infProt acts as a marker: the expected protocol has
  // 135240000099999, so it came from infCanc. That group has no verAplic, dhRecbto or digVal, and
  // these are written as empty elements instead of being left out.
  const std::string cancelado =
      "<retConsSitCTe versao=\"4.00\"><cStat>101</cStat><protCTe versao=\"4.00\"><infProt><nProt>1</nProt>"
      "</infProt></protCTe><retCancCTe><infCanc Id=\"ID135240000099999\"><tpAmb>2</tpAmb><chCTe>" +
      chave + "</chCTe><nProt>135240000099999</nProt><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo>"
              "</infCanc></retCancCTe></retConsSitCTe>";
  TProcCTe canc;
  canc.PathCTe = p.PathCTe;
  canc.PathRetConsSitCTe = dir.Write("sit3.xml", cancelado);
  canc.Versao = "4.00";
  ASSERT_TRUE(canc.GerarXML());
  EXPECT_EQ(canc.XML_prot, "<protCTe versao=\"4.00\"><infProt Id=\"ID135240000099999\"><tpAmb>2</tpAmb>"
                           "<verAplic></verAplic><chCTe>" + chave +
                               "</chCTe><dhRecbto></dhRecbto><nProt>135240000099999</nProt><digVal></digVal>"
                               "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo></infProt></protCTe>");
}

// A document or protocol text that does not parse gets no envelope: the two are joined as text.
TEST(ProcCTeTest, WritesNothingAroundWhatDoesNotParse) {
  const std::string documento = FixtureCTe("cte_v400.xml");
  const std::string chave = Chave(documento);
  // Damage is inserted just before the end tag of infCte, which leaves the root element and the Id
  // intact; the document can still be recognised and only the parsing fails.
  const std::size_t fim = documento.find("</infCte>");
  const struct {
    const char* Nome;
    std::string Cte;
    std::string Prot;
  } casos[] = {
      {"NUL byte", documento.substr(0, fim) + std::string(1, '\0') + documento.substr(fim), Protocolo(chave)},
      {"unclosed element", documento.substr(0, fim) + "<xObs>" + documento.substr(fim), Protocolo(chave)},
      {"undefined entity", documento.substr(0, fim) + "&naoexiste;" + documento.substr(fim), Protocolo(chave)},
      {"broken protocol", documento, Protocolo(chave).substr(0, 60)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TProcCTe p;
    p.XML_CTe = c.Cte;
    p.XML_prot = c.Prot;
    p.Versao = "4.00";
    EXPECT_FALSE(p.GerarXML());
    EXPECT_EQ(p.Gerador().ArquivoFormatoXML, "");
    ASSERT_EQ(p.Gerador().ListaDeAlertas.size(), 1u);
    EXPECT_NE(p.Gerador().ListaDeAlertas[0].find("XML inválido"), std::string::npos) << p.Gerador().ListaDeAlertas[0];
  }
}
