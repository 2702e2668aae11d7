#pragma once

// The drawing interface of the report renderer. A prepared page (Relatorio.h) is drawn by
// one routine through it, onto one of two back-ends: cairo's PDF surface for PDF files
// (DesenhoPDF.h) and QPainter for paper and the preview (DesenhoQPainter.h). Everything is
// placed already, in millimetres from the page's top left corner; a back-end only draws.

#include <cstdint>
#include <string>
#include <vector>

#include "printouts/report/DisposicaoTexto.h"

namespace tarvo::printouts {

struct TCor {
  std::uint8_t R = 0, G = 0, B = 0;
};

// A template colour "#RRGGBB" (the template reader checked its form); black for anything else.
TCor LerCor(const std::string& texto);

// A decoded image: premultiplied ARGB, one 32-bit word per pixel in native byte order, row by
// row; with the JPEG it came from, which a PDF can carry as it is.
struct TImagemRelatorio {
  int Largura = 0, Altura = 0;
  std::vector<std::uint32_t> Pixels;
  std::string Jpeg;
};

class IDesenho {
public:
  virtual ~IDesenho();
  // Pages come one after the other, each of its own size.
  virtual void IniciarPagina(double largura, double altura) = 0;
  virtual void TerminarPagina() = 0;
  // A line `espessura` mm wide, with flat ends; a back-end never draws it thinner than one
  // dot of its device.
  virtual void Linha(double x1, double y1, double x2, double y2, double espessura, TCor cor) = 0;
  // A rectangle filled with `preenchimento` and outlined with `contorno`, each when given.
  virtual void Retangulo(const TRetanguloMm& r, double espessura, const TCor* contorno,
                         const TCor* preenchimento) = 0;
  // Rectangles filled with one colour and no outline: the bars of a code.
  virtual void Preencher(const std::vector<TRetanguloMm>& partes, TCor cor) = 0;
  // A square of `lado` × `lado` modules (row by row, 1 for a dark one) filling `caixa`: a QR code.
  virtual void Matriz(const TRetanguloMm& caixa, int lado, const std::vector<std::uint8_t>& modulos, TCor cor) = 0;
  virtual void Imagem(const TRetanguloMm& destino, const TImagemRelatorio& imagem) = 0;
  // The laid-out runs of a text in the font given; clipped to `recorte` when there is one.
  virtual void Texto(const TTextoDisposto& texto, const TFonteModelo& fonte, TCor cor,
                     const TRetanguloMm* recorte) = 0;
};

}  // namespace tarvo::printouts
