#pragma once

// The paper and preview back-end of the report renderer: QPainter on a paged device (a
// printer, or the preview's), in the device's own dots.

#include <memory>

#include "printouts/report/Desenho.h"

class QPagedPaintDevice;

namespace tarvo::printouts {

class TDesenhoQPainter : public IDesenho {
public:
  explicit TDesenhoQPainter(QPagedPaintDevice& dispositivo);
  ~TDesenhoQPainter() override;
  TDesenhoQPainter(const TDesenhoQPainter&) = delete;
  TDesenhoQPainter& operator=(const TDesenhoQPainter&) = delete;

  void IniciarPagina(double largura, double altura) override;
  void TerminarPagina() override;
  void Linha(double x1, double y1, double x2, double y2, double espessura, TCor cor) override;
  void Retangulo(const TRetanguloMm& r, double espessura, const TCor* contorno, const TCor* preenchimento) override;
  void Preencher(const std::vector<TRetanguloMm>& partes, TCor cor) override;
  void Matriz(const TRetanguloMm& caixa, int lado, const std::vector<std::uint8_t>& modulos, TCor cor) override;
  void Imagem(const TRetanguloMm& destino, const TImagemRelatorio& imagem) override;
  void Texto(const TTextoDisposto& texto, const TFonteModelo& fonte, TCor cor, const TRetanguloMm* recorte) override;

  // Ends the job on the device; raises ERelatorio when it could not be started or ended.
  void Concluir();

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace tarvo::printouts
