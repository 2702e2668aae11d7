/*
 * Collects recipients, subject and text for one correction letter and hands them to TEmailCCe. The
 * caller sets the AStr fields after construction, and the first showEvent copies the text and the
 * configured defaults into the edits. Enviar shows the waiting label and passes the edits'
 * contents to PrcEnviaEmailCCe, which adds the letter's keys and the PDF choice. An exception
 * there keeps the window open with what was typed.
 */
#include "ui/cartas/FrmEmailCCe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/EmailCCe.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TFEmailCCe::TFEmailCCe(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FEmailCCe"));
  setWindowTitle(QStringLiteral("E-mail"));
  auto* l = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  EdPara = new QLineEdit(this);
  EdPara->setObjectName(QStringLiteral("EdPara"));
  EdCC = new QLineEdit(this);
  EdCC->setObjectName(QStringLiteral("EdCC"));
  // textEdited comes only from the user's typing, not from setText, so the replacement below does
  // not call this handler again. For the same reason the address filled in by showEvent keeps its
  // case.
  connect(EdCC, &QLineEdit::textEdited, EdCC, [this](const QString& t) {
    const QString baixo = t.toLower();
    if (baixo == t) return;
    // setText moves the cursor to the end. Without restoring it, typing a capital in the middle of
    // an address would throw the user out of place.
    const int pos = EdCC->cursorPosition();
    EdCC->setText(baixo);
    EdCC->setCursorPosition(pos);
  });
  EdRemet = new QLineEdit(this);
  EdRemet->setObjectName(QStringLiteral("EdRemet"));
  EdRemet->setReadOnly(true);
  EdAssunto = new QLineEdit(this);
  EdAssunto->setObjectName(QStringLiteral("EdAssunto"));
  MmMSG = new QPlainTextEdit(this);
  MmMSG->setObjectName(QStringLiteral("MmMSG"));
  MmMSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f->addRow(QStringLiteral("Para: "), EdPara);
  f->addRow(QStringLiteral("CC:"), EdCC);
  f->addRow(QStringLiteral("Remetente: "), EdRemet);
  f->addRow(QStringLiteral("Assunto: "), EdAssunto);
  f->addRow(QStringLiteral("Mensagem:"), MmMSG);
  l->addLayout(f, 1);
  ChkPDF = new QCheckBox(QStringLiteral(" Envia PDF ?"), this);
  ChkPDF->setObjectName(QStringLiteral("ChkPDF"));
  l->addWidget(ChkPDF);
  BtnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
  BtnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
  l->addWidget(BtnEnviar);
  l->addWidget(new QLabel(QStringLiteral("Esc - Para Sair "), this));
  PnlAguarde = new QLabel(QStringLiteral("Aguarde, Enviando E-mail ..."), this);
  PnlAguarde->setObjectName(QStringLiteral("PnlAguarde"));
  PnlAguarde->setAlignment(Qt::AlignCenter);
  PnlAguarde->setFrameShape(QFrame::Panel);
  PnlAguarde->hide();
  l->addWidget(PnlAguarde);
  resize(560, 420);
  connect(BtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
}

TFEmailCCe::~TFEmailCCe() = default;

void TFEmailCCe::showEvent(QShowEvent* e) {
  // The filling waits for the first show because AStrTexto is still empty in the constructor. The
  // flag keeps a later show of the same window from overwriting what the user typed.
  if (!FPreenchida) {
    FPreenchida = true;
    EdRemet->setText(ParaQString(Email.User));
    EdCC->setText(ParaQString(Compacta.EmailContador));
    EdAssunto->setText(ParaQString(AssuntoCCe()));
    MmMSG->setPlainText(ParaQString(AStrTexto));
    ChkPDF->setChecked(Email.EnviarCCePDF);
  }
  TFormBase::showEvent(e);
}

void TFEmailCCe::Enviar() {
  BtnEnviar->setEnabled(false);
  PnlAguarde->show();
  // The send below blocks the event loop, so pending events are handled now to get the label
  // painted. User input is left out, so that no click or key acts in between.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  PrcEnviaEmailCCe(DeQString(MmMSG->toPlainText()), DeQString(EdPara->text()), 0, DeQString(EdCC->text()),
                   DeQString(EdAssunto->text()));
  // Runs after success and failure alike, because PrcEnviaEmailCCe catches standard exceptions
  // itself.
  BtnEnviar->setEnabled(true);
  PnlAguarde->hide();
}

void TFEmailCCe::PrcEnviaEmailCCe(const std::string& mensagem, const std::string& para, TDateTime momento,
                                  const std::string& cc, const std::string& assunto) {
  TEmailCCe email;
  email.AStrSeq = AStrSeq;
  email.AStrNota_ID = AStrNota_ID;
  email.EnviaPDF = ChkPDF->isChecked();
  try {
    email.PrcEnviaEmailCCe(mensagem, para, momento, cc, assunto);
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  // Any call that returns without throwing closes the window.
  accept();
}

}  // namespace tarvo
