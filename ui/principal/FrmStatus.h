#pragma once

#include <QWidget>

class QLabel;

namespace tarvo {

// The small non-modal window that says which web-service call is running.
class TfrmStatus : public QWidget {
  Q_OBJECT
public:
  explicit TfrmStatus(QWidget* parent = nullptr);
  ~TfrmStatus() override;
  QLabel* lblStatus;
};

// Created on first use and kept until ExcluirJanelaStatus (the program's end).
extern TfrmStatus* frmStatus;

// Makes this window the one the core's MostrarJanelaStatus and OcultarJanelaStatus show and
// hide.
void InstalarJanelaStatus();
void ExcluirJanelaStatus();

}  // namespace tarvo
