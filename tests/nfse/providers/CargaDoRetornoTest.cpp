// The text of an answer's payload element taken as the message, once, and nothing else of the
// answer unescaped.

#include <gtest/gtest.h>

#include "dfe/base/Encoding.h"
#include "nfse/providers/CargaDoRetorno.h"

namespace tarvo::nfse::teste {
namespace {

// One level of escaping is removed, no more: "&amp;lt;b&amp;gt;" comes out as "&lt;b&gt;", still
// text inside the message. An XML declaration is dropped, since it may not stand inside another
// element. Text that only resembles a tag stays escaped, yet a message cut before its last closing
// tag is still turned into markup, as the row with the unclosed m shows.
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
  // Rows with nothing to convert expect their input back unchanged, byte for byte, even when it is
  // not XML.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    EXPECT_EQ(CargaReturnNFSe(caso.Resposta), caso.Esperado);
  }
  // A Windows-1252 answer comes back as UTF-8.
  EXPECT_EQ(CargaReturnNFSe(Utf8ToWin1252("<R><return>&lt;m&gt;não&lt;/m&gt;</return></R>")),
            "<R><return><m>não</m></return></R>");
  // The same conversion, applied to an element of another name.
  EXPECT_EQ(CargaOutputXmlNFSe("<R><outputXML>&lt;m/&gt;</outputXML></R>"), "<R><outputXML><m/></outputXML></R>");
}

}  // namespace
}  // namespace tarvo::nfse::teste
