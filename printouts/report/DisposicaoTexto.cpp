#include "printouts/report/DisposicaoTexto.h"

#include <algorithm>
#include <cmath>

#include "dfe/base/Encoding.h"
#include "printouts/report/Fontes.h"

namespace tarvo::printouts {

namespace {

// Text is measured on a grid of 1/64 of a 1/1200-inch dot: the font's size a whole number of
// dots, each glyph's advance truncated to the grid for measuring a line and rounded to it for
// placing the glyphs, the line height rounded to it and the lines a whole number of dots apart.
// The print-outs were first laid out and checked on that grid, so a text breaks where it always
// did and its glyphs stand where they always stood.
constexpr double kGradePorPolegada = 1200.0 * 64;
constexpr double kMmPorPolegada = 25.4;

double GradeParaMm(double g) { return g * kMmPorPolegada / kGradePorPolegada; }
double MmParaGrade(double mm) { return mm * kGradePorPolegada / kMmPorPolegada; }

double TamanhoNaGrade(const TFonteModelo& fonte) { return std::round(fonte.Tamanho / 72.0 * 1200) * 64; }

using TCaractere = TTextoQuebrado::TCaractere;
using TLinha = TTextoQuebrado::TLinha;
using TParagrafo = TTextoQuebrado::TParagrafo;

// The font at one size, on the grid.
struct TMedida {
  const TFaceFonte& Face;
  double Escala;  // grid units per font unit
  std::int64_t Ascendente, Altura, Passo;

  explicit TMedida(const TFonteModelo& fonte)
      : Face(FaceRelatorio(fonte)), Escala(TamanhoNaGrade(fonte) / Face.UnidadesPorEm()) {
    Ascendente = std::llround(Face.Ascendente() * Escala);
    Altura = Ascendente + std::llround(Face.Descendente() * Escala);
    Passo = (Altura + 63) / 64 * 64;
  }
  std::int64_t Avanco(std::uint32_t glifo) const {
    return static_cast<std::int64_t>(std::floor(Face.Avanco(glifo) * Escala));
  }
  std::int64_t Colocacao(std::uint32_t glifo) const { return std::llround(Face.Avanco(glifo) * Escala); }
};

// The lines' height: the first line whole, each further one a step down.
std::int64_t AlturaDe(const TTextoQuebrado& t, std::size_t linhas) {
  return t.AlturaLinha + static_cast<std::int64_t>(std::max<std::size_t>(linhas, 1) - 1) * t.PassoLinha;
}

std::size_t ContarLinhas(const TTextoQuebrado& t) {
  std::size_t n = 0;
  for (const auto& p : t.Paragrafos) n += p.Linhas.size();
  return n;
}

// One UTF-8 character at `i` (advanced past it); a byte that starts no valid character, an
// overlong form, a surrogate or a code past U+10FFFF reads as U+FFFD, so a damaged text still
// prints what it can and the PDF's text stays valid UTF-8.
char32_t LerCaractere(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  const int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((t >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (t & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  static constexpr char32_t kMenor[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMenor[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
  return c;
}

bool Digito(char32_t c) { return c >= '0' && c <= '9'; }

// Punctuation a line never starts with.
bool Fecha(char32_t c) {
  switch (c) {
    case ')': case ']': case '}': case ',': case '.': case ';': case ':': case '!': case '?': case '/':
      return true;
    default:
      return false;
  }
}

// Whether a line may break before `atual`, which follows `anterior`: after spaces, before
// anything; after a hyphen or a slash that no digit follows, so never inside "1234-5" or
// "10/2024"; after a bar, the question and exclamation marks, a closing brace and the dashes;
// and before an em dash. Never before closing punctuation or a quote that follows a word.
bool PodeQuebrar(const TCaractere& anterior, const TCaractere& atual) {
  if (atual.Espaco) return false;
  if (anterior.Espaco || atual.Codigo == 0x2014) return true;
  if (Fecha(atual.Codigo) || atual.Codigo == '"' || atual.Codigo == '\'') return false;
  switch (anterior.Codigo) {
    case '-': case '/': return !Digito(atual.Codigo);
    case '|': case '?': case '!': case '}': case 0x2013: case 0x2014: return true;
    default: return false;
  }
}

std::vector<TCaractere> LerParagrafo(std::string_view texto, std::size_t inicio, std::size_t fim, const TMedida& m) {
  std::vector<TCaractere> r;
  r.reserve(fim - inicio);
  const std::uint32_t espaco = m.Face.Glifo(' ');
  for (std::size_t i = inicio; i < fim;) {
    char32_t c = LerCaractere(texto, i);
    // Control characters and the soft hyphen take no room and show nothing.
    if (c != '\t' && (c < 0x20 || c == 0x7F || c == 0xAD)) continue;
    TCaractere k;
    k.Espaco = c == ' ' || c == '\t';
    k.Codigo = c == '\t' ? ' ' : c;
    k.Glifo = k.Espaco ? espaco : m.Face.Glifo(k.Codigo);
    k.Avanco = m.Avanco(k.Glifo);
    k.Passo = m.Colocacao(k.Glifo);
    r.push_back(k);
  }
  return r;
}

// Greedy breaking: each line takes words while they fit; the spaces at a break hang past the
// line's end and count for nothing. The spaces that end a paragraph count in its last line's
// width, which moves a centred or right-aligned line by them, as the print-outs always had it.
void Quebrar(TParagrafo& p, bool quebra, std::int64_t largura) {
  const auto& c = p.Caracteres;
  p.Linhas.clear();
  auto fechar = [&](std::size_t inicio, std::size_t fim, bool quebrada) {
    TLinha l{inicio, inicio, 0, quebrada};
    std::int64_t x = 0;
    for (std::size_t k = inicio; k < fim; ++k) {
      x += c[k].Avanco;
      if (!c[k].Espaco) {
        l.Fim = k + 1;
        l.Largura = x;
      }
    }
    if (!quebrada) l.Largura = x;
    p.Linhas.push_back(l);
  };
  std::size_t inicio = 0, quebraEm = 0;
  std::int64_t x = 0;  // from the line's start to the end of the character just taken
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (quebra && i > inicio && PodeQuebrar(c[i - 1], c[i])) quebraEm = i;
    x += c[i].Avanco;
    if (!quebra || c[i].Espaco || x <= largura || quebraEm <= inicio) continue;
    fechar(inicio, quebraEm, true);
    inicio = quebraEm;
    x = 0;
    for (std::size_t k = inicio; k <= i; ++k) x += c[k].Avanco;
  }
  fechar(inicio, c.size(), false);
}

std::vector<TParagrafo> Paragrafos(std::string_view texto, const TMedida& m, bool quebra, std::int64_t largura) {
  std::vector<TParagrafo> r;
  std::size_t inicio = 0;
  while (true) {
    std::size_t fim = texto.find_first_of("\r\n", inicio);
    TParagrafo p;
    p.Caracteres = LerParagrafo(texto, inicio, fim == std::string_view::npos ? texto.size() : fim, m);
    Quebrar(p, quebra, largura);
    r.push_back(std::move(p));
    if (fim == std::string_view::npos) break;
    inicio = fim + (texto.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
  }
  return r;
}

std::int64_t LarguraNaGrade(double mm) { return std::llround(MmParaGrade(std::max(0.0, mm))); }

}  // namespace

double TamanhoDesenhado(const TFonteModelo& fonte) { return GradeParaMm(TamanhoNaGrade(fonte)); }

TTextoQuebrado QuebrarTexto(std::string_view texto, const TFormaTexto& forma, double largura) {
  const TMedida m(forma.Fonte);
  TTextoQuebrado t;
  t.Forma = forma;
  t.Largura = LarguraNaGrade(largura);
  t.Ascendente = m.Ascendente;
  t.AlturaLinha = m.Altura;
  t.PassoLinha = m.Passo;
  t.Paragrafos = Paragrafos(texto, m, forma.QuebraLinha, t.Largura);
  return t;
}

double AlturaLinhas(const TTextoQuebrado& texto) {
  return GradeParaMm(static_cast<double>(AlturaDe(texto, ContarLinhas(texto))));
}

TTextoDisposto DisporTexto(std::string_view texto, const TFormaTexto& forma, const TRetanguloMm& caixa) {
  return DisporTexto(QuebrarTexto(texto, forma, caixa.Largura), caixa);
}

TTextoDisposto DisporTexto(TTextoQuebrado texto, const TRetanguloMm& caixa) {
  TTextoDisposto r;
  const TFormaTexto& forma = texto.Forma;
  const std::int64_t largura = LarguraNaGrade(caixa.Largura);
  if (largura != texto.Largura) {
    for (auto& p : texto.Paragrafos) Quebrar(p, forma.QuebraLinha, largura);
    texto.Largura = largura;
  }
  const std::vector<TParagrafo>& paragrafos = texto.Paragrafos;
  std::size_t linhas = 0;
  std::int64_t maisLarga = 0;
  for (const auto& p : paragrafos) {
    linhas += p.Linhas.size();
    for (const auto& l : p.Linhas) maisLarga = std::max(maisLarga, l.Largura);
  }
  const std::int64_t altura = AlturaDe(texto, linhas);
  const double alturaCaixa = MmParaGrade(std::max(0.0, caixa.Altura));
  double y = 0;
  if (forma.AlinhamentoVertical == TAlinhamentoVertical::tavCentro) y = (alturaCaixa - altura) / 2;
  else if (forma.AlinhamentoVertical == TAlinhamentoVertical::tavBase) y = alturaCaixa - altura;
  r.Excede = maisLarga > largura || altura > alturaCaixa + 0.5;

  std::size_t n = 0;
  for (const auto& p : paragrafos) {
    for (const auto& l : p.Linhas) {
      const double base = caixa.Y + GradeParaMm(y + static_cast<double>(n) * texto.PassoLinha + texto.Ascendente);
      ++n;
      if (l.Fim <= l.Inicio) continue;
      double x = 0, folga = 0;
      switch (forma.Alinhamento) {
        case TAlinhamento::taEsquerda: break;
        case TAlinhamento::taCentro: x = (largura - l.Largura) / 2.0; break;
        case TAlinhamento::taDireita: x = static_cast<double>(largura - l.Largura); break;
        case TAlinhamento::taJustificado: {
          // Every line but a paragraph's last is stretched to the width at its spaces.
          std::size_t espacos = 0;
          for (std::size_t k = l.Inicio; k < l.Fim; ++k) espacos += p.Caracteres[k].Espaco;
          if (l.Quebrada && espacos > 0 && l.Largura < largura)
            folga = static_cast<double>(largura - l.Largura) / static_cast<double>(espacos);
          break;
        }
      }
      // A stretched line is one run per word, so that each back-end puts each word in place.
      TTrechoTexto* t = nullptr;
      for (std::size_t k = l.Inicio; k < l.Fim; ++k) {
        const TCaractere& c = p.Caracteres[k];
        if (!t || (folga > 0 && k > l.Inicio && p.Caracteres[k - 1].Espaco && !c.Espaco)) {
          r.Trechos.emplace_back();
          t = &r.Trechos.back();
          t->X = caixa.X + GradeParaMm(x);
          t->Y = base;
        }
        if (!(folga > 0 && c.Espaco)) {
          const std::size_t antes = t->Texto.size();
          AppendUtf8(t->Texto, c.Codigo);
          t->Glifos.push_back({c.Glifo, caixa.X + GradeParaMm(x), static_cast<std::uint8_t>(t->Texto.size() - antes)});
        }
        x += static_cast<double>(c.Passo) + (c.Espaco ? folga : 0);
      }
    }
  }
  return r;
}

}  // namespace tarvo::printouts
