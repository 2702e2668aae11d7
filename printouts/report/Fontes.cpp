#include "printouts/report/Fontes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <map>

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

// Debian's fonts-dejavu-core.
constexpr TFamilia kFamilias[] = {
    {"DejaVu Sans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Sans Condensed",
     {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf",
      "DejaVuSansCondensed-BoldOblique.ttf"}},
    {"DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"}},
    {"DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}},
};

const TFamilia* Localizar(const std::string& familia) {
  for (const auto& f : kFamilias)
    if (SameText(f.Nome, familia)) return &f;
  return nullptr;
}

// Family name as the font database registered it, per family.
std::map<std::string, QString>& Carregadas() {
  static std::map<std::string, QString> m;
  return m;
}

}  // namespace

bool FamiliaConhecida(const std::string& familia) { return Localizar(familia) != nullptr; }

QFont FonteRelatorio(const TFonteModelo& fonte) {
  const TFamilia* f = Localizar(fonte.Familia);
  if (!f) throw ERelatorio("Fonte \"" + fonte.Familia + "\" não está entre as fontes dos relatórios");
  auto& carregadas = Carregadas();
  auto it = carregadas.find(f->Nome);
  if (it == carregadas.end()) {
    QString registrada;
    for (const char* arquivo : f->Arquivos) {
      std::string caminho = std::string(TARVO_PASTA_FONTES) + "/" + arquivo;
      int id = QFontDatabase::addApplicationFont(QString::fromStdString(caminho));
      if (id < 0) throw ERelatorio("Fonte \"" + caminho + "\" não foi encontrada ou não é uma fonte");
      auto familias = QFontDatabase::applicationFontFamilies(id);
      if (registrada.isEmpty() && !familias.isEmpty()) registrada = familias.front();
    }
    it = carregadas.emplace(f->Nome, registrada).first;
  }
  QFont q(it->second);
  q.setPointSizeF(fonte.Tamanho);
  q.setBold(fonte.Negrito);
  q.setItalic(fonte.Italico);
  // Metrics as the font file gives them at any resolution, so the page measured in memory is
  // the page drawn on paper; no shaping, so "fi" stays two letters that a reader of the PDF
  // (and its text extraction) finds as typed.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline | QFont::PreferNoShaping));
  return q;
}

}  // namespace tarvo::printouts
