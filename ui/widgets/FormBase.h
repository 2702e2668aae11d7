#pragma once

#include <QDialog>

class QKeyEvent;
class QLineEdit;

namespace tarvo {

// Base of the modal windows. The window sees every key before the control with the focus
// does (TeclaPrevia): Enter moves to the next control (the key is consumed, so a focused
// button is not pressed by it) unless TratarEnter takes it; Escape is reject(). The window
// opens centred on the screen.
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
  // A key pressed on one of the window's controls, before the control; true consumes it.
  virtual bool TeclaPrevia(QWidget* alvo, QKeyEvent* e);
  // Enter on the control; true when the window handled it.
  virtual bool TratarEnter(QWidget* alvo);
  bool eventFilter(QObject* obj, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

}  // namespace tarvo
