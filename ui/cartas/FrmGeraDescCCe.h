#pragma once

#include <vector>

#include "ui/cartas/ComposicaoCCe.h"
#include "ui/cartas/FormPai.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

// "Gera Descrições da CCe": the user lists the standard corrections of one letter (a field of
// the note, or a field of an item with its number, and the corrected content); OK hands them
// to the new-letter window, which composes the letter's text from them.
class TFGeraDescCCe : public TFFormPai {
  Q_OBJECT

public:
  // Starts from the rows of an earlier composition when given.
  explicit TFGeraDescCCe(QWidget* parent = nullptr, const std::vector<TCorrecaoCCe>& linhas = {});
  ~TFGeraDescCCe() override;

  // The rows in the order they were added.
  const std::vector<TCorrecaoCCe>& Linhas() const { return FLinhas; }

  // Loads "Campo:" with the standard fields of the chosen type, unless it holds them already.
  void PrcSelCCeFields();
  void Adicionar();
  void Excluir();

  QComboBox *cbTipo, *cbCampo;
  QLineEdit *edItem, *edCorrecao, *edTextoLinha;
  QPushButton *btnAdicionar, *btnOK, *btnCancel, *btnExcluir;
  QTableWidget* grdLinhas;

private:
  void Mostrar();
  // The position in FLinhas of the grid's current row; -1 when there is none.
  int LinhaAtual() const;

  std::vector<TCorrecaoCCe> FLinhas;
  int FLocalCarregado = -1;  // the type whose fields "Campo:" holds
};

}  // namespace tarvo
