#pragma once

#include "ui/widgets/FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

// "Cadastro Padronização CCe": the register of the standard field names (CCEFIELD) from
// which the letters' corrections are composed, each of the note or of an item.
class TFCCeField : public TFormBase {
  Q_OBJECT

public:
  explicit TFCCeField(QWidget* parent = nullptr);
  ~TFCCeField() override;

  // Adds the typed name for the chosen type; an empty name, or one that an existing name of
  // the type begins with (without case), is ignored without a message.
  void Adicionar();
  // Deletes the current row (no confirmation).
  void Excluir();

  QComboBox* cbTipo;
  QLineEdit* edDescricao;
  QPushButton *btnAdicionar, *btnExcluir, *btnFechar;
  QTableWidget* grdCampos;

private:
  void Carregar();
};

}  // namespace tarvo
