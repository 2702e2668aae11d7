#pragma once

#include <QString>

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tarvo {

// "Redistribuir Nota Fiscal Eletrônica": the address a note is mailed to again (empty: every
// address it went to) and whether the DANFE goes with it. Comando is "OK" after OK, else
// "CANCELAR".
class TfRedistribuirNFe : public TFormBase {
  Q_OBJECT

public:
  explicit TfRedistribuirNFe(const QString& pEmail, QWidget* parent = nullptr);
  ~TfRedistribuirNFe() override;

  QString Comando = QStringLiteral("CANCELAR");
  QLineEdit* edEmail;
  QCheckBox* cbComDanfe;
  QPushButton *btnOK, *btnCancela;
};

// "Chave de Acesso e Protocolos": a note's key and its two protocols, read only.
class TfChaveAcesso : public TFormBase {
  Q_OBJECT

public:
  explicit TfChaveAcesso(QWidget* parent = nullptr);
  ~TfChaveAcesso() override;

  QLineEdit *edChave, *edAutor, *edCan;
  QPushButton* btnFechar;
};

}  // namespace tarvo
