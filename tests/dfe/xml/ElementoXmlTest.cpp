#include <gtest/gtest.h>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;

TEST(ElementoXmlTest, EscapaOsCincoCaracteres) {
  struct Caso {
    const char* Valor;
    const char* Escapado;
  } casos[] = {
      {"", ""},
      {"A & B", "A &amp; B"},
      {"<b>", "&lt;b&gt;"},
      {"\"x\"", "&quot;x&quot;"},
      {"d'Ávila", "d&#39;Ávila"},
      {"&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
      // UTF-8 text, tabs and line breaks pass as they are.
      {"Ação é São Paulo — 10 €\t\r\n", "Ação é São Paulo — 10 €\t\r\n"},
      // A value that already holds a reference is escaped again: it is text, not markup.
      {"R&amp;D", "R&amp;amp;D"},
      {"&#39;", "&amp;#39;"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Valor);
    EXPECT_EQ(EscaparValorXml(c.Valor), c.Escapado);
  }
}

TEST(ElementoXmlTest, ElementosComoTexto) {
  struct Caso {
    std::string Obtido, Esperado;
  } casos[] = {
      {TElementoXml("xMotivo").Texto("Autorizado o uso"), "<xMotivo>Autorizado o uso</xMotivo>"},
      {TElementoXml("nfse:", "Numero").Texto("12"), "<nfse:Numero>12</nfse:Numero>"},
      {TElementoXml("", "Numero").Texto("12"), "<Numero>12</Numero>"},
      // A text content is escaped, markup content is written as it is.
      {TElementoXml("xJust").Texto("<b>A & B</b>"), "<xJust>&lt;b&gt;A &amp; B&lt;/b&gt;</xJust>"},
      {TElementoXml("p:", "Lista").Xml("<p:Item>a &amp; b</p:Item>"), "<p:Lista><p:Item>a &amp; b</p:Item></p:Lista>"},
      {TElementoXml("x").Texto(""), "<x></x>"},
      {TElementoXml("x").Xml(""), "<x></x>"},
      // Attribute values are escaped, in the order given; prepared attributes go as they are.
      {TElementoXml("infProt").Atributo("Id", "ID\"1' <&>").Atributo("versao", "4.00").Texto("v"),
       "<infProt Id=\"ID&quot;1&#39; &lt;&amp;&gt;\" versao=\"4.00\">v</infProt>"},
      {TElementoXml("p:", "Envio").AtributosProntos(" xmlns:p=\"urn:a\"").Atributo("Id", "L1").Xml("<a/>"),
       "<p:Envio xmlns:p=\"urn:a\" Id=\"L1\"><a/></p:Envio>"},
      // The empty element, with and without attributes.
      {TElementoXml("ds:", "SignatureMethod").Vazio(), "<ds:SignatureMethod/>"},
      {TElementoXml("Transform").Atributo("Algorithm", "urn:a&b").Vazio(), "<Transform Algorithm=\"urn:a&amp;b\"/>"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.Obtido, c.Esperado);
  EXPECT_EQ(AtributoXml("xmlns:tc", "urn:\"x\""), " xmlns:tc=\"urn:&quot;x&quot;\"");
}

// What the builder writes, read back by the parser, gives the values exactly as they were:
// the escape is complete (nothing breaks the document) and applied once (nothing is left as
// a reference).
TEST(ElementoXmlTest, OParserLeDeVoltaOsValores) {
  const std::string valores[] = {"simples", "A & B <Ltda> \"x\" 'y'", "R&amp;D &#39;", "Ação — ]]> fim", "'\"'"};
  for (const std::string& v : valores) {
    SCOPED_TRACE(v);
    const std::string xml = TElementoXml("a").Atributo("t", v).Xml(TElementoXml("b").Texto(v) +
                                                                     TElementoXml("c").Atributo("u", v).Vazio());
    ASSERT_EQ(teste::Xmllint(xml), 0) << xml;
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
    const TZUReXmlNode* raiz = doc.Root();
    ASSERT_NE(raiz, nullptr);
    EXPECT_EQ(raiz->Attributes()["t"]->Content(), v);
    EXPECT_EQ(raiz->Childrens().FindAnyNs("b")->Content(), v);
    EXPECT_EQ(raiz->Childrens().FindAnyNs("c")->Attributes()["u"]->Content(), v);
  }
}

TEST(ElementoXmlTest, RenomeiaAsMarcasDoElementoSoEmMarcacao) {
  struct Caso {
    const char* Texto;
    const char* Renomeado;
  } casos[] = {
      {"<GerarNfseEnvio><Rps/></GerarNfseEnvio>", "<Arg><Rps/></Arg>"},
      // Attributes, an empty element and any blank after the name.
      {"<GerarNfseEnvio xmlns=\"urn:a\">x</GerarNfseEnvio>", "<Arg xmlns=\"urn:a\">x</Arg>"},
      {"<GerarNfseEnvio/>", "<Arg/>"},
      {"<GerarNfseEnvio\n\tId=\"1\"></GerarNfseEnvio >", "<Arg\n\tId=\"1\"></Arg >"},
      // A longer name that begins with it, another prefix, and the name in content stay.
      {"<GerarNfseEnvioResposta></GerarNfseEnvioResposta>", "<GerarNfseEnvioResposta></GerarNfseEnvioResposta>"},
      {"<p:GerarNfseEnvio></p:GerarNfseEnvio>", "<p:GerarNfseEnvio></p:GerarNfseEnvio>"},
      {"<a>GerarNfseEnvio &lt;GerarNfseEnvio&gt;</a>", "<a>GerarNfseEnvio &lt;GerarNfseEnvio&gt;</a>"},
      // A text that ends in the bare name, or is only "<", is left as it is.
      {"<GerarNfseEnvio", "<GerarNfseEnvio"},
      {"<", "<"},
      {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(RenomearElementoXml(c.Texto, "GerarNfseEnvio", "Arg"), c.Renomeado);
  }
  // A prefixed name is renamed as written.
  EXPECT_EQ(RenomearElementoXml("<p:Rps><p:Rps/></p:Rps>", "p:Rps", "rps"), "<rps><rps/></rps>");
}
