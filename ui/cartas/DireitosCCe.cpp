/*
 * Helps the correction letter windows check rights, show stored text and refresh the list of sent
 * notes.
 */
#include "ui/cartas/DireitosCCe.h"

#include "core/datamodules/DMUC.h"
#include "core/persistence/DmView.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

bool PermiteCCe(int codigoFuncao) {
  return DMUC && DMUC->UserControl && DMUC->UserControl->Permite(codigoFuncao, true);
}

std::string TextoCCeLegivel(const std::string& armazenado) { return StringReplace(armazenado, "&amp;", "&"); }

void AtualizarListaNotas() {
  if (!DmView || !DmView->cdsEnviadas.Active()) return;
  TRowSet& lista = DmView->cdsEnviadas;
  // Read before Refresh, which may move the cursor; an empty list leaves it invalid and skips
  // Locate.
  const QVariant id = lista.IsEmpty() ? QVariant() : lista.FieldByName("ID").Valor();
  lista.Refresh();
  if (id.isValid()) lista.Locate("ID", id);
}

}  // namespace tarvo
