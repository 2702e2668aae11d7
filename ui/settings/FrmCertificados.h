#pragma once

#include <optional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/ssl/DispositivoPKCS11.h"
#include "ui/widgets/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

// The certificate store's window: lists the imported certificates and those of every token or
// smart card present (A3), marking which are on a device, imports a PKCS#12 file with its
// password and lets the user choose one. The choice is the certificate's serial number and
// expiry; a file and its password stay in the store, a device's key on the device.
class TfCertificados : public TFormBase {
  Q_OBJECT

public:
  // An empty folder is the store's default; the devices are those the origin names (by default
  // every token of the modules p11-kit lists).
  explicit TfCertificados(const std::string& pasta, TOrigemPKCS11 origem = {}, QWidget* parent = nullptr);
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

  // The columns of the list.
  enum TColuna { ccNumeroSerie, ccRazaoSocial, ccCNPJ, ccEmissor, ccVencimento, ccDispositivo, ccQuantidade };

  QTableWidget* grdCertificados;
  QLabel* lblDispositivos;  // why the devices could not be listed; hidden when they were
  QLineEdit* edtArquivo;
  QLineEdit* edtSenha;
  QPushButton* btnImportar;
  QPushButton* btnSelecionar;

private:
  std::string FPasta;
  TOrigemPKCS11 FOrigem;
};

// The program's PIN dialog for a token (DefinirPedidoPIN): a masked box naming the token and
// the certificate's holder, and the tries left when the token warns of them. Only in the
// windows' thread; elsewhere it asks nothing and gives nothing.
std::optional<std::string> PedirPINDoToken(const TPedidoPIN& pedido);

}  // namespace tarvo
