#pragma once

#include <functional>

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QString;

namespace tarvo {

// "Compactar e enviar arquivos": queues the request (FILAPROCESSAMENTO) that packs a period's
// documents and mails them to the company's accountant, and opens the folder of the packed
// files.
class TfCompactarEnviar : public TFormBase {
  Q_OBJECT

public:
  explicit TfCompactarEnviar(QWidget* parent = nullptr);
  ~TfCompactarEnviar() override;

  void Enviar();
  void IrParaPasta();
  // The folder the packed files go to, with a trailing separator.
  static std::string PastaEnvio();

  QLabel *lblTitulo, *lblFechar;
  QLineEdit* edDia;
  QComboBox *cbAno, *cbMes;
  QRadioButton *rbTodas, *rbEnviadas, *rbRecebidas;
  QCheckBox* cbPDF;
  QPushButton *btnEnviar, *btnPasta;

  // Opens a folder with the system's file manager; tests replace it.
  static std::function<void(const QString& pasta)> AbrirPasta;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;
};

}  // namespace tarvo
