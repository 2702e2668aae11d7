#pragma once

#include <QDialog>

class QLabel;

namespace tarvo {

// The about box.
class TfSobre : public QDialog {
  Q_OBJECT

public:
  explicit TfSobre(QWidget* parent = nullptr);
  ~TfSobre() override;
  QLabel* lbVersao = nullptr;
};

// Drags a borderless window by its title panel: called from the panel's mouse press.
class iMoverFormulario {
public:
  virtual ~iMoverFormulario();
  virtual void MoverFormulario(QWidget* formulario) = 0;
};

class TMoverFormulario : public iMoverFormulario {
public:
  static std::unique_ptr<iMoverFormulario> New();
  ~TMoverFormulario() override;
  void MoverFormulario(QWidget* formulario) override;
};

}  // namespace tarvo
