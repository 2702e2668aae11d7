#include "core/persistence/ErroBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "core/base/QtTexto.h"

namespace tarvo {

namespace {

std::string TextoDoErro(const QSqlError& erro) {
  std::string texto = DeQString(erro.databaseText());
  if (texto.empty()) texto = DeQString(erro.driverText());
  if (texto.empty()) texto = "Erro desconhecido do banco de dados";
  return texto;
}

std::atomic<std::uint64_t> comandosExecutados{0};

}  // namespace

EDatabaseError::EDatabaseError(const std::string& msg, std::string textoDriver,
                               std::string codigoNativo)
    : EZUReException(msg), FTextoDriver(std::move(textoDriver)), FCodigoNativo(std::move(codigoNativo)) {}

EDatabaseError::EDatabaseError(const QSqlError& erro)
    : EDatabaseError(TextoDoErro(erro), DeQString(erro.driverText()), DeQString(erro.nativeErrorCode())) {}

EDatabaseError::~EDatabaseError() = default;

bool EDatabaseError::Conflito() const {
  // The engine's SQL code for an update conflict (a deadlock) is its own; a lock conflict or
  // time-out shares its code with other refusals and is told by the engine's words.
  if (FCodigoNativo == "-913") return true;
  const std::string texto = what();
  for (const char* sinal : {"lock conflict", "lock time-out", "update conflicts with concurrent update"})
    if (texto.find(sinal) != std::string::npos) return true;
  return false;
}

void ExecutarOuErro(QSqlQuery& query) {
  comandosExecutados.fetch_add(1, std::memory_order_relaxed);
  if (!query.exec()) throw EDatabaseError(query.lastError());
}

void ExecutarOuErro(QSqlQuery& query, const std::string& sql) {
  comandosExecutados.fetch_add(1, std::memory_order_relaxed);
  if (!query.exec(ParaQString(sql))) throw EDatabaseError(query.lastError());
}

std::uint64_t ComandosExecutados() { return comandosExecutados.load(std::memory_order_relaxed); }

void PrepararOuErro(QSqlQuery& query, const std::string& sql) {
  if (!query.prepare(ParaQString(sql))) throw EDatabaseError(query.lastError());
}

}  // namespace tarvo
