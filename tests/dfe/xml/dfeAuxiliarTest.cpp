#include <gtest/gtest.h>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/dfeAuxiliar.h"

using namespace tarvo;

TEST(dfeAuxiliarTest, DigitosVerificadores) {
  struct Caso {
    const char* Numero;
    bool Cnpj, Valido;
  } casos[] = {
      {"11222333000181", true, true},  {"11222333000182", true, false}, {"12ABC34501DE35", true, true},
      {"12ABC34501DE36", true, false}, {"12abc34501DE35", true, false}, {"1122233300018", true, false},
      {"", true, false},               {"52998224725", false, true},    {"52998224724", false, false},
      {"5299822472", false, false},    {"", false, false},              {"5299822472A", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Numero);
    EXPECT_EQ(c.Cnpj ? CNPJValido(c.Numero) : CPFValido(c.Numero), c.Valido);
  }
}

TEST(dfeAuxiliarTest, RemocaoDeAcentos) {
  // The whole Windows-1252 letter table, and what falls outside printable ASCII.
  EXPECT_EQ(RemoverAcentosAscii("ÀÁÂÃÄÅÆ Ç ÈÉÊË ÌÍÎÏ Ð Ñ ÒÓÔÕÖ × Ø ÙÚÛÜ Ý Þ ß"),
            "AAAAAAA C EEEE IIII D N OOOOO x 0 UUUU Y b B");
  EXPECT_EQ(RemoverAcentosAscii("àáâãäåæ ç èéêë ìíîï ð ñ òóôõö ÷ ø ùúûü ý þ ÿ"),
            "aaaaaaa c eeee iiii o n ooooo / 0 uuuu y b y");
  EXPECT_EQ(RemoverAcentosAscii("nº 1ª €5\t\x01\b\r\n"), "n  1   5  \b\r\n");
  EXPECT_EQ(RemoverAcentosAscii(std::string("Jo\xE3o \x80")), "Joao  ");
}

TEST(dfeAuxiliarTest, PrepararTextoGerador) {
  // Blanks are collapsed before the line breaks go, so a break between blanks leaves two.
  EXPECT_EQ(PrepararTextoGerador("  Ação  &  <b>  \r\n fim ", true, true, ""), "Acao &amp; &lt;b&gt;  fim");
  EXPECT_EQ(PrepararTextoGerador("a\r\nb\rc\nd", false, false, "\n"), "a\nb\nc\nd");
  EXPECT_EQ(PrepararTextoGerador("a\r\nb", false, false, "|"), "a|b");
  EXPECT_EQ(PrepararTextoGerador("\"'", false, false, ""), "&quot;&#39;");
}

TEST(dfeAuxiliarTest, PosicaoAPartir) {
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 1), 2u);
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 3), 4u);
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 5), 0u);
  EXPECT_EQ(PosicaoAPartir("zz", "xabab"), 0u);
  EXPECT_TRUE(SomenteDigitos("0123"));
  EXPECT_FALSE(SomenteDigitos(""));
  EXPECT_FALSE(SomenteDigitos("12a"));
}
