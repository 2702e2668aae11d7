/*
 * Shows the login dialog and passes what is typed to the TUsuario given by the caller. Entrar
 * closes the dialog only if Logar succeeds and no password change is due; otherwise it stays open
 * for another try or for TrocarSenha. The caller can read the outcome from ComandoExecutado, which
 * is set before the dialog closes.
 */
#include "ui/usercontrol/FrmLogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

// CustomizeWindowHint with only the title hint asks for a window without system menu or close
// button, leaving "Cancelar" and Esc as ways out.
TfrmLogin::TfrmLogin(TUsuario* usuario, QWidget* parent)
    : TFormBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Usuario(usuario) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Entrar no sistema"));

  edUsuario = new QLineEdit(this);
  edUsuario->setObjectName(QStringLiteral("edUsuario"));
  edUsuario->setMaxLength(30);
  CaixaAlta(edUsuario);
  edSenha = new QLineEdit(this);
  edSenha->setObjectName(QStringLiteral("edSenha"));
  Mascarar(edSenha);

  btnEntrar = new QPushButton(QStringLiteral("Entrar"), this);
  btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnTrocarSenha = new QPushButton(QStringLiteral("Trocar Senha"), this);
  btnTrocarSenha->setObjectName(QStringLiteral("btnTrocarSenha"));

  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Usuário:"), edUsuario);
  campos->addRow(QStringLiteral("Senha:"), edSenha);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnTrocarSenha);
  botoes->addStretch();
  botoes->addWidget(btnEntrar);
  botoes->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(campos);
  raiz->addLayout(botoes);

  connect(btnEntrar, &QPushButton::clicked, this, &TfrmLogin::Entrar);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmLogin::Cancelar);
  connect(btnTrocarSenha, &QPushButton::clicked, this, &TfrmLogin::TrocarSenha);

  // At least 320 pixels wide: a hint of 250 is widened to 320, one of 400 stays. The height
  // follows the hint.
  setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
  edUsuario->setFocus();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::LimparCampos() {
  edUsuario->clear();
  edSenha->clear();
  RetomarFoco();
}

void TfrmLogin::RetomarFoco() {
  // A dialog or box that closes hands the keyboard back to no one where no window manager
  // does (a bare X server): the login takes it again, in the user edit.
  activateWindow();
  edUsuario->setFocus();
}

// The button is disabled while the attempt runs, so it cannot be clicked a second time. A refused
// login clears both edits; an exception leaves them filled.
void TfrmLogin::Entrar() {
  btnEntrar->setEnabled(false);
  try {
    if (Usuario->Logar(edUsuario->text().toStdString(), edSenha->text().toStdString(), false, this)) {
      if (Usuario->USUDeveTrocarSenha) {
        // Not let in: the only way on is "Trocar Senha" and a new login.
        Usuario->Limpar();
        MostrarMensagem("Você deve trocar a senha!", "Atenção", TMsgIcone::Informacao, this);
        activateWindow();
        btnTrocarSenha->setFocus();
      } else {
        ComandoExecutado = "OK";
        // Enabled here as well, because the return skips the last line of the method.
        btnEntrar->setEnabled(true);
        accept();
        return;
      }
    } else {
      LimparCampos();
    }
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  btnEntrar->setEnabled(true);
}

void TfrmLogin::Cancelar() {
  ComandoExecutado = "CANCELAR";
  // Calls the base class by name: the override of reject() calls Cancelar, so a plain reject()
  // would recurse without end.
  QDialog::reject();
}

// Makes Esc count as "Cancelar", so ComandoExecutado is set in that case too.
void TfrmLogin::reject() { Cancelar(); }

void TfrmLogin::TrocarSenha() {
  btnTrocarSenha->setEnabled(false);
  try {
    Usuario->TrocarSenha(this);
    // Reached only if TrocarSenha did not throw; after an exception the typed values stay.
    LimparCampos();
  } catch (const ExceptionUserControl& e) {
    MostrarMensagem(e.what(), "ATENÇÃO", TMsgIcone::Informacao, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  btnTrocarSenha->setEnabled(true);
  RetomarFoco();
}

// Enter in the password edit logs in once both edits are filled. In other cases false tells the
// caller that the key was not used here.
bool TfrmLogin::TratarEnter(QWidget* alvo) {
  if (alvo == edSenha && !edUsuario->text().isEmpty() && !edSenha->text().isEmpty()) {
    Entrar();
    return true;
  }
  return false;
}

}  // namespace tarvo
