#pragma once

#include <string>

#include "dfe/base/ObjectList.h"

class QWidget;

namespace tarvo {

class TUserControl;
class TPerfil;

// One right (função) with its module.
class TFuncao {
public:
  explicit TFuncao(TUserControl* uc) : UserControl(uc) {}
  virtual ~TFuncao();

  int FunCod = 0;
  std::string FunNome;
  int ModCod = 0;
  std::string ModNome;
  TUserControl* UserControl;

  // Loads the right; code 0 or less, or no row, leaves it empty.
  void carregar(int codigo);
  void limpar();
};

// One user with the profiles it belongs to and the rights given to it directly.
class TUsuario {
public:
  explicit TUsuario(TUserControl* uc);
  virtual ~TUsuario();

  int USUCOD = 0;
  std::string USULOGIN;
  std::string USUSENHA;  // stored form, never the password itself
  std::string USUNOME;
  bool USUINATIVO = false;
  bool USUDeveTrocarSenha = false;
  TZUReObjectList<TPerfil> Perfis;            // code, name and description only
  TZUReObjectList<TFuncao> PermissoesAvulsas;
  TUserControl* UserControl;

  // Loads the user, its profiles and its direct rights; no row leaves it empty (code 0).
  void Carregar(int codigo);
  // Writes the user, its memberships and its direct rights in one transaction; raises on
  // failure and then nothing of it is written. A new user (code 0) gets its code first.
  void Salvar();
  // Deletes the user with its memberships and direct rights, in one transaction.
  void Excluir();
  void Limpar();
  // The credential check; shows its boxes unless silent. True makes this the active user.
  bool Logar(const std::string& login, const std::string& senha, bool silencioso, QWidget* parent = nullptr);
  // Gives the user the default password and obliges a change at the next login.
  void zerarSenha();
  void RedefinirSenha(QWidget* parent = nullptr);
  void TrocarSenha(QWidget* parent = nullptr);
  bool ShowFormLogin(QWidget* parent = nullptr);
  // Lets the user pick a user in the quick search and loads the one picked.
  void Buscar(QWidget* parent = nullptr);
};

// One profile with its members and its rights.
class TPerfil {
public:
  explicit TPerfil(TUserControl* uc);
  virtual ~TPerfil();

  int PERCOD = 0;
  std::string PerNome;
  std::string PerDescricao;
  TZUReObjectList<TUsuario> Membros;  // each fully loaded
  TZUReObjectList<TFuncao> Permissoes;
  TUserControl* UserControl;

  void Carregar(int codigo);
  // Code, name and description only.
  void CarregamentoMinimo(int codigo);
  // Writes the profile, its members and its rights in one transaction; a failure is shown
  // in a box and leaves the database as it was.
  void Salvar(QWidget* parent = nullptr);
  // Refused (with a box) while the profile has members.
  void Excluir(QWidget* parent = nullptr);
  void limpar();
  void Buscar(QWidget* parent = nullptr);
};

}  // namespace tarvo
