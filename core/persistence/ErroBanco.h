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

// Qt SQL answers false and leaves the reason in lastError(); these turn that into a throw.
void ExecutarOuErro(QSqlQuery& query);
void ExecutarOuErro(QSqlQuery& query, const std::string& sql);
void PrepararOuErro(QSqlQuery& query, const std::string& sql);

// How many statements this process has run through ExecutarOuErro: what a piece of work costs
// the engine, for the benches and the tests that measure it.
std::uint64_t ComandosExecutados();

}  // namespace tarvo
