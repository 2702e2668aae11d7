/*
 * Declares the form that lists users and edits one on a second page of the same QStackedWidget.
 * The public actions are run by the buttons, some also by keys through TeclaPrevia. Usuario holds
 * the record under edit and FPerfis the working copies of its profiles, which reach Usuario only
 * in Salvar.
 */
#pragma once

#include <memory>
#include <vector>

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace tarvo {

class TPerfil;
class TUserControl;
class TUsuario;

// "Cadastro de Usuários": the list of users and the detail page of one.
class TfrmCadUsuario : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmCadUsuario(TUserControl* uc, QWidget* parent = nullptr);
  ~TfrmCadUsuario() override;

  // Raw pointer that this class never deletes and uses without a null test, so it must be valid
  // and outlive the form.
  TUserControl* UserControl;
  std::unique_ptr<TUsuario> Usuario;  // the user of the detail page, while it is open

  QStackedWidget* paginas;
  QWidget* pgLista;
  QWidget* pgDetalhe;
  // list page
  QLineEdit* edFiltroNome;
  QLineEdit* edFiltroLogin;
  QPushButton* btnConsultar;
  QTableWidget* gridUsuarios;
  QPushButton* btnIncluir;
  QPushButton* btnAlterar;
  QPushButton* btnExcluir;
  QPushButton* btnSenha;
  QPushButton* btnSenhaPadrao;
  // detail page
  QTabWidget* abas;
  QLineEdit* edNome;
  QLineEdit* edLogin;
  QLineEdit* edSenha1;
  QLineEdit* edSenha2;
  QComboBox* cbInativo;
  QCheckBox* chkDeveTrocarSenha;
  QListWidget* lbPerfis;
  QPushButton* btnAddPerfil;
  QPushButton* btnRemPerfil;
  QTableWidget* gridFuncoes;
  QPushButton* btnAddFuncao;
  QPushButton* btnRemFuncao;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  void Consultar();
  void Incluir();
  void Alterar();
  void Excluir();
  void Senha();
  void SenhaPadrao();
  void AdicionarPerfil();
  void RemoverPerfil();
  void AdicionarFuncao();
  void RemoverFuncao();
  void Salvar();
  void Cancelar();

  void reject() override;

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;

private:
  int CodigoSelecionado() const;
  // Call only with Usuario set, and set chkDeveTrocarSenha afterwards, as it is not filled here.
  void PreencherDetalhe();
  bool PermiteNoDetalhe(int codigo);

  std::vector<std::unique_ptr<TPerfil>> FPerfis;  // one per entry of lbPerfis
};

}  // namespace tarvo
