#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QSpinBox;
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

}  // namespace tarvo
