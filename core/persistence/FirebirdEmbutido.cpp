/*
 * Creates a database file with the embedded engine, fills it from the schema script held in the
 * program's resources, and brings older databases up to that schema. Creation makes an empty file
 * through the Firebird C API, then opens it through Qt and runs the script. The upgrade asks the
 * system tables what is there and runs only what is lacking, mostly with statements taken from the
 * same script. Those statements are found by their opening words, so rewording them in the script
 * means changing the prefixes here as well.
 */
#include "core/persistence/FirebirdEmbutido.h"

#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/QtTexto.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/StrUtils.h"

// The Firebird client keeps its character-set converters (iconv) until the process ends; a
// leak checker would report them at every exit of a program that opened a database.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfbclient.so\n"; }

namespace tarvo {

namespace fs = std::filesystem;

void PrepararFirebirdEmbutido() {
  const char* atual = std::getenv("FIREBIRD_LOCK");
  if (atual && *atual) return;
  const char* padrao = "/tmp/firebird";
  struct stat st {};
  if (::stat(padrao, &st) != 0) return;  // the engine creates it
  // Creating files in a folder takes both write and search permission, so both are asked for; a
  // folder made by another user may refuse them.
  if (::access(padrao, W_OK | X_OK) == 0) return;
  // The user id makes the name the same for all processes of one user, which must share the lock
  // tables, and different between users.
  std::string privada = "/tmp/tarvo-firebird-" + std::to_string(::getuid());
  ::mkdir(privada.c_str(), 0700);
  ::setenv("FIREBIRD_LOCK", privada.c_str(), 1);
}

// Host "srv" with "C:\dados\t.fdb" gives "srv:C:\dados\t.fdb", backslashes kept because the server
// reads the path; with a blank host the same file gives "C:/dados/t.fdb".
std::string CaminhoBanco(const std::string& host, const std::string& arquivo) {
  std::string h = Trim(host);
  if (h.empty()) return StringReplace(Trim(arquivo), "\\", "/");
  return h + ":" + Trim(arquivo);
}

namespace {

// A status vector can hold several messages. fb_interpret writes one, moves the pointer on and
// returns zero at the end; they are joined with spaces into a single text.
std::string ErroFirebird(const ISC_STATUS* status) {
  std::string texto;
  char buffer[1024];
  const ISC_STATUS* vetor = status;
  while (fb_interpret(buffer, sizeof buffer, &vetor)) {
    if (!texto.empty()) texto += " ";
    texto += buffer;
  }
  return texto;
}

// Doubles the inner quotes, so O'Neil becomes 'O''Neil'. CREATE DATABASE takes no bound
// parameters, so its values have to be written into the statement.
std::string LiteralSql(const std::string& texto) {
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about "'" + std::string&&.
  std::string literal(1, '\'');
  literal += StringReplace(texto, "'", "''");
  literal += '\'';
  return literal;
}

void CriarArquivoVazio(const std::string& arquivo, const std::string& usuario, const std::string& senha) {
  std::string sql = "CREATE DATABASE " + LiteralSql(arquivo) + " USER " + LiteralSql(usuario) +
                    " PASSWORD " + LiteralSql(senha) + " PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";
  ISC_STATUS_ARRAY status{};
  // Both handles start at zero: CREATE DATABASE needs no attachment and leaves its own in db,
  // which is detached below before Qt opens the file.
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr)) {
    throw EDatabaseError(ErroFirebird(status), "isc_dsql_execute_immediate", std::to_string(isc_sqlcode(status)));
  }
  ISC_STATUS_ARRAY st2{};
  isc_detach_database(st2, &db);
}

}  // namespace

std::string ScriptBancoDeDados() {
  QFile arquivo(":/database/tarvo.sql");
  if (!arquivo.open(QIODevice::ReadOnly)) throw EZUReException("Script do banco de dados ausente do programa");
  return arquivo.readAll().toStdString();
}

void AtualizarEsquemaBanco(QSqlDatabase& db) {
  // The table of the cycle's lock, which earlier databases do not have.
  {
    QSqlQuery q(db);
    ExecutarOuErro(q, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CICLOENVIO'");
    const bool existe = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (!existe) {
      const std::string script = ScriptBancoDeDados();
      for (const std::string& comando : DividirScript(script)) {
        // Out of the whole script only the statement with this opening runs; the other tables are
        // already there and creating them again would fail.
        if (!StartsStr("CREATE TABLE CICLOENVIO", comando)) continue;
        QSqlQuery criar(db);
        ExecutarOuErro(criar, comando);
      }
    }
  }
  // The national NFS-e's access key (50 characters) and number (up to 13 digits).
  static const struct {
    const char* Coluna;
    const char* Tipo;
    int Tamanho;  // characters; 0 for a whole number, wide when it is a 64-bit one
  } colunas[] = {
      {"CHNFE", "VARCHAR(50)", 50},
      {"NFS_NUMERO_NFSE", "BIGINT", 0},
  };
  // Field types of the system tables: 7 SMALLINT, 8 INTEGER, 16 BIGINT.
  constexpr int kSmallint = 7, kInteger = 8;
  for (const auto& c : colunas) {
    QSqlQuery q(db);
    PrepararOuErro(q,
                   "SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                   "WHERE R.RDB$RELATION_NAME = 'NOTA' AND R.RDB$FIELD_NAME = :COLUNA");
    q.bindValue(":COLUNA", QString::fromLatin1(c.Coluna));
    ExecutarOuErro(q);
    // A column that NOTA does not have is skipped, not created.
    if (!q.next()) continue;
    const int tipo = q.value(0).toInt();
    // CHNFE with 44 characters is below 50 and is widened; with 50 or more it stays.
    // NFS_NUMERO_NFSE is widened from type 7 or 8, and one that is already 16 stays.
    const bool estreita = c.Tamanho > 0 ? q.value(1).toInt() < c.Tamanho : tipo == kSmallint || tipo == kInteger;
    q.finish();
    if (!estreita) continue;
    QSqlQuery alterar(db);
    // DDL takes no bound parameters; the name and type joined here come only from the constant
    // table above.
    ExecutarOuErro(alterar, std::string("ALTER TABLE NOTA ALTER COLUMN ") + c.Coluna + " TYPE " + c.Tipo);
  }
  AcrescentarEncerramentoMDFe(db);
}

// Works in three steps, columns, statuses and trigger, and each looks at the database before it
// changes anything, so a database already up to date passes through without a change.
void AcrescentarEncerramentoMDFe(QSqlDatabase& db) {
  auto contar = [&](const std::string& sql) {
    QSqlQuery q(db);
    ExecutarOuErro(q, sql);
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
  };
  auto executar = [&](const std::string& sql) {
    QSqlQuery q(db);
    ExecutarOuErro(q, sql);
  };
  for (const char* coluna : {"NPROTENC", "FILE_ENC"}) {
    if (contar(std::string("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NOTA' AND "
                           "RDB$FIELD_NAME = '") + coluna + "'") > 0)
      continue;
    executar(std::string("ALTER TABLE NOTA ADD ") + coluna +
             (std::string_view(coluna) == "NPROTENC" ? " VARCHAR(25)" : " BLOB SUB_TYPE TEXT"));
  }
  // The statuses and the history trigger as the script writes them.
  const std::vector<std::string> comandos = DividirScript(ScriptBancoDeDados());
  for (int status : {32, 33, 34, 36, 37, 38, 39}) {
    if (contar("SELECT COUNT(*) FROM STATUS WHERE STSCOD = " + std::to_string(status)) > 0) continue;
    // The comma closes the number, so the prefix for 36 cannot also match a status such as 360.
    const std::string inicio = "INSERT INTO STATUS (STSCOD, STSDESCRICAO) VALUES (" + std::to_string(status) + ",";
    for (const std::string& c : comandos)
      if (StartsStr(inicio, c)) executar(c);
  }
  {
    QSqlQuery q(db);
    ExecutarOuErro(q, "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'NOTALOG_AI'");
    // Today's closes a trip and leaves a row that holds its status already as it is.
    const QString fonte = q.next() ? q.value(0).toString() : QString();
    // Both marks are required. A trigger that has only one of them, or no trigger at all (an empty
    // source), goes on to be written again.
    const bool atual = fonte.contains(QStringLiteral("ENCERRADA")) && fonte.contains(QStringLiteral("IS DISTINCT FROM"));
    q.finish();
    if (atual) return;
  }
  const std::string criar = "CREATE TRIGGER NOTALOG_AI ";
  // Only the opening words are exchanged and the rest of the script's statement is kept, so it
  // works whether the trigger exists or not.
  for (const std::string& c : comandos)
    if (StartsStr(criar, c)) executar("CREATE OR ALTER TRIGGER NOTALOG_AI " + c.substr(criar.size()));
}

// Walks the text once. Comments are tested first, then quoted literals, then the terminator, so a
// ";" inside a comment or a literal does not end a statement.
std::vector<std::string> DividirScript(const std::string& script) {
  std::vector<std::string> comandos;
  std::string terminador = ";";
  std::string atual;
  std::size_t i = 0;
  const std::size_t n = script.size();
  auto fechar = [&]() {
    std::string cmd = Trim(atual);
    atual.clear();
    if (cmd.empty()) return;
    std::string maiusc = UpperCase(cmd);
    // After "SET TERM ^ ;" the terminator is "^", so the semicolons in a trigger's body no longer
    // split it; "SET TERM ; ^", itself ended by "^", brings ";" back.
    if (StartsStr("SET TERM", maiusc)) {
      std::string resto = Trim(cmd.substr(8));
      terminador = resto.empty() ? ";" : resto;
      return;
    }
    if (StartsStr("SET SQL DIALECT", maiusc) || maiusc == "COMMIT" || maiusc == "COMMIT WORK") return;
    comandos.push_back(cmd);
  };
  while (i < n) {
    if (script.compare(i, 2, "/*") == 0) {
      std::size_t fim = script.find("*/", i + 2);
      i = fim == std::string::npos ? n : fim + 2;
      // The space keeps apart two words that had only the comment between them. A line comment
      // needs none, since its newline is left in the text.
      atual += ' ';
      continue;
    }
    if (script.compare(i, 2, "--") == 0) {
      std::size_t fim = script.find('\n', i);
      i = fim == std::string::npos ? n : fim;
      continue;
    }
    if (script[i] == '\'') {
      std::size_t j = i + 1;
      while (j < n) {
        if (script[j] == '\'') {
          // Two quotes in a row are one quote inside the literal, not its end.
          if (j + 1 < n && script[j + 1] == '\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      // For a literal never closed, j stops at n and the minimum keeps the copy within the text.
      atual.append(script, i, std::min(j + 1, n) - i);
      i = j + 1;
      continue;
    }
    if (script.compare(i, terminador.size(), terminador) == 0) {
      i += terminador.size();
      fechar();
      continue;
    }
    atual += script[i++];
  }
  // The last statement may come without a terminator.
  fechar();
  return comandos;
}

// The first refused statement throws and ends the run; the ones before it stay applied.
void AplicarScript(QSqlDatabase& db, const std::string& script) {
  for (const std::string& comando : DividirScript(script)) {
    QSqlQuery q(db);
    ExecutarOuErro(q, comando);
  }
}

void CriarBancoDeDados(const std::string& arquivo, const std::string& usuario, const std::string& senha,
                       const std::function<void(QSqlDatabase&)>& completar) {
  PrepararFirebirdEmbutido();
  fs::path caminho(StringReplace(Trim(arquivo), "\\", "/"));
  if (caminho.empty()) throw EZUReException("Nome do arquivo do banco de dados não informado");
  std::error_code ec;
  // This refusal comes before the try block, so the clean-up below, which removes the file, cannot
  // reach a database that was there before.
  if (fs::exists(caminho, ec)) throw EZUReException("O arquivo do banco de dados já existe: " + caminho.string());
  if (caminho.has_parent_path()) {
    fs::create_directories(caminho.parent_path(), ec);
    if (ec) throw EZUReException("Erro ao criar a pasta do banco de dados: " + caminho.parent_path().string() + " --> " + ec.message());
  }
  CriarArquivoVazio(caminho.string(), usuario, senha);
  // A fresh name each time: addDatabase with a name already in use would replace that connection.
  const QString nome = "tarvo_criacao_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  try {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
      db.setDatabaseName(ParaQString(caminho.string()));
      db.setUserName(ParaQString(usuario));
      db.setPassword(ParaQString(senha));
      if (!db.open()) throw EDatabaseError(db.lastError());
      AplicarScript(db, ScriptBancoDeDados());
      // Runs inside the try, so a failure of completar also discards the new file.
      if (completar) completar(db);
      db.close();
    }
    QSqlDatabase::removeDatabase(nome);
  } catch (...) {
    if (QSqlDatabase::contains(nome)) {
      // The false asks for the connection without opening it again. It is closed before the file
      // is removed.
      QSqlDatabase::database(nome, false).close();
      QSqlDatabase::removeDatabase(nome);
    }
    // The overload with ec does not throw, so the error raised below is still the first one.
    fs::remove(caminho, ec);
    throw;
  }
}

}  // namespace tarvo
