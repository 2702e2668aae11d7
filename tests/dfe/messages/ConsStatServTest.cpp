/*
 * Checks the service status and taxpayer registry messages in both directions. Requests are filled
 * through public fields, turned into XML, compared as exact text and, where a schema applies,
 * validated with xmllint. Answers go in through XmlRetorno and are parsed into fields, with the
 * return value telling whether the text was accepted. Elements absent from an answer leave empty
 * strings or zeros, which the tests check beside the values that were read.
 */
#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/messages/ConsCad.h"
#include "dfe/messages/ConsStatServ.h"
#include "dfe/messages/MessagesTestSupport.h"
#include "dfe/ssl/XmlSignTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

// The answer as the service class hands it over: the element cut out of the SOAP body.
std::string Corpo(const std::string& fixture, const std::string& elemento) {
  std::string xml = ReadFile(SharedPath("fixtures/nfe/" + fixture));
  auto i = xml.find("<" + elemento);
  auto f = xml.find("</" + elemento + ">");
  // f points at the start of the closing tag, so the 3 covers "</" and ">"; for retConsStatServ
  // that makes 15 + 3 = 18 characters kept after f.
  return xml.substr(i, f + elemento.size() + 3 - i);
}

}  // namespace

// The last constructor argument decides whether cUF is written, and the third is appended to the
// element name, as in consStatServCTe. A request whose tpAmb was not set goes out with 1,
// production.
TEST(ConsStatServTest, PedidoValidaNoSchema) {
  TConsStatServ c("4.00", kAtributoNFe, "", true);
  c.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.cUF = 43;
  std::string xml = c.GerarXML();
  EXPECT_EQ(xml, "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                 "<cUF>43</cUF><xServ>STATUS</xServ></consStatServ>");
  EXPECT_EQ(Xmllint(xml, ArquivoSchemaNFe("consStatServ_v4.00.xsd")), 0) << xml;

  TConsStatServ cte("4.00", "xmlns=\"http://www.portalfiscal.inf.br/cte\"", "CTe", false);
  std::string x = cte.GerarXML();
  EXPECT_EQ(x.find("<cUF>"), std::string::npos);
  // rfind with position 0 matches only at the start of the text, and the trailing space makes sure
  // the element name ends there.
  EXPECT_EQ(x.rfind("<consStatServCTe ", 0), 0u);
  EXPECT_NE(x.find("</consStatServCTe>"), std::string::npos);
  EXPECT_NE(x.find("<tpAmb>1</tpAmb>"), std::string::npos);

  std::string nome = c.ObterNomeArquivo();
  EXPECT_EQ(nome.size(), 14 + std::string("-ped-sta.xml").size());
  EXPECT_EQ(nome.substr(14), "-ped-sta.xml");
}

TEST(ConsStatServTest, LeRespostas) {
  TRetConsStatServ r;
  r.XmlRetorno = Corpo("retConsStatServ.xml", "retConsStatServ");
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "3.10");
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.verAplic, "SP_NFE_PL_008f");
  EXPECT_EQ(r.cStat, 107);
  EXPECT_EQ(r.xMotivo, "Serviço em Operação");
  EXPECT_EQ(r.cUF, 35);
  EXPECT_EQ(r.dhRecbto, EncodeDateTime(2015, 5, 31, 12, 24, 12));
  EXPECT_EQ(r.tMed, 1);
  // An element missing from the answer leaves its date at 0, which stands for no date.
  EXPECT_EQ(r.dhRetorno, 0);
  EXPECT_EQ(r.xObs, "");

  // Any namespace prefix is read.
  TRetConsStatServ p;
  p.XmlRetorno = "<n:retConsStatServ versao=\"4.00\" xmlns:n=\"" + kNFe +
                 "\"><n:tpAmb>1</n:tpAmb><n:cStat>108</n:cStat><n:dhRetorno>2024-01-02T03:04:05-03:00</n:dhRetorno>"
                 "<n:xObs>Paralisado</n:xObs></n:retConsStatServ>";
  ASSERT_TRUE(p.LerXml());
  EXPECT_EQ(p.tpAmb, TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(p.cStat, 108);
  // The clock reading is kept as written: the -03:00 offset does not shift the hour.
  EXPECT_EQ(p.dhRetorno, EncodeDateTime(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(p.xObs, "Paralisado");
}

TEST(ConsStatServTest, RespostasRecusadas) {
  TRetConsStatServ vazio;
  EXPECT_FALSE(vazio.LerXml());
  TRetConsStatServ quebrado;
  // The text stops inside tpAmb, so it is not well-formed XML and the whole answer is refused.
  quebrado.XmlRetorno = "<retConsStatServ><tpAmb>1";
  EXPECT_FALSE(quebrado.LerXml());
  // tpAmb 3: the fields read before it stay, those after it are not read.
  TRetConsStatServ amb;
  amb.XmlRetorno = "<retConsStatServ versao=\"4.00\"><tpAmb>3</tpAmb><cStat>107</cStat></retConsStatServ>";
  EXPECT_FALSE(amb.LerXml());
  EXPECT_EQ(amb.versao, "4.00");
  EXPECT_EQ(amb.cStat, 0);
  // A garbled status is no status: never read as the digits it holds.
  for (const char* cStat : {"-107", "1 0 7", "107.00", "+107", "10７", "1070000000000000000000000000000000000000"}) {
    SCOPED_TRACE(cStat);
    TRetConsStatServ g;
    g.XmlRetorno = std::string("<retConsStatServ versao=\"4.00\"><tpAmb>1</tpAmb><cStat>") + cStat +
                   "</cStat></retConsStatServ>";
    EXPECT_FALSE(g.LerXml());
    EXPECT_NE(g.cStat, 107);
  }
}

TEST(ConsCadTest, PedidoValidaNoSchema) {
  const struct {
    const char *ie, *cnpj, *cpf, *identificador;
  } casos[] = {
      {"110042490114", "06157250000116", "", "<IE>110042490114</IE>"},
      {"", "06157250000116", "90483926086", "<CNPJ>06157250000116</CNPJ>"},
      {"", "", "90483926086", "<CPF>90483926086</CPF>"},
      {"", "", "", "<CPF></CPF>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.identificador);
    TConsCad cad;
    cad.UF = "SP";
    cad.IE = c.ie;
    cad.CNPJ = c.cnpj;
    cad.CPF = c.cpf;
    cad.Versao = "2.00";
    std::string xml = cad.GerarXML();
    EXPECT_EQ(xml, "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                   "<xServ>CONS-CAD</xServ><UF>SP</UF>" +
                       std::string(c.identificador) + "</infCons></ConsCad>");
    // The case without an identifier is compared as text only and is not held against the schema.
    if (*c.ie || *c.cnpj || *c.cpf) {
      EXPECT_EQ(Xmllint(xml, ArquivoSchemaNFe("consCad_v2.00.xsd")), 0) << xml;
    }
  }
  // Values are escaped, never spliced into the markup.
  TConsCad cad;
  cad.UF = "SP";
  cad.IE = "1</IE><x>";
  EXPECT_NE(cad.GerarXML().find("<IE>1&lt;/IE&gt;&lt;x&gt;</IE>"), std::string::npos);
}

TEST(ConsCadTest, LeRespostaComCadastros) {
  // The first registration has every address field and a CNPJ; the second has a CPF and no address
  // block, so one answer covers both full and missing data.
  const std::string resposta =
      "<retConsCad xmlns=\"" + kNFe +
      "\" versao=\"2.00\"><infCons><verAplic>SP_NFE_PL_008i2</verAplic><cStat>111</cStat>"
      "<xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF><CNPJ>00822602000124</CNPJ>"
      "<dhCons>2024-03-15T10:20:30-03:00</dhCons><cUF>35</cUF>"
      "<infCad><IE>110042490114</IE><CNPJ>00822602000124</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
      "<indCredCTe>4</indCredCTe><xNome>EMPRESA &amp; FILHOS LTDA</xNome><xFant>FILHOS</xFant>"
      "<xRegApur>NORMAL - REGIME PERIÓDICO DE APURAÇÃO</xRegApur><CNAE>4751201</CNAE><dIniAtiv>2001-02-03</dIniAtiv>"
      "<dUltSit>2010-11-12</dUltSit><ender><xLgr>RUA UM</xLgr><nro>10</nro><xCpl>SALA 2</xCpl><xBairro>CENTRO</xBairro>"
      "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender></infCad>"
      "<infCad><IE>110042490115</IE><CPF>00004839260</CPF><UF>SP</UF><cSit>0</cSit><indCredNFe>0</indCredNFe>"
      "<indCredCTe>0</indCredCTe><xNome>OUTRA</xNome></infCad>"
      "</infCons></retConsCad>";
  // The sample is a valid answer of the layout.
  ASSERT_EQ(Xmllint(resposta, ArquivoSchemaNFe("retConsCad_v2.00.xsd")), 0);

  TRetConsCad r;
  r.XmlRetorno = resposta;
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.versao, "2.00");
  EXPECT_EQ(r.cStat, 111);
  EXPECT_EQ(r.xMotivo, "Consulta cadastro com uma ocorrência");
  EXPECT_EQ(r.CNPJ, "00822602000124");
  EXPECT_EQ(r.CPF, "");
  EXPECT_EQ(r.UF, "SP");
  EXPECT_EQ(r.cUF, 35);
  EXPECT_EQ(r.dhCons, EncodeDateTime(2024, 3, 15, 10, 20, 30));
  // Stops the test on a wrong count, because the items are dereferenced below.
  ASSERT_EQ(r.InfCad().Count(), 2);
  const auto* a = r.InfCad().Items(0);
  EXPECT_EQ(a->IE, "110042490114");
  EXPECT_EQ(a->CNPJ, "00822602000124");
  // The entity &amp; in the answer is decoded on reading, the reverse of the escaping done for
  // requests.
  EXPECT_EQ(a->xNome, "EMPRESA & FILHOS LTDA");
  EXPECT_EQ(a->indCredCTe, 4);
  EXPECT_EQ(a->CNAE, 4751201);
  EXPECT_EQ(a->dIniAtiv, EncodeDate(2001, 2, 3));
  EXPECT_EQ(a->dBaixa, 0);
  EXPECT_EQ(a->xLgr, "RUA UM");
  EXPECT_EQ(a->cMun, 3550308);
  // CEP stays text exactly as received, with seven digits here, unlike CNPJ and CPF, which are
  // padded.
  EXPECT_EQ(a->CEP, "1001000");
  const auto* b = r.InfCad().Items(1);
  EXPECT_EQ(b->CPF, "00004839260");
  EXPECT_EQ(b->CNPJ, "");
  // Without an ender block the address fields keep their empty defaults and take nothing from the
  // previous item.
  EXPECT_EQ(b->xLgr, "");
  EXPECT_EQ(b->cMun, 0);

  // Reading again replaces the list. Numbers that lost their leading zeros get them back.
  r.XmlRetorno = "<retConsCad versao=\"2.00\"><infCons><cStat>259</cStat><CPF>90483926086</CPF></infCons></retConsCad>";
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.InfCad().Count(), 0);
  EXPECT_EQ(r.CPF, "90483926086");
  // Padding goes to 14 digits for a CNPJ and 11 for a CPF, in the answer's head and in each item:
  // 124 becomes 00000000000124 and 4839260 becomes 00004839260.
  r.XmlRetorno = "<retConsCad versao=\"2.00\"><infCons><CNPJ>124</CNPJ><infCad><CNPJ>822602000124</CNPJ></infCad>"
                 "<infCad><CPF>4839260</CPF></infCad></infCons></retConsCad>";
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.CNPJ, "00000000000124");
  ASSERT_EQ(r.InfCad().Count(), 2);
  EXPECT_EQ(r.InfCad().Items(0)->CNPJ, "00822602000124");
  EXPECT_EQ(r.InfCad().Items(1)->CPF, "00004839260");

  // Both an unset answer and text that is not XML are reported through the return value, not by an
  // exception.
  TRetConsCad vazio;
  EXPECT_FALSE(vazio.LerXML());
  vazio.XmlRetorno = "não é XML";
  EXPECT_FALSE(vazio.LerXML());
}
