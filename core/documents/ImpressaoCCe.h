#pragma once

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// Prints the correction letter `sequencia` of the note `notaId` (its NOTACCE row) in the letter's
// own layout: into the PDF file `pathPDF` when one is given, else in the preview.
// `dtSefaz`, when not zero, is the registration time printed on a letter whose event holds none. A
// letter that is not found raises "Erro ao abrir registro da carta de correção, entre em contato
// com o suporte técnico", one without protocol "Esta carta não possui protocolo de autorização"; with
// `silencioso` neither raises: a letter not found prints nothing, one without protocol prints.
void ImprimirCCe(int notaId, int sequencia, const std::string& pathPDF, TDateTime dtSefaz, bool silencioso);

}  // namespace tarvo
