#pragma once

#include <functional>
#include <string>
#include <vector>

class QSqlDatabase;

namespace tarvo {

// How the embedded engine runs here, without a server:
//  - libfbclient tries its providers in the order of firebird.conf ("Remote, Engine12,
//    Loopback" by default). A path without "host:" is not for Remote, so Engine12 (the engine
//    inside libEngine12.so) opens the file in this process.
//  - The engine keeps its lock tables in FIREBIRD_LOCK (default /tmp/firebird). Every process
//    that opens the same file must share that folder, so a folder given by the environment is
//    kept; only when the default cannot be written is a private one (mode 0700) used.
//  - An embedded attachment is not authenticated: the user name is taken as given (SYSDBA) and
//    no security database is read.
// Call before the first attachment of the process.
void PrepararFirebirdEmbutido();

// The connection string of a database: an empty host means the local file, opened by the
// embedded engine ("\" becomes "/"); otherwise "host:file" through a server, with the file
// named as the server knows it.
std::string CaminhoBanco(const std::string& host, const std::string& arquivo);

// Creates a new database file (embedded, page size 8192, UTF8) and applies the program's
// schema to it; then completar, when given, runs on the open connection to add what the schema
// does not hold. The folder is created when missing. A file that already exists is refused;
// after any failure the half-made file is removed, and the error is raised.
void CriarBancoDeDados(const std::string& arquivo, const std::string& usuario, const std::string& senha,
                       const std::function<void(QSqlDatabase&)>& completar = {});

// Brings a database made by an earlier program up to the columns this one writes: a column
// found narrower in the system tables is widened in place (ALTER COLUMN TYPE keeps its data
// and its name for every reader); a column already wide enough is left alone, so it runs at
// every connection; the table of the cycle's lock (CICLOENVIO) is made when missing, and so is
// what an MDF-e's closing needs (AcrescentarEncerramentoMDFe). A failed change raises with the
// database's message.
void AtualizarEsquemaBanco(QSqlDatabase& db);
// The columns of an MDF-e's closing (NOTA's NPROTENC and FILE_ENC), its statuses (36 to 39) and
// the history trigger that closes the trip on 36, each added when the database lacks it.
void AcrescentarEncerramentoMDFe(QSqlDatabase& db);

// The schema script embedded in the program.
std::string ScriptBancoDeDados();

// Splits an isql-style script into statements: ";" ends one (or the terminator of SET TERM),
// comments and SET TERM / SET SQL DIALECT / COMMIT lines are left out.
std::vector<std::string> DividirScript(const std::string& script);

// Runs the statements of a script one by one, each committed on its own, so that a table
// exists before the next statement uses it.
void AplicarScript(QSqlDatabase& db, const std::string& script);

}  // namespace tarvo
