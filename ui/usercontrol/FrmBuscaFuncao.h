#pragma once

#include <vector>

#include "ui/widgets/FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

class TFuncao;
class TUserControl;

// "Localizar uma função": the right picker of the registers.
class TfrmBuscaFuncao : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmBuscaFuncao(TUserControl* uc, QWidget* parent = nullptr);
  ~TfrmBuscaFuncao() override;

  TUserControl* UserControl;
  std::vector<int> lFunJaTem;  // codes the caller holds already; left out of the list
  std::vector<int> lFunCod;    // the marked codes in list order; empty when cancelled

  QComboBox* cbModulo;
  QLineEdit* edFuncao;
  QLineEdit* edCodigo;
  QPushButton* btnFiltrar;
  QTableWidget* grid;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

  void Filtrar();
  void Marcar();
  void MarcarTudo(bool marca);
  void Confirmar();
  void reject() override;

  // The rights grid of the registers ("Código", "Função", "Modulo"; the row keeps ModCod).
  static QTableWidget* CriarGradeFuncoes(QWidget* parent);
  static void IncluirNaGrade(QTableWidget* grade, const TFuncao& f);
  static std::vector<int> CodigosDaGrade(const QTableWidget* grade);
  // "Adicionar...": the picker, then each chosen right appended until one already there.
  static void AdicionarNaGrade(TUserControl* uc, QTableWidget* grade, QWidget* parent);
  // "Remover": the current row after a question.
  static void RemoverDaGrade(QTableWidget* grade, QWidget* parent);

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;
  bool TratarEnter(QWidget* alvo) override;
};

}  // namespace tarvo
