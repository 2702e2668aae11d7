/*
 * Asks twice for a new password for the given user and stores it through that TUsuario. Confirmar
 * compares the two entries, encrypts the trimmed text and saves; the dialog is accepted only when
 * the save did not throw. The caller keeps ownership of the TUsuario, which must outlive the
 * dialog.
 */
#include "ui/usercontrol/FrmRedefinirSenha.h"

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

TfrmRedefinirSenha::TfrmRedefinirSenha(TUsuario* usuario, QWidget* parent) : TFormBase(parent), Usuario(usuario) {
  setObjectName(QStringLiteral("frmRedefinirSenha"));
  setWindowTitle(QStringLiteral("Definição de Senha"));

  // The name is read once, at construction, so the user must be loaded before the dialog is
  // created.
  lblUsuario = new QLabel(QStringLiteral("Informe a nova senha para o usuáro ") +
                              QString::fromStdString(usuario->USUNOME) + QStringLiteral("."),
                          this);
  edSenha1 = new QLineEdit(this);
  edSenha1->setObjectName(QStringLiteral("edSenha1"));
  edSenha2 = new QLineEdit(this);
  edSenha2->setObjectName(QStringLiteral("edSenha2"));
  Mascarar(edSenha1);
  Mascarar(edSenha2);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Nova Senha:"), edSenha1);
  campos->addRow(QStringLiteral("Confirmar senha:"), edSenha2);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(lblUsuario);
  raiz->addLayout(campos);
  raiz->addLayout(botoes);

  connect(btnOK, &QPushButton::clicked, this, &TfrmRedefinirSenha::Confirmar);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

TfrmRedefinirSenha::~TfrmRedefinirSenha() = default;

// Empties the edits each time the dialog is shown, so a reused instance does not bring back an
// earlier password.
void TfrmRedefinirSenha::showEvent(QShowEvent* e) {
  TFormBase::showEvent(e);
  edSenha1->clear();
  edSenha2->clear();
  edSenha1->setFocus();
}

// Leaves the button disabled while it works. Each way out, mismatch, success and error, enables it
// again; without that the dialog could not be confirmed a second time.
void TfrmRedefinirSenha::Confirmar() {
  btnOK->setEnabled(false);
  // Compares the raw text, so a trailing blank in one entry alone is a mismatch even though
  // trimming would remove it.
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
  try {
    // Trimmed as the login trims what is typed.
    Usuario->USUSENHA = Usuario->UserControl->criptografa(Trim(edSenha1->text().toStdString()));
    Usuario->Salvar();
    btnOK->setEnabled(true);
    accept();
    return;
  } catch (const std::exception& e) {
    // The dialog stays open with both entries intact, so the same password can be tried again.
    MostrarMensagem(std::string("ERRO AO ALTERAR A SENHA:\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  btnOK->setEnabled(true);
}

}  // namespace tarvo
