#pragma once

// The PDF back-end of the report renderer: cairo's PDF surface, writing into memory. The
// fonts are read from the same files the layout measured (Fontes.h) and embedded by cairo as
// subsets of the glyphs used.

#include <memory>
#include <string>

#include "printouts/report/Desenho.h"

namespace tarvo::printouts {

class TDesenhoPDF : public IDesenho {
public:
  TDesenhoPDF();
  ~TDesenhoPDF() override;
  TDesenhoPDF(const TDesenhoPDF&) = delete;
  TDesenhoPDF& operator=(const TDesenhoPDF&) = delete;

  void IniciarPagina(double largura, double altura) override;
  void TerminarPagina() override;
  void Linha(double x1, double y1, double x2, double y2, double espessura, TCor cor) override;
  void Retangulo(const TRetanguloMm& r, double espessura, const TCor* contorno, const TCor* preenchimento) override;
  void Preencher(const std::vector<TRetanguloMm>& partes, TCor cor) override;
  void Matriz(const TRetanguloMm& caixa, int lado, const std::vector<std::uint8_t>& modulos, TCor cor) override;
  void Imagem(const TRetanguloMm& destino, const TImagemRelatorio& imagem) override;
  void Texto(const TTextoDisposto& texto, const TFonteModelo& fonte, TCor cor, const TRetanguloMm* recorte) override;

  // Ends the document and hands its bytes over; raises ERelatorio with cairo's reason when the
  // PDF could not be made. Nothing may be drawn after it.
  std::string Concluir();

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace tarvo::printouts
