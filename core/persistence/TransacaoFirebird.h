#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

// How a transaction of the program waits on a row another transaction holds (the ERP's, or
// another workstation's). Every transaction is read committed with record versions: it sees
// what the others committed, so a statement refused by a conflict may be run again inside the
// same transaction once the other one is over.
//
// Qt's QIBASE driver has no option for the transaction parameters: it starts every
// transaction, its own per statement and those of QSqlDatabase::transaction(), with an empty
// parameter block, which the engine reads as a snapshot that waits on a lock for ever. The
// program therefore defines isc_start_transaction itself, exported from the executable (see
// core/CMakeLists.txt), so that the driver's calls reach it before the client library's; it
// puts these parameters in place of the empty block and hands the call on to
// isc_start_multiple. A call that brings a block of its own keeps it.

// Seconds a statement waits on a lock before the engine answers "lock time-out"; 0 does not
// wait. The process-wide value, set from [CONEXAO_BANCO] EsperaTrava at the connection.
constexpr int kEsperaTravaPadrao = 5;
void DefinirEsperaTrava(int segundos);
int EsperaTrava();

// The transactions started on this thread while it lives do not wait on a lock at all: a
// question "is it held?" that must be answered at once.
class TSemEsperaDeTrava {
public:
  TSemEsperaDeTrava();
  ~TSemEsperaDeTrava();
  TSemEsperaDeTrava(const TSemEsperaDeTrava&) = delete;
  TSemEsperaDeTrava& operator=(const TSemEsperaDeTrava&) = delete;

private:
  int FAnterior;
};

// How many transactions took the program's parameters: none means the driver's calls do not
// reach the program's isc_start_transaction (an executable linked without exporting it).
unsigned long TransacoesComParametros();

// The driver's statements, as the program's own entry points in front of the client library
// see them (exported from the executable beside isc_start_transaction):
// - The driver keeps in each prepared statement the transaction it was prepared in and hands
//   it to the library at every execution and blob, so a statement prepared in a transaction
//   the connection has since ended answers "invalid transaction handle". SeguirTransacao
//   points a statement prepared through these entry points at another transaction of its
//   attachment; false when the statement is unknown to them.
// - The driver closes a statement's cursor before each execution, open or not, and the library
//   answers a cursor that is not open by raising and catching an error of its own. A statement
//   that opens no cursor (all but a select), or whose cursor is known to be closed, is answered
//   at once, as a close that went well: the driver ignores the library's error for it, but only
//   after formatting its message from the message file.
// - The time a statement takes to prepare, and to read back its rows (isc_dsql_fetch) and its
//   blobs' texts (isc_get_segment), is measured as the statements' step (MedidaEtapas.h), beside
//   its execution.
// - A statement prepared before a change of the tables (a DDL statement of this process, run and
//   committed) is no longer what its text means: AlteracoesDeEsquema counts those changes.
// Handles are the client library's (isc_tr_handle, isc_stmt_handle).
// The transaction the last isc_start_transaction of this thread started; 0 when that failed or
// did not come through the program's entry point.
unsigned UltimaTransacaoIniciada();
bool SeguirTransacao(unsigned comando, unsigned transacao);
std::uint64_t AlteracoesDeEsquema();
// How many statements were prepared, and how many cursor closes were answered without the
// library: what a piece of work costs the engine, for the benches and the tests.
unsigned long ComandosPreparados();
unsigned long FechamentosPoupados();

}  // namespace tarvo
