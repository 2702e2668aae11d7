#pragma once

// The layout of a text in its box: where each line breaks and where each glyph stands. It is
// done once, when a page is prepared, with the font files' own advances (Fontes.h), and every
// back-end draws the glyphs where it put them, so a page breaks its lines alike on paper, in
// the preview and in the PDF.

#include <cstddef>
#include <cstdint>
#include <memory>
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

class TFaceFonte;
struct TMetricaCaractere;

// A font at the size the layout sets it, on the layout's grid: its face, its line heights and
// the glyphs and advances of the common characters, looked up once. A style measures each of
// its texts with one; copies share the table.
struct TMedidaFonte {
  explicit TMedidaFonte(const TFonteModelo& fonte);

  const TFaceFonte* Face = nullptr;
  double Escala = 0;  // grid units per font unit
  std::int64_t Ascendente = 0, Altura = 0, PassoLinha = 0;
  std::shared_ptr<const TMetricaCaractere[]> Tabela;
};

// A text read and broken into lines within a width, in one font: measured when its band's
// height is decided, then laid out from the same lines when its box is placed. Breaking another
// text into the same one reuses its room.
struct TTextoQuebrado {
  struct TCaractere {
    char32_t Codigo = 0;
    std::uint32_t Glifo = 0;
    std::int64_t Avanco = 0;  // grid units, for measuring
    std::int64_t Passo = 0;   // grid units, for placing
    bool Espaco = false;
  };
  struct TLinha {
    std::size_t Inicio = 0, Fim = 0;  // characters, trailing spaces left out
    std::int64_t Largura = 0;
    bool Quebrada = false;            // ends where the text was wrapped, not at its paragraph's end
  };
  // How the lines stand in their box; the font is measured in the characters already.
  TAlinhamento Alinhamento = TAlinhamento::taEsquerda;
  TAlinhamentoVertical AlinhamentoVertical = TAlinhamentoVertical::tavTopo;
  bool QuebraLinha = true;
  std::int64_t Largura = 0;  // grid units the lines were broken within
  std::int64_t Ascendente = 0, AlturaLinha = 0, PassoLinha = 0;
  std::vector<TCaractere> Caracteres;  // every paragraph's, one after the other
  std::vector<std::size_t> Paragrafos;  // where each paragraph's characters end
  std::vector<TLinha> Linhas;           // every paragraph's, in order
};

// Breaks the text into lines as DisporTexto does, within `largura` mm.
TTextoQuebrado QuebrarTexto(std::string_view texto, const TFormaTexto& forma, double largura);
// The same into `destino`, in the font as `medida` measures it (that of forma.Fonte).
void QuebrarTexto(std::string_view texto, const TFormaTexto& forma, const TMedidaFonte& medida, double largura,
                  TTextoQuebrado& destino);

// The height in mm its lines take.
double AlturaLinhas(const TTextoQuebrado& texto);

// Lays the broken text out in the box; broken again first (a copy) when the box's width is not
// the one it was broken within.
TTextoDisposto DisporTexto(const TTextoQuebrado& texto, const TRetanguloMm& caixa);

// Lays the text out in the box. A line feed, a carriage return or both end a line; with
// QuebraLinha a line also breaks, between words, where the next one would pass the box's
// width. A word wider than the box stands alone on its line and passes it.
TTextoDisposto DisporTexto(std::string_view texto, const TFormaTexto& forma, const TRetanguloMm& caixa);

// The font's size in mm as the layout measured it, at which a back-end draws its glyphs.
double TamanhoDesenhado(const TFonteModelo& fonte);

}  // namespace tarvo::printouts
