#pragma once

// The printed lists of the reports window: notes, daily statistics, invalidated ranges and
// correction letters. Each loads the rows of one statement into its data set, prints them
// through the report renderer (templates "Relatorio*.xml") and exports them as PDF or CSV.

#include <functional>
#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "printouts/report/Relatorio.h"
#include "ui/relatorios/ConsultaRelatorio.h"

class QDialog;
class QWidget;

namespace tarvo {

class TListaRelatorio {
public:
  // The list of the kind; the chart is not a list and is refused.
  explicit TListaRelatorio(TTipoRelatorio tipo);
  ~TListaRelatorio();
  TListaRelatorio(const TListaRelatorio&) = delete;
  TListaRelatorio& operator=(const TListaRelatorio&) = delete;

  TTipoRelatorio Tipo() const { return FTipo; }
  // The report's title (the kind's caption unless changed).
  std::string Titulo;
  // The cancellation reason under each note.
  bool MostrarMotivo = false;
  // The window's number range: an invalidated range is listed within it (0 for an open end).
  int NumeroDe = 0, NumeroAte = 0;
  // The print date and time of the page header.
  std::function<TDateTime()> Agora = [] { return Now(); };

  // Runs the statement, read only, on the program's connection. No row: "Registro não
  // encontrado." and false.
  bool FncPopularRegistro(const TConsultaRelatorio& consulta);

  // The rows as the list prints them.
  const printouts::TConjuntoDados& Linhas() const;
  // The renderer with the template and the data, prepared.
  printouts::TRelatorio& Relatorio();
  // The rows as CSV: UTF-8, ";" between fields, CRLF between lines, a header line with the
  // columns' captions; numbers with a decimal point and no thousands separator, dates as
  // DD/MM/YYYY (with hh:nn:ss for a date and time), whatever the machine's locale and zone.
  std::string GerarCSV() const;
  void GravarCSV(const std::string& caminho) const;
  void GravarPDF(const std::string& caminho);

  // The print preview, with the commands to export PDF and CSV.
  std::unique_ptr<QDialog> CriarPreview(QWidget* pai);
  void Previsualizar(QWidget* pai);
  // Asks for the file an export writes (a title, a suggested name and a filter); empty when
  // the user gave up. Replaceable for runs without a user.
  static std::function<std::string(QWidget* pai, const std::string& sugestao, const std::string& filtro)>
      EscolherArquivo;

private:
  void CarregarNotas(class TRowSet& rs);
  void CarregarEstatistica(class TRowSet& rs);
  void CarregarInutilizadas(class TRowSet& rs);
  void CarregarCartas(class TRowSet& rs);
  void Exportar(QWidget* pai, bool pdf);

  TTipoRelatorio FTipo;
  printouts::TRelatorio FRelatorio;
  bool FPreparado = false;
};

// A correction letter's counterpart as the list writes it: 14 characters as a CNPJ, 11 or
// more as a CPF (3.3.3-2), anything shorter unchanged.
std::string FormatarCnpjCarta(const std::string& cnpj);

}  // namespace tarvo
