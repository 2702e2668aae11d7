#pragma once

#include <vector>

#include "core/cycle/Revisao.h"
#include "ui/widgets/FormBase.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

// "Log. do Processo de Revisão": runs the status revision of the received notes on demand and
// lists those whose situation in the database differs from the tax authority's.
class TfLogRevisao : public TFormBase {
  Q_OBJECT

public:
  explicit TfLogRevisao(QWidget* parent = nullptr);
  ~TfLogRevisao() override;

  void Revisar();
  void VisualizarDANFE();
  void ChaveAcesso();
  const std::vector<TDivergencia>& Divergencias() const { return FLista; }

  QTableWidget* grdLog;
  QPlainTextEdit* mmMenssagem;
  QPushButton *btnRevisar, *btnVisualizar, *btnChave, *btnFechar;

private:
  void MostrarLista();
  // The key of the current row's note; empty before a revision filled the list.
  std::string ChaveAtual();
  std::vector<TDivergencia> FLista;
};

}  // namespace tarvo
