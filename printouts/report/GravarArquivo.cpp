/*
 * Leaves the whole write to GravarArquivoDuravel and turns its EGravacaoArquivo into an ERelatorio
 * that carries the path, the step and the system's error text.
 */
#include "printouts/report/GravarArquivo.h"

#include <cstring>

#include "dfe/base/ArquivoDuravel.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

void GravarArquivoSubstituindo(const std::string& caminho, const std::string& bytes) {
  try {
    GravarArquivoDuravel(caminho, bytes);
  } catch (const EGravacaoArquivo& e) {
    throw ERelatorio("Não foi possível gravar \"" + caminho + "\" (" + e.Etapa() + "): " + std::strerror(e.Erro()));
  }
}

}  // namespace tarvo::printouts
