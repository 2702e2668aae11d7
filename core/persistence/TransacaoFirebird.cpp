#include "core/persistence/TransacaoFirebird.h"

#include <ibase.h>

#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

namespace tarvo {

namespace {

std::atomic<int> esperaPadrao{kEsperaTravaPadrao};
std::atomic<unsigned long> comParametros{0};
// -1: the process-wide wait; otherwise this thread's.
thread_local int esperaDaThread = -1;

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

}  // namespace tarvo

extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transacao,
                                                              short quantos, ...) {
  const std::string bloco = tarvo::BlocoTransacao(tarvo::EsperaTrava());
  std::vector<tarvo::TBlocoBanco> bancos;
  bool substituido = false;
  va_list args;
  va_start(args, quantos);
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
  return r;
}
