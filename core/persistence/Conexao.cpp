#include "core/persistence/Conexao.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "core/persistence/ErroBanco.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/startup/QtTexto.h"

namespace tarvo {

TConexao::TConexao(std::string nomeConexao) : FNome(std::move(nomeConexao)) {}

TConexao::~TConexao() {
  Fechar();
  if (QSqlDatabase::contains(ParaQString(FNome))) QSqlDatabase::removeDatabase(ParaQString(FNome));
}

QSqlDatabase TConexao::Banco() const { return QSqlDatabase::database(ParaQString(FNome), false); }

void TConexao::Abrir() {
  PrepararFirebirdEmbutido();
  const QString nome = ParaQString(FNome);
  QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false)
                                                 : QSqlDatabase::addDatabase("QIBASE", nome);
  if (!db.isValid()) throw EDatabaseError("Driver QIBASE do Qt não disponível", "", "");
  if (db.isOpen()) db.close();
  FEmTransacao = false;
  ++FGeracao;
  // Qt builds "host:file" itself from the host name; the connection string already carries it.
  db.setHostName(QString());
  db.setDatabaseName(ParaQString(DataBase));
  db.setUserName(ParaQString(UserName));
  db.setPassword(ParaQString(Password));
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  if (!db.open()) throw EDatabaseError(db.lastError());
}

void TConexao::Fechar() {
  const QString nome = ParaQString(FNome);
  if (!QSqlDatabase::contains(nome)) return;
  QSqlDatabase db = QSqlDatabase::database(nome, false);
  if (FEmTransacao && db.isOpen()) db.rollback();
  FEmTransacao = false;
  db.close();
}

bool TConexao::Aberta() const { return Banco().isOpen(); }

void TConexao::IniciarTransacao() {
  if (FEmTransacao) throw EDatabaseError("Já existe uma transação ativa na conexão " + FNome, "", "");
  QSqlDatabase db = Banco();
  if (!db.transaction()) throw EDatabaseError(db.lastError());
  FEmTransacao = true;
}

void TConexao::Commit() {
  if (!FEmTransacao) return;
  QSqlDatabase db = Banco();
  if (!db.commit()) {
    EDatabaseError erro(db.lastError());
    db.rollback();
    FEmTransacao = false;
    throw erro;
  }
  FEmTransacao = false;
}

void TConexao::Rollback() {
  if (!FEmTransacao) return;
  FEmTransacao = false;
  QSqlDatabase db = Banco();
  if (!db.rollback()) throw EDatabaseError(db.lastError());
}

TTransacaoLocal::TTransacaoLocal(TConexao& conexao) : FConexao(conexao) {
  if (!FConexao.EmTransacao()) {
    FConexao.IniciarTransacao();
    FPropria = true;
  }
}

TTransacaoLocal::~TTransacaoLocal() {
  if (!FPropria) return;
  try {
    FConexao.Rollback();
  } catch (...) {
  }
}

void TTransacaoLocal::Confirmar() {
  if (!FPropria) return;
  FPropria = false;
  FConexao.Commit();
}

}  // namespace tarvo
