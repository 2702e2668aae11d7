/*
 * Declares a form that lists profiles and edits one of them on a detail page. Widgets and actions
 * are public, while the selected code, the filling of the detail page and its permission check
 * stay private. Perfil and FMembros own the records behind that page, and FMembros runs parallel
 * to the rows of lbMembros, so code that adds or removes in one has to do the same in the other.
 */
#pragma once

#include <memory>
#include <vector>

#include "ui/widgets/FormBase.h"

class QLabel;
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

// "Cadastro de Perfil": the list of profiles and the detail page of one.
class TfrmCadPerfil : public TFormBase {
  Q_OBJECT

public:
  explicit TfrmCadPerfil(TUserControl* uc, QWidget* parent = nullptr);
  // Has to be defined where TPerfil and TUsuario are complete, since a unique_ptr cannot delete a
  // type that is only forward-declared.
  ~TfrmCadPerfil() override;

  TUserControl* UserControl;
  std::unique_ptr<TPerfil> Perfil;

  QStackedWidget* paginas;
  QWidget* pgLista;
  QWidget* pgDetalhe;
  QLineEdit* edFiltroNome;
  QPushButton* btnConsultar;
  QTableWidget* gridPerfis;
  QPushButton* btnIncluir;
  QPushButton* btnAlterar;
  QPushButton* btnExcluir;
  QLabel* lblCodigo;
  QLineEdit* edNome;
  QLineEdit* edDescricao;
  QTabWidget* abas;
  QListWidget* lbMembros;
  QPushButton* btnAddMembro;
  QPushButton* btnRemMembro;
  QTableWidget* gridFuncoes;
  QPushButton* btnAddFuncao;
  QPushButton* btnRemFuncao;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  void Consultar();
  void Incluir();
  void Alterar();
  void Excluir();
  void AdicionarMembro();
  void RemoverMembro();
  void AdicionarFuncao();
  void RemoverFuncao();
  void Salvar();
  void Cancelar();

  void reject() override;

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;

private:
  int CodigoSelecionado() const;
  void PreencherDetalhe();
  bool PermiteNoDetalhe(int codigo);

  std::vector<std::unique_ptr<TUsuario>> FMembros;  // one per entry of lbMembros
};

}  // namespace tarvo
