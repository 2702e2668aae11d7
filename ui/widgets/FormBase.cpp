/*
 * Gives modal dialogs common key handling, centring and edit helpers. Key presses reach
 * eventFilter, which offers them to TeclaPrevia, and that passes Enter to TratarEnter; derived
 * windows override either one.
 */
#include "ui/widgets/FormBase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tarvo {

TFormBase::TFormBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setModal(true);
  installEventFilter(this);
}

TFormBase::~TFormBase() = default;

void TFormBase::CaixaAlta(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
    const QString alto = texto.toUpper();
    if (alto == texto) return;
    const int pos = edit->cursorPosition();
    // setText does not emit textEdited, so this does not recurse, but it moves the cursor to the
    // end.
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
    // A 600x400 window on a 1920x1040 area starting at (0,0) goes to (659,319).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

bool TFormBase::TratarEnter(QWidget*) { return false; }

bool TFormBase::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
    // The key is consumed either way; TratarEnter only decides whether the focus moves.
    if (!TratarEnter(alvo)) focusNextChild();
    return true;
  }
  return false;
}

bool TFormBase::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress && obj->isWidgetType()) {
    auto* w = static_cast<QWidget*>(obj);
    // Keys of a window opened from this one belong to that window.
    if (w->window() == this && TeclaPrevia(w, static_cast<QKeyEvent*>(e))) return true;
  }
  return QDialog::eventFilter(obj, e);
}

void TFormBase::showEvent(QShowEvent* e) {
  // Done at show time because derived constructors add their controls after the base constructor
  // has run. Controls created later are not filtered until the next show.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->window() != this) continue;
    w->installEventFilter(this);
    // Enter belongs to the window, not to whichever button has the focus.
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      b->setAutoDefault(false);
      b->setDefault(false);
    }
  }
  CentrarNaTela();
  QDialog::showEvent(e);
}

}  // namespace tarvo
