/*
 * Builds the password-change form and carries the change through. The constructor creates and
 * wires the fields, and both the OK button and Enter lead to Confirmar. Confirmar checks what was
 * typed first, then has Usuario prove the current password, asks for confirmation, and only then
 * stores the new hash and saves. The enabled state of btnOK doubles as the busy flag shared by
 * Confirmar and TratarEnter, so every way out of Confirmar has to switch it back on.
 */
#include "ui/usercontrol/FrmTrocarSenha.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dfe/base/StrUtils.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

// The form only borrows usuario and never deletes it. Confirmar follows it, and its UserControl,
// without a null check, so both must be set and outlive the form.
TfrmTrocarSenha::TfrmTrocarSenha(TUsuario* usuario, QWidget* parent) : TFormBase(parent), Usuario(usuario) {
  setObjectName(QStringLiteral("frmTrocarSenha"));
  setWindowTitle(QStringLiteral("Trocar Senha"));

  auto* titulo = new QLabel(QStringLiteral("Preencha os dois campos abaixo com a NOVA SENHA!"), this);
  edUsuario = new QLineEdit(this);
  edUsuario->setObjectName(QStringLiteral("edUsuario"));
  edUsuario->setMaxLength(30);
  CaixaAlta(edUsuario);
  edSenhaAtual = new QLineEdit(this);
  edSenhaAtual->setObjectName(QStringLiteral("edSenhaAtual"));
  edSenha1 = new QLineEdit(this);
  edSenha1->setObjectName(QStringLiteral("edSenha1"));
  edSenha2 = new QLineEdit(this);
  edSenha2->setObjectName(QStringLiteral("edSenha2"));
  for (QLineEdit* e : {edSenhaAtual, edSenha1, edSenha2}) Mascarar(e);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

  // The heading speaks of the two new-password fields: it stands right above them.
  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Usuário:"), edUsuario);
  campos->addRow(QStringLiteral("Senha Atual:"), edSenhaAtual);
  campos->addRow(titulo);
  campos->addRow(QStringLiteral("Nova Senha:"), edSenha1);
  campos->addRow(QStringLiteral("Confirmar senha:"), edSenha2);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(campos);
  raiz->addLayout(botoes);

  connect(btnOK, &QPushButton::clicked, this, &TfrmTrocarSenha::Confirmar);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // The size hint comes from the layouts, so this must follow the last added row; the form is
  // never narrower than 360 pixels.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
  edUsuario->setFocus();
}

TfrmTrocarSenha::~TfrmTrocarSenha() = default;

// True means the key was used up here, even while OK is disabled and nothing is submitted; false
// leaves it to the caller.
bool TfrmTrocarSenha::TratarEnter(QWidget* alvo) {
  if (alvo != edSenha2 && alvo != btnOK) return false;
  if (btnOK->isEnabled()) Confirmar();
  return true;
}

void TfrmTrocarSenha::Confirmar() {
  btnOK->setEnabled(false);
  // Reports one empty field and moves the focus to it. The calls below are joined with ||, so only
  // the first gap is reported: with the user filled in and the rest empty, only the current
  // password is asked for.
  auto falta = [this](QLineEdit* e, const char* texto) {
    if (!e->text().isEmpty()) return false;
    MostrarMensagem(texto, "ATENÇÃO", TMsgIcone::Informacao, this);
    e->setFocus();
    return true;
  };
  try {
    if (falta(edUsuario, "Informe o usuário!") || falta(edSenhaAtual, "Informe a senha atual!") ||
        falta(edSenha1, "Informe a nova senha") || falta(edSenha2, "Confirme a nova senha")) {
      btnOK->setEnabled(true);
      return;
    }
    // The two entries are compared as typed, before trimming, so "abc" and "abc " do not match.
    if (edSenha1->text() != edSenha2->text()) {
      MostrarMensagem("A senha não foi confirmada corretamente. Certifique-se de que a senha coincide exatamente "
                      "com a senha de confirmação.",
                      "ATENÇÃO", TMsgIcone::Erro, this);
      edSenha1->clear();
      edSenha2->clear();
      edSenha1->setFocus();
      btnOK->setEnabled(true);
      return;
    }
    // The login trims what is typed, so the new password is stored trimmed too: stored as
    // typed, blanks at its ends would make it a password nobody can enter.
    const std::string nova = Trim(edSenha1->text().toStdString());
    if (nova == Trim(Usuario->UserControl->SenhaPadrao())) {
      // Keeping the default would leave the account open to anyone who knows the default.
      MostrarMensagem("A nova senha deve ser diferente da senha padrão!", "ATENÇÃO", TMsgIcone::Informacao, this);
      edSenha1->clear();
      edSenha2->clear();
      edSenha1->setFocus();
      btnOK->setEnabled(true);
      return;
    }
    // Nothing in Usuario is assigned here until the current password has been accepted.
    if (!Usuario->Logar(edUsuario->text().toStdString(), edSenhaAtual->text().toStdString(), false, this)) {
      btnOK->setEnabled(true);
      return;
    }
    if (!Perguntar("Tem certeza que deseja trocar senha do usuario " + Usuario->USUNOME + "?", "ATENÇÃO", this)) {
      btnOK->setEnabled(true);
      return;
    }
    // criptografa draws a new salt on each call, so the stored text changes even when the same
    // password is chosen again.
    Usuario->USUSENHA = Usuario->UserControl->criptografa(nova);
    // Cleared before Salvar so that it is set when the user is saved; TUserControl::Logar turns
    // away a user whose flag is still on.
    Usuario->USUDeveTrocarSenha = false;
    Usuario->Salvar();
    MostrarMensagem("Senha alterada com sucesso!", "ATENÇÃO", TMsgIcone::Informacao, this);
    btnOK->setEnabled(true);
    accept();
    return;
  } catch (const ExceptionUserControl& e) {
    MostrarMensagem(e.what(), "ATENÇÃO", TMsgIcone::Informacao, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO INESPERADO: \r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  // Reached only after a caught exception, since each path through the try block returns. Without
  // it neither OK nor Enter could submit again.
  btnOK->setEnabled(true);
}

}  // namespace tarvo
