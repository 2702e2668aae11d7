#pragma once

// The report renderer of the print-outs: a template (ModeloRelatorio.h) filled from named data
// sets and variables, laid out into pages once (every line of every text placed), then drawn by
// one routine through the drawing interface (Desenho.h): onto cairo's PDF surface for PDF
// files, or through QPainter onto a printer or the preview, so that what is previewed is what
// is printed and what is saved.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printouts/report/ConjuntoDados.h"
#include "printouts/report/ModeloRelatorio.h"

class QPagedPaintDevice;
class QDialog;
class QWidget;

namespace tarvo::printouts {

class IDesenho;
struct TPaginaPreparada;

struct TOpcoesImpressao {
  std::string Impressora;  // empty for the system's default printer
  int Copias = 1;
  bool MostrarDialogo = false;
  std::string NomeDocumento;
};

class TRelatorio {
public:
  TRelatorio();
  ~TRelatorio();
  TRelatorio(const TRelatorio&) = delete;
  TRelatorio& operator=(const TRelatorio&) = delete;

  // -- The template: embedded in the program (resources/reports, by file name), a file, or the
  // template's own text. Each raises ERelatorio with the cause when it cannot be read.
  void CarregarDeRecurso(const std::string& nome);
  void CarregarDeArquivo(const std::string& caminho);
  void CarregarDeTexto(const std::string& xml);
  bool Carregado() const { return !FModelo.Paginas.empty(); }
  const TModeloRelatorio& Modelo() const { return FModelo; }
  // The loaded template, for callers that adjust pages or bands before preparing.
  TModeloRelatorio& Modelo() { return FModelo; }

  // -- Bands and objects by name (the first of that name; none when there is no such one):
  // visibility, height and text are switched from code before preparing.
  TBandaModelo* Banda(const std::string& nome);
  TObjetoModelo* Objeto(const std::string& nome);
  // Turns the title band of that name (a receipt stub drawn above the header, its cut line
  // under it) into the first page's foot band: the stub goes to the edge of the sheet, where it
  // is torn off, with its cut lines above it, `corte` mm from its boxes. A band already moved
  // (several documents prepared on one template), or none of that name, is left alone.
  void MoverTituloParaPe(const std::string& banda, double corte = 1.5);
  // Sets an object's text, read as a template text; raises when it names no object.
  void DefinirTexto(const std::string& objeto, const std::string& texto);

  // -- Data.
  TDadosRelatorio& Dados() { return FDados; }
  void DefinirVariavel(const std::string& nome, const std::string& valor);
  void LimparVariaveis() { FVariaveis.clear(); }
  // Called for every object about to be drawn, with its text as filled; it may change the text
  // or hide the object.
  std::function<void(const TObjetoModelo&, std::string& texto, bool& visivel)> OnAntesImprimir;

  // -- Preparing. Lays the pages out from the data; with Acrescentar the new pages follow the
  // ones already prepared (several documents in one job), else they replace them.
  void Preparar(bool Acrescentar = false);
  void LimparPaginas();
  int TotalPaginas() const;
  // The texts of a prepared page, in drawing order (for callers that check what was laid out).
  std::vector<std::string> TextosDaPagina(int pagina) const;

  // -- Output of the prepared pages (prepared first when nothing is).
  // The PDF in memory, each page `copias` times.
  std::string GerarPDF(int copias = 1);
  // The PDF written beside `caminho` and renamed into place; nothing is left on failure.
  void GravarPDF(const std::string& caminho, int copias = 1);
  // Draws every page through a back-end, `copias` times.
  void Desenhar(IDesenho& destino, int copias = 1);
  // Draws every page on a paged device (a printer, the preview's), `copias` times.
  void Desenhar(QPagedPaintDevice& dispositivo, int copias = 1);
  // Prints on paper; returns false when the user cancelled the printer dialog.
  bool Imprimir(const TOpcoesImpressao& opcoes);
  // A preview window of the prepared pages (the caller shows it; modal through exec()).
  std::unique_ptr<QDialog> CriarPreview(QWidget* pai = nullptr);
  void MostrarPreview();

private:
  class TPreparador;
  void Carregar(const std::string& xml, const std::string& origem);
  static void Validar(const TModeloRelatorio& modelo, const std::string& origem);

  TModeloRelatorio FModelo;
  std::string FOrigem;
  TDadosRelatorio FDados;
  std::map<std::string, std::string> FVariaveis;
  std::vector<TPaginaPreparada> FPaginas;
};

}  // namespace tarvo::printouts
