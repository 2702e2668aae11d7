#pragma once

// The paper side of a print-out: a prepared report previewed or printed as the print-out's
// settings ask.

namespace tarvo::printouts {

class TRelatorio;
class TZUReDFeReport;

// The preview when MostraPreview is set; else the printer named in Impressora (the system's
// default when empty), NumCopias copies (at least one), the printer dialog with MostraSetup,
// under the name NomeDocumento.
void ExibirOuImprimir(TRelatorio& relatorio, const TZUReDFeReport& impressao);

}  // namespace tarvo::printouts
