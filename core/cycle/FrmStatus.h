#pragma once

#include <QWidget>
#include <string>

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

// Shows the window with the text, in front.
void MostrarJanelaStatus(const std::string& texto);
// Hides it, when it exists.
void OcultarJanelaStatus();
void ExcluirJanelaStatus();

}  // namespace tarvo
