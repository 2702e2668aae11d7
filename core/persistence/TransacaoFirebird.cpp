#include "core/persistence/TransacaoFirebird.h"

#include <ibase.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dfe/base/MedidaEtapas.h"

namespace tarvo {

namespace {

std::atomic<int> esperaPadrao{kEsperaTravaPadrao};
std::atomic<unsigned long> comParametros{0};
// -1: the process-wide wait; otherwise this thread's.
thread_local int esperaDaThread = -1;
thread_local isc_tr_handle ultimaIniciada = 0;
std::atomic<unsigned long> comandosPreparados{0};
std::atomic<std::uint64_t> alteracoesEsquema{0};
std::atomic<unsigned long> fechamentosPoupados{0};

static_assert(sizeof(isc_tr_handle) == sizeof(unsigned) && sizeof(isc_stmt_handle) == sizeof(unsigned),
              "the client library's handles are numbers");

// What the entry points learnt of a prepared statement, until it is dropped.
struct TComandoMotor {
  // Where its caller keeps the statement's transaction (the driver's statement object).
  isc_tr_handle* Transacao = nullptr;
  // Only a select opens a cursor: a statement with RETURNING answers its one row at once.
  bool SemCursor = false;
  bool CursorAberto = false;
  bool Ddl = false;
};

struct TComandosMotor {
  std::mutex Trava;
  std::unordered_map<isc_stmt_handle, TComandoMotor> Comandos;
  // The transactions that ran a DDL statement and have not ended.
  std::unordered_set<isc_tr_handle> ComDdl;
};

TComandosMotor& Comandos() {
  static TComandosMotor* comandos = new TComandosMotor;  // outlives the statements freed at exit
  return *comandos;
}

template <typename F>
F FuncaoDaBiblioteca(const char* nome) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

// What the engine makes of the prepared statement (isc_info_sql_stmt_*); 0 when it does not say.
int TipoDoComando(isc_stmt_handle comando) {
  ISC_STATUS_ARRAY status{};
  const char item = isc_info_sql_stmt_type;
  char resposta[16]{};
  if (isc_dsql_sql_info(status, &comando, 1, &item, sizeof resposta, resposta) != 0) return 0;
  if (resposta[0] != isc_info_sql_stmt_type) return 0;
  const short tamanho = static_cast<short>(isc_vax_integer(resposta + 1, 2));
  if (tamanho <= 0 || tamanho > 4) return 0;
  return static_cast<int>(isc_vax_integer(resposta + 3, tamanho));
}

// The statement ran in the transaction: a cursor of a statement with result columns is open,
// and a DDL statement changes the tables once its transaction commits.
void Executado(isc_stmt_handle comando, isc_tr_handle transacao) {
  TComandosMotor& c = Comandos();
  std::lock_guard trava(c.Trava);
  auto it = c.Comandos.find(comando);
  if (it == c.Comandos.end()) return;
  if (!it->second.SemCursor) it->second.CursorAberto = true;
  if (it->second.Ddl) {
    c.ComDdl.insert(transacao);
    alteracoesEsquema.fetch_add(1);
  }
}

void TransacaoEncerrada(isc_tr_handle transacao, bool confirmada) {
  TComandosMotor& c = Comandos();
  std::lock_guard trava(c.Trava);
  if (c.ComDdl.erase(transacao) && confirmada) alteracoesEsquema.fetch_add(1);
}

// The block of one transaction: read write, read committed reading the newest committed
// version, waiting on a lock for at most the time given (no wait at 0).
std::string BlocoTransacao(int espera) {
  std::string bloco;
  bloco += static_cast<char>(isc_tpb_version3);
  bloco += static_cast<char>(isc_tpb_write);
  bloco += static_cast<char>(isc_tpb_read_committed);
  bloco += static_cast<char>(isc_tpb_rec_version);
  if (espera <= 0) {
    bloco += static_cast<char>(isc_tpb_nowait);
    return bloco;
  }
  bloco += static_cast<char>(isc_tpb_wait);
  bloco += static_cast<char>(isc_tpb_lock_timeout);
  bloco += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) bloco += static_cast<char>((static_cast<unsigned>(espera) >> (8 * i)) & 0xFF);
  return bloco;
}

// One database of isc_start_multiple's vector, as the client library reads it.
struct TBlocoBanco {
  isc_db_handle* Banco;
  int Tamanho;
  const char* Bloco;
};

}  // namespace

void DefinirEsperaTrava(int segundos) { esperaPadrao.store(segundos < 0 ? 0 : segundos); }

int EsperaTrava() { return esperaDaThread >= 0 ? esperaDaThread : esperaPadrao.load(); }

TSemEsperaDeTrava::TSemEsperaDeTrava() : FAnterior(esperaDaThread) { esperaDaThread = 0; }

TSemEsperaDeTrava::~TSemEsperaDeTrava() { esperaDaThread = FAnterior; }

unsigned long TransacoesComParametros() { return comParametros.load(); }

unsigned UltimaTransacaoIniciada() { return ultimaIniciada; }

bool SeguirTransacao(unsigned comando, unsigned transacao) {
  if (comando == 0 || transacao == 0) return false;
  TComandosMotor& c = Comandos();
  std::lock_guard trava(c.Trava);
  auto it = c.Comandos.find(comando);
  if (it == c.Comandos.end() || !it->second.Transacao) return false;
  *it->second.Transacao = transacao;
  // Ending a transaction closes the cursors opened in it.
  it->second.CursorAberto = false;
  return true;
}

std::uint64_t AlteracoesDeEsquema() { return alteracoesEsquema.load(); }

unsigned long ComandosPreparados() { return comandosPreparados.load(); }

unsigned long FechamentosPoupados() { return fechamentosPoupados.load(); }

}  // namespace tarvo

extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transacao,
                                                              short quantos, ...) {
  const std::string bloco = tarvo::BlocoTransacao(tarvo::EsperaTrava());
  std::vector<tarvo::TBlocoBanco> bancos;
  bool substituido = false;
  va_list args;
  // The client library declares the count a short, and the interposed function must keep its
  // signature; the compilers' va_start takes the place after the last named argument from the
  // calling convention, which passes a short as it passes an int.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
  va_start(args, quantos);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  for (short i = 0; i < quantos; ++i) {
    tarvo::TBlocoBanco b{};
    b.Banco = va_arg(args, isc_db_handle*);
    b.Tamanho = va_arg(args, int);
    b.Bloco = va_arg(args, const char*);
    if (b.Tamanho == 0 || !b.Bloco) {
      b.Tamanho = static_cast<int>(bloco.size());
      b.Bloco = bloco.data();
      substituido = true;
    }
    bancos.push_back(b);
  }
  va_end(args);
  const ISC_STATUS r = isc_start_multiple(status, transacao, quantos, bancos.data());
  if (substituido && r == 0) tarvo::comParametros.fetch_add(1);
  tarvo::ultimaIniciada = r == 0 ? *transacao : 0;
  return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transacao,
                                                  isc_stmt_handle* comando, unsigned short tamanho,
                                                  const ISC_SCHAR* sql, unsigned short dialeto, XSQLDA* saida) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_dsql_prepare)>("isc_dsql_prepare");
  ISC_STATUS r = 0;
  {
    tarvo::TMedirEtapa medida(tarvo::TEtapaMedida::emComandos);
    r = seguinte(status, transacao, comando, tamanho, sql, dialeto, saida);
  }
  tarvo::comandosPreparados.fetch_add(1, std::memory_order_relaxed);
  if (r == 0 && comando && *comando) {
    const int tipo = tarvo::TipoDoComando(*comando);
    tarvo::TComandosMotor& c = tarvo::Comandos();
    std::lock_guard trava(c.Trava);
    tarvo::TComandoMotor& m = c.Comandos[*comando];
    m.Transacao = transacao;
    m.SemCursor = tipo != 0 ? tipo != isc_info_sql_stmt_select && tipo != isc_info_sql_stmt_select_for_upd
                            : saida && saida->sqld == 0;
    m.CursorAberto = false;
    m.Ddl = tipo == isc_info_sql_stmt_ddl;
  }
  return r;
}

// The rows of a select and the texts of its blobs are the statement's work too: the driver
// reads them after the execution the statement's measure covers.
extern "C" ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* comando, unsigned short versao,
                                                const XSQLDA* saida) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_dsql_fetch)>("isc_dsql_fetch");
  tarvo::TMedirEtapa medida(tarvo::TEtapaMedida::emComandos);
  return seguinte(status, comando, versao, saida);
}

extern "C" ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob, unsigned short* lidos,
                                                 unsigned short tamanho, ISC_SCHAR* dados) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_get_segment)>("isc_get_segment");
  tarvo::TMedirEtapa medida(tarvo::TEtapaMedida::emComandos);
  return seguinte(status, blob, lidos, tamanho, dados);
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transacao,
                                                  isc_stmt_handle* comando, unsigned short dialeto,
                                                  const XSQLDA* entrada) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_dsql_execute)>("isc_dsql_execute");
  const ISC_STATUS r = seguinte(status, transacao, comando, dialeto, entrada);
  if (r == 0 && comando && transacao) tarvo::Executado(*comando, *transacao);
  return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* transacao,
                                                   isc_stmt_handle* comando, unsigned short dialeto,
                                                   const XSQLDA* entrada, const XSQLDA* saida) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
  const ISC_STATUS r = seguinte(status, transacao, comando, dialeto, entrada, saida);
  if (r == 0 && comando && transacao) tarvo::Executado(*comando, *transacao);
  return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* comando,
                                                         unsigned short opcao) {
  static const auto seguinte =
      tarvo::FuncaoDaBiblioteca<decltype(&isc_dsql_free_statement)>("isc_dsql_free_statement");
  if (comando && *comando) {
    tarvo::TComandosMotor& c = tarvo::Comandos();
    std::unique_lock trava(c.Trava);
    auto it = c.Comandos.find(*comando);
    if (it != c.Comandos.end()) {
      if (opcao != DSQL_close) {
        c.Comandos.erase(it);
      } else if (it->second.SemCursor || !it->second.CursorAberto) {
        trava.unlock();
        tarvo::fechamentosPoupados.fetch_add(1, std::memory_order_relaxed);
        // Nothing to close: answered as a close that went well. The library's own answer, an
        // error the driver then ignores, would have the driver look up and format its message
        // from the message file first, on every run of the statement.
        status[0] = isc_arg_gds;
        status[1] = 0;
        status[2] = isc_arg_end;
        return 0;
      } else {
        it->second.CursorAberto = false;
      }
    }
  }
  return seguinte(status, comando, opcao);
}

extern "C" ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transacao) {
  static const auto seguinte = tarvo::FuncaoDaBiblioteca<decltype(&isc_commit_transaction)>("isc_commit_transaction");
  const isc_tr_handle encerrada = transacao ? *transacao : 0;
  const ISC_STATUS r = seguinte(status, transacao);
  if (r == 0) tarvo::TransacaoEncerrada(encerrada, true);
  return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* transacao) {
  static const auto seguinte =
      tarvo::FuncaoDaBiblioteca<decltype(&isc_rollback_transaction)>("isc_rollback_transaction");
  const isc_tr_handle encerrada = transacao ? *transacao : 0;
  const ISC_STATUS r = seguinte(status, transacao);
  tarvo::TransacaoEncerrada(encerrada, false);
  return r;
}
