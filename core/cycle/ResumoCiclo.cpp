/*
 * Keeps one process-wide summary of the send cycle, its current step and a single observer. Each
 * change is made in place and then reported synchronously to the observer, with no locking, so the
 * callers must share one thread.
 */
#include "core/cycle/ResumoCiclo.h"

#include <utility>

#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// The cycle runs in the user-interface thread, as every step that counts into it.
struct TEstadoResumo {
  TResumoCiclo Resumo;
  std::string Etapa;
  TObservadorResumo Observador;
};

TEstadoResumo& Estado() {
  static TEstadoResumo estado;
  return estado;
}

// The observer gets references to the live state, so one that counts or sets a step from inside
// its call re-enters here.
void Notificar() {
  TEstadoResumo& e = Estado();
  if (e.Observador) e.Observador(e.Resumo, e.Etapa);
}

}  // namespace

std::string TResumoCiclo::Contagens() const {
  return "lidas " + std::to_string(Lidas) + ", assinadas " + std::to_string(Assinadas) + ", enviadas " +
         std::to_string(Enviadas) + ", autorizadas " + std::to_string(Autorizadas) + ", rejeitadas " +
         std::to_string(Rejeitadas) + ", arquivos recusados " + std::to_string(Recusados);
}

const TResumoCiclo& ResumoDoCiclo() { return Estado().Resumo; }

// Resets field by field so that the observer stays registered across cycles.
void IniciarResumoDoCiclo() {
  Estado().Resumo = TResumoCiclo{};
  Estado().Etapa.clear();
  Notificar();
}

void ContarNoCiclo(TContagemCiclo contagem, int quantidade) {
  TResumoCiclo& r = Estado().Resumo;
  switch (contagem) {
    case TContagemCiclo::ccLida: r.Lidas += quantidade; break;
    case TContagemCiclo::ccAssinada: r.Assinadas += quantidade; break;
    case TContagemCiclo::ccEnviada: r.Enviadas += quantidade; break;
    case TContagemCiclo::ccAutorizada: r.Autorizadas += quantidade; break;
    case TContagemCiclo::ccRejeitada: r.Rejeitadas += quantidade; break;
    case TContagemCiclo::ccRecusado: r.Recusados += quantidade; break;
  }
  Notificar();
}

void ProblemaNoCiclo(const std::string& texto) {
  std::string linha = texto;
  // Each character is replaced singly: "a\r\nb" keeps two blanks between a and b.
  for (char& ch : linha)
    if (ch == '\r' || ch == '\n') ch = ' ';
  linha = Trim(linha);
  // Blank text adds no problem and notifies nobody.
  if (linha.empty()) return;
  Estado().Resumo.Problemas.push_back(std::move(linha));
  Notificar();
}

void EtapaDoCiclo(const std::string& texto) {
  Estado().Etapa = texto;
  Notificar();
}

// A new observer is not called here; it first hears of the state at the next change.
void DefinirObservadorResumo(TObservadorResumo observador) { Estado().Observador = std::move(observador); }

}  // namespace tarvo
