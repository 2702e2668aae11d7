#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printouts/report/DisposicaoTexto.h"

using namespace tarvo::printouts;

namespace {

// The lines of a laid-out text, each as the characters its runs show.
std::vector<std::string> Linhas(const TTextoDisposto& t) {
  std::vector<std::string> r;
  double y = -1;
  for (const auto& trecho : t.Trechos) {
    if (r.empty() || trecho.Y != y) r.emplace_back();
    else r.back() += ' ';
    r.back() += trecho.Texto;
    y = trecho.Y;
  }
  return r;
}

TFormaTexto Forma(double tamanho = 6, TAlinhamento a = TAlinhamento::taEsquerda, bool quebra = true) {
  TFormaTexto f;
  f.Fonte.Tamanho = tamanho;
  f.Alinhamento = a;
  f.QuebraLinha = quebra;
  return f;
}

TEST(DisposicaoTextoTest, LinesBreakBetweenWordsAndAtTheMarksThatAllowIt) {
  struct Caso {
    const char* Texto;
    double Largura;
    std::vector<std::string> Esperado;
  } casos[] = {
      {"AAAA/BBBB", 4, {"AAAA/", "BBBB"}},
      {"1234/5678", 4, {"1234/5678"}},
      {"AAAA-BBBB", 4, {"AAAA-", "BBBB"}},
      {"AAAA-1234", 4, {"AAAA-1234"}},
      {"AAAA,BBBB", 4, {"AAAA,BBBB"}},
      {"AAAA.BBBB", 4, {"AAAA.BBBB"}},
      {"AAAA|BBBB", 4, {"AAAA|", "BBBB"}},
      {"AAAA(BBBB", 4, {"AAAA(BBBB"}},
      {"AAAA?BBBB", 4, {"AAAA?", "BBBB"}},
      {"AAAA?1234", 4, {"AAAA?", "1234"}},
      {"AAAA-\"BB", 4, {"AAAA-\"BB"}},
      {"AAAA\u00A0BBBB", 4, {"AAAA\u00A0BBBB"}},
      {"ABC\u20131234", 4, {"ABC\u2013", "1234"}},
      {"AAAA\u2014BBBB", 4, {"AAAA", "\u2014", "BBBB"}},
      // After a space a line may start with anything.
      {"AAAA #BBBB", 4, {"AAAA", "#BBBB"}},
      {"AAAA ;BBBB", 4, {"AAAA", ";BBBB"}},
      {"AAAA !BBBB", 4, {"AAAA", "!", "BBBB"}},
      // A word wider than the box stands alone and passes it.
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx FIM", 4, {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "FIM"}},
      // Every line end counts, and the spaces a line ends with hang past it.
      {"A\r\nB\rC\nD", 10, {"A", "B", "C", "D"}},
      {"UM DOIS TRES QUATRO", 11, {"UM DOIS", "TRES", "QUATRO"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(Linhas(DisporTexto(c.Texto, Forma(), {0, 0, c.Largura, 10})), c.Esperado);
  }
}

// Where a line starts: after the box's left side by the room its alignment leaves.
TEST(DisposicaoTextoTest, AlignedLinesCountTheSpacesThatEndTheirParagraphOnly) {
  const TRetanguloMm caixa{10, 0, 100, 8};
  auto inicio = [&](const char* texto, TAlinhamento a) {
    auto t = DisporTexto(texto, Forma(6, a), caixa);
    std::vector<double> r;
    for (const auto& trecho : t.Trechos) r.push_back(trecho.X);
    return r;
  };
  const double centrado = inicio("Aaaa", TAlinhamento::taCentro)[0];
  const double direita = inicio("Aaaa", TAlinhamento::taDireita)[0];
  const double espaco = direita - inicio("Aaaa ", TAlinhamento::taDireita)[0];
  EXPECT_NEAR(espaco, 6 / 72.0 * 25.4 * 651 / 2048, 0.01);  // DejaVu Sans's space at 6 pt
  EXPECT_NEAR(inicio("Aaaa ", TAlinhamento::taCentro)[0], centrado - espaco / 2, 1e-6);
  EXPECT_NEAR(inicio(" Aaaa", TAlinhamento::taCentro)[0], centrado - espaco / 2, 1e-6);
  // A line broken at a space is aligned without it.
  const TRetanguloMm estreita{10, 0, 6, 8};
  auto quebrado = DisporTexto("Ffff Gggg", Forma(6, TAlinhamento::taDireita), estreita);
  ASSERT_EQ(quebrado.Trechos.size(), 2u);
  EXPECT_EQ(quebrado.Trechos[0].Texto, "Ffff");
  EXPECT_DOUBLE_EQ(quebrado.Trechos[0].X, DisporTexto("Ffff", Forma(6, TAlinhamento::taDireita), estreita).Trechos[0].X);
  EXPECT_FALSE(quebrado.Excede);
  EXPECT_TRUE(DisporTexto("Ffff Gggg", Forma(6, TAlinhamento::taDireita), {10, 0, 6, 3}).Excede);
}

// A damaged text prints what it can: each byte that starts no character shows as U+FFFD, and
// the run's text, which goes into the PDF, is valid UTF-8 with one cluster per glyph.
TEST(DisposicaoTextoTest, DamagedUtf8ReadsAsReplacementCharacters) {
  const struct {
    const char* Texto;
    const char* Esperado;
  } casos[] = {
      {"A\xFF" "B", "A\uFFFD" "B"},
      {"\xC3\xA7\xC3", "\u00E7\uFFFD"},           // a character cut at the end
      {"\xC0\xAF", "\uFFFD"},                       // an overlong "/"
      {"\xED\xA0\x80" "x", "\uFFFD" "x"},            // a surrogate
      {"a\tb", "a b"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Esperado);
    auto t = DisporTexto(c.Texto, Forma(), {0, 0, 100, 10});
    ASSERT_EQ(t.Trechos.size(), 1u);
    EXPECT_EQ(t.Trechos[0].Texto, c.Esperado);
    std::size_t bytes = 0;
    for (const auto& g : t.Trechos[0].Glifos) bytes += g.Bytes;
    EXPECT_EQ(bytes, t.Trechos[0].Texto.size());
  }
}

// A text broken when its band is measured is laid out from those lines; in a box of another
// width it is broken again, and either way it stands as the text laid out straight in the box.
TEST(DisposicaoTextoTest, BrokenTextLaidOutInItsBoxStandsAsTheTextLaidOutThere) {
  const struct {
    const char* Texto;
    double Medida, Caixa;
    TAlinhamento Alinhamento;
  } casos[] = {
      {"UM DOIS TRES QUATRO CINCO SEIS", 11, 11, TAlinhamento::taJustificado},
      {"UM DOIS TRES QUATRO CINCO SEIS", 11, 30, TAlinhamento::taJustificado},
      {"UM DOIS TRES QUATRO CINCO SEIS", 30, 11, TAlinhamento::taDireita},
      {"A\r\nB BB BBB\nC", 4, 6, TAlinhamento::taCentro},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Texto) + " " + std::to_string(c.Medida) + " " + std::to_string(c.Caixa));
    const TFormaTexto forma = Forma(6, c.Alinhamento);
    const TRetanguloMm caixa{5, 2, c.Caixa, 4};
    const TTextoQuebrado quebrado = QuebrarTexto(c.Texto, forma, c.Medida);
    if (c.Medida == c.Caixa) {
      EXPECT_DOUBLE_EQ(AlturaLinhas(quebrado), AlturaLinhas(QuebrarTexto(c.Texto, forma, c.Caixa)));
    }
    const TTextoDisposto esperado = DisporTexto(c.Texto, forma, caixa), disposto = DisporTexto(quebrado, caixa);
    EXPECT_EQ(Linhas(disposto), Linhas(esperado));
    EXPECT_EQ(disposto.Excede, esperado.Excede);
    ASSERT_EQ(disposto.Trechos.size(), esperado.Trechos.size());
    for (std::size_t k = 0; k < esperado.Trechos.size(); ++k) {
      EXPECT_DOUBLE_EQ(disposto.Trechos[k].X, esperado.Trechos[k].X);
      EXPECT_DOUBLE_EQ(disposto.Trechos[k].Y, esperado.Trechos[k].Y);
    }
  }
}

// A text broken into the room another text was broken into stands as the text broken alone:
// nothing of the first (its paragraphs, lines, font or alignment) is left in it.
TEST(DisposicaoTextoTest, ATextBrokenWhereAnotherWasStandsAsBrokenAlone) {
  const struct {
    const char* Primeiro;
    TFormaTexto FormaPrimeiro;
    const char* Segundo;
    TFormaTexto FormaSegundo;
  } casos[] = {
      {"UM DOIS TRES\r\nQUATRO CINCO SEIS SETE\nOITO", Forma(6, TAlinhamento::taJustificado), "Ffff",
       Forma(8, TAlinhamento::taDireita)},
      {"Ffff", Forma(8, TAlinhamento::taCentro), "UM DOIS TRES\r\nQUATRO CINCO SEIS SETE\nOITO",
       Forma(6, TAlinhamento::taJustificado)},
      {"A\xFF" "B coração", Forma(6), "", Forma(7, TAlinhamento::taCentro, false)},
      {"UM DOIS TRES QUATRO CINCO", Forma(6, TAlinhamento::taEsquerda, false), "UM DOIS TRES QUATRO CINCO", Forma()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Primeiro) + " / " + c.Segundo);
    const TRetanguloMm caixa{5, 2, 11, 20};
    TTextoQuebrado t;
    QuebrarTexto(c.Primeiro, c.FormaPrimeiro, TMedidaFonte(c.FormaPrimeiro.Fonte), 30, t);
    QuebrarTexto(c.Segundo, c.FormaSegundo, TMedidaFonte(c.FormaSegundo.Fonte), caixa.Largura, t);
    EXPECT_DOUBLE_EQ(AlturaLinhas(t), AlturaLinhas(QuebrarTexto(c.Segundo, c.FormaSegundo, caixa.Largura)));
    const TTextoDisposto esperado = DisporTexto(c.Segundo, c.FormaSegundo, caixa), disposto = DisporTexto(t, caixa);
    EXPECT_EQ(disposto.Excede, esperado.Excede);
    ASSERT_EQ(disposto.Trechos.size(), esperado.Trechos.size());
    for (std::size_t k = 0; k < esperado.Trechos.size(); ++k) {
      const TTrechoTexto &a = disposto.Trechos[k], &b = esperado.Trechos[k];
      EXPECT_EQ(a.Texto, b.Texto);
      EXPECT_DOUBLE_EQ(a.X, b.X);
      EXPECT_DOUBLE_EQ(a.Y, b.Y);
      ASSERT_EQ(a.Glifos.size(), b.Glifos.size());
      for (std::size_t g = 0; g < b.Glifos.size(); ++g) {
        EXPECT_EQ(a.Glifos[g].Indice, b.Glifos[g].Indice);
        EXPECT_DOUBLE_EQ(a.Glifos[g].X, b.Glifos[g].X);
        EXPECT_EQ(a.Glifos[g].Bytes, b.Glifos[g].Bytes);
      }
    }
  }
}

}  // namespace
