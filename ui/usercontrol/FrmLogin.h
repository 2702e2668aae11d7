#pragma once

#include <string>

#include "ui/widgets/FormBase.h"

class QLineEdit;
class QPushButton;

namespace tarvo {

class TUsuario;

// "Entrar no sistema": the login dialog of the active user.
class TfrmLogin : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmLogin(TUsuario* usuario, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  TUsuario* Usuario;
  // "NENHUM" at creation, "OK" after a login, "CANCELAR" after "Cancelar".
  std::string ComandoExecutado = "NENHUM";

  QLineEdit* edUsuario;
  QLineEdit* edSenha;
  QPushButton* btnEntrar;
  QPushButton* btnCancelar;
  QPushButton* btnTrocarSenha;

  void Entrar();
  void Cancelar();
  void TrocarSenha();

  void reject() override;

protected:
  bool TratarEnter(QWidget* alvo) override;

private:
  void LimparCampos();
  void RetomarFoco();
};

}  // namespace tarvo
