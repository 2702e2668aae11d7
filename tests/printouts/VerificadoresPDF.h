#pragma once

// The outside verifiers of the print-out tests: pdftotext, pdfinfo, pdffonts, pdftoppm and
// zbarimg on a written PDF, and the comparison of a PDF with its golden text and of a page with its
// golden image.

#include <initializer_list>
#include <string>

#include "support/TestFiles.h"

namespace tarvo::teste {

// A golden file kept with the print-out tests.
std::string Golden(const std::string& nome);
// Output of an outside tool; empty when it failed.
std::string Executar(const std::string& comando);
// The text of the PDF as pdftotext lays it out.
std::string Texto(const std::string& pdf);
// The number of pages pdfinfo reports; -1 when it fails.
int Paginas(const std::string& pdf);
// The listing of pdffonts.
std::string FontesPDF(const std::string& pdf);
// Whether a pdffonts listing names at least one font and every one is embedded, as a subset of
// the glyphs the document uses.
bool FontesEmbutidas(const std::string& listagem);
// The symbols zbarimg reads on the first page, one "TYPE:text" a line.
std::string Simbolos(const TTempFolder& pasta, const std::string& pdf);
// The texts must come in this order in the page's text.
void EmOrdem(const std::string& texto, std::initializer_list<std::string> partes);
// Mean difference of the grey levels of two images of the same size, 0..255; 255 when the sizes
// differ or one is missing.
double DiferencaImagens(const std::string& a, const std::string& b);
// The first page at a low resolution in grey, against the golden image kept with the tests
// (written there when TARVO_GRAVAR_IMAGENS is set, to renew it after a deliberate change).
void CompararComImagem(const TTempFolder& pasta, const std::string& pdf, const std::string& golden);
// Every page's text as pdftotext lays it out, against the golden text kept with the tests
// (written there when TARVO_GRAVAR_TEXTOS is set): the same words on the same lines, in order,
// whatever the width of the gaps between them.
void CompararComTexto(const std::string& pdf, const std::string& golden);

}  // namespace tarvo::teste
