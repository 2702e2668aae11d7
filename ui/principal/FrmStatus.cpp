/*
 * Supplies the core's status hooks with a small always-on-top window, built at the first message
 * and reused afterwards. The global frmStatus holds that instance and the destructor resets it, so
 * a message that comes after a deletion builds a new window.
 */
#include "ui/principal/FrmStatus.h"

#include <QLabel>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "core/base/JanelaStatus.h"
#include "core/base/QtTexto.h"

namespace tarvo {

TfrmStatus* frmStatus = nullptr;

TfrmStatus::TfrmStatus(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("frmStatus");
  setWindowTitle("Status");
  auto* layout = new QVBoxLayout(this);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblStatus);
  resize(320, 80);
}

TfrmStatus::~TfrmStatus() {
  if (frmStatus == this) frmStatus = nullptr;
}

void InstalarJanelaStatus() {
  TTratadorJanelaStatus janela;
  janela.Mostrar = [](const std::string& texto) {
    if (!frmStatus) frmStatus = new TfrmStatus();
    frmStatus->lblStatus->setText(ParaQString(texto));
    frmStatus->show();
    frmStatus->raise();
  };
  janela.Ocultar = [] {
    if (frmStatus) frmStatus->hide();
  };
  DefinirJanelaStatus(std::move(janela));
}

// Deleting a null pointer does nothing, so no message need ever have been shown.
void ExcluirJanelaStatus() { delete frmStatus; }

}  // namespace tarvo
