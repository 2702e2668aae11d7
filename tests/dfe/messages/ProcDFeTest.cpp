/*
 * Covers the reading of the answer to a batch (TretEnvDFe) and the joining of a signed note with
 * its protocol into one processed document (TProcDFe). TProcDFe::GerarXML takes the note from text
 * or from a file, and the protocol from text, from separate fields, from a receipt answer or from
 * a status answer; the tests go through these sources in turn. Results are checked against the
 * schemas and by searching for exact fragments. An unusable pair gives an empty string, while a
 * missing file or key raises an exception.
 */
#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/ProcDFe.h"
#include "dfe/messages/MessagesTestSupport.h"
#include "dfe/messages/RetEnvDFe.h"
#include "dfe/ssl/XmlSignTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

std::string LerFixture(const std::string& nome) { return ReadFile(ArquivoNFe(nome)); }

// Returns what lies between the first a and the next b after it, without either marker; if one of
// them is missing the result is empty. For "<n>5</n>" with "<n>" and "</n>" it gives "5".
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  auto i = s.find(a);
  if (i == std::string::npos) return {};
  i += a.size();
  auto f = s.find(b, i);
  return f == std::string::npos ? std::string() : s.substr(i, f - i);
}

// The time zone settings are shared by the whole process, and one of the tests changes their mode.
// They are saved before each test and put back after it, so the offsets expected elsewhere do not
// depend on the order of execution.
class ProcDFeTest : public ::testing::Test {
protected:
  void SetUp() override { FGuardado = TimeZoneConf(); }
  void TearDown() override { TimeZoneConf() = FGuardado; }
  TTimeZoneConf FGuardado;
  TTempFolder FPasta;
};

TEST(RetEnvDFeTest, LeRespostas) {
  TretEnvDFe sincrono;
  sincrono.XmlRetorno = LerFixture("retEnviNFe.xml");
  ASSERT_TRUE(sincrono.LerXml());
  EXPECT_EQ(sincrono.versao, "4.00");
  EXPECT_EQ(sincrono.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(sincrono.cUF, 43);
  EXPECT_EQ(sincrono.verAplic, "RSnfce202111190951");
  EXPECT_EQ(sincrono.cStat, 104);
  EXPECT_EQ(sincrono.xMotivo, "Lote processado");
  // A batch answered at once carries its result directly, so there is no receipt number to read.
  EXPECT_EQ(sincrono.infRec().nRec, "");

  TretEnvDFe assincrono;
  assincrono.XmlRetorno = "<retEnviNFe xmlns=\"" + kNFe +
                          "\" versao=\"4.00\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                          "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:20:30-03:00"
                          "</dhRecbto><infRec><nRec>351000123456789</nRec><tMed>2</tMed></infRec></retEnviNFe>";
  // Confirms that the handwritten sample is valid for the layout before the reader is judged by
  // it.
  ASSERT_EQ(Xmllint(assincrono.XmlRetorno, ArquivoSchemaNFe("retEnviNFe_v4.00.xsd")), 0);
  ASSERT_TRUE(assincrono.LerXml());
  EXPECT_EQ(assincrono.cStat, 103);
  EXPECT_EQ(assincrono.infRec().nRec, "351000123456789");
  EXPECT_EQ(assincrono.infRec().tMed, 2);
  // In this answer dhRecbto stands beside infRec, not inside it, so the field of the receipt group
  // stays at zero.
  EXPECT_EQ(assincrono.infRec().dhRecbto, 0);

  // The answer inside its SOAP envelope, cut out as the service does.
  TretEnvDFe soap;
  soap.XmlRetorno =
      ExtrairElementoComNameSpace(LerFixture("exemplo_retorno_sucesso_envia_lote.xml"), "retEnviNFe", kNFe);
  ASSERT_TRUE(soap.LerXml());
  EXPECT_EQ(soap.cStat, 104);

  // With no answer text there is nothing to parse and LerXml reports failure.
  TretEnvDFe vazio;
  EXPECT_FALSE(vazio.LerXml());
  TretEnvDFe amb;
  // An environment of 0 makes the reading fail, but the version, taken before it, remains in the
  // object. A false result therefore does not mean that the fields are untouched.
  amb.XmlRetorno = "<retEnviNFe versao=\"4.00\"><tpAmb>0</tpAmb></retEnviNFe>";
  EXPECT_FALSE(amb.LerXml());
  EXPECT_EQ(amb.versao, "4.00");
}

TEST_F(ProcDFeTest, JuntaTextosEmMemoria) {
  std::string nfe = LerFixture("nfe_layout4.xml");
  // Entre drops its markers, so the opening and closing tags are put back around the protocol's
  // content.
  std::string prot = "<protNFe versao=\"4.00\">" + Entre(LerFixture("nfe_layout4_com_prot.xml"), "<protNFe versao=\"4.00\">", "</protNFe>") + "</protNFe>";
  TProcDFe p("4.00", kAtributoNFe, "nfeProc", "NFe");
  p.PathDFe = FPasta.Path("nao-existe.xml");  // not read: the texts are given
  p.XML_DFe = nfe;
  p.XML_prot = prot;
  std::string proc = p.GerarXML();
  // rfind with position 0 can match at the start alone, so this tests the beginning of the text
  // without searching the rest.
  EXPECT_EQ(proc.rfind("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe xmlns", 0), 0u);
  EXPECT_EQ(Xmllint(proc, ArquivoSchemaNFe("procNFe_v4.00.xsd")), 0) << proc.substr(0, 300);
  // The signed document is carried byte for byte.
  std::string documento = "<NFe xmlns" + Entre(nfe, "<NFe xmlns", "</NFe>") + "</NFe>";
  EXPECT_NE(proc.find(documento), std::string::npos);

  // A document element without its namespace declaration gives no processed document.
  TProcDFe semNs("4.00", kAtributoNFe, "nfeProc", "NFe");
  // The protocol is the same one that worked above, which leaves the missing declaration as the
  // cause of the empty result.
  semNs.XML_DFe = "<NFe><infNFe Id=\"NFe1\"/></NFe>";
  semNs.XML_prot = prot;
  EXPECT_EQ(semNs.GerarXML(), "");
}

// Joined as text, a piece that does not parse would make an envelope that is no document.
TEST_F(ProcDFeTest, NadaEmVoltaDoQueNaoAnalisa) {
  const std::string nfe = LerFixture("nfe_layout4.xml");
  const std::string prot = "<protNFe versao=\"4.00\">" +
                           Entre(LerFixture("nfe_layout4_com_prot.xml"), "<protNFe versao=\"4.00\">", "</protNFe>") +
                           "</protNFe>";
  // Everything is inserted just before this closing tag, so the damage falls inside the signed
  // part of an otherwise good note.
  const std::size_t fim = nfe.find("</infNFe>");
  // Three damaged notes with a good protocol, then the reverse: a NUL character, an element left
  // open, an undeclared entity, and a protocol that loses its last five characters, "tNFe>". The
  // NUL is built with a count because a string literal passed as a C string would end at it.
  const std::string pares[][2] = {
      {nfe.substr(0, fim) + std::string(1, '\0') + nfe.substr(fim), prot},
      {nfe.substr(0, fim) + "<infAdic>" + nfe.substr(fim), prot},
      {nfe.substr(0, fim) + "&naoexiste;" + nfe.substr(fim), prot},
      {nfe, prot.substr(0, prot.size() - 5)},
  };
  for (const auto& par : pares) {
    TProcDFe p("4.00", kAtributoNFe, "nfeProc", "NFe");
    p.XML_DFe = par[0];
    p.XML_prot = par[1];
    EXPECT_EQ(p.GerarXML(), "");
  }
}

TEST_F(ProcDFeTest, ProtocoloDosCampos) {
  std::string nfe = LerFixture("nfe_layout4.xml");
  TProcDFe p("4.00", kAtributoNFe, "nfeProc", "NFe");
  // XML_DFe is left unset here, so the note comes from the file; the last check of this block
  // shows that its text is then kept in XML_DFe.
  p.PathDFe = FPasta.Write("nfe.xml", nfe);
  p.tpAmb = TZUReTipoAmbiente::taHomologacao;
  p.verAplic = "SVRS202401011200";
  p.dhRecbto = EncodeDateTime(2018, 12, 1, 10, 11, 12);
  // The hyphen is on purpose: only the digits reach the XML, both in nProt and in the Id, which is
  // "ID" followed by the number, here ID143180000000001.
  p.nProt = "143-180000000001";
  p.digVal = "lGK7ym6V1tkMZhv4H2oxlU3zn5k=";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso da NF-e";
  // The offsets expected below belong to this detection mode. It stays in force for the second
  // object of the test too, until TearDown restores the settings.
  TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  std::string proc = p.GerarXML();
  EXPECT_EQ(Xmllint(proc, ArquivoSchemaNFe("procNFe_v4.00.xsd")), 0) << proc.substr(proc.find("<protNFe"));
  // The key was not given: it is taken from the note during GerarXML and left in the field.
  EXPECT_EQ(p.chDFe, "43180906929383000163550010000000261000010301");
  EXPECT_NE(proc.find("<infProt Id=\"ID143180000000001\">"), std::string::npos);
  EXPECT_NE(proc.find("<nProt>143180000000001</nProt>"), std::string::npos);
  // SV… takes the state from the key (RS), in summer time on that date.
  EXPECT_NE(proc.find("<dhRecbto>2018-12-01T10:11:12-02:00</dhRecbto>"), std::string::npos);
  // Without a message text the optional cMsg/xMsg pair is left out (the layout refuses an
  // empty xMsg); with one it is written.
  EXPECT_NE(proc.find("</xMotivo></infProt></protNFe></nfeProc>"), std::string::npos);
  EXPECT_EQ(p.XML_DFe, nfe);

  // The state from the application version; AM is at -04:00.
  TProcDFe am("4.00", kAtributoNFe, "nfeProc", "NFe");
  am.PathDFe = p.PathDFe;
  // The note is the same one, whose key belongs to RS, yet the offset expected is that of AM. A
  // state found at the start of the application version thus comes before the one in the key.
  am.verAplic = "AM4.00";
  am.dhRecbto = EncodeDateTime(2024, 5, 6, 7, 8, 9);
  am.xMotivo = "A & B";
  am.nProt = "113240000000002";
  am.digVal = "lGK7ym6V1tkMZhv4H2oxlU3zn5k=";
  am.cStat = 100;
  am.cMsg = 200;
  // The markup characters must come out escaped, otherwise the message would become elements
  // inside infProt.
  am.xMsg = "Mensagem <da> SEFAZ";
  std::string x = am.GerarXML();
  EXPECT_NE(x.find("<cMsg>200</cMsg><xMsg>Mensagem &lt;da&gt; SEFAZ</xMsg></infProt>"), std::string::npos);
  EXPECT_EQ(Xmllint(x, ArquivoSchemaNFe("procNFe_v4.00.xsd")), 0);
  EXPECT_NE(x.find("<dhRecbto>2024-05-06T07:08:09-04:00</dhRecbto>"), std::string::npos);
  EXPECT_NE(x.find("<xMotivo>A &amp; B</xMotivo>"), std::string::npos);
}

TEST_F(ProcDFeTest, ProtocoloDoRecibo) {
  // The 2017 samples: the signed note and the receipt-result answer (in its SOAP envelope)
  // that holds its protocol; together they make the processed note.
  TProcDFe p("3.10", kAtributoNFe, "nfeProc", "NFe");
  p.PathDFe = FPasta.Write("nfe.xml", LerFixture("2017signed.xml"));
  p.PathRetConsReciDFe = FPasta.Write("rec.xml", LerFixture("2017reconsrec.xml"));
  std::string proc = p.GerarXML();
  // Stops here on an empty result, since the messages below cut the text at a position that must
  // exist.
  ASSERT_FALSE(proc.empty());
  EXPECT_EQ(Xmllint(proc, ArquivoSchemaNFe("procNFe_v3.10.xsd")), 0) << proc.substr(proc.find("<protNFe"));
  EXPECT_NE(p.XML_prot.find("<infProt Id=\"ID135170001136476\">"), std::string::npos) << p.XML_prot;
  EXPECT_EQ(Entre(proc, "<nProt>", "</nProt>"), "135170001136476");

  // A receipt answer for another note gives no protocol and no processed note.
  TProcDFe outro("3.10", kAtributoNFe, "nfeProc", "NFe");
  // This note has another key than the one in the receipt answer, so the protocol there must not
  // be attached to it.
  outro.PathDFe = FPasta.Write("outra.xml", LerFixture("nfe_layout4.xml"));
  outro.PathRetConsReciDFe = p.PathRetConsReciDFe;
  EXPECT_EQ(outro.GerarXML(), "");
  EXPECT_EQ(outro.XML_prot, "");
}

TEST_F(ProcDFeTest, ProtocoloDaSituacao) {
  std::string nfe = LerFixture("nfe_layout4.xml");
  const std::string chave = "43180906929383000163550010000000261000010301";
  // The two receipt times differ on purpose: the 26th in the outer answer and the 25th inside
  // infProt. The checks expect the inner one, so a reader that took the first dhRecbto it met
  // would fail. infProt also has no Id here, and the result must get one made from nProt.
  const std::string autorizada =
      "<retConsSitNFe xmlns=\"" + kNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>RS20180901</verAplic>"
      "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>43</cUF><dhRecbto>2018-09-26T10:00:00-03:00"
      "</dhRecbto><chNFe>" + chave + "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS20180901"
      "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>2018-09-25T16:00:00-03:00</dhRecbto><nProt>143180000111111"
      "</nProt><digVal>lGK7ym6V1tkMZhv4H2oxlU3zn5k=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
      "</xMotivo></infProt></protNFe></retConsSitNFe>";
  TProcDFe p("4.00", kAtributoNFe, "nfeProc", "NFe");
  p.PathDFe = FPasta.Write("nfe.xml", nfe);
  p.PathRetConsSitDFe = FPasta.Write("sit.xml", autorizada);
  std::string proc = p.GerarXML();
  EXPECT_NE(proc.find("<infProt Id=\"ID143180000111111\"><tpAmb>2</tpAmb>"), std::string::npos) << proc;
  EXPECT_NE(proc.find("<dhRecbto>2018-09-25T16:00:00-03:00</dhRecbto><nProt>143180000111111</nProt>"),
            std::string::npos);

  // A cancelled note: receipt time and protocol number from the cancellation group.
  const std::string cancelada =
      "<retConsSitNFe versao=\"2.01\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cStat>101</cStat><xMotivo>Cancelamento"
      " de NF-e homologado</xMotivo><chNFe>" + chave + "</chNFe><retCancNFe versao=\"2.00\"><infCanc><dhRecbto>"
      "2018-10-01T08:00:00-03:00</dhRecbto><nProt>143180000999999</nProt></infCanc></retCancNFe></retConsSitNFe>";
  // This answer has no protNFe at all, so the protocol is put together from the outer fields and
  // infCanc. The Id follows the cancellation's number, giving ID143180000999999, and the status
  // stays 101.
  TProcDFe c("4.00", kAtributoNFe, "nfeProc", "NFe");
  c.PathDFe = p.PathDFe;
  c.PathRetConsSitDFe = FPasta.Write("canc.xml", cancelada);
  std::string canc = c.GerarXML();
  EXPECT_NE(canc.find("<infProt Id=\"ID143180000999999\">"), std::string::npos) << canc;
  EXPECT_NE(canc.find("<dhRecbto>2018-10-01T08:00:00-03:00</dhRecbto><nProt>143180000999999</nProt>"),
            std::string::npos);
  EXPECT_NE(canc.find("<cStat>101</cStat>"), std::string::npos);
}

TEST_F(ProcDFeTest, Erros) {
  TProcDFe p("4.00", kAtributoNFe, "nfeProc", "NFe");
  p.PathDFe = FPasta.Path("falta.xml");
  try {
    p.GerarXML();
    // Reached only if GerarXML returns normally; without it, a call that stopped throwing would
    // pass unnoticed.
    FAIL() << "no exception";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Arquivo não encontrado");
  }

  // The file exists and parses, but infNFe has no Id to take the key from. The same object is used
  // again after the first exception, with just its path changed.
  p.PathDFe = FPasta.Write("sem-id.xml", "<NFe xmlns=\"" + kNFe + "\"><infNFe versao=\"4.00\"/></NFe>");
  try {
    p.GerarXML();
    FAIL() << "no exception";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Numero da chave da DFe:Nenhum valor informado");
  }

  TProcDFe r("4.00", kAtributoNFe, "nfeProc", "NFe");
  r.PathDFe = FPasta.Write("nfe.xml", LerFixture("nfe_layout4.xml"));
  // The note is good here, so the exception comes from the receipt file that does not exist.
  r.PathRetConsReciDFe = FPasta.Path("sem-recibo.xml");
  EXPECT_THROW(r.GerarXML(), EZUReException);

  // Both answers named: no protocol is produced.
  TProcDFe ambos("4.00", kAtributoNFe, "nfeProc", "NFe");
  ambos.PathDFe = r.PathDFe;
  // Both paths name a file that exists, so the empty result comes from the ambiguity and not from
  // a file that could not be found. Unlike a missing file, this raises no exception.
  ambos.PathRetConsReciDFe = ambos.PathRetConsSitDFe = r.PathDFe;
  EXPECT_EQ(ambos.GerarXML(), "");

  TProcDFe copia("4.00", kAtributoNFe, "nfeProc", "NFe");
  // The failed call above left the object usable; it now serves as the source of the copy, holding
  // a text, a number and a path to compare.
  r.nProt = "1";
  r.cMsg = 7;
  copia.Assign(r);
  EXPECT_EQ(copia.nProt, "1");
  EXPECT_EQ(copia.cMsg, 7);
  EXPECT_EQ(copia.PathRetConsReciDFe, r.PathRetConsReciDFe);
}

}  // namespace
