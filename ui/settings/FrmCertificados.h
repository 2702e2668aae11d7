#pragma once

#include <string>

#include "dfe/base/DateTime.h"
#include "ui/widgets/FormBase.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

class TDadosCertificado;

// The warning a certificate out of its validity gets at import, at that moment: expired, or not
// valid yet; empty while it is valid.
std::string AvisoValidadeCertificado(const TDadosCertificado& dados, TDateTime agora);

// The certificate store's window: lists the imported certificates, imports a PKCS#12 file
// with its password and lets the user choose one. The choice is the certificate's serial
// number and expiry; the file and its password stay in the store.
class TfCertificados : public TFormBase {
  Q_OBJECT

public:
  // An empty folder is the store's default.
  explicit TfCertificados(const std::string& pasta, QWidget* parent = nullptr);
  ~TfCertificados() override;

  void Listar();
  // Imports the file of edtArquivo with the password of edtSenha; false (after the box naming
  // the field) when the file cannot be read or does not open with the password. A certificate
  // out of its validity is imported all the same, with a box that says so.
  bool Importar();
  // Takes the current row as the choice and closes.
  void Selecionar();

  std::string NumeroSerie;
  TDateTime Vencimento = 0;

  QTableWidget* grdCertificados;
  QLineEdit* edtArquivo;
  QLineEdit* edtSenha;
  QPushButton* btnImportar;
  QPushButton* btnSelecionar;

private:
  std::string FPasta;
};

}  // namespace tarvo
