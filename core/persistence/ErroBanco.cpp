/*
 * Turns the failures Qt SQL reports into EDatabaseError and sorts them by looking for known
 * phrases in the engine's English text. Statements go through PrepararOuErro and ExecutarOuErro,
 * which throw on a refusal; ErroDeConflito and ErroDeConexaoPerdida then judge the exception that
 * reaches a caller, even after it was rewrapped in another type. That works only while a wrapper
 * keeps the engine's words in its own message. The statement counter is the only state that
 * changes here, and it is shared by the whole process.
 */
#include "core/persistence/ErroBanco.h"
#include "dfe/base/MedidaEtapas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "core/base/Log.h"
#include "core/base/QtTexto.h"

namespace tarvo {

namespace {

// Falls from the engine's text to the driver's and then to a fixed sentence, so the message is
// never empty. The engine's text must come first: the phrase searches below run on this message.
std::string TextoDoErro(const QSqlError& erro) {
  std::string texto = DeQString(erro.databaseText());
  if (texto.empty()) texto = DeQString(erro.driverText());
  if (texto.empty()) texto = "Erro desconhecido do banco de dados";
  return texto;
}

// Relaxed order is enough wherever this is used: the count is read as a total and orders no other
// memory.
std::atomic<std::uint64_t> comandosExecutados{0};

}  // namespace

EDatabaseError::EDatabaseError(const std::string& msg, std::string textoDriver,
                               std::string codigoNativo)
    : EZUReException(msg), FTextoDriver(std::move(textoDriver)), FCodigoNativo(std::move(codigoNativo)) {}

EDatabaseError::EDatabaseError(const QSqlError& erro)
    : EDatabaseError(TextoDoErro(erro), DeQString(erro.driverText()), DeQString(erro.nativeErrorCode())) {}

EDatabaseError::~EDatabaseError() = default;

namespace {

// One phrase anywhere in the text is enough. The search is case-sensitive, so the phrases must
// stay spelled as the engine writes them.
bool ConflitoNoTexto(const std::string& texto) {
  for (const char* sinal : {"lock conflict", "lock time-out", "update conflicts with concurrent update"})
    if (texto.find(sinal) != std::string::npos) return true;
  return false;
}

// Narrower than ConflitoNoTexto on purpose of the retry: after a lock conflict or time-out the
// other transaction may still hold the row, and running again at once would meet the same lock.
bool ConflitoJaTerminado(const QSqlError& erro) {
  return DeQString(erro.databaseText()).find("update conflicts with concurrent update") != std::string::npos;
}

// Counts all the runs of a statement, the first included: with 3, a statement that keeps
// conflicting is run again twice and its third failure is thrown.
constexpr int kReexecucoesConflito = 3;

}  // namespace

bool EDatabaseError::Conflito() const {
  // The engine's SQL code for an update conflict (a deadlock) is its own; a lock conflict or
  // time-out shares its code with other refusals and is told by the engine's words.
  return FCodigoNativo == "-913" || ConflitoNoTexto(what());
}

// Only an EDatabaseError still carries the native code; for another exception type the phrases in
// its message decide alone.
bool ErroDeConflito(const std::exception& e) {
  if (const auto* banco = dynamic_cast<const EDatabaseError*>(&e)) return banco->Conflito();
  return ConflitoNoTexto(e.what());
}

bool ErroDeConexaoPerdida(const std::exception& e) { return FalhaDeConexao(e.what()) == TFalhaConexao::fcPerdida; }

TFalhaConexao FalhaDeConexao(const std::string& textoMotor) {
  // The engine's texts (firebird.msg), first the more particular.
  static const struct {
    const char* Sinal;
    TFalhaConexao Falha;
  } sinais[] = {
      {"Error reading data from the connection", TFalhaConexao::fcPerdida},
      {"Error writing data to the connection", TFalhaConexao::fcPerdida},
      {"connection shutdown", TFalhaConexao::fcPerdida},
      {"connection lost", TFalhaConexao::fcPerdida},
      // What a server killed in the middle of the handshake answers, and a peer on the port that
      // is no Firebird server; a server of another major version still connects, and its
      // version is checked once connected.
      {"connection rejected by remote interface", TFalhaConexao::fcServidor},
      {"unsupported on-disk structure", TFalhaConexao::fcVersao},
      {"Unable to complete network request to host", TFalhaConexao::fcServidor},
      {"user name and password are not defined", TFalhaConexao::fcLogin},
      {"no permission for", TFalhaConexao::fcLogin},
      {"Database already opened with engine instance", TFalhaConexao::fcEmUso},
      {"I/O error during", TFalhaConexao::fcArquivo},
      {"is not a valid database", TFalhaConexao::fcArquivo},
      {"database file appears corrupt", TFalhaConexao::fcArquivo},
      {"Access to database", TFalhaConexao::fcArquivo},
  };
  // The first row that matches wins, so the order of the table decides when a text holds several
  // phrases. A text with both "I/O error during" and "Database already opened with engine
  // instance" gives fcEmUso, because that row stands higher.
  for (const auto& s : sinais)
    if (textoMotor.find(s.Sinal) != std::string::npos) return s.Falha;
  return TFalhaConexao::fcOutra;
}

std::string MensagemFalhaConexao(const std::string& dataBase, const std::string& usuario, const std::string& textoMotor) {
  std::string o;
  // There is no default branch: a value added to TFalhaConexao and not handled here would leave
  // only the engine's text in parentheses.
  switch (FalhaDeConexao(textoMotor)) {
    case TFalhaConexao::fcServidor:
      o = "O servidor do banco de dados não respondeu em " + dataBase +
          ": verifique o nome ou endereço do servidor e a porta ([CONEXAO_BANCO] HostName) e se o servidor Firebird está no ar";
      break;
    case TFalhaConexao::fcLogin:
      o = "O servidor do banco de dados recusou o usuário " + usuario +
          ": verifique o usuário ([CONEXAO_BANCO] Usuario) e a senha ([Geral] SenhaBD)";
      break;
    case TFalhaConexao::fcArquivo:
      o = "O banco de dados " + dataBase +
          " não pôde ser aberto: verifique o caminho do arquivo como o servidor o vê ([CONEXAO_BANCO] DataBase) e as permissões do arquivo";
      break;
    case TFalhaConexao::fcEmUso:
      o = "O banco de dados " + dataBase +
          " está aberto por outro programa: aberto sem servidor, o arquivo serve a um programa só; para compartilhá-lo " +
          "com o ERP ou com outra estação, use um servidor Firebird ([CONEXAO_BANCO] HostName)";
      break;
    case TFalhaConexao::fcVersao:
      o = "O banco de dados " + dataBase + " é de outra versão do Firebird: o Tarvo usa o Firebird " +
          std::to_string(kVersaoFirebird);
      break;
    case TFalhaConexao::fcPerdida:
      o = "A conexão com o banco de dados " + dataBase + " foi perdida";
      break;
    case TFalhaConexao::fcOutra:
      o = "O banco de dados " + dataBase + " não pôde ser aberto";
      break;
  }
  // The engine's words stay in the final message, so FalhaDeConexao can still find its phrase
  // there later.
  return o + " (" + textoMotor + ")";
}

// Compares only what stands before the first dot: "3.0.10" gives "3" and passes, "4.0.1" gives "4"
// and is refused. An empty version is refused too, and shown as "?".
std::string VersaoServidorRecusada(const std::string& dataBase, const std::string& versaoMotor) {
  const std::size_t ponto = versaoMotor.find('.');
  const std::string maior = versaoMotor.substr(0, ponto);
  if (maior == std::to_string(kVersaoFirebird)) return {};
  return "O servidor do banco de dados " + dataBase + " é o Firebird " + (versaoMotor.empty() ? "?" : versaoMotor) +
         ": o Tarvo usa o Firebird " + std::to_string(kVersaoFirebird);
}

// The loop ends only by the return or the throw. Each run adds to the counter, so a statement run
// three times counts as three. The values bound to the query stay bound between the runs.
void ExecutarOuErro(QSqlQuery& query) {
  TMedirEtapa medida(TEtapaMedida::emComandos);
  for (int vez = 1;; ++vez) {
    comandosExecutados.fetch_add(1, std::memory_order_relaxed);
    if (query.exec()) return;
    if (vez >= kReexecucoesConflito || !ConflitoJaTerminado(query.lastError())) throw EDatabaseError(query.lastError());
    GravarLog(2, "Comando executado de novo após um conflito: " + DeQString(query.lastError().databaseText()));
  }
}

// Nothing is prepared here, so the text itself is handed over again on each run.
void ExecutarOuErro(QSqlQuery& query, const std::string& sql) {
  TMedirEtapa medida(TEtapaMedida::emComandos);
  for (int vez = 1;; ++vez) {
    comandosExecutados.fetch_add(1, std::memory_order_relaxed);
    if (query.exec(ParaQString(sql))) return;
    if (vez >= kReexecucoesConflito || !ConflitoJaTerminado(query.lastError())) throw EDatabaseError(query.lastError());
    GravarLog(2, "Comando executado de novo após um conflito: " + DeQString(query.lastError().databaseText()));
  }
}

std::uint64_t ComandosExecutados() { return comandosExecutados.load(std::memory_order_relaxed); }

// A refused prepare is thrown at once: it is neither repeated nor counted in ComandosExecutados.
void PrepararOuErro(QSqlQuery& query, const std::string& sql) {
  if (!query.prepare(ParaQString(sql))) throw EDatabaseError(query.lastError());
}

}  // namespace tarvo
