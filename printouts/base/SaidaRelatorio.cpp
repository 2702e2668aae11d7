/*
 * Sends a prepared report either to the preview or to the printer, with options copied from the
 * print-out's settings.
 */
#include "printouts/base/SaidaRelatorio.h"

#include <algorithm>

#include "printouts/base/ZUReDFeReport.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::printouts {

void ExibirOuImprimir(TRelatorio& relatorio, const TZUReDFeReport& impressao) {
  if (impressao.MostraPreview()) {
    relatorio.MostrarPreview();
    return;
  }
  TOpcoesImpressao op;
  op.Impressora = impressao.Impressora();
  // A count of zero or less still prints one copy.
  op.Copias = std::max(1, impressao.NumCopias());
  op.MostrarDialogo = impressao.MostraSetup();
  op.NomeDocumento = impressao.NomeDocumento();
  relatorio.Imprimir(op);
}

}  // namespace tarvo::printouts
