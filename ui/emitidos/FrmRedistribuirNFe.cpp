/*
 * Builds two small dialogs that hold no logic of their own: one asks how a note is to be mailed
 * again, the other displays a key and protocols. The caller exchanges data with them through their
 * public widgets, and for the first also through Comando. The widgets belong to their window
 * through Qt's parent ownership.
 */
#include "ui/emitidos/FrmRedistribuirNFe.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo {

TfRedistribuirNFe::TfRedistribuirNFe(const QString& pEmail, QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Redistribuir Nota Fiscal Eletrônica"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Email de Distribuição:"), this));
  // The text is not checked here, since an empty field is a valid choice.
  edEmail = new QLineEdit(pEmail, this);
  layout->addWidget(edEmail);
  layout->addWidget(new QLabel(QStringLiteral("Deixe em branco p/ reenviar a todos os destinatários desta nota"), this));
  cbComDanfe = new QCheckBox(QStringLiteral("Com Danfe"), this);
  layout->addWidget(cbComDanfe);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnCancela = new QPushButton(QStringLiteral("Cancela"), this);
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancela);
  layout->addLayout(botoes);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // Set before accept, which ends the modal loop; Cancela and closing the window leave the
    // initial "CANCELAR".
    Comando = QStringLiteral("OK");
    accept();
  });
  connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
}

TfRedistribuirNFe::~TfRedistribuirNFe() = default;

// The fields start empty and are for the caller to fill; being read only rather than disabled,
// they still let the user select and copy the text.
TfChaveAcesso::TfChaveAcesso(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Chave de Acesso e Protocolos"));
  auto* layout = new QVBoxLayout(this);
  auto* campos = new QFormLayout;
  edChave = new QLineEdit(this);
  edAutor = new QLineEdit(this);
  edCan = new QLineEdit(this);
  for (QLineEdit* e : {edChave, edAutor, edCan}) e->setReadOnly(true);
  edChave->setMinimumWidth(380);
  campos->addRow(QStringLiteral("Chave de Acesso"), edChave);
  campos->addRow(QStringLiteral("Protocolo Autorização"), edAutor);
  campos->addRow(QStringLiteral("Protocolo Cancelamento"), edCan);
  layout->addLayout(campos);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  layout->addWidget(btnFechar, 0, Qt::AlignRight);
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TfChaveAcesso::~TfChaveAcesso() = default;

}  // namespace tarvo
