/*
 * Keeps one shared status window behind three functions: built for the first text shown, reused
 * for later ones, hidden between them and deleted on request.
 */
#include "core/cycle/FrmStatus.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/startup/QtTexto.h"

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
  // Clearing the global when it points here makes a later MostrarJanelaStatus build a new window
  // instead of using a deleted one.
  if (frmStatus == this) frmStatus = nullptr;
}

void MostrarJanelaStatus(const std::string& texto) {
  if (!frmStatus) frmStatus = new TfrmStatus();
  frmStatus->lblStatus->setText(ParaQString(texto));
  frmStatus->show();
  frmStatus->raise();
}

void OcultarJanelaStatus() {
  if (frmStatus) frmStatus->hide();
}

void ExcluirJanelaStatus() { delete frmStatus; }

}  // namespace tarvo
