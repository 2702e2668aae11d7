#pragma once

#include "ui/widgets/FormBase.h"

class QLineEdit;
class QPushButton;

namespace tarvo {

class TUsuario;

// "Trocar Senha": users change their own password, proving the current one.
class TfrmTrocarSenha : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmTrocarSenha(TUsuario* usuario, QWidget* parent = nullptr);
  ~TfrmTrocarSenha() override;

  TUsuario* Usuario;

  QLineEdit* edUsuario;
  QLineEdit* edSenhaAtual;
  QLineEdit* edSenha1;
  QLineEdit* edSenha2;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

  void Confirmar();

protected:
  // Enter in the confirmation of the new password (or on OK) submits the form.
  bool TratarEnter(QWidget* alvo) override;
};

}  // namespace tarvo
