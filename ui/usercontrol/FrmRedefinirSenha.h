#pragma once

#include "ui/widgets/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvo {

class TUsuario;

// "Definição de Senha": an administrator sets another user's password.
class TfrmRedefinirSenha : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmRedefinirSenha(TUsuario* usuario, QWidget* parent = nullptr);
  ~TfrmRedefinirSenha() override;

  TUsuario* Usuario;

  QLabel* lblUsuario;
  QLineEdit* edSenha1;
  QLineEdit* edSenha2;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

  void Confirmar();

protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace tarvo
