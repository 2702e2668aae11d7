#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace tarvo {

// One named Qt SQL connection to the Firebird database (driver QIBASE, dialect 3, UTF8), with
// the transaction state Qt does not expose. Qt runs a statement outside a transaction in one
// of its own, committed at once; inside one, every statement of the connection joins it.
class TConexao {
public:
  explicit TConexao(std::string nomeConexao);
  ~TConexao();
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  // Parameters of the next Abrir: the connection string (CaminhoBanco) and the credentials.
  std::string DataBase;
  std::string UserName = "SYSDBA";
  std::string Password;

  // Opens with the parameters; raises EDatabaseError with the engine's words.
  void Abrir();
  void Fechar();
  bool Aberta() const;

  const std::string& Nome() const { return FNome; }
  QSqlDatabase Banco() const;
  // Grows at every Abrir: what was learnt of the database through an earlier attachment
  // (column descriptions kept by the row sets) is not trusted after it.
  unsigned Geracao() const { return FGeracao; }

  // What the engine says of the transaction a statement of this connection runs in: its
  // isolation (MON$ISOLATION_MODE: 2 read committed with record versions) and its lock wait
  // in seconds (-1 for ever, 0 none). The program's own parameters (TransacaoFirebird.h) are
  // in effect when they match kIsolamentoPrograma and EsperaTrava().
  struct TParametrosTransacao {
    int Isolamento = -1;
    int EsperaTrava = -1;
  };
  static constexpr int kIsolamentoPrograma = 2;
  TParametrosTransacao ParametrosTransacao();
  bool ParametrosDoPrograma();

  bool EmTransacao() const { return FEmTransacao; }
  // Each transaction costs the engine a round of synchronous writes: work that belongs
  // together takes one guard (TTransacaoLocal) at its top rather than one per statement.
  void IniciarTransacao();
  void Commit();
  void Rollback();

  // A transaction its guard left open (TTransacaoLocal::DeixarAberta) for the next work on the
  // connection to commit with its own, in one commit where each costs the engine a round of
  // synchronous writes. Until then whatever joins the connection's transaction joins it, and
  // whatever begins one of its own (IniciarTransacao) commits it first.
  bool TransacaoDeixada() const { return FEmTransacao && FDeixada; }
  // Commits the transaction left open, when one is (the work that follows its commit then runs).
  void ConfirmarTransacaoDeixada();

  // Work outside the database that must follow only what the database recorded (the ERP's
  // return file, the archive copies): inside a transaction, confirmada runs after the commit
  // and desfeita after a rollback (or a failed commit), in the order they were given; outside
  // one, confirmada runs at once. Their errors are theirs to handle: they must not raise.
  void AposTransacao(std::function<void()> confirmada, std::function<void()> desfeita = {});
  // Work the commit must not go without (the mark of the files it will owe): inside a
  // transaction it runs right before the commit, in the order given, and an error rolls the
  // transaction back and reaches the caller of Commit; outside one it runs at once.
  void AntesDoCommit(std::function<void()> acao);

private:
  friend class TComando;
  friend class TTransacaoLocal;
  // The embedded engine opens the file itself: there is no server whose version could differ.
  bool ServidorLocal() const;
  void VerificarVersaoServidor();
  struct TAcaoPendente {
    std::function<void()> Confirmada, Desfeita;
  };
  struct TComandoGuardado;
  void Encerrar(bool confirmada);
  void DescartarComandos();
  void GuardarComando(const std::string& sql, const std::shared_ptr<TComandoGuardado>& comando);

  std::string FNome;
  bool FEmTransacao = false;
  bool FDeixada = false;
  std::vector<TAcaoPendente> FPendentes;
  std::vector<std::function<void()>> FAntesDoCommit;
  unsigned FGeracao = 0;
  // The statements prepared on this attachment, by their text, kept from one transaction to
  // the next. FTransacao counts the transactions, and FHandleTransacao is the client library's
  // handle of the open one (0 when the statements cannot follow it).
  std::unordered_map<std::string, std::shared_ptr<TComandoGuardado>> FComandos;
  std::uint64_t FTransacao = 0;
  unsigned FHandleTransacao = 0;
  std::uint64_t FUsos = 0;
};

// A statement of the connection, prepared and with its values cleared. Inside a transaction
// it is the one prepared before on the attachment for the same text, when there is one not in
// use: preparing costs the engine more than most executions. The driver ties a prepared
// statement to the transaction it was prepared in, so a statement kept from an earlier
// transaction is pointed at the open one before it runs (see SeguirTransacao), and one that
// cannot be is prepared again. Outside a transaction each statement is prepared for its use
// alone (a select run outside one keeps a snapshot of its own while it lives). A statement that
// failed, that is in use when an error unwinds or when its transaction ends, that was prepared
// before this program changed a table, or more than kIdadeComandoGuardado ago, is not used
// again: a change of a table or trigger, the program's at once and the ERP's within that time,
// reaches the statements, and a statement a change broke fails once.
class TComando {
public:
  static constexpr std::chrono::seconds kIdadeComandoGuardado{60};

  // Raises EDatabaseError when the statement cannot be prepared.
  TComando(TConexao& conexao, const std::string& sql);
  ~TComando();
  TComando(const TComando&) = delete;
  TComando& operator=(const TComando&) = delete;

  QSqlQuery& Query();
  // Raises EDatabaseError with the engine's words.
  void Executar();
  // The preparation this statement is, a number no other preparation of the process has: where
  // it is the same, so is the description of the result's columns, fixed when it was prepared.
  std::uint64_t Preparo() const;

private:
  TConexao& FConexao;
  std::string FSql;
  std::shared_ptr<TConexao::TComandoGuardado> FComando;
  std::uint64_t FTransacao = 0;
  bool FGuardado = false;
  bool FFalhou = false;
  int FExcecoes = 0;
};

// A savepoint of the transaction open on the connection: Desfazer undoes what was done since
// it, and only that, so that one item of a group sharing a transaction fails alone. The name
// must be an identifier; one taken again replaces the earlier savepoint of that name.
class TPontoDeSalvamento {
public:
  TPontoDeSalvamento(TConexao& conexao, std::string nome);
  void Desfazer();

private:
  TConexao& FConexao;
  std::string FNome;
};

// The guard of work that must be all or nothing: joins the transaction already open on the
// connection (the caller's, which the caller commits), or opens one of its own that commits
// at Confirmar and rolls back when an error unwinds it.
class TTransacaoLocal {
public:
  explicit TTransacaoLocal(TConexao& conexao);
  // The guard takes the transaction left open on the connection (TConexao::TransacaoDeixada)
  // as its own, its work joining what was left; without one, as the plain guard.
  struct TAssumirDeixada {};
  TTransacaoLocal(TConexao& conexao, TAssumirDeixada);
  ~TTransacaoLocal();
  TTransacaoLocal(const TTransacaoLocal&) = delete;
  TTransacaoLocal& operator=(const TTransacaoLocal&) = delete;
  void Confirmar();
  // Leaves the transaction the guard opened open, neither committed nor rolled back, for the
  // next work on the connection (TConexao::TransacaoDeixada).
  void DeixarAberta();
  // Whether the guard opened the transaction (and so commits or rolls it back).
  bool Propria() const { return FPropria; }

private:
  TConexao& FConexao;
  bool FPropria = false;
};

// A lock or update conflict with another transaction (the ERP's, another workstation's) ends
// when that transaction does: the same work is tried again after a pause, a bounded number of
// times in all, each conflict logged.
constexpr int kTentativasConflito = 3;
// The pause after the conflict of attempt n (from 1): it grows, so that the other transaction
// has the time to end. The window's events are processed meanwhile.
std::chrono::milliseconds PausaConflito(int tentativa);
void PausarAposConflito(int tentativa);

// Runs trabalho (which opens and commits a transaction of its own, so that a conflict leaves
// nothing of it behind) again after a conflict; the conflict of the last attempt, and any
// other error, reach the caller.
void RepetirEmConflito(const std::string& descricao, const std::function<void()>& trabalho);

}  // namespace tarvo
