/*
 * Keeps the login data, the connection, the shared query and the transaction flag in
 * function-local statics, so TMinhaConexao objects hold nothing of their own and all act on the
 * same state. Save must give a connection before New can pick it up; without one, the methods that
 * need it throw. The connections are plain pointers that are never deleted here, so their owner
 * must keep them alive.
 */
#include "core/persistence/ParametrosConexao.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/persistence/Conexao.h"
#include "core/persistence/ErroBanco.h"

namespace tarvo {

namespace {

TParametrosDaConexao& Guardados() {
  static TParametrosDaConexao p;
  return p;
}

TConexao*& UltimaConexao() {
  static TConexao* c = nullptr;
  return c;
}

TConexao*& ConexaoProcesso() {
  static TConexao* c = nullptr;
  return c;
}

bool& TransacaoAberta() {
  static bool t = false;
  return t;
}

std::unique_ptr<QSqlQuery>& QueryCompartilhada() {
  static std::unique_ptr<QSqlQuery> q;
  return q;
}

TConexao& ConexaoDoUsuario() {
  if (!ConexaoProcesso()) throw EZUReException("Conexão do usuário não definida");
  return *ConexaoProcesso();
}

}  // namespace

void TParametrosConexaoSingleton::Save(const TParametrosDaConexao& p) {
  Guardados().FUsuario = p.FUsuario;
  Guardados().FSenha = p.FSenha;
  if (p.FConexao) UltimaConexao() = p.FConexao;
  Guardados().FConexao = UltimaConexao();
}

TParametrosDaConexao TParametrosConexaoSingleton::Get() { return Guardados(); }

void TParametrosConexaoSingleton::Limpar() {
  Guardados() = TParametrosDaConexao{};
  UltimaConexao() = nullptr;
}

iMinhaConexao::~iMinhaConexao() = default;

std::shared_ptr<iMinhaConexao> TMinhaConexao::New() {
  // A connection saved later is not picked up until TMinhaConexao::Limpar clears this one.
  if (!ConexaoProcesso()) ConexaoProcesso() = TParametrosConexaoSingleton::Get().FConexao;
  return std::make_shared<TMinhaConexao>();
}

TMinhaConexao::TMinhaConexao() = default;

// The query is freed before the rollback on its connection. An error of the rollback is swallowed
// because a destructor must not throw.
TMinhaConexao::~TMinhaConexao() {
  QueryCompartilhada().reset();
  if (TransacaoAberta() && ConexaoProcesso()) {
    try {
      ConexaoProcesso()->Rollback();
    } catch (...) {
    }
  }
  TransacaoAberta() = false;
}

void TMinhaConexao::IniciaTransacao() {
  ConexaoDoUsuario().IniciarTransacao();
  // Set only once the start has succeeded, so a failed start leaves the destructor nothing to roll
  // back.
  TransacaoAberta() = true;
}

void TMinhaConexao::CommitTransacao() {
  TransacaoAberta() = false;
  ConexaoDoUsuario().Commit();
}

void TMinhaConexao::RollbackTransacao() {
  TransacaoAberta() = false;
  ConexaoDoUsuario().Rollback();
}

int TMinhaConexao::ExecutaSQL(const std::string& sql) {
  QSqlQuery q(ConexaoDoUsuario().Banco());
  ExecutarOuErro(q, sql);
  return q.numRowsAffected();
}

// Each call returns the same object, so a result still being read through an earlier reference is
// lost.
QSqlQuery& TMinhaConexao::Query() {
  if (!QueryCompartilhada()) QueryCompartilhada() = std::make_unique<QSqlQuery>(ConexaoDoUsuario().Banco());
  QueryCompartilhada()->finish();
  QueryCompartilhada()->clear();
  return *QueryCompartilhada();
}

TConexao* TMinhaConexao::ConexaoAtual() { return ConexaoProcesso(); }

void TMinhaConexao::Limpar() { ConexaoProcesso() = nullptr; }

}  // namespace tarvo
