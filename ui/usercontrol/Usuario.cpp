/*
 * Loads, edits and deletes users, profiles and rights as in-memory objects, and checks a user's
 * login and password. Each object borrows the TUserControl given to its constructor and sends its
 * statements through it, so the control must outlive the object. Loading fills the fields first
 * and then the lists, which are built from code lists read out of the link tables. Saving works
 * the other way: the main row is updated or inserted, then its link rows are deleted and written
 * again from the lists, inside one TUCTransacao. A caller must therefore have the lists loaded
 * before it saves, since links absent from them are removed.
 */
#include "ui/usercontrol/Usuario.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/base/QtTexto.h"
#include "dfe/base/StrUtils.h"
#include "ui/usercontrol/DMBusca.h"
#include "ui/usercontrol/FrmLogin.h"
#include "ui/usercontrol/FrmRedefinirSenha.h"
#include "ui/usercontrol/FrmTrocarSenha.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/widgets/BuscaRapida.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// A NULL column turns into an empty string, so callers can't tell the two apart.
std::string Str(const QVariant& v) { return v.toString().toStdString(); }
// Trimmed, so a padded "S " still reads as true; NULL, an empty text and a lowercase "s" all read
// as false.
bool SimNao(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S"); }
// The inverse of SimNao: flags are stored as the letters S and N.
QVariant SN(bool b) { return QString::fromLatin1(b ? "S" : "N"); }

// Reads the first column of every row into memory. The loops that use it run further queries in
// their bodies, and this way the outer result has been read to its end before the first of them
// starts.
std::vector<int> Codigos(QSqlQuery q) {
  std::vector<int> r;
  while (q.next()) r.push_back(q.value(0).toInt());
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TFuncao

TFuncao::~TFuncao() = default;

// UserControl is left alone, so the object can be loaded again afterwards.
void TFuncao::limpar() {
  FunCod = 0;
  FunNome.clear();
  ModCod = 0;
  ModNome.clear();
}

// Clearing first means a failed lookup leaves FunCod at 0 rather than the previous right's data.
// The inner join also requires the module row: a right whose MODCOD has no match in UCMODULO
// counts as not found.
void TFuncao::carregar(int codigo) {
  limpar();
  if (codigo <= 0) return;
  QSqlQuery q = UserControl->AbrirSQL(
      QStringLiteral("SELECT F.FUNCOD, F.FUNNOME, F.MODCOD, M.MODNOME FROM UCFUNCOES F "
                     "JOIN UCMODULO M ON M.MODCOD = F.MODCOD WHERE F.FUNCOD = :FUNCOD"),
      {{":FUNCOD", codigo}});
  if (!q.next()) return;
  FunCod = q.value(0).toInt();
  FunNome = Str(q.value(1));
  ModCod = q.value(2).toInt();
  ModNome = Str(q.value(3));
}

// ---------------------------------------------------------------------------------------
// TUsuario

TUsuario::TUsuario(TUserControl* uc) : UserControl(uc) {}
// Defined here because the header declares TUsuario while TPerfil is only forward-declared;
// destroying the Perfis list needs the complete type.
TUsuario::~TUsuario() = default;

void TUsuario::Limpar() {
  USUCOD = 0;
  USULOGIN.clear();
  USUSENHA.clear();
  USUNOME.clear();
  USUINATIVO = false;
  USUDeveTrocarSenha = false;
  Perfis.Clear();
  PermissoesAvulsas.Clear();
}

// Replaces the whole object: fields first, then both lists. The inner block ends the user query
// before the list queries begin.
void TUsuario::Carregar(int codigo) {
  {
    QSqlQuery q = UserControl->AbrirSQL(
        QStringLiteral("SELECT USUCOD, USULOGIN, USUSENHA, USUNOME, USUINATIVO, USUDEVETROCARSENHA "
                       "FROM UCUSUARIO WHERE USUCOD = :USUCOD"),
        {{":USUCOD", codigo}});
    if (q.next()) {
      USUCOD = q.value(0).toInt();
      USULOGIN = Str(q.value(1));
      USUSENHA = Str(q.value(2));
      USUNOME = Str(q.value(3));
      USUINATIVO = SimNao(q.value(4));
      USUDeveTrocarSenha = SimNao(q.value(5));
    } else {
      USUCOD = 0;
      USULOGIN.clear();
      USUSENHA.clear();
      USUNOME.clear();
      USUINATIVO = false;
      USUDeveTrocarSenha = false;
    }
  }

  // Each profile gets only its own columns. A full TPerfil::Carregar loads every member through
  // this method, so user 5 in profile 2 would load profile 2, which would load user 5 again,
  // without end.
  Perfis.Clear();
  for (int percod : Codigos(UserControl->AbrirSQL(
           QStringLiteral("SELECT PERCOD FROM UCPERFIL_USUARIO WHERE USUCOD = :USUCOD ORDER BY PERCOD"),
           {{":USUCOD", codigo}}))) {
    auto p = std::make_unique<TPerfil>(UserControl);
    p->CarregamentoMinimo(percod);
    Perfis.Add(std::move(p));
  }

  // Filtered by the USUCOD just loaded, not by the argument, so a code that was not found searches
  // with 0.
  PermissoesAvulsas.Clear();
  for (int funcod : Codigos(UserControl->AbrirSQL(
           QStringLiteral("SELECT FUNCOD FROM UCPERMISSOES_USUARIO WHERE USUCOD = :USUCOD ORDER BY FUNCOD"),
           {{":USUCOD", USUCOD}}))) {
    auto f = std::make_unique<TFuncao>(UserControl);
    f->carregar(funcod);
    PermissoesAvulsas.Add(std::move(f));
  }
}

void TUsuario::Salvar() {
  TUCTransacao tr(*UserControl);
  {
    // The user's own row is excluded, so user 5 can be saved with an unchanged login. A new user
    // has code 0 and is compared with every row. The check sits before the try block so that the
    // ExceptionUserControl reaches the caller with its type and text intact.
    QSqlQuery q = UserControl->AbrirSQL(
        QStringLiteral("SELECT COUNT(*) FROM UCUSUARIO WHERE USULOGIN = :LOGIN AND USUCOD <> :USUCOD"),
        {{":LOGIN", ParaQString(USULOGIN)}, {":USUCOD", USUCOD}});
    if (q.next() && q.value(0).toInt() > 0) throw ExceptionUserControl("Já existe um usuário com este login!");
  }

  // A code drawn here is kept when the writes fail: the sequence has moved past it, so it is
  // no one else's, and saving again reuses it.
  if (USUCOD <= 0) USUCOD = UserControl->ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD"));

  try {
    // One parameter set serves both statements below; the UPDATE and the INSERT each use all six
    // placeholders, so a new column must be added to both and here.
    TParametrosSQL campos{{":USUCOD", USUCOD},           {":NOME", ParaQString(USUNOME)},
                          {":SENHA", ParaQString(USUSENHA)},    {":LOGIN", ParaQString(USULOGIN)},
                          {":INATIVO", SN(USUINATIVO)},  {":TROCAR", SN(USUDeveTrocarSenha)}};
    // The table is asked because a positive USUCOD doesn't prove that a row exists: the code may
    // have just been drawn, or kept from an earlier save that failed.
    int existe = 0;
    {
      QSqlQuery q = UserControl->AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCUSUARIO WHERE USUCOD = :USUCOD"),
                                          {{":USUCOD", USUCOD}});
      existe = q.next() ? q.value(0).toInt() : 0;
    }
    if (existe)
      UserControl->ExecutarSQL(QStringLiteral("UPDATE UCUSUARIO SET USUNOME = :NOME, USUSENHA = :SENHA, USULOGIN = :LOGIN, "
                                              "USUINATIVO = :INATIVO, USUDEVETROCARSENHA = :TROCAR WHERE USUCOD = :USUCOD"),
                               campos);
    else
      UserControl->ExecutarSQL(QStringLiteral("INSERT INTO UCUSUARIO (USUCOD, USUNOME, USUSENHA, USULOGIN, USUINATIVO, "
                                              "USUDEVETROCARSENHA) VALUES (:USUCOD, :NOME, :SENHA, :LOGIN, :INATIVO, :TROCAR)"),
                               campos);

    // Memberships are replaced as a set: with profiles 1 and 2 stored and 2 and 3 in Perfis, both
    // old rows go and 2 and 3 are inserted. An empty list removes every membership.
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERFIL_USUARIO WHERE USUCOD = :USUCOD"), {{":USUCOD", USUCOD}});
    for (const auto& p : Perfis)
      UserControl->ExecutarSQL(QStringLiteral("INSERT INTO UCPERFIL_USUARIO (PERCOD, USUCOD) VALUES (:PERCOD, :USUCOD)"),
                               {{":PERCOD", p->PERCOD}, {":USUCOD", USUCOD}});

    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_USUARIO WHERE USUCOD = :USUCOD"),
                             {{":USUCOD", USUCOD}});
    for (const auto& f : PermissoesAvulsas)
      UserControl->ExecutarSQL(QStringLiteral("INSERT INTO UCPERMISSOES_USUARIO (USUCOD, FUNCOD) VALUES (:USUCOD, :FUNCOD)"),
                               {{":USUCOD", USUCOD}, {":FUNCOD", f->FunCod}});
    // Must stay the last step: if anything above throws, tr is destroyed uncommitted and the row
    // and its links roll back together.
    tr.Commit();
  } catch (const std::exception& e) {
    // Rethrown as the base type, so callers get the database's text but not the type or native
    // code of an EUserControlSQL.
    throw EZUReException(std::string("ERRO: \r") + e.what());
  }
}

// Link rows go before the user row, so none is left pointing to a deleted user. The transaction
// lives inside the try block, so on failure it is already rolled back when the handler raises the
// new error. The object itself keeps its fields after a successful delete.
void TUsuario::Excluir() {
  if (USUCOD <= 0) return;
  try {
    TUCTransacao tr(*UserControl);
    const TParametrosSQL p{{":USUCOD", USUCOD}};
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_USUARIO WHERE USUCOD = :USUCOD"), p);
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERFIL_USUARIO WHERE USUCOD = :USUCOD"), p);
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCUSUARIO WHERE USUCOD = :USUCOD"), p);
    tr.Commit();
  } catch (const std::exception& e) {
    throw EZUReException(std::string("Error ao excluir usuário! ") + e.what());
  }
}

// Both texts are trimmed first, so " ana " logs in as "ana" and a text of blanks counts as empty.
// In silent mode the return value is the only sign of a refusal. USUDeveTrocarSenha is loaded but
// not examined here, so a caller that must enforce the change has to read it after a true result.
bool TUsuario::Logar(const std::string& login, const std::string& senha, bool silencioso, QWidget* parent) {
  auto aviso = [&](const std::string& texto) {
    if (!silencioso) MostrarMensagem(texto, "ATENÇÃO", TMsgIcone::Informacao, parent);
  };
  const std::string l = Trim(login);
  const std::string s = Trim(senha);
  if (l.empty()) {
    aviso("Informe o usuario!");
    return false;
  }
  if (s.empty()) {
    aviso("Informe a senha!");
    return false;
  }

  // Each stored form has its own salt, so the row is found by login and the typed password
  // is verified against every row of that login.
  int codigo = 0;
  {
    QSqlQuery q = UserControl->AbrirSQL(
        QStringLiteral("SELECT USUCOD, USUSENHA FROM UCUSUARIO WHERE USULOGIN = :LOGIN ORDER BY USUCOD"),
        {{":LOGIN", ParaQString(l)}});
    bool algum = false;
    // Several rows may share a login; the first one in USUCOD order whose password matches wins.
    while (q.next()) {
      algum = true;
      if (UserControl->ConfereSenha(s, Str(q.value(1)))) {
        codigo = q.value(0).toInt();
        break;
      }
    }
    // An unknown login costs as much time as a wrong password, so timing tells no logins apart.
    if (!algum) UserControl->ConfereSenha(s, UserControl->criptografa(std::string()));
  }
  // Unknown login and wrong password end in the same message, so the box doesn't reveal which
  // logins exist.
  if (codigo == 0) {
    aviso("Usuário ou senha inválidos!");
    return false;
  }

  Carregar(codigo);
  if (USUINATIVO) {
    // The name is copied because Limpar erases it before the box uses it. Clearing comes first so
    // that the refused user is no longer loaded while the box is open.
    const std::string nome = USUNOME;
    Limpar();
    aviso("O usuário " + nome + " encontra-se inativo!\r\rEntre em contato com o administrador do sistema!");
    return false;
  }
  // The control takes ownership of its active user, and this object belongs to the caller, so a
  // second copy is loaded and handed over. When this already is the active user, the Carregar
  // above has refreshed it.
  if (UserControl->UsuarioAtivo() != this) {
    auto ativo = std::make_unique<TUsuario>(UserControl);
    ativo->Carregar(codigo);
    UserControl->DefinirUsuarioAtivo(std::move(ativo));
  }
  return true;
}

// Writes to the database at once, without Salvar, and touches only the password and the flag;
// other unsaved edits stay in memory. The flag in the object is set only after the UPDATE
// succeeded.
void TUsuario::zerarSenha() {
  USUSENHA = UserControl->criptografa(UserControl->SenhaPadrao());
  UserControl->ExecutarSQL(
      QStringLiteral("UPDATE UCUSUARIO SET USUSENHA = :SENHA, USUDEVETROCARSENHA = 'S' WHERE USUCOD = :USUCOD"),
      {{":SENHA", ParaQString(USUSENHA)}, {":USUCOD", USUCOD}});
  USUDeveTrocarSenha = true;
}

// Needs a loaded user with a name and a code; otherwise it returns without asking anything.
void TUsuario::RedefinirSenha(QWidget* parent) {
  if (USUNOME.empty() || USUCOD <= 0) return;
  if (!Perguntar("Tem certeza de que desja definir uma nova senha para o usuário " + USUNOME, "ATENÇÃO", parent)) return;
  TfrmRedefinirSenha frm(this, parent);
  frm.exec();
}

void TUsuario::TrocarSenha(QWidget* parent) {
  TfrmTrocarSenha frm(this, parent);
  frm.exec();
}

// Starts from an empty user so that no earlier login's data remains. The result comes from the
// form's ComandoExecutado, not from the value exec returns.
bool TUsuario::ShowFormLogin(QWidget* parent) {
  Limpar();
  TfrmLogin frm(this, parent);
  frm.exec();
  return frm.ComandoExecutado == "OK";
}

void TUsuario::Buscar(QWidget* parent) {
  TBuscaRapida& br = UserControl->DMBusca().brUsuarios();
  br.showFormBusca(parent);
  // With no key, or a key of 0 or less, the user loaded before stays as it was.
  if (!br.ValorChave().isNull() && br.ValorChave().toInt() > 0) Carregar(br.ValorChave().toInt());
}

// ---------------------------------------------------------------------------------------
// TPerfil

TPerfil::TPerfil(TUserControl* uc) : UserControl(uc) {}
TPerfil::~TPerfil() = default;

void TPerfil::limpar() {
  PERCOD = 0;
  PerNome.clear();
  PerDescricao.clear();
  Membros.Clear();
  Permissoes.Clear();
}

// Doesn't clear anything: with an invalid or unknown code the fields keep their values. Carregar
// therefore calls limpar first and takes a PERCOD still at 0 as "not found".
void TPerfil::CarregamentoMinimo(int codigo) {
  if (codigo <= 0) return;
  QSqlQuery q = UserControl->AbrirSQL(
      QStringLiteral("SELECT PERCOD, PERNOME, PERDESCRICAO FROM UCPERFIL WHERE PERCOD = :PERCOD"), {{":PERCOD", codigo}});
  if (!q.next()) return;
  PERCOD = q.value(0).toInt();
  PerNome = Str(q.value(1));
  PerDescricao = Str(q.value(2));
}

void TPerfil::Carregar(int codigo) {
  limpar();
  if (codigo <= 0) return;
  UserControl->Notificar(UserControl->OnIniciaTransacao);
  CarregamentoMinimo(codigo);
  if (PERCOD == 0) {
    limpar();
    return;
  }
  // The join skips memberships whose user row no longer exists, and supplies the name that orders
  // the members.
  for (int usucod : Codigos(UserControl->AbrirSQL(
           QStringLiteral("SELECT PU.USUCOD FROM UCPERFIL_USUARIO PU JOIN UCUSUARIO U ON U.USUCOD = PU.USUCOD "
                          "WHERE PU.PERCOD = :PERCOD ORDER BY U.USUNOME"),
           {{":PERCOD", PERCOD}}))) {
    auto u = std::make_unique<TUsuario>(UserControl);
    u->Carregar(usucod);
    Membros.Add(std::move(u));
  }
  for (int funcod : Codigos(UserControl->AbrirSQL(
           QStringLiteral("SELECT FUNCOD FROM UCPERMISSOES_PERFIL WHERE PERCOD = :PERCOD ORDER BY FUNCOD"),
           {{":PERCOD", PERCOD}}))) {
    auto f = std::make_unique<TFuncao>(UserControl);
    f->carregar(funcod);
    Permissoes.Add(std::move(f));
  }
  UserControl->Notificar(UserControl->OnCommitTransacao);
}

void TPerfil::Salvar(QWidget* parent) {
  try {
    // Drawn before the transaction begins. If a later write fails, the code stays in PERCOD and
    // the next save uses it, which is why the row's existence is checked separately below.
    if (PERCOD <= 0) PERCOD = UserControl->ProximoValorControle(QStringLiteral("UCPERFIL"), QStringLiteral("PERCOD"));
    TUCTransacao tr(*UserControl);
    const TParametrosSQL chave{{":PERCOD", PERCOD}};
    int existe = 0;
    {
      QSqlQuery q = UserControl->AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCPERFIL WHERE PERCOD = :PERCOD"), chave);
      existe = q.next() ? q.value(0).toInt() : 0;
    }
    TParametrosSQL campos{{":PERCOD", PERCOD}, {":NOME", ParaQString(PerNome)}, {":DESCR", ParaQString(PerDescricao)}};
    if (existe)
      UserControl->ExecutarSQL(
          QStringLiteral("UPDATE UCPERFIL SET PERNOME = :NOME, PERDESCRICAO = :DESCR WHERE PERCOD = :PERCOD"), campos);
    else
      UserControl->ExecutarSQL(
          QStringLiteral("INSERT INTO UCPERFIL (PERCOD, PERNOME, PERDESCRICAO) VALUES (:PERCOD, :NOME, :DESCR)"), campos);

    // Replaces the same link table that TUsuario::Salvar writes from the user's side, so whichever
    // of the two objects is saved last decides whether a user belongs to this profile.
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERFIL_USUARIO WHERE PERCOD = :PERCOD"), chave);
    for (const auto& u : Membros)
      UserControl->ExecutarSQL(QStringLiteral("INSERT INTO UCPERFIL_USUARIO (PERCOD, USUCOD) VALUES (:PERCOD, :USUCOD)"),
                               {{":PERCOD", PERCOD}, {":USUCOD", u->USUCOD}});

    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_PERFIL WHERE PERCOD = :PERCOD"), chave);
    for (const auto& f : Permissoes)
      UserControl->ExecutarSQL(QStringLiteral("INSERT INTO UCPERMISSOES_PERFIL (FUNCOD, PERCOD) VALUES (:FUNCOD, :PERCOD)"),
                               {{":FUNCOD", f->FunCod}, {":PERCOD", PERCOD}});
    tr.Commit();
  } catch (const std::exception& e) {
    // The error ends here: the caller gets no exception and no result. The transaction was rolled
    // back on leaving the try block, before the box opens.
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, parent);
  }
}

void TPerfil::Excluir(QWidget* parent) {
  if (PERCOD <= 0) return;
  try {
    TUCTransacao tr(*UserControl);
    const TParametrosSQL chave{{":PERCOD", PERCOD}};
    int membros = 0;
    {
      QSqlQuery q = UserControl->AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCPERFIL_USUARIO WHERE PERCOD = :PERCOD"), chave);
      membros = q.next() ? q.value(0).toInt() : 0;
    }
    if (membros > 0) {
      // Nothing has been written yet; committing finishes this method's transaction before the box
      // waits for the user.
      tr.Commit();
      MostrarMensagem("Existem usuários com este perfil!", "ATENÇÃO", TMsgIcone::Informacao, parent);
      return;
    }
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_PERFIL WHERE PERCOD = :PERCOD"), chave);
    UserControl->ExecutarSQL(QStringLiteral("DELETE FROM UCPERFIL WHERE PERCOD = :PERCOD"), chave);
    tr.Commit();
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Informacao, parent);
  }
}

void TPerfil::Buscar(QWidget* parent) {
  TBuscaRapida& br = UserControl->DMBusca().brPerfil();
  br.showFormBusca(parent);
  if (!br.ValorChave().isNull() && br.ValorChave().toInt() > 0) CarregamentoMinimo(br.ValorChave().toInt());
}

}  // namespace tarvo
