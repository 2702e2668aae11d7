/*
 * Builds the about box, with the product name in larger bold type and the version read from
 * Sistema, and lets a window be dragged by one of its widgets by handing the move to the window
 * system.
 */
#include "ui/principal/Sobre.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"

namespace tarvo {

TfSobre::TfSobre(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Sobre");
  auto* layout = new QVBoxLayout(this);
  auto* produto = new QLabel("Tarvo", this);
  QFont f = produto->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  produto->setFont(f);
  lbVersao = new QLabel(ParaQString(Sistema.Versao), this);
  auto* descricao = new QLabel(
      "Sistema emissor de nota fiscal eletrônica.\nEm caso de dúvida, procure o suporte técnico da sua revenda.", this);
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(produto);
  layout->addWidget(lbVersao);
  layout->addWidget(descricao);
  layout->addWidget(botoes);
}

TfSobre::~TfSobre() = default;

iMoverFormulario::~iMoverFormulario() = default;
TMoverFormulario::~TMoverFormulario() = default;

std::unique_ptr<iMoverFormulario> TMoverFormulario::New() { return std::make_unique<TMoverFormulario>(); }

// Any child widget will do, since the move applies to its top-level window. A null widget, or a
// window with no native handle yet because it was not shown, is ignored.
void TMoverFormulario::MoverFormulario(QWidget* formulario) {
  if (!formulario) return;
  if (QWindow* janela = formulario->window()->windowHandle()) janela->startSystemMove();
}

}  // namespace tarvo
