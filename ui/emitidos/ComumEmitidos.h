#pragma once

#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QDate;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QString;
class QTableWidget;
class QWidget;

namespace tarvo {

class TRowSet;

// The right of a command, asked of the program's user control (which shows its own refusal);
// without a user control nothing is allowed.
bool PermiteFuncao(int codigo);

// The frame of a window command: the button is disabled while it runs, the work's errors are
// shown in the error box, and the clean-up runs in every case (the work refused or failed
// too) before the button is enabled again.
void ExecutarComando(QPushButton* botao, const std::function<void()>& trabalho,
                     const std::function<void()>& limpeza = {});
// The error box of the document windows (caption "ERRO").
void MostrarErro(const std::string& texto, QWidget* parent = nullptr);

// One grid column: its title and the row set's field.
struct TColunaGrade {
  const char* Titulo;
  const char* Campo;
};
// Fills a read-only grid with the row set's rows from the first. With a key field the row set
// goes back to the row it was on, which becomes the grid's current row (else the first). A
// field's text passes through formatar when given.
void PreencherGrade(QTableWidget* grade, TRowSet& rs, const std::vector<TColunaGrade>& colunas,
                    const std::function<QString(const std::string& campo, TRowSet& rs)>& formatar = {},
                    const std::string& chave = "");
QTableWidget* NovaGrade(QWidget* parent, const std::vector<TColunaGrade>& colunas);

// The status history of the current note, as the document windows show it.
extern const std::vector<TColunaGrade> kColunasLog;
// "###,###,##0.00" with the comma as decimal separator, whatever the machine's locale.
QString FormatarValor(double v);
// A note list's field as the grids show it: money with the comma as decimal and the full stop
// as thousands separator, dates as "dd/MM/yyyy", history times with the seconds, whatever the
// machine's locale.
QString FormatarCampoNota(const std::string& campo, TRowSet& rs);

// A date edit that may be left empty: its lowest date stands for "no date".
QDateEdit* NovaData(QWidget* parent);
std::optional<QDate> DataDe(const QDateEdit* d);

// Waits the time with the window's events running.
void Aguardar(int ms);

// A note list's statement: the fixed part, then one condition per filter filled, each value
// bound as a parameter.
struct TFiltroNotas {
  std::string Sql;
  std::vector<std::pair<std::string, QVariant>> Parametros;
  // A filter set (the fixed conditions do not count).
  bool Algum = false;
  // " AND " + texto + " :" + nome, the value bound to nome.
  void Condicao(const std::string& texto, const std::string& nome, const QVariant& valor);
  void Fixa(const std::string& texto, const std::string& nome, const QVariant& valor);
  // Sets the statement and its parameters on the row set and opens it.
  void Abrir(TRowSet& rs) const;
};

// The viewer of the field (FILE_XML, FILE_CAN, …) of the note of that key: "XML não
// localizado" when the key has no row; nothing when the field is empty. The note stays open.
void MostrarXMLDaNota(const std::string& chave, const std::string& campo, QWidget* parent);
// The key and the two protocols of the note of that key; "Erro Fatal" when it has no row.
void MostrarChaveAcesso(const std::string& chave, QWidget* parent);

// Two fields side by side (a range's bounds) as one cell of a filter grid.
QWidget* ParDeCampos(QWidget* parent, QWidget* a, QWidget* b);

// A whole-number edit from 0 to the maximum, without arrows.
QSpinBox* NovoNumero(QWidget* parent, int maximo);

// The lists of the period windows: years from the current one down to 2008 (current chosen),
// months "Janeiro" to "Dezembro" (current chosen).
void PreencherAnos(QComboBox* combo);
void PreencherMeses(QComboBox* combo);

// The note open in DmDao->cdsNota loaded into the NF-e component for printing: refused
// without authorisation in normal emission; the processed XML (or the signed one) tidied as
// the ERP's texts need, the stored cancellation applied and, with [DANFE] INIBE_DUPL_IMPR, the
// duplicates left out.
void CarregarNotaParaImpressao();
// The same for a received note: refused only when it has neither an authorisation nor a
// cancellation protocol.
void CarregarNotaRecebidaParaImpressao();

// A stored document's lines with the runs of dots the ERP writes in free texts, which the
// authority's layout does not take, tidied ("..." and ".." to ".", ",." to ".").
std::string TextoArrumado(const std::string& texto);

}  // namespace tarvo
