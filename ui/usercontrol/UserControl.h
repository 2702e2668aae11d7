#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Exceptions.h"

class QSqlDatabase;
class QSqlQuery;
class QWidget;

namespace tarvo {

class TUsuario;
class TDMBusca;
struct TUCTabela;

// A notice meant for the user (the dialogs show it in an information box, not as an error).
class ExceptionUserControl : public EZUReException {
public:
  explicit ExceptionUserControl(const std::string& msg) : EZUReException(msg) {}
  ~ExceptionUserControl() override;
};

// A statement of the user control that the database refused; the message is the database's text.
class EUserControlSQL : public EZUReException {
public:
  EUserControlSQL(const std::string& msg, std::string codigoNativo)
      : EZUReException(msg), FCodigoNativo(std::move(codigoNativo)) {}
  ~EUserControlSQL() override;
  const std::string& CodigoNativo() const { return FCodigoNativo; }

private:
  std::string FCodigoNativo;
};

// A bound value of a statement: the placeholder (":USUCOD") and its value. An invalid
// QVariant binds NULL.
struct TParametroSQL {
  QString Nome;
  QVariant Valor;
};
using TParametrosSQL = std::vector<TParametroSQL>;

// Users, profiles and rights: the login, the rights check and the registers. Every statement
// runs on the user-control connection named at construction (the connection must be open and
// stay registered while the control lives) and takes its values as bound parameters.
class TUserControl {
public:
  using TEvento = std::function<void(TUserControl& sender)>;

  // Factory value of the default password setting: the first administrator gets it, and so
  // does a user reset to the default; both must change it at their next login.
  static constexpr const char* SenhaPadraoDefault = "123456";

  explicit TUserControl(QString nomeConexao);
  ~TUserControl();
  TUserControl(const TUserControl&) = delete;
  TUserControl& operator=(const TUserControl&) = delete;

  const QString& NomeConexao() const;
  QSqlDatabase Conexao() const;

  // Kept for the settings of older installations; the stored form of a password is salted
  // per user and depends on no shared key.
  std::uint16_t ChaveCriptografica() const;
  void SetChaveCriptografica(std::uint16_t chave);
  const std::string& SenhaPadrao() const;
  void SetSenhaPadrao(std::string senha);
  // Work factor of new stored passwords (see TUCSenha); existing ones keep their own.
  int CustoSenha() const;
  void SetCustoSenha(int custo);

  // The logged-in user; nullptr before the login sequence, code 0 while nobody is logged in.
  TUsuario* UsuarioAtivo() const;

  // Called around the writing operations and the rights check. The control runs its own
  // transactions; these only notify.
  TEvento OnIniciaTransacao;
  TEvento OnCommitTransacao;
  TEvento OnRollbackTransacao;
  // Called with the text of each statement before it runs; a throw fails the statement
  // (fault injection in tests).
  std::function<void(const QString& sql)> OnAntesDeExecutar;

  // Whether the active user holds the right, directly or through one of the user's profiles.
  // Refused with mostrarMensagem: shows the refusal box.
  bool Permite(int codigo, bool mostrarMensagem);
  // The login sequence of the main window: tables, active user, login dialog. True when a
  // user logged in; false ends the program.
  bool ShowFormlogin(QWidget* parent = nullptr);
  void ShowCadUsuario(QWidget* parent = nullptr);
  void ShowCadPerfil(QWidget* parent = nullptr);
  // Login without the dialog; a user who must change the password is not let in this way.
  // Refused and not silent: falls back to the login sequence.
  bool Logar(const std::string& login, const std::string& senha, bool silencioso, QWidget* parent = nullptr);

  // A new stored form of the password text (fresh salt each time).
  std::string criptografa(const std::string& texto) const;
  // Whether the text is the password of the stored form.
  bool ConfereSenha(const std::string& texto, const std::string& armazenada) const;

  // Makes sure every user-control table and its default rows exist, offering to create what
  // is missing. False when the user refused: the application must end.
  bool ExisteTabelas(QWidget* parent = nullptr);
  // Creates every user-control table that is missing and completes the default rows, asking
  // nothing: for a database the program has just made.
  void CriarTabelas();
  // Probes one of the program's own tables; a refusal shows the database's text when asked.
  bool ExisteTabela(const QString& tabela, bool mostrarErro = true);
  // Runs a statement that returns no rows; the number of rows it touched.
  int ExecutarSQL(const QString& sql, const TParametrosSQL& parametros = {});
  // Opens a query, positioned before its first row.
  QSqlQuery AbrirSQL(const QString& sql, const TParametrosSQL& parametros = {});
  // The next free code of a numbered key (UCUSUARIO.USUCOD, UCPERFIL.PERCOD, names in any
  // case). Runs on a connection of its own and commits at once, so a caller's transaction
  // never holds the sequence row; a code once handed out is never handed out again.
  int ProximoValorControle(const QString& tabela, const QString& campo);

  // The quick searches of users and profiles, created at first use.
  TDMBusca& DMBusca();

  // Makes the user the active one (the login sequence and Logar).
  void DefinirUsuarioAtivo(std::unique_ptr<TUsuario> usuario);
  // Calls the hook when one is assigned.
  void Notificar(const TEvento& evento);

private:
  friend class TUCTransacao;
  void CriarTabelas(const std::vector<const TUCTabela*>& faltam);
  void CompletarDadosPadrao();
  void ConcederFuncoesNovasAoAdministrador();

  struct Impl;
  std::unique_ptr<Impl> d;
};

// A new database file made from the schema (CriarBancoDeDados) that also holds the user-control
// tables with their default rows, so that the first start goes straight to the login. After any
// failure the half-made file is removed and the error is raised.
void CriarBancoComControleUsuario(const std::string& arquivo, const std::string& usuario, const std::string& senha,
                                  int custoSenha);

// The transaction of the user-control connection: begins it, or joins the one already
// running; rolls back when destroyed before Commit (an exception passing through).
class TUCTransacao {
public:
  explicit TUCTransacao(TUserControl& uc);
  ~TUCTransacao();
  TUCTransacao(const TUCTransacao&) = delete;
  TUCTransacao& operator=(const TUCTransacao&) = delete;
  void Commit();

private:
  TUserControl& FUC;
  bool FFeita = false;
};

}  // namespace tarvo
