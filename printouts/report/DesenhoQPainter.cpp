/*
 * Draws report pages, given in millimetres, with one QPainter on a paged device that the caller
 * owns and must keep alive. IniciarPagina comes first: it starts the painter on the first page,
 * moves to a new sheet on later ones, and sets the dots-per-mm factors through which the drawing
 * calls convert their coordinates. Concluir ends the job and reports failure; the destructor ends
 * a painter still active, silently.
 */
#include "printouts/report/DesenhoQPainter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

#include "printouts/report/ErroRelatorio.h"
#include "printouts/report/Fontes.h"

namespace tarvo::printouts {

struct TDesenhoQPainter::TImpl {
  QPagedPaintDevice& Dispositivo;
  QPainter P;
  bool Iniciado = false;
  double PxX = 1, PxY = 1;  // device dots per mm

  explicit TImpl(QPagedPaintDevice& d) : Dispositivo(d) {}
  QPointF Ponto(double x, double y) const { return {x * PxX, y * PxY}; }
  QRectF Caixa(const TRetanguloMm& r) const { return {r.X * PxX, r.Y * PxY, r.Largura * PxX, r.Altura * PxY}; }
  // Thickness follows the horizontal density and never drops below one dot: 0.1 mm at 96 dpi is
  // 0.38 dots and becomes 1, at 600 dpi it is 2.36. The flat cap stops a line exactly at its end
  // points, where Qt's default square cap would run half a width past them.
  QPen Caneta(double espessura, TCor cor) const {
    QPen c(QColor(cor.R, cor.G, cor.B), std::max(1.0, espessura * PxX));
    c.setCapStyle(Qt::FlatCap);
    return c;
  }
};

TDesenhoQPainter::TDesenhoQPainter(QPagedPaintDevice& dispositivo) : F(std::make_unique<TImpl>(dispositivo)) {}

TDesenhoQPainter::~TDesenhoQPainter() {
  if (F->P.isActive()) F->P.end();
}

void TDesenhoQPainter::IniciarPagina(double largura, double altura) {
  QPageSize tamanho(QSizeF(largura, altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  auto& d = F->Dispositivo;
  if (!F->Iniciado) {
    // Margins and size are set before begin(), which opens the first page with them; newPage() is
    // therefore only for later pages.
    d.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    d.setPageSize(tamanho);
    if (!F->P.begin(&d)) throw ERelatorio("Não foi possível iniciar o desenho do relatório no dispositivo");
    F->P.setRenderHint(QPainter::Antialiasing, false);
    F->Iniciado = true;
  } else {
    // A new size has to be set before newPage() to apply to the page it opens.
    if (!d.pageLayout().pageSize().isEquivalentTo(tamanho)) d.setPageSize(tamanho);
    d.newPage();
  }
  F->PxX = d.logicalDpiX() / 25.4;
  F->PxY = d.logicalDpiY() / 25.4;
}

void TDesenhoQPainter::TerminarPagina() {}

void TDesenhoQPainter::Linha(double x1, double y1, double x2, double y2, double espessura, TCor cor) {
  F->P.setPen(F->Caneta(espessura, cor));
  F->P.drawLine(F->Ponto(x1, y1), F->Ponto(x2, y2));
}

void TDesenhoQPainter::Retangulo(const TRetanguloMm& r, double espessura, const TCor* contorno,
                                 const TCor* preenchimento) {
  QRectF caixa = F->Caixa(r);
  // Filled first, so that the outline stays on top; a null colour skips its part.
  if (preenchimento) F->P.fillRect(caixa, QColor(preenchimento->R, preenchimento->G, preenchimento->B));
  if (contorno) {
    F->P.setPen(F->Caneta(espessura, *contorno));
    F->P.setBrush(Qt::NoBrush);
    F->P.drawRect(caixa);
  }
}

void TDesenhoQPainter::Preencher(const std::vector<TRetanguloMm>& partes, TCor cor) {
  F->P.setPen(Qt::NoPen);
  F->P.setBrush(QColor(cor.R, cor.G, cor.B));
  for (const auto& r : partes) F->P.drawRect(F->Caixa(r));
  F->P.setBrush(Qt::NoBrush);
}

void TDesenhoQPainter::Matriz(const TRetanguloMm& caixa, int lado, const std::vector<std::uint8_t>& modulos,
                              TCor cor) {
  // `modulos` holds lado * lado entries, row by row, nonzero for dark. Modules are square, sized
  // from the box's width alone: 42 mm over 21 modules gives 2 mm, so a run of 7 becomes one 14 x 2
  // mm rectangle.
  if (lado <= 0) return;
  // One rectangle per run of dark modules in a row.
  const double m = caixa.Largura / lado;
  std::vector<TRetanguloMm> partes;
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado;) {
      if (!modulos[static_cast<std::size_t>(y * lado + x)]) {
        ++x;
        continue;
      }
      const int inicio = x;
      while (x < lado && modulos[static_cast<std::size_t>(y * lado + x)]) ++x;
      partes.push_back({caixa.X + inicio * m, caixa.Y + y * m, (x - inicio) * m, m});
    }
  Preencher(partes, cor);
}

void TDesenhoQPainter::Imagem(const TRetanguloMm& destino, const TImagemRelatorio& imagem) {
  if (imagem.Largura <= 0 || imagem.Altura <= 0) return;
  // The QImage borrows the pixels without copying them, four bytes each and rows unpadded, so they
  // must outlive the drawImage call.
  QImage q(reinterpret_cast<const uchar*>(imagem.Pixels.data()), imagem.Largura, imagem.Altura,
           imagem.Largura * 4, QImage::Format_ARGB32_Premultiplied);
  F->P.drawImage(F->Caixa(destino), q);
}

void TDesenhoQPainter::Texto(const TTextoDisposto& texto, const TFonteModelo& fonte, TCor cor,
                             const TRetanguloMm* recorte) {
  if (texto.Trechos.empty()) return;
  QPainter& p = F->P;
  if (recorte) {
    // Saved so that the clip ends with this text instead of cutting later drawing.
    p.save();
    p.setClipRect(F->Caixa(*recorte), Qt::IntersectClip);
  }
  p.setFont(FonteRelatorio(fonte));
  p.setPen(QColor(cor.R, cor.G, cor.B));
  // Each run from where the layout put its first glyph: Qt's advances for the font file,
  // unhinted, are the layout's.
  for (const auto& t : texto.Trechos)
    p.drawText(F->Ponto(t.X, t.Y), QString::fromUtf8(t.Texto.data(), static_cast<qsizetype>(t.Texto.size())));
  if (recorte) p.restore();
}

void TDesenhoQPainter::Concluir() {
  // With no page started there is no job to end, and end() on an inactive painter would return
  // false and raise.
  if (!F->Iniciado) return;
  if (!F->P.end()) throw ERelatorio("Não foi possível concluir o desenho do relatório");
}

}  // namespace tarvo::printouts
