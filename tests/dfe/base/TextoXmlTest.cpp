/*
 * Checks the text-level work done on XML answers: undoing or adding one layer of escaping,
 * removing or adding the declaration, converting to UTF-8, and cutting out the part between marks
 * or tags. These functions work on strings and also accept text that is not well formed, mostly
 * answering with an empty or unchanged string. Where the result has to be a document, the tests
 * load it with TZUReXmlDocument and compare the content it reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "dfe/base/Encoding.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;

namespace {

// Results are compared with this byte for byte, so its double quotes and upper-case UTF-8 are part
// of what is expected.
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

TEST(TextoXmlTest, DecodificarTextoXmlDesfazUmaCamadaDeEscape) {
  // Decoding makes one pass, so what an ampersand entity leaves behind is not decoded again.
  // Numeric references are not decoded in general: 39 and 45 are, 233 stays as written. Bytes that
  // are not valid UTF-8 are read as Windows-1252, where 0x80 is the euro sign.
  const struct {
    const char* nome;
    std::string entrada, esperado;
  } casos[] = {
      {"reservados", "&lt;a b=&quot;1&quot; c=&#39;2&apos;&gt;x&#45;y&lt;/a&gt;", "<a b=\"1\" c='2'>x-y</a>"},
      {"amp primeiro e uma vez so", "&amp;lt;", "&lt;"},
      {"amp duplo", "&amp;amp;", "&amp;"},
      {"acentos", "A&ccedil;&atilde;o &Eacute; &uuml;&Uuml; &ocirc;&Otilde;", "Ação É üÜ ôÕ"},
      {"entidade desconhecida fica", "&nbsp;&copy; & &#233;", "&nbsp;&copy; & &#233;"},
      {"& no fim", "a&", "a&"},
      {"utf8 intacto", "Ação 😀 ✓", "Ação 😀 ✓"},
      {"windows-1252 lido como tal", "A\xE7\xE3o &amp; \x80", "Ação & €"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The third argument makes no difference to these inputs, so both of its values must give the
    // same text.
    EXPECT_EQ(DecodificarTextoXml(c.entrada, true, true), c.esperado);
    EXPECT_EQ(DecodificarTextoXml(c.entrada, true, false), c.esperado);
  }
}

// The point of decoding once: an escaped answer whose text held an escaped "<" still parses,
// and the text reads as the service wrote it.
TEST(TextoXmlTest, DecodificarTextoXmlDaUmDocumentoQueOParserLe) {
  const std::string escapado =
      "&lt;Resposta&gt;&lt;Mensagem&gt;Valor &amp;lt; 0 em Descri&ccedil;&atilde;o &amp;amp; "
      "Ç&lt;/Mensagem&gt;&lt;/Resposta&gt;";
  TZUReXmlDocument doc;
  // XML itself does not define names such as ccedil, so they must be gone before the parser runs.
  // The doubly escaped "<" is still escaped once at this point, and the parser undoes that last
  // layer.
  ASSERT_NO_THROW(doc.LoadFromXml(DecodificarTextoXml(escapado)));
  TZUReXmlNode* m = doc.Root()->Childrens().Find("Mensagem");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Content(), "Valor < 0 em Descrição & Ç");
}

TEST(TextoXmlTest, DecodificarTextoXmlSemDecodificarEscapa) {
  // With false the function escapes instead: the five reserved characters are replaced, the
  // apostrophe by its number, and accented letters stay.
  EXPECT_EQ(DecodificarTextoXml(R"(<a b="1" c='2'>R&D é</a>)", false), "&lt;a b=&quot;1&quot; c=&#39;2&#39;&gt;R&amp;D é&lt;/a&gt;");
  // Escaping and decoding are each other's inverse.
  const std::string texto = R"(x < y & "z" 'w' > &lt; ção)";
  // The text already holds an entity. Its ampersand is escaped as well, which is what lets the
  // entity come back as it was.
  EXPECT_EQ(DecodificarTextoXml(DecodificarTextoXml(texto, false), true), texto);
}

TEST(TextoXmlTest, ExcluirDeclaracaoXml) {
  // By default the first declaration goes, wherever it stands in the text; with true they all go.
  // One without its closing "?>" is left in place.
  const struct {
    const char* nome;
    std::string entrada, primeira, todas;
  } casos[] = {
      {"sem declaracao", "<a>1</a>", "<a>1</a>", "<a>1</a>"},
      {"no inicio", kDecl + "<a>1</a>", "<a>1</a>", "<a>1</a>"},
      {"depois de outro texto", "<r>" + kDecl + "<a/></r>", "<r><a/></r>", "<r><a/></r>"},
      {"varias", kDecl + "<r><?xml version=\"1.0\"?><a/></r>", "<r><?xml version=\"1.0\"?><a/></r>", "<r><a/></r>"},
      {"sem fechamento", "<?xml version=\"1.0\" <a/>", "<?xml version=\"1.0\" <a/>", "<?xml version=\"1.0\" <a/>"},
      {"vazio", "", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ExcluirDeclaracaoXml(c.entrada), c.primeira);
    EXPECT_EQ(ExcluirDeclaracaoXml(c.entrada, true), c.todas);
  }
}

TEST(TextoXmlTest, IncluirDeclaracaoXml) {
  EXPECT_EQ(IncluirDeclaracaoXml("<a/>", kDecl), kDecl + "<a/>");
  // A text that already has a declaration keeps its own, and the one passed in is ignored.
  EXPECT_EQ(IncluirDeclaracaoXml(kDecl + "<a/>", R"(<?xml version="1.0"?>)"), kDecl + "<a/>");
  // A declaration that lacks its opening "<?xml", or in the next case its closing "?>", is not
  // added and the text comes back alone.
  EXPECT_EQ(IncluirDeclaracaoXml("<a/>", "xml version=\"1.0\"?>"), "<a/>");
  EXPECT_EQ(IncluirDeclaracaoXml("<a/>", "<?xml version=\"1.0\""), "<a/>");
  EXPECT_EQ(IncluirDeclaracaoXml("", kDecl), kDecl);
}

// Whatever the answer declared and however it was encoded, the result is UTF-8 under the UTF-8
// declaration, and the parser reads the same text from it.
TEST(TextoXmlTest, ConversoesParaUtf8) {
  // The bytes decide and not the declared name: the first two rows both declare ISO-8859-1, but
  // one holds single-byte characters and the other is UTF-8 already. Converting the second again
  // would garble its accents.
  const struct {
    const char* nome;
    std::string entrada;
  } casos[] = {
      {"iso-8859-1 em bytes latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Ma\xE7\xE3 \x80</a>"},
      {"iso-8859-1 ja em utf-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Maçã €</a>"},
      {"sem declaracao", "<a>Maçã €</a>"},
      {"utf-8 declarado", "<?xml version='1.0' encoding='utf-8'?><a>Maçã €</a>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (const std::string& r : {ConverterAnsiParaUtf8(c.entrada), ConverterXmlParaUtf8(c.entrada),
                                 RecodificarXmlUtf8(c.entrada)}) {
      EXPECT_TRUE(IsValidUtf8(r)) << r;
      TZUReXmlDocument doc;
      ASSERT_NO_THROW(doc.LoadFromXml(r)) << r;
      EXPECT_EQ(doc.Root()->Content(), "Maçã €");
    }
  }
  // A text that declares UTF-8 in its first 50 characters is left as it stands.
  const std::string utf8 = "<?xml version='1.0' encoding='utf-8'?><a>Maçã</a>";
  EXPECT_EQ(ConverterXmlParaUtf8(utf8), utf8);
  // The ANSI conversion does not stop at a UTF-8 declaration: it puts the standard one in place of
  // the single-quoted one.
  EXPECT_EQ(ConverterAnsiParaUtf8(utf8), kDecl + "<a>Maçã</a>");
  // "utf-8" beyond the 50th character, or before "encoding", does not count.
  const std::string longe = "<?xml version=\"1.0\"             encoding=\"ISO-8859-1\"?><a>utf-8</a>";
  // The blanks inside the declaration push the word in the element past that limit, so the text is
  // converted and its declaration replaced.
  EXPECT_EQ(ConverterXmlParaUtf8(longe), kDecl + "<a>utf-8</a>");
  // Characters Windows-1252 cannot hold are kept.
  EXPECT_EQ(RecodificarXmlUtf8("<a>Ł ✓ 😀</a>"), kDecl + "<a>Ł ✓ 😀</a>");
  // Plain text gets no declaration from the conversion of ANSI text, always from that of XML.
  EXPECT_EQ(ConverterAnsiParaUtf8("Servi\xE7o fora do ar"), "Serviço fora do ar");
  // RecodificarXmlUtf8 put a declaration before the markup above, but adds none to plain text.
  EXPECT_EQ(RecodificarXmlUtf8("Serviço fora do ar"), "Serviço fora do ar");
  EXPECT_EQ(ConverterXmlParaUtf8("Serviço fora do ar"), kDecl + "Serviço fora do ar");
}

TEST(TextoXmlTest, ExtrairTextoEntre) {
  // The closing mark is looked for after the opening one, so in "]x[a]" the first bracket is
  // passed over. Without the marks, an empty result can mean "nothing between" or "not found";
  // asking for the marks tells them apart, as "[]" against an empty string.
  const struct {
    const char* nome;
    const char* texto;
    const char* abertura;
    const char* fechamento;
    const char* sem;
    const char* com;
  } casos[] = {
      {"simples", "xx[a]yy[b]", "[", "]", "a", "[a]"},
      {"fechamento antes da abertura", "]x[a]", "[", "]", "a", "[a]"},
      {"sem abertura", "a]b", "[", "]", "", ""},
      {"sem fechamento", "[ab", "[", "]", "", ""},
      {"marcas longas", "<ret><![CDATA[<a/>]]></ret>", "<![CDATA[", "]]>", "<a/>", "<![CDATA[<a/>]]>"},
      {"vazio entre", "[]", "[", "]", "", "[]"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ExtrairTextoEntre(c.texto, c.abertura, c.fechamento), c.sem);
    EXPECT_EQ(ExtrairTextoEntre(c.texto, c.abertura, c.fechamento, true), c.com);
  }
}

TEST(TextoXmlTest, ExtrairConteudoTag) {
  // The name must match whole, so NumeroLote is not taken for Numero. Nested elements of the same
  // name are paired: in the nested row the first closing tag ends the inner element and the last
  // one the outer, while an empty inner element needs no closing tag. When a prefix is allowed,
  // the closing tag must carry the same one as the opening tag. A name asked for with its prefix
  // matches without that permission.
  const struct {
    const char* nome;
    const char* texto;
    const char* tag;
    bool caixa, prefixo;
    const char* conteudo;
    const char* comTags;
  } casos[] = {
      {"simples", "<r><Numero>12</Numero></r>", "Numero", false, false, "12", "<Numero>12</Numero>"},
      {"nome que comeca outro", "<r><NumeroLote>9</NumeroLote><Numero>12</Numero></r>", "Numero", false, false,
       "12", "<Numero>12</Numero>"},
      {"so o mais longo", "<NumeroLote>9</NumeroLote>", "Numero", false, false, "", ""},
      {"atributos", "<Numero id=\"1\">12</Numero>", "Numero", false, false, "12", "<Numero id=\"1\">12</Numero>"},
      {"com quebra apos o nome", "<Numero\n>12</Numero >", "Numero", false, false, "12", "<Numero\n>12</Numero >"},
      {"vazio", "<r><Numero/></r>", "Numero", false, false, "", "<Numero/>"},
      {"vazio com atributo", "<Numero a=\"1\" />", "Numero", false, false, "", "<Numero a=\"1\" />"},
      {"aninhado", "<a><a>x</a>y</a>", "a", false, false, "<a>x</a>y", "<a><a>x</a>y</a>"},
      {"aninhado vazio", "<a><a/>y</a>", "a", false, false, "<a/>y", "<a><a/>y</a>"},
      {"sem fechamento", "<Numero>12", "Numero", false, false, "", ""},
      {"ausente", "<r/>", "Numero", false, false, "", ""},
      {"caixa diferente", "<NUMERO>12</numero>", "Numero", false, false, "", ""},
      {"caixa ignorada", "<NUMERO>12</numero>", "Numero", true, false, "12", "<NUMERO>12</numero>"},
      {"prefixo sem permissao", "<ns2:Numero>12</ns2:Numero>", "Numero", false, false, "", ""},
      {"prefixo", "<ns2:Numero>12</ns2:Numero>", "Numero", false, true, "12", "<ns2:Numero>12</ns2:Numero>"},
      {"prefixo e caixa", "<NS2:NUMERO>12</ns2:numero>", "Numero", true, true, "12", "<NS2:NUMERO>12</ns2:numero>"},
      {"fechamento de outro prefixo nao fecha", "<a:N>1</b:N>2</a:N>", "N", false, true, "1</b:N>2",
       "<a:N>1</b:N>2</a:N>"},
      {"prefixo do nome pedido", "<x:N>1</x:N><y:N>2</y:N>", "y:N", false, false, "2", "<y:N>2</y:N>"},
      {"prefixo nao e sufixo qualquer", "<ns2:NumeroLote>9</ns2:NumeroLote>", "Lote", false, true, "", ""},
      {"fechamento antes ignorado", "</Numero><Numero>1</Numero>", "Numero", false, false, "1", "<Numero>1</Numero>"},
      {"utf-8", "<Msg>Não há</Msg>", "Msg", false, false, "Não há", "<Msg>Não há</Msg>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The third argument chooses whether the tags themselves are returned; the fourth ignores
    // letter case and the fifth allows a prefix.
    EXPECT_EQ(ExtrairConteudoTag(c.texto, c.tag, false, c.caixa, c.prefixo), c.conteudo);
    EXPECT_EQ(ExtrairConteudoTag(c.texto, c.tag, true, c.caixa, c.prefixo), c.comTags);
  }
  // An empty tag name finds nothing, and neither does a text that ends right after "<".
  EXPECT_EQ(ExtrairConteudoTag("<a>1</a>", ""), "");
  EXPECT_EQ(ExtrairConteudoTag("<", "a"), "");
}

TEST(TextoXmlTest, TextoEhXml) {
  EXPECT_TRUE(TextoEhXml("<a/>"));
  // The check asks for both a "<" and a ">", in either order and anywhere in the text, so a true
  // result does not promise that the text will parse.
  EXPECT_TRUE(TextoEhXml("x > y < z"));
  EXPECT_FALSE(TextoEhXml("<a"));
  EXPECT_FALSE(TextoEhXml("a>"));
  EXPECT_FALSE(TextoEhXml(""));
}

}  // namespace
