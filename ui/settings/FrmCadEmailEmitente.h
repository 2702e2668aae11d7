#pragma once

#include <string>

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tarvo {

class TRowSet;

// "Emails para Emissão": the issuer's sending accounts (EMITENTE_EMAIL), among which the mail
// routines rotate, deactivated ones included. A list page and a detail page; the password is
// stored only in the protected form.
class TfCadEmailEmitente : public TFormBase {
  Q_OBJECT

public:
  explicit TfCadEmailEmitente(QWidget* parent = nullptr);
  ~TfCadEmailEmitente() override;

  void Incluir();
  void Alterar();
  void Cancelar();
  // Posts and applies the row in the global transaction; false (after the box) on a refusal.
  bool Salvar();
  void Excluir();
  // Sends a test mail with the account of the detail page.
  void Testar();

  // The error box text of a failed test, after the connection errors' numbers.
  static std::string TextoErroTeste(const std::string& mensagem, const std::string& smtp);

  QStackedWidget* pgcEmails;
  QTableWidget* grdEmails;
  QPushButton *btnIncluir, *btnAlterar, *btnExcluir, *btnFechar;
  QLineEdit *edtExibicao, *edtSmtp, *edtPorta, *edtUsuario, *edtSenha, *edtMaximo;
  QCheckBox *ckbSSL, *ckbDesativado;
  QComboBox *cbTSL, *cbSSLVersao;
  QPushButton *btnCancelar, *btnSalvar, *btnTestar;

private:
  void Abrir();
  void MostrarLista();
  void MostrarDetalhe();
  void PreencherDetalhe();
  void GravarDetalhe();
  std::string Recusa() const;
  TRowSet& Contas() const;
};

}  // namespace tarvo
