/*
 * Keeps one named Qt connection to Firebird together with its transaction, the actions waiting for
 * that transaction's end and a store of prepared statements. TComando borrows a statement from the
 * store, or prepares one, and gives it back when destroyed. TTransacaoLocal opens a transaction if
 * none is active and rolls it back unless it is confirmed or left open. Commit and Rollback both
 * finish in Encerrar, which runs the pending actions. FTransacao, raised at each start and end,
 * shows a statement whether its transaction is still the current one. RepetirEmConflito repeats a
 * whole unit of work after a conflict.
 */
#include "core/persistence/Conexao.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/persistence/TransacaoFirebird.h"
#include "dfe/base/MedidaEtapas.h"

namespace tarvo {

// Shared between the store and the TComando using it, so dropping it from the store does not
// destroy a query still in use.
struct TConexao::TComandoGuardado {
  explicit TComandoGuardado(const QSqlDatabase& db) : Query(db) {}
  QSqlQuery Query;
  bool EmUso = false;
  // The transaction (TConexao::FTransacao) it last ran in, when it was prepared, and when it was
  // last taken (TConexao::FUsos).
  std::uint64_t Transacao = 0;
  std::chrono::steady_clock::time_point Preparado;
  std::uint64_t Uso = 0;
  // The changes of the tables before it was prepared (AlteracoesDeEsquema).
  std::uint64_t Esquema = 0;
  // This preparation's number, of no other statement of the process.
  std::uint64_t Preparo = 0;
};

namespace {

// Statements built from many column sets keep no more than these: the one taken longest ago
// makes room.
constexpr std::size_t kMaximoComandosGuardados = 64;

std::atomic<std::uint64_t> gPreparos{0};

// The client library's handle of the driver's statement; 0 when the driver does not tell it.
unsigned HandleDoComando(const QSqlQuery& q) {
  const QSqlResult* r = q.result();
  if (!r) return 0;
  const QVariant h = r->handle();
  return h.isValid() && h.metaType() == QMetaType::fromType<unsigned>() ? h.value<unsigned>() : 0;
}

}  // namespace

TConexao::TConexao(std::string nomeConexao) : FNome(std::move(nomeConexao)) {}

TConexao::~TConexao() {
  // Fechar empties the statement store first: Qt requires that no query remains on a connection
  // when it is removed.
  Fechar();
  if (QSqlDatabase::contains(ParaQString(FNome))) QSqlDatabase::removeDatabase(ParaQString(FNome));
}

// The false keeps Qt from opening the connection as a side effect of looking it up.
QSqlDatabase TConexao::Banco() const { return QSqlDatabase::database(ParaQString(FNome), false); }

void TConexao::Abrir() {
  PrepararFirebirdEmbutido();
  const QString nome = ParaQString(FNome);
  QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false)
                                                 : QSqlDatabase::addDatabase("QIBASE", nome);
  if (!db.isValid()) throw EDatabaseError("Driver QIBASE do Qt não disponível", "", "");
  // Stored statements belong to the old session and go before it is closed.
  DescartarComandos();
  if (db.isOpen()) db.close();
  if (FEmTransacao) {
    FEmTransacao = false;
    Encerrar(false);
  }
  ++FGeracao;
  // Qt builds "host:file" itself from the host name; the connection string already carries it.
  db.setHostName(QString());
  db.setDatabaseName(ParaQString(DataBase));
  db.setUserName(ParaQString(UserName));
  db.setPassword(ParaQString(Password));
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  if (!db.open()) {
    const EDatabaseError erro(db.lastError());
    throw EDatabaseError(MensagemFalhaConexao(DataBase, UserName, erro.what()), erro.TextoDriver(), erro.CodigoNativo());
  }
  if (!ServidorLocal()) VerificarVersaoServidor();
}

// A colon at index 1 is a drive letter: "C:\dados\a.fdb" is local, while "servidor:/dados/a.fdb",
// with its colon at index 8, names a host.
bool TConexao::ServidorLocal() const { return DataBase.find(':') == std::string::npos || DataBase.find(':') == 1; }

void TConexao::VerificarVersaoServidor() {
  QSqlDatabase db = Banco();
  std::string versao;
  {
    // The inner block destroys the query before the connection may be closed below.
    QSqlQuery q(db);
    ExecutarOuErro(q, "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
    if (q.next()) versao = DeQString(q.value(0).toString());
  }
  const std::string recusa = VersaoServidorRecusada(DataBase, versao);
  if (recusa.empty()) return;
  db.close();
  throw EDatabaseError(recusa, "", "");
}

void TConexao::Fechar() {
  const QString nome = ParaQString(FNome);
  if (!QSqlDatabase::contains(nome)) return;
  QSqlDatabase db = QSqlDatabase::database(nome, false);
  // Remembered because the flag is cleared before Encerrar runs; the undo actions then find the
  // connection already closed and out of a transaction.
  const bool emTransacao = FEmTransacao;
  DescartarComandos();
  if (FEmTransacao && db.isOpen()) db.rollback();
  FEmTransacao = false;
  db.close();
  if (emTransacao) Encerrar(false);
}

bool TConexao::Aberta() const { return Banco().isOpen(); }

TConexao::TParametrosTransacao TConexao::ParametrosTransacao() {
  TComando comando(*this,
                   "SELECT MON$ISOLATION_MODE, MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                   "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION");
  comando.Executar();
  TParametrosTransacao p;
  QSqlQuery& q = comando.Query();
  if (q.next()) {
    p.Isolamento = q.value(0).toInt();
    p.EsperaTrava = q.value(1).toInt();
  }
  return p;
}

bool TConexao::ParametrosDoPrograma() {
  const TParametrosTransacao p = ParametrosTransacao();
  return p.Isolamento == kIsolamentoPrograma && p.EsperaTrava == EsperaTrava();
}

void TConexao::IniciarTransacao() {
  // A transaction left open on purpose is committed here to make room; one that still has an owner
  // raises instead.
  ConfirmarTransacaoDeixada();
  if (FEmTransacao) throw EDatabaseError("Já existe uma transação ativa na conexão " + FNome, "", "");
  QSqlDatabase db = Banco();
  if (!db.transaction()) throw EDatabaseError(db.lastError());
  FEmTransacao = true;
  ++FTransacao;
  FHandleTransacao = UltimaTransacaoIniciada();
}

void TConexao::Commit() {
  if (!FEmTransacao) return;
  QSqlDatabase db = Banco();
  std::vector<std::function<void()>> antes;
  // Swapped out, so an action that registers another one does not change the list being walked.
  antes.swap(FAntesDoCommit);
  try {
    // These run while the transaction is still open, so what they write is committed with it. If
    // one throws, everything is rolled back and the undo actions run before the exception goes on.
    for (auto& acao : antes) acao();
  } catch (...) {
    db.rollback();
    FEmTransacao = false;
    Encerrar(false);
    throw;
  }
  bool confirmado = false;
  {
    TMedirEtapa medida(TEtapaMedida::emCommits);
    confirmado = db.commit();
  }
  if (!confirmado) {
    // Taken before the rollback, which could replace the driver's last error.
    EDatabaseError erro(db.lastError());
    db.rollback();
    FEmTransacao = false;
    Encerrar(false);
    throw erro;
  }
  // Cleared before Encerrar, so a confirmed action can start its own transaction.
  FEmTransacao = false;
  Encerrar(true);
}

void TConexao::Rollback() {
  if (!FEmTransacao) return;
  FEmTransacao = false;
  QSqlDatabase db = Banco();
  const bool desfeita = db.rollback();
  // Whether or not the engine answered, nothing of the transaction is committed.
  Encerrar(false);
  if (!desfeita) throw EDatabaseError(db.lastError());
}

void TConexao::ConfirmarTransacaoDeixada() {
  if (TransacaoDeixada()) Commit();
}

void TConexao::AposTransacao(std::function<void()> confirmada, std::function<void()> desfeita) {
  // Without a transaction the work already stands: the confirmed action runs at once and the undo
  // action is dropped.
  if (!FEmTransacao) {
    if (confirmada) confirmada();
    return;
  }
  FPendentes.push_back({std::move(confirmada), std::move(desfeita)});
}

void TConexao::AntesDoCommit(std::function<void()> acao) {
  if (!FEmTransacao) {
    if (acao) acao();
    return;
  }
  FAntesDoCommit.push_back(std::move(acao));
}

void TConexao::Encerrar(bool confirmada) {
  FDeixada = false;
  // A statement in use across the end of its transaction is not kept (see ~TComando).
  ++FTransacao;
  FHandleTransacao = 0;
  FAntesDoCommit.clear();
  // Taken first: an action may open a transaction of its own.
  std::vector<TAcaoPendente> pendentes;
  pendentes.swap(FPendentes);
  for (TAcaoPendente& a : pendentes) {
    auto& acao = confirmada ? a.Confirmada : a.Desfeita;
    if (acao) acao();
  }
}

void TConexao::DescartarComandos() {
  // Makes any TComando still alive see a different number when it is destroyed, so it does not
  // offer its statement for reuse.
  ++FTransacao;
  FHandleTransacao = 0;
  FComandos.clear();
}

void TConexao::GuardarComando(const std::string& sql, const std::shared_ptr<TComandoGuardado>& comando) {
  if (FComandos.size() >= kMaximoComandosGuardados) {
    auto antigo = FComandos.end();
    // With uses 5, 3 and 9, the statement of use 3 goes, unless it is in use. If all are in use
    // nothing is stored, and the new statement lives as long as its TComando.
    for (auto it = FComandos.begin(); it != FComandos.end(); ++it)
      if (!it->second->EmUso && (antigo == FComandos.end() || it->second->Uso < antigo->second->Uso)) antigo = it;
    if (antigo == FComandos.end()) return;
    FComandos.erase(antigo);
  }
  FComandos.emplace(sql, comando);
}

TComando::TComando(TConexao& conexao, const std::string& sql)
    : FConexao(conexao), FSql(sql), FTransacao(conexao.FTransacao), FExcecoes(std::uncaught_exceptions()) {
  const auto agora = std::chrono::steady_clock::now();
  if (FConexao.FEmTransacao) {
    auto it = FConexao.FComandos.find(FSql);
    if (it != FConexao.FComandos.end() && !it->second->EmUso) {
      const std::shared_ptr<TConexao::TComandoGuardado>& guardado = it->second;
      // Reuse needs an unchanged schema count and either the same transaction or a statement young
      // enough to be moved to the current one. The order matters: SeguirTransacao is called only
      // when the cheaper tests leave it as the last condition.
      const bool serve =
          guardado->Esquema == AlteracoesDeEsquema() &&
          (guardado->Transacao == FTransacao ||
           (agora - guardado->Preparado < kIdadeComandoGuardado && FConexao.FHandleTransacao != 0 &&
            SeguirTransacao(HandleDoComando(guardado->Query), FConexao.FHandleTransacao)));
      if (serve) {
        FComando = guardado;
        FComando->EmUso = true;
        FComando->Transacao = FTransacao;
        FComando->Uso = ++FConexao.FUsos;
        FGuardado = true;
        // Values of the last use do not carry over to a parameter this use leaves unset.
        QSqlQuery& q = FComando->Query;
        const auto quantos = q.boundValues().size();
        for (qsizetype i = 0; i < quantos; ++i) q.bindValue(static_cast<int>(i), QVariant());
        return;
      }
      // A statement that cannot serve is dropped, which frees its SQL text for the fresh one
      // prepared below.
      FConexao.FComandos.erase(it);
    }
  }
  FComando = std::make_shared<TConexao::TComandoGuardado>(FConexao.Banco());
  FComando->EmUso = true;
  FComando->Transacao = FTransacao;
  FComando->Preparado = agora;
  FComando->Uso = ++FConexao.FUsos;
  FComando->Esquema = AlteracoesDeEsquema();
  FComando->Preparo = ++gPreparos;
  // Set before preparing, so that the driver need not cache rows for moving backwards; high
  // precision keeps exact numerics from passing through a double.
  FComando->Query.setForwardOnly(true);
  FComando->Query.setNumericalPrecisionPolicy(QSql::HighPrecision);
  PrepararOuErro(FComando->Query, FSql);
  // If the same SQL is already stored and in use, as in nested work, this second statement stays
  // out of the store. Outside a transaction nothing is stored.
  if (FConexao.FEmTransacao && !FConexao.FComandos.contains(FSql)) {
    FConexao.GuardarComando(FSql, FComando);
    FGuardado = FConexao.FComandos.contains(FSql);
  }
}

TComando::~TComando() {
  if (!FGuardado) return;
  // Kept only after a clean use: no failed execution, no exception unwinding that began after
  // construction, and the same transaction still running.
  const bool manter = !FFalhou && std::uncaught_exceptions() <= FExcecoes && FConexao.FTransacao == FTransacao;
  if (manter) {
    // Releases the cursor but keeps the preparation, which is what makes the reuse worthwhile.
    FComando->Query.finish();
    FComando->EmUso = false;
    return;
  }
  auto it = FConexao.FComandos.find(FSql);
  // Compared by identity, since the store may by now hold another statement for the same SQL.
  if (it != FConexao.FComandos.end() && it->second == FComando) FConexao.FComandos.erase(it);
}

QSqlQuery& TComando::Query() { return FComando->Query; }

std::uint64_t TComando::Preparo() const { return FComando->Preparo; }

void TComando::Executar() {
  try {
    ExecutarOuErro(FComando->Query);
  } catch (...) {
    FFalhou = true;
    throw;
  }
}

TPontoDeSalvamento::TPontoDeSalvamento(TConexao& conexao, std::string nome)
    : FConexao(conexao), FNome(std::move(nome)) {
  // The name is spliced into the statement, so only an identifier is accepted.
  if (FNome.empty() || !std::all_of(FNome.begin(), FNome.end(), [](char c) {
        // Lower-case letters are refused too: "PONTO_1" passes, "ponto_1" raises.
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      }))
    throw EDatabaseError("Nome de savepoint inválido: " + FNome, "", "");
  if (!FConexao.EmTransacao()) throw EDatabaseError("Savepoint fora de uma transação: " + FNome, "", "");
  TComando comando(FConexao, "SAVEPOINT " + FNome);
  comando.Executar();
}

void TPontoDeSalvamento::Desfazer() {
  // Undoes the work done since the savepoint and leaves the transaction open.
  TComando comando(FConexao, "ROLLBACK TO SAVEPOINT " + FNome);
  comando.Executar();
}

TTransacaoLocal::TTransacaoLocal(TConexao& conexao) : FConexao(conexao) {
  // Inside an existing transaction this object owns nothing: its Confirmar and destructor do
  // nothing, and the outer owner decides.
  if (!FConexao.EmTransacao()) {
    FConexao.IniciarTransacao();
    FPropria = true;
  }
}

TTransacaoLocal::TTransacaoLocal(TConexao& conexao, TAssumirDeixada) : FConexao(conexao) {
  if (FConexao.TransacaoDeixada()) {
    // Taking over makes this object the owner, so its rollback also undoes the work done before
    // the transaction was left open.
    FConexao.FDeixada = false;
    FPropria = true;
  } else if (!FConexao.EmTransacao()) {
    FConexao.IniciarTransacao();
    FPropria = true;
  }
}

TTransacaoLocal::~TTransacaoLocal() {
  if (!FPropria) return;
  // Swallowed because an exception leaving a destructor would end the program.
  try {
    FConexao.Rollback();
  } catch (...) {
  }
}

void TTransacaoLocal::Confirmar() {
  if (!FPropria) return;
  // Given up before the commit: a Commit that throws has already rolled back, and the destructor
  // must not try again.
  FPropria = false;
  FConexao.Commit();
}

void TTransacaoLocal::DeixarAberta() {
  if (!FPropria) return;
  FPropria = false;
  // From here the transaction waits for the next TTransacaoLocal that assumes it, or is committed
  // by ConfirmarTransacaoDeixada.
  FConexao.FDeixada = true;
}

// Grows with the attempt: 250 ms after the first, 500 ms after the second.
std::chrono::milliseconds PausaConflito(int tentativa) { return std::chrono::milliseconds(250 * tentativa); }

void PausarAposConflito(int tentativa) {
  const auto fim = std::chrono::steady_clock::now() + PausaConflito(tentativa);
  while (std::chrono::steady_clock::now() < fim) {
    // Keeps the interface alive during the wait; event handlers may therefore run other code
    // before the retry.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RepetirEmConflito(const std::string& descricao, const std::function<void()>& trabalho) {
  for (int tentativa = 1;; ++tentativa) {
    try {
      // Runs again from the start on each attempt, so the work must open and undo its own
      // transaction and leave nothing half done.
      trabalho();
      return;
    } catch (const std::exception& e) {
      // Other errors, and a conflict on the last allowed attempt, reach the caller unchanged.
      if (!ErroDeConflito(e) || tentativa >= kTentativasConflito) throw;
      GravarLog(1, "Conflito com outra transação em " + descricao + " (tentativa " + std::to_string(tentativa) + " de " +
                       std::to_string(kTentativasConflito) + "), nova tentativa: " + e.what());
    }
    PausarAposConflito(tentativa);
  }
}

}  // namespace tarvo
