/*
 * Adds up the nanoseconds and the number of measurements of each step, in atomic totals for the
 * process and, for the times alone, in a second set for the thread. The living TMedirEtapa objects
 * of a thread form a stack, from gAtual outwards through FExterna. Making one banks what the outer
 * step has run so far, and ending it restarts the outer one's clock. They must therefore end in
 * the reverse order of their making, on the thread that made them.
 */
#include "dfe/base/MedidaEtapas.h"

#include <time.h>

#include <atomic>

namespace tarvo {

namespace {

constexpr int kEtapas = static_cast<int>(TEtapaMedida::emQuantidade);

std::array<std::atomic<std::uint64_t>, kEtapas>& Totais() {
  static std::array<std::atomic<std::uint64_t>, kEtapas> totais{};
  return totais;
}

std::array<std::atomic<std::uint64_t>, kEtapas>& Vezes() {
  static std::array<std::atomic<std::uint64_t>, kEtapas> vezes{};
  return vezes;
}

thread_local TMedirEtapa* gAtual = nullptr;
thread_local std::array<std::uint64_t, kEtapas> gDaThread{};

std::uint64_t Agora() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void Somar(TEtapaMedida etapa, std::uint64_t nanossegundos) {
  // Relaxed order is enough because each counter stands alone; a reading taken meanwhile may hold
  // one step's newest time and miss another's.
  Totais()[static_cast<int>(etapa)].fetch_add(nanossegundos, std::memory_order_relaxed);
  gDaThread[static_cast<int>(etapa)] += nanossegundos;
}

}  // namespace

std::array<std::uint64_t, kEtapas> TemposDasEtapas() {
  std::array<std::uint64_t, kEtapas> r{};
  for (int i = 0; i < kEtapas; ++i) r[i] = Totais()[i].load(std::memory_order_relaxed);
  return r;
}

std::array<std::uint64_t, kEtapas> TemposDasEtapasDestaThread() { return gDaThread; }

std::array<std::uint64_t, kEtapas> VezesDasEtapas() {
  std::array<std::uint64_t, kEtapas> r{};
  for (int i = 0; i < kEtapas; ++i) r[i] = Vezes()[i].load(std::memory_order_relaxed);
  return r;
}

std::optional<TEtapaMedida> EtapaEmCursoDestaThread() {
  if (!gAtual) return std::nullopt;
  return gAtual->Etapa();
}

const char* NomeDaEtapa(TEtapaMedida etapa) {
  switch (etapa) {
    case TEtapaMedida::emVarredura: return "varredura";
    case TEtapaMedida::emLeitura: return "leitura";
    case TEtapaMedida::emGeracao: return "geracao";
    case TEtapaMedida::emAssinatura: return "assinatura";
    case TEtapaMedida::emValidacao: return "validacao";
    case TEtapaMedida::emRegras: return "regras";
    case TEtapaMedida::emComandos: return "comandos";
    case TEtapaMedida::emCommits: return "commits";
    case TEtapaMedida::emArquivos: return "arquivos";
    case TEtapaMedida::emAutoridade: return "autoridade";
    case TEtapaMedida::emPreparo: return "espera_preparo";
    case TEtapaMedida::emQuantidade: break;
  }
  return "?";
}

TMedirEtapa::TMedirEtapa(TEtapaMedida etapa) : FEtapa(etapa), FExterna(gAtual), FInicio(Agora()) {
  // With the outer step begun at 100 and an inner one running from 130 to 150, this banks 30 for
  // the outer; its own end at 180 adds 180 - 150, so 60 and 20 make up the 80 elapsed.
  if (FExterna) Somar(FExterna->FEtapa, FInicio - FExterna->FInicio);
  gAtual = this;
}

TMedirEtapa::~TMedirEtapa() {
  const std::uint64_t fim = Agora();
  Somar(FEtapa, fim - FInicio);
  Vezes()[static_cast<int>(FEtapa)].fetch_add(1, std::memory_order_relaxed);
  gAtual = FExterna;
  if (FExterna) FExterna->FInicio = fim;
}

}  // namespace tarvo
