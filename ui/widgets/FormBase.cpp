#include "ui/widgets/FormBase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tarvo {

TFormBase::TFormBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) { setModal(true); }

TFormBase::~TFormBase() = default;

void TFormBase::CaixaAlta(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
    const QString alto = texto.toUpper();
    if (alto == texto) return;
    const int pos = edit->cursorPosition();
    edit->setText(alto);
    edit->setCursorPosition(pos);
  });
}

void TFormBase::Mascarar(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void TFormBase::CentrarNaTela() {
  if (QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
    QRect area = tela->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

bool TFormBase::TratarEnter(QWidget*) { return false; }

void TFormBase::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
    if (!TratarEnter(focusWidget())) focusNextChild();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormBase::showEvent(QShowEvent* e) {
  // Enter belongs to the window, not to whichever button has the focus.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  CentrarNaTela();
  QDialog::showEvent(e);
}

}  // namespace tarvo
