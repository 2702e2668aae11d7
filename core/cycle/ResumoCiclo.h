#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvo {

// What one processing cycle did, counted by its steps as they go: the window shows it while the
// cycle runs and after it, and the log keeps it at the cycle's end.
struct TResumoCiclo {
  int Lidas = 0;        // entry files taken up
  int Assinadas = 0;    // notes signed
  int Enviadas = 0;     // notes handed to the authority in a batch
  int Autorizadas = 0;  // protocols of authorisation stored
  int Rejeitadas = 0;   // protocols of rejection or denial stored
  int Recusados = 0;    // entry files refused (moved to the errors folder)
  // What went wrong, one whole line each, in the order it happened.
  std::vector<std::string> Problemas;

  // "lidas 1, assinadas 1, enviadas 1, autorizadas 1, rejeitadas 0, arquivos recusados 0".
  std::string Contagens() const;
};

enum class TContagemCiclo { ccLida, ccAssinada, ccEnviada, ccAutorizada, ccRejeitada, ccRecusado };

// The summary of the cycle running; between cycles it keeps the last one's.
const TResumoCiclo& ResumoDoCiclo();
// A new cycle starts: the counts and the problems go back to nothing.
void IniciarResumoDoCiclo();
void ContarNoCiclo(TContagemCiclo contagem, int quantidade = 1);
// A problem of the cycle, kept whole on one line (line breaks become blanks).
void ProblemaNoCiclo(const std::string& texto);
// What the cycle is doing now ("Lendo a pasta de entrada", "Enviando o lote 12 (3 notas)").
void EtapaDoCiclo(const std::string& texto);

// The window's watch over the summary: called with the summary and the step after each change.
// Null: nobody watches.
using TObservadorResumo = std::function<void(const TResumoCiclo& resumo, const std::string& etapa)>;
void DefinirObservadorResumo(TObservadorResumo observador);

}  // namespace tarvo
