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

// The period of a summary.
struct TFiltros {
  TDateTime DataInicial = 0, DataFinal = 0;
  void SetDataInicial(TDateTime d) { DataInicial = d; }
  void SetDataFinal(TDateTime d) { DataFinal = d; }
};

// The summaries of issued and of received notes of a period of entry dates.
enum class TResumoNotas { rnSaida, rnEntrada };

class TListaRelatorio {
public:
  // The list of the kind; the chart is not a list and is refused.
  explicit TListaRelatorio(TTipoRelatorio tipo);
  // The summary of issued or of received notes.
  explicit TListaRelatorio(TResumoNotas resumo);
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

  // -- Summaries: the notes of the configured environment whose entry date lies in the
  // period (both days included), ordered by series and number. True when there is a row; an
  // empty summary is still printed.
  TFiltros Filtros;
  bool BuscarDados();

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

  void Preparar(const char* modelo, const std::vector<std::pair<const char*, printouts::TTipoCampo>>& campos);
  bool Resumo() const { return FResumo >= 0; }

  TTipoRelatorio FTipo;
  int FResumo = -1;  // the TResumoNotas of a summary
  std::string FSubtitulo;
  printouts::TRelatorio FRelatorio;
  bool FPreparado = false;
};

// Shows the issued summary of the period, then, once its preview is closed, the received one.
class TDMReport {
public:
  void ReportResumo(TDateTime dataInicial, TDateTime dataFinal);
  // How a summary is shown (the preview, modal); replaceable for runs without a user.
  std::function<void(TListaRelatorio& resumo)> Mostrar = [](TListaRelatorio& r) { r.Previsualizar(nullptr); };
};

// A correction letter's counterpart as the list writes it: 14 characters as a CNPJ, 11 or
// more as a CPF (3.3.3-2), anything shorter unchanged.
std::string FormatarCnpjCarta(const std::string& cnpj);

}  // namespace tarvo
