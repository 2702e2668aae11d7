/*
 * Checks the text helpers: decimal conversion, replacing line breaks, removing accents and
 * substring search. The first three compare results with fixed expectations, mostly in tables,
 * while Procurar is held to whatever std::string_view::find returns for the same arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dfe/base/StrUtils.h"

using namespace tarvo;

namespace {

TEST(StrUtilsTest, ConverterTextoParaDecimal) {
  // The last separator is the decimal one and earlier ones are dropped: "1.0.0" becomes 10.0, and
  // "1,000,000" becomes 1000.000, that is 1000. The default is -1, which no valid row yields.
  const struct {
    const char* texto;
    double esperado;
  } casos[] = {
      {"12", 12},          {" 12.5 ", 12.5},     {"12,5", 12.5},       {"1.234,56", 1234.56},
      {"1,234.56", 1234.56}, {"1.0.0", 10.0},   {"1,000,000", 1000},  {"-3,25", -3.25},
      {"+7", 7},           {",5", 0.5},          {"5.", 5},            {"0", 0},
      {"-0,01", -0.01},    {"007", 7},
      // Failed conversions take the default.
      {"", -1},            {"   ", -1},          {"abc", -1},          {"NaN", -1},
      {"nan", -1},         {"inf", -1},          {"--1", -1},          {"+-1", -1},
      {"1-", -1},          {"1e5", -1},          {"1E5", -1},          {"1 000", -1},
      {"12a", -1},         {".", -1},            {"-", -1},            {",", -1},
      {"0x10", -1},        {"1e", -1},           {"1,2 3", -1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_DOUBLE_EQ(ConverterTextoParaDecimal(c.texto, -1), c.esperado);
  }
  EXPECT_EQ(ConverterTextoParaDecimal("x"), 0.0);
  // Too large for a double: a failed conversion, not infinity.
  EXPECT_EQ(ConverterTextoParaDecimal(std::string(400, '9'), -1), -1);
}

TEST(StrUtilsTest, TrocarQuebrasDeLinha) {
  // "\r\n" is one break but "\n\r" is two. A text of nothing but blanks and breaks comes back
  // unchanged.
  const struct {
    const char* texto;
    const char* substituto;
    const char* esperado;
  } casos[] = {
      {"a\r\nb\rc\nd", ";", "a;b;c;d"},
      {"a\r\n\r\nb", "|", "a||b"},
      {"a\n\rb", "|", "a||b"},
      {"a\r\nb", "", "ab"},
      {"a\nb", "\n", "a\nb"},
      {"a\r\nb", "\n", "a\nb"},
      {"sem quebra", ";", "sem quebra"},
      {" \r\n ", ";", " \r\n "},
      {"", ";", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(TrocarQuebrasDeLinha(c.texto, c.substituto), c.esperado);
  }
}

TEST(StrUtilsTest, RemoverAcentosTexto) {
  EXPECT_EQ(RemoverAcentosTexto("Ação É çÇ ü"), "Acao E cC u");
  // A tab becomes a space while "\b", "\r" and "\n" stay. The euro sign and the check mark give
  // one space per character, not per byte.
  EXPECT_EQ(RemoverAcentosTexto("a\tb\bc\r\nd€✓"), "a b\bc\r\nd  ");
  EXPECT_EQ(RemoverAcentosTexto("Servi\xE7o"), "Servico");
}

TEST(StrUtilsTest, ProcurarComoFind) {
  // The closing NFe tags stand at 9 and 21, so a search from 10 finds the second and one from 23
  // finds none. An empty needle matches at the start position, up to and including the text's
  // size.
  const std::string texto = "<a><NFe>x</NFe><NFe>y</NFe></a>";
  struct Caso {
    std::string_view Texto, Agulha;
    std::size_t De;
  } casos[] = {
      {texto, "</NFe>", 0}, {texto, "</NFe>", 10}, {texto, "</NFe>", 23}, {texto, "<a>", 0},
      {texto, "</a>", texto.size() - 4}, {texto, "</a>", texto.size() - 3}, {texto, "", 5},
      {texto, "", texto.size()}, {texto, "x", texto.size() + 1}, {"", "a", 0}, {"", "", 0},
      {"ab", "abc", 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Procurar(c.Texto, c.Agulha, c.De), c.Texto.find(c.Agulha, c.De)) << c.Agulha << " de " << c.De;
}

}  // namespace
