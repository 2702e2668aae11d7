#pragma once

#include <string>

#include "dfe/base/DateTime.h"

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvo {

// "E-mail": one registered correction letter mailed by a person, its processed event and,
// when asked, its print-out attached. The mail itself is TEmailCCe's, as the cycle sends it.
class TFEmailCCe : public TFormBase {
  Q_OBJECT

public:
  explicit TFEmailCCe(QWidget* parent = nullptr);
  ~TFEmailCCe() override;

  // Set by the caller before the window is shown.
  std::string AStrSeq;      // the letter's CCE_SEQUENCIA
  std::string AStrNota_ID;  // the letter's NOTA_ID
  std::string AStrTexto;    // the letter's text, the message

  // Sends the letter and closes the window; a failure before the send is shown and the
  // window stays open. The mail's own result is told in a box.
  void PrcEnviaEmailCCe(const std::string& mensagem, const std::string& para, TDateTime momento, const std::string& cc,
                        const std::string& assunto);
  // "Enviar": the typed message to the typed recipients.
  void Enviar();

  QLineEdit *EdPara, *EdCC, *EdRemet, *EdAssunto;
  QPlainTextEdit* MmMSG;
  QCheckBox* ChkPDF;
  QPushButton* BtnEnviar;
  QLabel* PnlAguarde;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool FPreenchida = false;
};

}  // namespace tarvo
