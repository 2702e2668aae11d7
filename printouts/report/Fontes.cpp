#include "printouts/report/Fontes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstddef>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "dfe/base/StrUtils.h"
#include "printouts/report/ErroRelatorio.h"

#ifndef TARVO_PASTA_FONTES
#define TARVO_PASTA_FONTES "/usr/share/fonts/truetype/dejavu"
#endif

namespace tarvo::printouts {

namespace {

struct TFamilia {
  const char* Nome;
  const char* Arquivos[4];  // regular, bold, italic, bold italic
};

// Debian's fonts-dejavu-core. The condensed family is drawn with the regular files: the
// print-outs were laid out and checked that way, and the narrower letters would break every
// long text at other places.
constexpr TFamilia kFamilias[] = {
    {"DejaVu Sans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Sans Condensed",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"}},
    {"DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}},
};

// Characters whose glyphs are looked up once, when the font is read: Latin, Greek, Cyrillic,
// the punctuation and the currency signs cover every text of a fiscal document.
constexpr char32_t kMapeados = 0x2200;

const TFamilia* Localizar(const std::string& familia) {
  for (const auto& f : kFamilias)
    if (SameText(f.Nome, familia)) return &f;
  return nullptr;
}

const TFamilia& FamiliaObrigatoria(const std::string& familia) {
  const TFamilia* f = Localizar(familia);
  if (!f) throw ERelatorio("Fonte \"" + familia + "\" não está entre as fontes dos relatórios");
  return *f;
}

std::string ArquivoDaFonte(const TFamilia& f, const TFonteModelo& fonte) {
  return std::string(TARVO_PASTA_FONTES) + "/" + f.Arquivos[(fonte.Negrito ? 1 : 0) + (fonte.Italico ? 2 : 0)];
}

// Family name as the font database registered it, per family.
std::map<std::string, QString>& Carregadas() {
  static std::map<std::string, QString> m;
  return m;
}

}  // namespace

// The FreeType face, kept for the rare character above the mapped ones; FreeType faces are
// not safe to share between threads, so each look-up takes the lock.
struct TFaceFonte::TFreeType {
  FT_Library Biblioteca = nullptr;
  FT_Face Face = nullptr;
  std::mutex Trava;
  ~TFreeType() {
    if (Face) FT_Done_Face(Face);
    if (Biblioteca) FT_Done_FreeType(Biblioteca);
  }
};

TFaceFonte::TFaceFonte(const std::string& arquivo) : FArquivo(arquivo), FFace(std::make_unique<TFreeType>()) {
  auto erro = [&] { return ERelatorio("Fonte \"" + arquivo + "\" não foi encontrada ou não é uma fonte"); };
  if (FT_Init_FreeType(&FFace->Biblioteca) != 0) throw erro();
  if (FT_New_Face(FFace->Biblioteca, arquivo.c_str(), 0, &FFace->Face) != 0 || !FT_IS_SCALABLE(FFace->Face))
    throw erro();
  FT_Face f = FFace->Face;
  FUnidadesPorEm = f->units_per_EM;
  FAscendente = f->ascender;
  FDescendente = -f->descender;
  FAvancos.resize(static_cast<std::size_t>(f->num_glyphs));
  std::vector<FT_Fixed> avancos(FAvancos.size());
  if (!avancos.empty() &&
      FT_Get_Advances(f, 0, static_cast<FT_UInt>(avancos.size()), FT_LOAD_NO_SCALE, avancos.data()) != 0)
    throw erro();
  for (std::size_t i = 0; i < avancos.size(); ++i) FAvancos[i] = static_cast<std::int32_t>(avancos[i]);
  FGlifos.resize(kMapeados);
  for (char32_t c = 0; c < kMapeados; ++c) FGlifos[c] = FT_Get_Char_Index(f, c);
}

TFaceFonte::~TFaceFonte() = default;

std::uint32_t TFaceFonte::Glifo(char32_t c) const {
  if (c < FGlifos.size()) return FGlifos[c];
  std::lock_guard<std::mutex> guarda(FFace->Trava);
  return FT_Get_Char_Index(FFace->Face, c);
}

bool FamiliaConhecida(const std::string& familia) { return Localizar(familia) != nullptr; }

const TFaceFonte& FaceRelatorio(const TFonteModelo& fonte) {
  // A page asks for the same few faces for each of its texts: the thread keeps the last ones
  // it was given (faces live as long as the process) and looks up only the others.
  struct TRecente {
    std::string Familia;
    bool Negrito = false, Italico = false;
    const TFaceFonte* Face = nullptr;
  };
  thread_local TRecente recentes[4];
  thread_local std::size_t proximo = 0;
  for (const TRecente& r : recentes)
    if (r.Face && r.Negrito == fonte.Negrito && r.Italico == fonte.Italico && r.Familia == fonte.Familia)
      return *r.Face;

  const std::string arquivo = ArquivoDaFonte(FamiliaObrigatoria(fonte.Familia), fonte);
  static std::mutex trava;
  static std::map<std::string, std::unique_ptr<TFaceFonte>> faces;
  std::lock_guard<std::mutex> guarda(trava);
  auto& face = faces[arquivo];
  if (!face) face = std::make_unique<TFaceFonte>(arquivo);
  recentes[proximo] = {fonte.Familia, fonte.Negrito, fonte.Italico, face.get()};
  proximo = (proximo + 1) % std::size(recentes);
  return *face;
}

QFont FonteRelatorio(const TFonteModelo& fonte) {
  const TFamilia& f = FamiliaObrigatoria(fonte.Familia);
  auto& carregadas = Carregadas();
  auto it = carregadas.find(f.Nome);
  if (it == carregadas.end()) {
    QString registrada;
    for (const char* arquivo : f.Arquivos) {
      std::string caminho = std::string(TARVO_PASTA_FONTES) + "/" + arquivo;
      int id = QFontDatabase::addApplicationFont(QString::fromStdString(caminho));
      if (id < 0) throw ERelatorio("Fonte \"" + caminho + "\" não foi encontrada ou não é uma fonte");
      auto familias = QFontDatabase::applicationFontFamilies(id);
      if (registrada.isEmpty() && !familias.isEmpty()) registrada = familias.front();
    }
    it = carregadas.emplace(f.Nome, registrada).first;
  }
  QFont q(it->second);
  q.setPointSizeF(fonte.Tamanho);
  q.setBold(fonte.Negrito);
  q.setItalic(fonte.Italico);
  // Metrics as the font file gives them at any resolution, as the layout measured them; no
  // shaping, so "fi" stays two letters that a reader of the PDF (and its text extraction)
  // finds as typed.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline | QFont::PreferNoShaping));
  return q;
}

}  // namespace tarvo::printouts
