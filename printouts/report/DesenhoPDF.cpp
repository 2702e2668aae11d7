#include "printouts/report/DesenhoPDF.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "printouts/report/ErroRelatorio.h"
#include "printouts/report/Fontes.h"

namespace tarvo::printouts {

namespace {

constexpr double kPontosPorMm = 72.0 / 25.4;
// The thinnest line drawn: one dot at 1200 dpi.
constexpr double kLinhaMinima = 25.4 / 1200;

// cairo's faces of the report fonts, one per file, for the whole process. cairo reads the
// FreeType face while it draws and when it writes the font subsets; FreeType faces are not
// safe to share between threads, so a document holds TravaFontesPDF() from its first drawing
// to its end.
std::mutex& TravaFontesPDF() {
  static std::mutex m;
  return m;
}

class TFontesPDF {
public:
  cairo_font_face_t* Face(const std::string& arquivo) {
    auto& f = FFaces[arquivo];
    if (f) return f;
    if (!FBiblioteca && FT_Init_FreeType(&FBiblioteca) != 0) FBiblioteca = nullptr;
    FT_Face ft = nullptr;
    if (!FBiblioteca || FT_New_Face(FBiblioteca, arquivo.c_str(), 0, &ft) != 0)
      throw ERelatorio("Fonte \"" + arquivo + "\" não foi encontrada ou não é uma fonte");
    f = cairo_ft_font_face_create_for_ft_face(ft, 0);
    if (cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS) {
      std::string motivo = cairo_status_to_string(cairo_font_face_status(f));
      cairo_font_face_destroy(f);
      f = nullptr;
      FT_Done_Face(ft);
      throw ERelatorio("Fonte \"" + arquivo + "\" não pode ser usada no PDF: " + motivo);
    }
    return f;
  }

private:
  // Kept to the end of the process, as cairo's own font cache keeps them.
  FT_Library FBiblioteca = nullptr;
  std::map<std::string, cairo_font_face_t*> FFaces;
};

TFontesPDF& FontesPDF() {
  static TFontesPDF* f = new TFontesPDF;
  return *f;
}

cairo_status_t Acrescentar(void* destino, const unsigned char* dados, unsigned int tamanho) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), tamanho);
  return CAIRO_STATUS_SUCCESS;
}

void DefinirCor(cairo_t* cr, TCor c) { cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0); }

}  // namespace

struct TDesenhoPDF::TImpl {
  std::unique_lock<std::mutex> Trava{TravaFontesPDF()};
  std::string Bytes;
  cairo_surface_t* Superficie = nullptr;
  cairo_t* Cr = nullptr;
  cairo_font_options_t* Opcoes = nullptr;
  bool PrimeiraPagina = true;
  std::map<const TImagemRelatorio*, cairo_surface_t*> Imagens;
  std::vector<cairo_glyph_t> Glifos;
  std::vector<cairo_text_cluster_t> Grupos;

  ~TImpl() {
    for (auto& [_, s] : Imagens) cairo_surface_destroy(s);
    if (Cr) cairo_destroy(Cr);
    if (Superficie) cairo_surface_destroy(Superficie);
    if (Opcoes) cairo_font_options_destroy(Opcoes);
  }

  void Verificar() const {
    cairo_status_t s = Cr ? cairo_status(Cr) : cairo_surface_status(Superficie);
    if (s != CAIRO_STATUS_SUCCESS) throw ERelatorio(std::string("Não foi possível gerar o PDF do relatório: ") +
                                                    cairo_status_to_string(s));
  }

  cairo_surface_t* SuperficieDaImagem(const TImagemRelatorio& img) {
    auto& s = Imagens[&img];
    if (s) return s;
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.Largura, img.Altura);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
      throw ERelatorio(std::string("Imagem do relatório: ") + cairo_status_to_string(cairo_surface_status(s)));
    cairo_surface_flush(s);
    unsigned char* dados = cairo_image_surface_get_data(s);
    const int passo = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.Altura; ++y)
      std::memcpy(dados + static_cast<std::ptrdiff_t>(y) * passo,
                  img.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.Largura),
                  static_cast<std::size_t>(img.Largura) * 4);
    cairo_surface_mark_dirty(s);
    // A JPEG goes into the PDF as it came, not decoded and packed again.
    if (!img.Jpeg.empty()) {
      auto* copia = static_cast<unsigned char*>(std::malloc(img.Jpeg.size()));
      if (copia) {
        std::memcpy(copia, img.Jpeg.data(), img.Jpeg.size());
        cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, copia, img.Jpeg.size(), std::free, copia);
      }
    }
    return s;
  }
};

TDesenhoPDF::TDesenhoPDF() : F(std::make_unique<TImpl>()) {
  // The first page's size is set when it starts.
  F->Superficie = cairo_pdf_surface_create_for_stream(&Acrescentar, &F->Bytes, 595, 842);
  F->Verificar();
  cairo_pdf_surface_set_metadata(F->Superficie, CAIRO_PDF_METADATA_CREATOR, "Tarvo");
  F->Cr = cairo_create(F->Superficie);
  F->Verificar();
  // Glyphs where the layout put them: no hinting of outlines nor of advances.
  F->Opcoes = cairo_font_options_create();
  cairo_font_options_set_hint_style(F->Opcoes, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(F->Opcoes, CAIRO_HINT_METRICS_OFF);
}

TDesenhoPDF::~TDesenhoPDF() = default;

void TDesenhoPDF::IniciarPagina(double largura, double altura) {
  // Pages measure whole points, as paper sizes are named in PDF (A4 is 595 × 842).
  cairo_pdf_surface_set_size(F->Superficie, std::round(largura * kPontosPorMm), std::round(altura * kPontosPorMm));
  cairo_t* cr = F->Cr;
  cairo_identity_matrix(cr);
  cairo_scale(cr, kPontosPorMm, kPontosPorMm);
  cairo_set_font_options(cr, F->Opcoes);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void TDesenhoPDF::TerminarPagina() {
  cairo_show_page(F->Cr);
  F->Verificar();
}

void TDesenhoPDF::Linha(double x1, double y1, double x2, double y2, double espessura, TCor cor) {
  cairo_t* cr = F->Cr;
  cairo_set_line_width(cr, std::max(kLinhaMinima, espessura));
  DefinirCor(cr, cor);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void TDesenhoPDF::Retangulo(const TRetanguloMm& r, double espessura, const TCor* contorno, const TCor* preenchimento) {
  cairo_t* cr = F->Cr;
  cairo_rectangle(cr, r.X, r.Y, r.Largura, r.Altura);
  if (preenchimento) {
    DefinirCor(cr, *preenchimento);
    cairo_fill_preserve(cr);
  }
  if (contorno) {
    cairo_set_line_width(cr, std::max(kLinhaMinima, espessura));
    DefinirCor(cr, *contorno);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

void TDesenhoPDF::Preencher(const std::vector<TRetanguloMm>& partes, TCor cor) {
  if (partes.empty()) return;
  cairo_t* cr = F->Cr;
  for (const auto& r : partes) cairo_rectangle(cr, r.X, r.Y, r.Largura, r.Altura);
  DefinirCor(cr, cor);
  cairo_fill(cr);
}

// A stencil of one bit per module, scaled without smoothing: as sharp as rectangles at any size,
// and a few hundred bytes where the rectangles of a QR code would be thousands of numbers.
void TDesenhoPDF::Matriz(const TRetanguloMm& caixa, int lado, const std::vector<std::uint8_t>& modulos, TCor cor) {
  if (lado <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, lado, lado);
  if (cairo_status_t estado = cairo_surface_status(s); estado != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw ERelatorio(std::string("QR code do relatório: ") + cairo_status_to_string(estado));
  }
  cairo_surface_flush(s);
  unsigned char* dados = cairo_image_surface_get_data(s);
  const int passo = cairo_image_surface_get_stride(s);
  std::memset(dados, 0, static_cast<std::size_t>(passo) * static_cast<std::size_t>(lado));
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      if (modulos[static_cast<std::size_t>(y * lado + x)]) {
        // cairo's A1 rows hold 32-bit words in native order, the first pixel in the lowest bit
        // on a little-endian machine.
        auto* palavra = reinterpret_cast<std::uint32_t*>(dados + y * passo) + x / 32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        *palavra |= 1u << (x % 32);
#else
        *palavra |= 0x80000000u >> (x % 32);
#endif
      }
  cairo_surface_mark_dirty(s);
  cairo_t* cr = F->Cr;
  cairo_save(cr);
  DefinirCor(cr, cor);
  cairo_translate(cr, caixa.X, caixa.Y);
  cairo_scale(cr, caixa.Largura / lado, caixa.Altura / lado);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
  cairo_restore(cr);
}

void TDesenhoPDF::Imagem(const TRetanguloMm& destino, const TImagemRelatorio& imagem) {
  if (imagem.Largura <= 0 || imagem.Altura <= 0) return;
  cairo_surface_t* s = F->SuperficieDaImagem(imagem);
  cairo_t* cr = F->Cr;
  cairo_save(cr);
  cairo_translate(cr, destino.X, destino.Y);
  cairo_scale(cr, destino.Largura / imagem.Largura, destino.Altura / imagem.Altura);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void TDesenhoPDF::Texto(const TTextoDisposto& texto, const TFonteModelo& fonte, TCor cor, const TRetanguloMm* recorte) {
  if (texto.Trechos.empty()) return;
  cairo_t* cr = F->Cr;
  if (recorte) {
    cairo_save(cr);
    cairo_rectangle(cr, recorte->X, recorte->Y, recorte->Largura, recorte->Altura);
    cairo_clip(cr);
  }
  cairo_set_font_face(cr, FontesPDF().Face(FaceRelatorio(fonte).Arquivo()));
  cairo_set_font_size(cr, TamanhoDesenhado(fonte));
  DefinirCor(cr, cor);
  for (const auto& t : texto.Trechos) {
    // The glyphs go with the characters they show, so the PDF's text reads as printed
    // without cairo having to look each glyph up in the font.
    F->Glifos.resize(t.Glifos.size());
    F->Grupos.resize(t.Glifos.size());
    for (std::size_t i = 0; i < t.Glifos.size(); ++i) {
      F->Glifos[i] = {t.Glifos[i].Indice, t.Glifos[i].X, t.Y};
      F->Grupos[i] = {t.Glifos[i].Bytes, 1};
    }
    cairo_show_text_glyphs(cr, t.Texto.data(), static_cast<int>(t.Texto.size()), F->Glifos.data(),
                           static_cast<int>(F->Glifos.size()), F->Grupos.data(), static_cast<int>(F->Grupos.size()),
                           cairo_text_cluster_flags_t(0));
  }
  if (recorte) cairo_restore(cr);
}

std::string TDesenhoPDF::Concluir() {
  F->Verificar();
  cairo_destroy(F->Cr);
  F->Cr = nullptr;
  cairo_surface_finish(F->Superficie);
  F->Verificar();
  cairo_surface_destroy(F->Superficie);
  F->Superficie = nullptr;
  return std::move(F->Bytes);
}

}  // namespace tarvo::printouts
