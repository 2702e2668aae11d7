#include "printouts/report/DisposicaoTexto.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "dfe/base/Encoding.h"
#include "printouts/report/Fontes.h"

namespace tarvo::printouts {

// A character's glyph and advances at one size, on the grid.
struct TMetricaCaractere {
  std::uint32_t Glifo = 0;
  std::int64_t Avanco = 0;  // truncated, for measuring
  std::int64_t Passo = 0;   // rounded, for placing
};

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

// The characters of nearly every text a print-out sets: Latin-1.
constexpr char32_t kTabelados = 0x100;

TMetricaCaractere Medir(const TFaceFonte& face, double escala, char32_t c) {
  const std::uint32_t glifo = face.Glifo(c);
  const double avanco = face.Avanco(glifo) * escala;
  return {glifo, static_cast<std::int64_t>(std::floor(avanco)), std::llround(avanco)};
}

// The tables of the faces at the sizes measured, shared by every measure of one: a few sizes of
// a few faces serve all print-outs. Faces live as long as the process, so a face's address names
// it; past a few hundred tables, those no measure holds any more are let go.
std::shared_ptr<const TMetricaCaractere[]> TabelaMetricas(const TFaceFonte& face, double escala) {
  static std::mutex trava;
  static std::map<std::pair<const TFaceFonte*, double>, std::shared_ptr<const TMetricaCaractere[]>> tabelas;
  std::lock_guard<std::mutex> guarda(trava);
  const auto chave = std::make_pair(&face, escala);
  if (auto it = tabelas.find(chave); it != tabelas.end()) return it->second;
  if (tabelas.size() >= 256) std::erase_if(tabelas, [](const auto& t) { return t.second.use_count() == 1; });
  std::shared_ptr<TMetricaCaractere[]> nova(new TMetricaCaractere[kTabelados]);
  for (char32_t c = 0; c < kTabelados; ++c) nova[c] = Medir(face, escala, c);
  tabelas.emplace(chave, nova);
  return nova;
}

TMetricaCaractere Metrica(const TMedidaFonte& m, char32_t c) {
  return c < kTabelados ? m.Tabela[c] : Medir(*m.Face, m.Escala, c);
}

// The lines' height: the first line whole, each further one a step down.
std::int64_t AlturaDe(const TTextoQuebrado& t, std::size_t linhas) {
  return t.AlturaLinha + static_cast<std::int64_t>(std::max<std::size_t>(linhas, 1) - 1) * t.PassoLinha;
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

// Reads the characters of texto[inicio, fim) onto the end of `destino`.
void LerParagrafo(std::string_view texto, std::size_t inicio, std::size_t fim, const TMedidaFonte& m,
                  std::vector<TCaractere>& destino) {
  for (std::size_t i = inicio; i < fim;) {
    char32_t c = LerCaractere(texto, i);
    // Control characters and the soft hyphen take no room and show nothing.
    if (c != '\t' && (c < 0x20 || c == 0x7F || c == 0xAD)) continue;
    TCaractere k;
    k.Espaco = c == ' ' || c == '\t';
    k.Codigo = c == '\t' ? ' ' : c;
    const TMetricaCaractere metrica = Metrica(m, k.Codigo);
    k.Glifo = metrica.Glifo;
    k.Avanco = metrica.Avanco;
    k.Passo = metrica.Passo;
    destino.push_back(k);
  }
}

// Greedy breaking of the paragraph c[inicioParagrafo, fimParagrafo), its lines put at the end of
// `linhas`: each line takes words while they fit; the spaces at a break hang past the line's end
// and count for nothing. The spaces that end a paragraph count in its last line's width, which
// moves a centred or right-aligned line by them, as the print-outs always had it.
void Quebrar(const std::vector<TCaractere>& c, std::size_t inicioParagrafo, std::size_t fimParagrafo, bool quebra,
             std::int64_t largura, std::vector<TLinha>& linhas) {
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
    linhas.push_back(l);
  };
  std::size_t inicio = inicioParagrafo, quebraEm = inicioParagrafo;
  std::int64_t x = 0;  // from the line's start to the end of the character just taken
  for (std::size_t i = inicioParagrafo; i < fimParagrafo; ++i) {
    if (quebra && i > inicio && PodeQuebrar(c[i - 1], c[i])) quebraEm = i;
    x += c[i].Avanco;
    if (!quebra || c[i].Espaco || x <= largura || quebraEm <= inicio) continue;
    fechar(inicio, quebraEm, true);
    inicio = quebraEm;
    x = 0;
    for (std::size_t k = inicio; k <= i; ++k) x += c[k].Avanco;
  }
  fechar(inicio, fimParagrafo, false);
}

// Every paragraph of the text broken again within `largura`.
void QuebrarParagrafos(TTextoQuebrado& t, std::int64_t largura) {
  t.Largura = largura;
  t.Linhas.clear();
  std::size_t inicio = 0;
  for (std::size_t fim : t.Paragrafos) {
    Quebrar(t.Caracteres, inicio, fim, t.QuebraLinha, largura, t.Linhas);
    inicio = fim;
  }
}

// The UTF-8 bytes of a character.
std::size_t BytesUtf8(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

std::int64_t LarguraNaGrade(double mm) { return std::llround(MmParaGrade(std::max(0.0, mm))); }

}  // namespace

TMedidaFonte::TMedidaFonte(const TFonteModelo& fonte) : Face(&FaceRelatorio(fonte)) {
  Escala = TamanhoNaGrade(fonte) / Face->UnidadesPorEm();
  Ascendente = std::llround(Face->Ascendente() * Escala);
  Altura = Ascendente + std::llround(Face->Descendente() * Escala);
  PassoLinha = (Altura + 63) / 64 * 64;
  Tabela = TabelaMetricas(*Face, Escala);
}

double TamanhoDesenhado(const TFonteModelo& fonte) { return GradeParaMm(TamanhoNaGrade(fonte)); }

void QuebrarTexto(std::string_view texto, const TFormaTexto& forma, const TMedidaFonte& medida, double largura,
                  TTextoQuebrado& t) {
  t.Alinhamento = forma.Alinhamento;
  t.AlinhamentoVertical = forma.AlinhamentoVertical;
  t.QuebraLinha = forma.QuebraLinha;
  t.Ascendente = medida.Ascendente;
  t.AlturaLinha = medida.Altura;
  t.PassoLinha = medida.PassoLinha;
  t.Caracteres.clear();
  t.Paragrafos.clear();
  t.Caracteres.reserve(texto.size());
  std::size_t inicio = 0;
  while (true) {
    std::size_t fim = inicio;
    while (fim < texto.size() && texto[fim] != '\r' && texto[fim] != '\n') ++fim;
    LerParagrafo(texto, inicio, fim, medida, t.Caracteres);
    t.Paragrafos.push_back(t.Caracteres.size());
    if (fim == texto.size()) break;
    inicio = fim + (texto.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
  }
  QuebrarParagrafos(t, LarguraNaGrade(largura));
}

TTextoQuebrado QuebrarTexto(std::string_view texto, const TFormaTexto& forma, double largura) {
  TTextoQuebrado t;
  QuebrarTexto(texto, forma, TMedidaFonte(forma.Fonte), largura, t);
  return t;
}

double AlturaLinhas(const TTextoQuebrado& texto) {
  return GradeParaMm(static_cast<double>(AlturaDe(texto, texto.Linhas.size())));
}

TTextoDisposto DisporTexto(std::string_view texto, const TFormaTexto& forma, const TRetanguloMm& caixa) {
  return DisporTexto(QuebrarTexto(texto, forma, caixa.Largura), caixa);
}

TTextoDisposto DisporTexto(const TTextoQuebrado& quebrado, const TRetanguloMm& caixa) {
  const std::int64_t largura = LarguraNaGrade(caixa.Largura);
  if (largura != quebrado.Largura) {
    TTextoQuebrado outro = quebrado;
    QuebrarParagrafos(outro, largura);
    return DisporTexto(outro, caixa);
  }
  const TTextoQuebrado& texto = quebrado;
  TTextoDisposto r;
  std::int64_t maisLarga = 0;
  for (const auto& l : texto.Linhas) maisLarga = std::max(maisLarga, l.Largura);
  const std::int64_t altura = AlturaDe(texto, texto.Linhas.size());
  const double alturaCaixa = MmParaGrade(std::max(0.0, caixa.Altura));
  double y = 0;
  if (texto.AlinhamentoVertical == TAlinhamentoVertical::tavCentro) y = (alturaCaixa - altura) / 2;
  else if (texto.AlinhamentoVertical == TAlinhamentoVertical::tavBase) y = alturaCaixa - altura;
  r.Excede = maisLarga > largura || altura > alturaCaixa + 0.5;
  r.Trechos.reserve(texto.Linhas.size());

  const std::vector<TCaractere>& cs = texto.Caracteres;
  std::size_t n = 0;
  for (const auto& l : texto.Linhas) {
    const double base = caixa.Y + GradeParaMm(y + static_cast<double>(n) * texto.PassoLinha + texto.Ascendente);
    ++n;
    if (l.Fim <= l.Inicio) continue;
    double x = 0, folga = 0;
    switch (texto.Alinhamento) {
      case TAlinhamento::taEsquerda: break;
      case TAlinhamento::taCentro: x = (largura - l.Largura) / 2.0; break;
      case TAlinhamento::taDireita: x = static_cast<double>(largura - l.Largura); break;
      case TAlinhamento::taJustificado: {
        // Every line but a paragraph's last is stretched to the width at its spaces.
        std::size_t espacos = 0;
        for (std::size_t k = l.Inicio; k < l.Fim; ++k) espacos += cs[k].Espaco;
        if (l.Quebrada && espacos > 0 && l.Largura < largura)
          folga = static_cast<double>(largura - l.Largura) / static_cast<double>(espacos);
        break;
      }
    }
    // A stretched line is one run per word, so that each back-end puts each word in place.
    const auto novoTrecho = [&](std::size_t k) {
      return folga > 0 && k > l.Inicio && cs[k - 1].Espaco && !cs[k].Espaco;
    };
    const auto desenhado = [&](const TCaractere& c) { return !(folga > 0 && c.Espaco); };
    TTrechoTexto* t = nullptr;
    for (std::size_t k = l.Inicio; k < l.Fim; ++k) {
      const TCaractere& c = cs[k];
      if (!t || novoTrecho(k)) {
        t = &r.Trechos.emplace_back();
        t->X = caixa.X + GradeParaMm(x);
        t->Y = base;
        std::size_t glifos = 0, bytes = 0;
        for (std::size_t j = k; j < l.Fim && (j == k || !novoTrecho(j)); ++j)
          if (desenhado(cs[j])) {
            ++glifos;
            bytes += BytesUtf8(cs[j].Codigo);
          }
        t->Glifos.reserve(glifos);
        t->Texto.reserve(bytes);
      }
      if (desenhado(c)) {
        const std::size_t antes = t->Texto.size();
        if (c.Codigo < 0x80) t->Texto += static_cast<char>(c.Codigo);
        else AppendUtf8(t->Texto, c.Codigo);
        t->Glifos.push_back({c.Glifo, caixa.X + GradeParaMm(x), static_cast<std::uint8_t>(t->Texto.size() - antes)});
      }
      x += static_cast<double>(c.Passo) + (c.Espaco ? folga : 0);
    }
  }
  return r;
}

}  // namespace tarvo::printouts
