/*
 * Passes each DACTE print or PDF call on to the DMCTe module; the printer list comes from the
 * platform.
 */
#include "core/documents/ImpressaoDACTE.h"

#include "core/datamodules/DMCTe.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

// Looked up on each call, so a missing module raises instead of being dereferenced.
TDMCTe& Modulo() {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  return *DMCTe;
}

}  // namespace

std::vector<std::string> TImpressaoDACTE::Impressoras() { return ImpressorasDoSistema(); }

void TImpressaoDACTE::Imprimir(const TConfiguracaoDANFE& impressao, const std::string& impressora) {
  Modulo().ImprimirDACTE(impressao, impressora);
}

std::string TImpressaoDACTE::ImprimirPDF(const TConfiguracaoDANFE& impressao) {
  return Modulo().ImprimirDACTEPDF(impressao);
}

}  // namespace tarvo
