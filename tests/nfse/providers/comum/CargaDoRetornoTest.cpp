// The text of an answer's payload element taken as the message, once, and nothing else of the
// answer unescaped.

#include <gtest/gtest.h>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// One level of escaping is removed and no more: what was doubly escaped inside the message stays
// escaped as its text. Text that is no document is left untouched. A message cut before its outer
// end tag is still unwrapped, so the result may not be well formed and callers must not count on
// it parsing.
TEST(CargaDoRetorno, SoOTextoDoElementoViraMarcacao) {
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Esperado;
  } casos[] = {
      {"escapado", "<R><return>&lt;m&gt;a &amp;lt;b&amp;gt; &amp;amp; c&lt;/m&gt;</return></R>",
       "<R><return><m>a &lt;b&gt; &amp; c</m></return></R>"},
      {"em CDATA com declaração", "<R><return><![CDATA[<?xml version=\"1.0\"?><m>x</m>]]></return></R>",
       "<R><return><m>x</m></return></R>"},
      {"já marcação", "<R><return><m>a &lt;b&gt;</m></return></R>", "<R><return><m>a &lt;b&gt;</m></return></R>"},
      {"texto que não é documento", "<R><return>h4sh-77</return></R>", "<R><return>h4sh-77</return></R>"},
      {"texto que começa com uma marca", "<R><return>&lt;a&gt; sem fim</return></R>",
       "<R><return>&lt;a&gt; sem fim</return></R>"},
      {"mensagem cortada", "<R><return>&lt;m&gt;&lt;n&gt;1&lt;/n&gt;</return></R>", "<R><return><m><n>1</n></return></R>"},
      {"sem o elemento", "<R><x>&lt;m/&gt;</x></R>", "<R><x>&lt;m/&gt;</x></R>"},
      {"a raiz é o elemento", "<return>&lt;m&gt;1&lt;/m&gt;</return>", "<return><m>1</m></return>"},
      {"não é XML", "erro 500", "erro 500"},
      {"vazio", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    EXPECT_EQ(CargaReturnNFSe(caso.Resposta), caso.Esperado);
  }
  // A Windows-1252 answer comes back as UTF-8.
  EXPECT_EQ(CargaReturnNFSe(Utf8ToWin1252("<R><return>&lt;m&gt;não&lt;/m&gt;</return></R>")),
            "<R><return><m>não</m></return></R>");
  // The same treatment under another element name, with a message that is a single empty element.
  EXPECT_EQ(CargaOutputXmlNFSe("<R><outputXML>&lt;m/&gt;</outputXML></R>"), "<R><outputXML><m/></outputXML></R>");
}

TEST(CargaDoRetorno, RespostaLidaPelaCodificacaoQueDeclara) {
  // The accented letter is one byte with the same value in ISO-8859-1 and Windows-1252, so one
  // sample serves both declarations. That byte followed by a plain letter is not valid UTF-8,
  // which is what the case without a declaration relies on.
  const std::string latin1 = Utf8ToWin1252("<a>Não</a>");
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Esperado;
  } casos[] = {
      {"ISO-8859-1 declarado", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin1, "<a>Não</a>"},
      {"windows-1252 com brancos antes", " \n<?xml version='1.0' encoding='windows-1252'?>" + latin1, "<a>Não</a>"},
      {"UTF-8 declarado", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Não</a>", "<a>Não</a>"},
      {"sem declaração, bytes do código", latin1, "<a>Não</a>"},
      {"texto", "Não encontrado", "Não encontrado"},
  };
  // The expected texts have no declaration, as it is dropped from the result. Trim leaves
  // surrounding blanks out of the comparison, so this test does not fix how they are treated.
  for (const auto& c : casos) EXPECT_EQ(Trim(TextoNoEncodingDeclaradoNFSe(c.Resposta)), c.Esperado) << c.Nome;
}

TEST(CargaDoRetorno, TextoOuJsonComoListaDeErros) {
  // Anything that is not XML is wrapped in one error entry so that it can be read like a list of
  // errors. JSON with an error field gives its code, and the description falls back to that code
  // when absent; other JSON becomes the description as a whole. XML passes unchanged, and blanks
  // alone give an empty text.
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Esperado;
  } casos[] = {
      {"texto", "Falha & <erro>",
       "<a><erros><erro><codigo></codigo><descricao>Falha &amp; &lt;erro&gt;</descricao><correcao></correcao></erro>"
       "</erros></a>"},
      {"JSON com descrição", "{\"error\":\"invalid_token\",\"error_description\":\"Token expirado\"}",
       "<a><erros><erro><codigo>invalid_token</codigo><descricao>Token expirado</descricao><correcao></correcao></erro>"
       "</erros></a>"},
      {"JSON só com o código", "{\"error\":\"invalid_client\"}",
       "<a><erros><erro><codigo>invalid_client</codigo><descricao>invalid_client</descricao><correcao></correcao>"
       "</erro></erros></a>"},
      {"outro JSON", "{\"x\":1}",
       "<a><erros><erro><codigo></codigo><descricao>{&quot;x&quot;:1}</descricao><correcao></correcao></erro></erros></a>"},
      {"XML", "<r><x>1</x></r>", "<r><x>1</x></r>"},
      {"brancos", " \r\n", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoComoErrosNFSe(c.Resposta), c.Esperado) << c.Nome;
}

TEST(CargaDoRetorno, MensagensDeTokenExpirado) {
  // Letter case does not matter, and both Portuguese and English wordings count.
  for (const char* m : {"Token expirado", "O TOKEN INFORMADO EXPIROU", "jwt expired", "token has expired"})
    EXPECT_TRUE(TokenExpiradoNFSe(m)) << m;
  // Each half alone is not enough: the first text names a token without expiry, the second an
  // expiry without a token.
  for (const char* m : {"Token inválido", "Prazo expirado", "", "Senha incorreta"}) EXPECT_FALSE(TokenExpiradoNFSe(m)) << m;
}

// A token goes into the header of every later call: a text with a blank, a line break, a control
// or a character outside ASCII (an error page, a sentence, a mis-decoded answer) is none.
TEST(CargaDoRetorno, TextoComFormaDeToken) {
  // The last sample holds the two ends of the accepted range, the first and last visible ASCII
  // characters, 0x21 and 0x7E.
  for (const char* t : {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln", "a", "abc-123_DEF~+/=", "!~"})
    EXPECT_TRUE(TextoDeTokenNFSe(t)) << t;
  // 0x7F lies just past the upper end. The last sample is an accented letter as its two UTF-8
  // bytes.
  for (const char* t : {"", "Bearer abc", "abc\r\n", "abc\t", "<html>erro</html> ", "tok\x7F", "tok\xC3\xA9"})
    EXPECT_FALSE(TextoDeTokenNFSe(t)) << t;
  // The explicit length of 5 carries the zero byte into the check; built from the bare literal,
  // the text would end at "ab" and pass.
  EXPECT_FALSE(TextoDeTokenNFSe(std::string_view("ab\0cd", 5)));
}

// An "&" stays only where it opens a reference XML knows; any other, an HTML name among them,
// becomes text, so the answer parses and reads as the system wrote it.
TEST(CargaDoRetorno, EComercialSoltoViraTexto) {
  // For each input, the expected escaped text and what a parser must then read from it.
  struct Caso {
    const char* texto;
    const char* escapado;
    const char* lido;
  };
  // A numeric reference needs at least one valid digit, a semicolon and, for hexadecimal, a
  // lower-case x, as XML requires. Anything short of that is treated as plain text.
  const Caso casos[] = {
      {"P & B", "P &amp; B", "P & B"},
      {"a.php?x=1&y=2", "a.php?x=1&amp;y=2", "a.php?x=1&y=2"},
      {"fim &", "fim &amp;", "fim &"},
      {"&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&#38;&#x26;", "&#38;&#x26;", "&&"},
      {"&amp;lt;", "&amp;lt;", "&lt;"},
      {"&nbsp;", "&amp;nbsp;", "&nbsp;"},
      {"&copy; &atilde;", "&amp;copy; &amp;atilde;", "&copy; &atilde;"},
      {"&#X26;", "&amp;#X26;", "&#X26;"},
      {"&#; &#x; &#12 &amp", "&amp;#; &amp;#x; &amp;#12 &amp;amp", "&#; &#x; &#12 &amp"},
      {"&#x2g;", "&amp;#x2g;", "&#x2g;"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string escapado = EscaparEComercialSoltoNFSe(c.texto);
    EXPECT_EQ(escapado, c.escapado);
    // A second pass must change nothing, since the ampersands written by the first one now open
    // known references.
    EXPECT_EQ(EscaparEComercialSoltoNFSe(escapado), escapado);
    TZUReXmlDocument doc;
    ASSERT_NO_THROW(doc.LoadFromXml("<a>" + escapado + "</a>"));
    // Parsing gives back the original text where the ampersand was loose, and the character itself
    // where it opened a real reference.
    EXPECT_EQ(doc.Root()->Content(), c.lido);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
