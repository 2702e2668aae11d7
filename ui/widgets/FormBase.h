#pragma once

#include <QDialog>

class QLineEdit;

namespace tarvo {

// Base of the modal windows: Enter moves to the next control (the key is consumed, a
// focused button is not pressed by it), Escape is reject(), and the window opens centred on
// the screen.
class TFormBase : public QDialog {
  Q_OBJECT

public:
  explicit TFormBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~TFormBase() override;

  // The edit turns what is typed into upper case.
  static void CaixaAlta(QLineEdit* edit);
  // The edit shows "*" for every character.
  static void Mascarar(QLineEdit* edit);
  void CentrarNaTela();

protected:
  // Enter with the focus on the widget; true when the window handled it.
  virtual bool TratarEnter(QWidget* foco);
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

}  // namespace tarvo
