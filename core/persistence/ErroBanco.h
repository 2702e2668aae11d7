#pragma once

#include <cstdint>
#include <string>

#include "dfe/base/Exceptions.h"

class QSqlError;
class QSqlQuery;
class QSqlDatabase;

namespace tarvo {

// A database failure with the engine's own words kept apart: the message is the engine's
// text (what the callers look into, e.g. for "UNQ_NOTA"), the driver's text and the engine's
// error code travel beside it.
class EDatabaseError : public EZUReException {
public:
  EDatabaseError(const std::string& msg, std::string textoDriver, std::string codigoNativo);
  explicit EDatabaseError(const QSqlError& erro);
  ~EDatabaseError() override;

  const std::string& TextoDriver() const { return FTextoDriver; }
  const std::string& CodigoNativo() const { return FCodigoNativo; }
  // The row was locked or changed by another transaction still open or committed since this
  // one began: the same work may succeed once that transaction is over.
  bool Conflito() const;

private:
  std::string FTextoDriver;
  std::string FCodigoNativo;
};

// A lock or update conflict, whatever carries it: an EDatabaseError, or an error of a routine
// that wrapped the engine's words in its own message.
bool ErroDeConflito(const std::exception& e);
// The attachment gone (the server stopped, the network dropped it), whatever carries the
// engine's words: nothing more runs on it until it is opened again, what its open transaction
// did was not committed, and a routine that answers for its own failures passes this one on.
bool ErroDeConexaoPerdida(const std::exception& e);

// What an attachment that could not be opened ran into, from the engine's words.
enum class TFalhaConexao { fcOutra, fcServidor, fcLogin, fcArquivo, fcEmUso, fcVersao, fcPerdida };
TFalhaConexao FalhaDeConexao(const std::string& textoMotor);

// The message of a failed open: what failed, named for the person who fixes Tarvo.ini, then
// the engine's own words.
std::string MensagemFalhaConexao(const std::string& dataBase, const std::string& usuario,
                                 const std::string& textoMotor);

// The Firebird major version this program's schema and transactions are made for, and the
// check of a server's ENGINE_VERSION against it: the message for another version, or empty.
constexpr int kVersaoFirebird = 3;
std::string VersaoServidorRecusada(const std::string& dataBase, const std::string& versaoMotor);

// Qt SQL answers false and leaves the reason in lastError(); these turn that into a throw. A
// statement refused because the row it changes was changed by a transaction that has committed
// since (the engine's "update conflicts with concurrent update": the transaction it waited on
// is over) is run again at once, a few times, inside the same transaction: being read
// committed, it then sees that row as it is now.
void ExecutarOuErro(QSqlQuery& query);
void ExecutarOuErro(QSqlQuery& query, const std::string& sql);
void PrepararOuErro(QSqlQuery& query, const std::string& sql);

// How many statements this process has run through ExecutarOuErro: what a piece of work costs
// the engine, for the benches and the tests that measure it.
std::uint64_t ComandosExecutados();

}  // namespace tarvo
