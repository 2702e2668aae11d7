#pragma once

// The layout of a text in its box: where each line breaks and where each glyph stands. It is
// done once, when a page is prepared, with the font files' own advances (Fontes.h), and every
// back-end draws the glyphs where it put them, so a page breaks its lines alike on paper, in
// the preview and in the PDF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printouts/report/ModeloRelatorio.h"

namespace tarvo::printouts {

struct TRetanguloMm {
  double X = 0, Y = 0, Largura = 0, Altura = 0;
};

struct TGlifoDisposto {
  std::uint32_t Indice = 0;  // glyph of the font file
  double X = 0;              // mm from the page's left edge
  std::uint8_t Bytes = 0;    // UTF-8 bytes of the character it shows, in the run's text
};

// One run of glyphs on one baseline: a line, or a word of a justified line.
struct TTrechoTexto {
  double X = 0, Y = 0;  // its first glyph's origin on the baseline, mm from the page's top left
  std::string Texto;    // the characters it shows, in order, for the PDF's text
  std::vector<TGlifoDisposto> Glifos;
};

struct TTextoDisposto {
  std::vector<TTrechoTexto> Trechos;
  // The lines pass the box's sides, top or bottom: they are drawn clipped to it.
  bool Excede = false;
};

struct TFormaTexto {
  TFonteModelo Fonte;
  TAlinhamento Alinhamento = TAlinhamento::taEsquerda;
  TAlinhamentoVertical AlinhamentoVertical = TAlinhamentoVertical::tavTopo;
  bool QuebraLinha = true;
};

// A text read and broken into lines within a width, in one font: measured when its band's
// height is decided, then laid out from the same lines when its box is placed.
struct TTextoQuebrado {
  struct TCaractere {
    char32_t Codigo = 0;
    std::uint32_t Glifo = 0;
    std::int64_t Avanco = 0;  // grid units, for measuring
    std::int64_t Passo = 0;   // grid units, for placing
    bool Espaco = false;
  };
  struct TLinha {
    std::size_t Inicio = 0, Fim = 0;  // characters of the paragraph, trailing spaces left out
    std::int64_t Largura = 0;
    bool Quebrada = false;            // ends where the text was wrapped, not at its paragraph's end
  };
  struct TParagrafo {
    std::vector<TCaractere> Caracteres;
    std::vector<TLinha> Linhas;
  };
  TFormaTexto Forma;
  std::int64_t Largura = 0;  // grid units the lines were broken within
  std::int64_t Ascendente = 0, AlturaLinha = 0, PassoLinha = 0;
  std::vector<TParagrafo> Paragrafos;
};

// Breaks the text into lines as DisporTexto does, within `largura` mm.
TTextoQuebrado QuebrarTexto(std::string_view texto, const TFormaTexto& forma, double largura);

// The height in mm its lines take.
double AlturaLinhas(const TTextoQuebrado& texto);

// Lays the broken text out in the box; broken again first when the box's width is not the one
// it was broken within.
TTextoDisposto DisporTexto(TTextoQuebrado texto, const TRetanguloMm& caixa);

// Lays the text out in the box. A line feed, a carriage return or both end a line; with
// QuebraLinha a line also breaks, between words, where the next one would pass the box's
// width. A word wider than the box stands alone on its line and passes it.
TTextoDisposto DisporTexto(std::string_view texto, const TFormaTexto& forma, const TRetanguloMm& caixa);

// The font's size in mm as the layout measured it, at which a back-end draws its glyphs.
double TamanhoDesenhado(const TFonteModelo& fonte);

}  // namespace tarvo::printouts
