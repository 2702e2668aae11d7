#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tarvo {

// Where the processing of documents spends its time, step by step, for the benchmarks and the
// diagnosis of a slow machine: each thread adds the time it spent in a step to the process's
// total for that step. A step measured inside another is taken out of the outer one, so that
// the totals add up to the time measured and nothing is counted twice. Two readings of the
// clock a step: nothing the steps measured here (a file, a statement, a signature) notices.
enum class TEtapaMedida : int {
  emVarredura,   // listing the entry folder and checking its files
  emLeitura,     // reading a note's file into the model
  emGeracao,     // writing a note from its model before signing it
  emAssinatura,  // signing (canonical form, digest, key)
  emValidacao,   // validating against the schema
  emRegras,      // the authority's rules checked beforehand
  emComandos,    // database statements: prepared, run, and their rows and texts read
  emCommits,     // database commits
  emArquivos,    // durable files written (documents, return lines) and entry files removed
  emAutoridade,  // waiting for the authority's answer (the network and the authority itself)
  emPreparo,     // the scan waiting for a file its preparers have not finished
  emQuantidade
};

// The total of every step, in nanoseconds, since the process started.
std::array<std::uint64_t, static_cast<int>(TEtapaMedida::emQuantidade)> TemposDasEtapas();

// The same for the calling thread alone: what the cycle's own thread spent, apart from its
// helpers'.
std::array<std::uint64_t, static_cast<int>(TEtapaMedida::emQuantidade)> TemposDasEtapasDestaThread();

// How many times each step was measured since the process started.
std::array<std::uint64_t, static_cast<int>(TEtapaMedida::emQuantidade)> VezesDasEtapas();

// The innermost step the calling thread is in now, if any: what a write of the disk or a wait
// was done for.
std::optional<TEtapaMedida> EtapaEmCursoDestaThread();

// The step's short name ("leitura", "assinatura"...), for the benchmarks' counters.
const char* NomeDaEtapa(TEtapaMedida etapa);

// Measures a step from its making to its end; one made inside another pauses the other.
class TMedirEtapa {
public:
  explicit TMedirEtapa(TEtapaMedida etapa);
  ~TMedirEtapa();
  TMedirEtapa(const TMedirEtapa&) = delete;
  TMedirEtapa& operator=(const TMedirEtapa&) = delete;

  TEtapaMedida Etapa() const { return FEtapa; }

private:
  TEtapaMedida FEtapa;
  TMedirEtapa* FExterna;
  std::uint64_t FInicio;
};

}  // namespace tarvo
