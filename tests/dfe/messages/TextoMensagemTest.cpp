/*
 * Checks two helpers that work on XML as text: one cuts out a whole element by name, the other
 * returns what lies between an element's tags.
 */
#include <gtest/gtest.h>

#include "dfe/messages/TextoMensagem.h"

namespace tarvo::teste {
namespace {

TEST(TextoMensagemTest, ElementoNoTextoEConteudo) {
  // infEventoX comes first to catch a match on the name's prefix, and ID2 to show that the first
  // infEvento wins.
  const std::string xml =
      "<procEvento><infEventoX>nao</infEventoX><infEvento Id=\"ID1\"><a>1</a></infEvento>"
      "<infEvento Id=\"ID2\"/><Signature xmlns=\"d\"><b/></Signature></procEvento>";
  struct TCaso {
    const char* Nome;
    const char* Esperado;
  };
  const TCaso casos[] = {
      {"infEvento", "<infEvento Id=\"ID1\"><a>1</a></infEvento>"},
      {"Signature", "<Signature xmlns=\"d\"><b/></Signature>"},
      {"ausente", ""},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    EXPECT_EQ(ElementoNoTexto(xml, k.Nome), k.Esperado);
  }
  EXPECT_EQ(ElementoNoTexto("<a><b>sem fim</a>", "b"), "");
  EXPECT_EQ(ConteudoDoElemento("<Signature xmlns=\"d\"><b/></Signature>"), "<b/>");
  EXPECT_EQ(ConteudoDoElemento("<vazio/>"), "");
}

}  // namespace
}  // namespace tarvo::teste
