#pragma once

// The fonts a template may name. Each is read from its own file, so a PDF looks the same on
// every machine whatever fontconfig holds, and is embedded in the PDF. The layout measures
// text with the file's own advances (TFaceFonte); the back-ends only draw what it placed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printouts/report/ModeloRelatorio.h"

class QFont;

namespace tarvo::printouts {

// One font file as the layout measures it: glyphs, advances and vertical metrics in the
// font's own units. Read once per process and never changed afterwards, so it may be read
// from any thread.
class TFaceFonte {
public:
  explicit TFaceFonte(const std::string& arquivo);
  ~TFaceFonte();
  TFaceFonte(const TFaceFonte&) = delete;
  TFaceFonte& operator=(const TFaceFonte&) = delete;

  const std::string& Arquivo() const { return FArquivo; }
  int UnidadesPorEm() const { return FUnidadesPorEm; }
  int Ascendente() const { return FAscendente; }    // above the baseline
  int Descendente() const { return FDescendente; }  // below the baseline, positive
  // The glyph of a character; 0 (the font's "missing" glyph) when the font has none.
  std::uint32_t Glifo(char32_t c) const;
  std::int32_t Avanco(std::uint32_t glifo) const {
    return glifo < FAvancos.size() ? FAvancos[glifo] : 0;
  }

private:
  struct TFreeType;
  std::string FArquivo;
  int FUnidadesPorEm = 2048, FAscendente = 0, FDescendente = 0;
  std::vector<std::int32_t> FAvancos;   // by glyph
  std::vector<std::uint32_t> FGlifos;   // by character, for the characters below kMapeados
  std::unique_ptr<TFreeType> FFace;     // the characters above them, looked up when met
};

// Whether a template may name that family.
bool FamiliaConhecida(const std::string& familia);
// The file of a template object's font; loaded on first use. A file that is missing or not a
// font raises ERelatorio naming it.
const TFaceFonte& FaceRelatorio(const TFonteModelo& fonte);
// The same font for QPainter (paper and the preview).
QFont FonteRelatorio(const TFonteModelo& fonte);

}  // namespace tarvo::printouts
