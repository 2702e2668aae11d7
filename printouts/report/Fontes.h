#pragma once

// The fonts a template may name. Each is loaded from its own file, so a PDF looks the same on
// every machine whatever fontconfig holds, and is embedded in the PDF.

#include "printouts/report/ModeloRelatorio.h"

class QFont;

namespace tarvo::printouts {

// Whether a template may name that family.
bool FamiliaConhecida(const std::string& familia);
// The font of a template object; loads the family's files on first use. A file that is
// missing or not a font raises ERelatorio naming it.
QFont FonteRelatorio(const TFonteModelo& fonte);

}  // namespace tarvo::printouts
