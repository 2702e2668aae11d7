/*
 * Repeats the data module's jobs over the linked component's notes and events when the caller
 * names no note. One-based indexes in the base tell the module which note or event comes next, so
 * they are set before each call. During a run of several PDFs UsarNomeDocumento is lowered, and it
 * is raised again on the normal and on the failing way out.
 */
#include "printouts/nfe/RAVuZEvDANFEFR.h"

#include "nfe/services/EventoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::printouts {

using nfe::TNFe;

TRAVuZEvDANFEFR::~TRAVuZEvDANFEFR() = default;
TRAVuZEvDANFCEFR::~TRAVuZEvDANFCEFR() = default;

// After a run over several notes, ArquivoPDF names the last file written.
void TRAVuZEvDANFEFR::ImprimirDANFEPDF(const TNFe* ANFe) {
  if (ANFe) {
    FDados->ImprimirDANFEPDF(ANFe);
    SetArquivoPDF(FDados->ArquivoExportado());
    return;
  }
  int notas = RAVuZEv() ? RAVuZEv()->NotasFiscais().Count() : 0;
  // With several notes each PDF keeps the note's own name, so that none overwrites another.
  FDados->UsarNomeDocumento = notas <= 1;
  try {
    for (int i = 1; i <= notas; ++i) {
      FIndexImpressaoIndividual = i;
      FDados->ImprimirDANFEPDF(nullptr);
      SetArquivoPDF(FDados->ArquivoExportado());
    }
  } catch (...) {
    FDados->UsarNomeDocumento = true;
    throw;
  }
  FDados->UsarNomeDocumento = true;
}

namespace {

// Gives 0 without a linked component, so the loops over events simply do not run.
int EventosDoComponente(const TZUReDFeDANFeReport& r) {
  return r.RAVuZEv() ? r.RAVuZEv()->EventoNFe().Evento.Count() : 0;
}

}  // namespace

void TRAVuZEvDANFEFR::ImprimirEVENTO(const TNFe* ANFe) {
  FIndexImpressaoIndividual = -2;
  if (ANFe) {
    FIndexImpressaoEventosIndividual = 1;
    FDados->ImprimirEVENTO(ANFe);
    return;
  }
  for (int i = 1, n = EventosDoComponente(*this); i <= n; ++i) {
    FIndexImpressaoEventosIndividual = i;
    FDados->ImprimirEVENTO(nullptr);
  }
}

void TRAVuZEvDANFEFR::ImprimirEVENTOPDF(const TNFe* ANFe) {
  FIndexImpressaoIndividual = -1;
  // A given note means one PDF, that of the first event.
  int n = ANFe ? 1 : EventosDoComponente(*this);
  FDados->UsarNomeDocumento = n <= 1;
  try {
    for (int i = 1; i <= n; ++i) {
      FIndexImpressaoEventosIndividual = i;
      FDados->ImprimirEVENTOPDF(ANFe);
      SetArquivoPDF(FDados->ArquivoExportado());
    }
  } catch (...) {
    FDados->UsarNomeDocumento = true;
    FIndexImpressaoEventosIndividual = 0;
    throw;
  }
  FDados->UsarNomeDocumento = true;
  // 0 stands for no event chosen; PrepareReportEvento then takes the first.
  FIndexImpressaoEventosIndividual = 0;
}

}  // namespace tarvo::printouts
