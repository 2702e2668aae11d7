#pragma once

// The golden texts of the print-outs: what pdftotext -layout reads from a PDF, compared word by
// word and line by line with a text kept beside the tests.

#include <string>

namespace tarvo::teste {

// The words of each line, one blank between them: pdftotext's -layout pads the gaps to columns
// it works out from the glyphs' widths, and a tenth of a point moves a column, whichever PDF
// writer placed the glyphs.
std::string PalavrasPorLinha(const std::string& texto);
// The golden text kept at `caminho`; with TARVO_GRAVAR_TEXTOS set, `texto` is written there
// first, to renew it after a deliberate change (and a reviewed diff).
std::string TextoGolden(const std::string& caminho, const std::string& texto);

}  // namespace tarvo::teste
