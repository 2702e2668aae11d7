#pragma once

#include "ui/widgets/FormBase.h"

class QDateEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

// "Lotes Enviados": the NF-e batches sent in a date range of the configured environment, the
// stored XML of each step, and the processing of stored batch results (again by receipt).
class TfLotes : public TFormBase {
  Q_OBJECT

public:
  explicit TfLotes(QWidget* parent = nullptr);
  ~TfLotes() override;

  // The list of the date range, newest batch first.
  void Selecionar();

  QDateEdit *edDTIni, *edDTFim;
  QTableWidget* grdLotes;
  QPushButton *btnEnviado, *btnRecibo, *btnProtocolos, *btnProcProtocol, *btnGetProtocol, *btnFechar;

private:
  void Reabrir();
  void IrParaLinha(int linha);
  void VerXML(QPushButton* botao, const char* campo);
  void ProcessarProtocolos();
  void ObterProtocolo();
};

}  // namespace tarvo
