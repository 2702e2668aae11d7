#pragma once

// The floor of a print-out benchmark: the drawing calls of a page already laid out, made
// straight on cairo's PDF surface, with nothing of the program between them (no template, no
// data, no layout, no back-end). The program's own drawing of the same page is recorded once
// through the drawing interface; the floor replays it into a new PDF each time, its fonts and
// images made once, as a running program has them.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printouts/report/Desenho.h"
#include "printouts/report/DisposicaoTexto.h"
#include "printouts/report/Fontes.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::bench {

class TPisoCairo : public printouts::IDesenho {
public:
  using TChamada = std::function<void(cairo_t*)>;

  // Records the prepared pages of the report.
  explicit TPisoCairo(printouts::TRelatorio& r) { r.Desenhar(*this); }
  ~TPisoCairo() override {
    for (auto& [_, f] : FFaces) cairo_font_face_destroy(f);
    for (auto* s : FImagens) cairo_surface_destroy(s);
    if (FBiblioteca) FT_Done_FreeType(FBiblioteca);
  }

  // One PDF of the recorded pages; its size in bytes.
  std::size_t Desenhar() const {
    std::string bytes;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
        [](void* d, const unsigned char* dados, unsigned int n) {
          static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(dados), n);
          return CAIRO_STATUS_SUCCESS;
        },
        &bytes, 595, 842);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* opcoes = cairo_font_options_create();
    cairo_font_options_set_hint_style(opcoes, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opcoes, CAIRO_HINT_METRICS_OFF);
    for (const auto& p : FPaginas) {
      cairo_pdf_surface_set_size(s, p.Largura, p.Altura);
      cairo_identity_matrix(cr);
      cairo_scale(cr, 72 / 25.4, 72 / 25.4);
      cairo_set_font_options(cr, opcoes);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      for (const auto& c : p.Chamadas) c(cr);
      cairo_show_page(cr);
    }
    cairo_font_options_destroy(opcoes);
    cairo_status_t estado = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    if (estado == CAIRO_STATUS_SUCCESS) estado = cairo_surface_status(s);
    if (estado != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "floor: %s\n", cairo_status_to_string(estado));
      std::exit(1);
    }
    cairo_surface_destroy(s);
    return bytes.size();
  }

  // The mean wall time in ms of `vezes` floor PDFs.
  double MilissegundosPorPDF(int vezes) const {
    auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < vezes; ++i) benchmark::DoNotOptimize(Desenhar());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count() / vezes;
  }

  void IniciarPagina(double largura, double altura) override {
    FPaginas.push_back({std::round(largura * 72 / 25.4), std::round(altura * 72 / 25.4), {}});
  }
  void TerminarPagina() override {}
  void Linha(double x1, double y1, double x2, double y2, double espessura, printouts::TCor cor) override {
    Chamar([=](cairo_t* cr) {
      cairo_set_line_width(cr, std::max(25.4 / 1200, espessura));
      Cor(cr, cor);
      cairo_move_to(cr, x1, y1);
      cairo_line_to(cr, x2, y2);
      cairo_stroke(cr);
    });
  }
  void Retangulo(const printouts::TRetanguloMm& r, double espessura, const printouts::TCor* contorno,
                 const printouts::TCor* preenchimento) override {
    const bool c = contorno, p = preenchimento;
    const printouts::TCor cc = c ? *contorno : printouts::TCor{}, cp = p ? *preenchimento : printouts::TCor{};
    Chamar([=](cairo_t* cr) {
      cairo_rectangle(cr, r.X, r.Y, r.Largura, r.Altura);
      if (p) {
        Cor(cr, cp);
        cairo_fill_preserve(cr);
      }
      if (c) {
        cairo_set_line_width(cr, std::max(25.4 / 1200, espessura));
        Cor(cr, cc);
        cairo_stroke(cr);
      }
      cairo_new_path(cr);
    });
  }
  void Preencher(const std::vector<printouts::TRetanguloMm>& partes, printouts::TCor cor) override {
    Chamar([=](cairo_t* cr) {
      for (const auto& r : partes) cairo_rectangle(cr, r.X, r.Y, r.Largura, r.Altura);
      Cor(cr, cor);
      cairo_fill(cr);
    });
  }
  void Matriz(const printouts::TRetanguloMm& c, int lado, const std::vector<std::uint8_t>& modulos,
              printouts::TCor cor) override {
    if (lado <= 0) return;
    Chamar([=](cairo_t* cr) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, lado, lado);
      unsigned char* dados = cairo_image_surface_get_data(s);
      const int passo = cairo_image_surface_get_stride(s);
      std::memset(dados, 0, static_cast<std::size_t>(passo * lado));
      for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
          if (modulos[static_cast<std::size_t>(y * lado + x)])
            reinterpret_cast<std::uint32_t*>(dados + y * passo)[x / 32] |= 1u << (x % 32);
      cairo_surface_mark_dirty(s);
      cairo_save(cr);
      Cor(cr, cor);
      cairo_translate(cr, c.X, c.Y);
      cairo_scale(cr, c.Largura / lado, c.Altura / lado);
      cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
      cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
      cairo_mask(cr, p);
      cairo_pattern_destroy(p);
      cairo_surface_destroy(s);
      cairo_restore(cr);
    });
  }
  void Imagem(const printouts::TRetanguloMm& d, const printouts::TImagemRelatorio& img) override {
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.Pixels.data())), CAIRO_FORMAT_ARGB32,
        img.Largura, img.Altura, img.Largura * 4);
    FImagens.push_back(s);
    Chamar([=](cairo_t* cr) {
      cairo_save(cr);
      cairo_translate(cr, d.X, d.Y);
      cairo_scale(cr, d.Largura / img.Largura, d.Altura / img.Altura);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    });
  }
  void Texto(const printouts::TTextoDisposto& texto, const printouts::TFonteModelo& fonte, printouts::TCor cor,
             const printouts::TRetanguloMm* recorte) override {
    struct TTrecho {
      std::string Texto;
      std::vector<cairo_glyph_t> Glifos;
      std::vector<cairo_text_cluster_t> Grupos;
    };
    std::vector<TTrecho> trechos;
    for (const auto& t : texto.Trechos) {
      TTrecho c{t.Texto, {}, {}};
      for (const auto& g : t.Glifos) {
        c.Glifos.push_back({g.Indice, g.X, t.Y});
        c.Grupos.push_back({g.Bytes, 1});
      }
      trechos.push_back(std::move(c));
    }
    cairo_font_face_t* face = Face(printouts::FaceRelatorio(fonte).Arquivo());
    const double tamanho = printouts::TamanhoDesenhado(fonte);
    const bool recortar = recorte;
    const printouts::TRetanguloMm caixa = recorte ? *recorte : printouts::TRetanguloMm{};
    Chamar([=](cairo_t* cr) {
      if (recortar) {
        cairo_save(cr);
        cairo_rectangle(cr, caixa.X, caixa.Y, caixa.Largura, caixa.Altura);
        cairo_clip(cr);
      }
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, tamanho);
      Cor(cr, cor);
      for (const auto& t : trechos)
        cairo_show_text_glyphs(cr, t.Texto.data(), static_cast<int>(t.Texto.size()), t.Glifos.data(),
                               static_cast<int>(t.Glifos.size()), t.Grupos.data(), static_cast<int>(t.Grupos.size()),
                               cairo_text_cluster_flags_t(0));
      if (recortar) cairo_restore(cr);
    });
  }

private:
  struct TPagina {
    double Largura, Altura;  // points
    std::vector<TChamada> Chamadas;
  };
  static void Cor(cairo_t* cr, printouts::TCor c) { cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0); }
  void Chamar(TChamada c) { FPaginas.back().Chamadas.push_back(std::move(c)); }
  cairo_font_face_t* Face(const std::string& arquivo) {
    auto& f = FFaces[arquivo];
    if (!f) {
      if (!FBiblioteca) FT_Init_FreeType(&FBiblioteca);
      FT_Face ft = nullptr;
      if (FT_New_Face(FBiblioteca, arquivo.c_str(), 0, &ft) != 0) {
        std::fprintf(stderr, "floor: cannot read %s\n", arquivo.c_str());
        std::exit(1);
      }
      f = cairo_ft_font_face_create_for_ft_face(ft, 0);
    }
    return f;
  }

  std::vector<TPagina> FPaginas;
  FT_Library FBiblioteca = nullptr;
  std::map<std::string, cairo_font_face_t*> FFaces;
  std::vector<cairo_surface_t*> FImagens;
};

// Reports, beside the benchmark's own time, the floor of the same pages measured in the same
// run and how many times the floor the program took: `programa_ms` is the program's mean wall
// time per PDF over the iterations just run.
inline void RelatarPiso(benchmark::State& state, const TPisoCairo& piso, double programa_ms) {
  const int vezes = static_cast<int>(std::max<benchmark::IterationCount>(state.iterations(), 5));
  const double ms = piso.MilissegundosPorPDF(vezes);
  state.counters["piso_ms"] = ms;
  state.counters["programa_ms"] = programa_ms;
  state.counters["vezes_o_piso"] = programa_ms / ms;
}

// Runs the benchmark's loop with the program's PDF (`programa`) and the floor's PDF of the same
// pages in turns, both timed in each iteration (which of them goes first alternating, so that
// neither always finds the caches warm), and reports the program's time as the iteration's, the
// two means and how many times the floor the program took. The benchmark is registered with
// UseManualTime.
template <class F>
void MedirAoLadoDoPiso(benchmark::State& state, const TPisoCairo& piso, F&& programa) {
  using TRelogio = std::chrono::steady_clock;
  const auto medir = [](auto&& f) {
    const auto t0 = TRelogio::now();
    f();
    return std::chrono::duration<double>(TRelogio::now() - t0).count();
  };
  const auto desenharPiso = [&piso] { benchmark::DoNotOptimize(piso.Desenhar()); };
  double programaS = 0, pisoS = 0;
  bool programaPrimeiro = true;
  for (auto _ : state) {
    double p = 0;
    if (programaPrimeiro) {
      p = medir(programa);
      pisoS += medir(desenharPiso);
    } else {
      pisoS += medir(desenharPiso);
      p = medir(programa);
    }
    programaPrimeiro = !programaPrimeiro;
    programaS += p;
    state.SetIterationTime(p);
  }
  const double vezes = static_cast<double>(state.iterations());
  state.counters["piso_ms"] = pisoS * 1000 / vezes;
  state.counters["programa_ms"] = programaS * 1000 / vezes;
  state.counters["vezes_o_piso"] = programaS / pisoS;
}

}  // namespace tarvo::bench
