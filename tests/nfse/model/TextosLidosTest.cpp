#include <gtest/gtest.h>

#include <string>

#include "nfse/model/NFSe.h"
#include "nfse/model/TextosLidos.h"

namespace tarvo::nfse::teste {

namespace {

// A text read comes back only while the note's value is the one taken from it.
TEST(TextosLidos, TheTextStandsWhileTheValueDoes) {
  TTextosLidos l;
  l.Guardar("Valores/ValorDeducoes", "0.0", 0.0);
  l.Guardar("Servico/ItemListaServico", "0102", std::string("01.02"));
  l.GuardarId("InfRps", "R0099", "99", "UN");
  EXPECT_TRUE(l.Tem("Valores/ValorDeducoes"));
  EXPECT_FALSE(l.Tem("Valores/ValorPis"));
  EXPECT_EQ(l.Texto("Valores/ValorDeducoes", 0.0), "0.0");
  EXPECT_EQ(l.Texto("Valores/ValorDeducoes", 0.01), std::nullopt);
  EXPECT_EQ(l.Texto("Valores/ValorPis", 0.0), std::nullopt);
  EXPECT_EQ(l.Texto("Servico/ItemListaServico", std::string("01.02")), "0102");
  EXPECT_EQ(l.Texto("Servico/ItemListaServico", std::string("01.03")), std::nullopt);
  // A value of the other kind is no match.
  EXPECT_EQ(l.Texto("Valores/ValorDeducoes", std::string("0.0")), std::nullopt);
  EXPECT_EQ(l.Id("InfRps", "99", "UN"), "R0099");
  EXPECT_EQ(l.Id("InfRps", "100", "UN"), std::nullopt);
  EXPECT_EQ(l.Id("InfRps", "99", "U"), std::nullopt);
  EXPECT_EQ(l.Id("Rps", "99", "UN"), std::nullopt);
  EXPECT_TRUE(l.TemId("InfRps"));
  EXPECT_FALSE(l.TemId("Rps"));
}

// A note made ready for the next document forgets the texts of the last one.
TEST(TextosLidos, ANoteClearedForgetsThem) {
  TNFSe n;
  n.Lidos.Guardar("Valores/ValorIss", "5", 5.0);
  TNFSe copia = n;
  n.Clear();
  EXPECT_TRUE(n.Lidos.Vazio());
  EXPECT_EQ(copia.Lidos.Texto("Valores/ValorIss", 5.0), "5");
}

}  // namespace

}  // namespace tarvo::nfse::teste
