#include "printouts/report/Relatorio.h"

#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/report/CodigoBarras.h"
#include "printouts/report/DesenhoPDF.h"
#include "printouts/report/DesenhoQPainter.h"
#include "printouts/report/DisposicaoTexto.h"
#include "printouts/report/ErroRelatorio.h"
#include "printouts/report/Fontes.h"
#include "printouts/report/GravarArquivo.h"

namespace tarvo::printouts {

ERelatorio::~ERelatorio() = default;

// The page count is known only after the last page: its place is marked and filled then.
constexpr const char* kMarcaTotalPaginas = "\x1E#TP#\x1E";

struct TEstiloItem {
  TFormaTexto Forma;
  std::optional<TMedidaFonte> Medida;  // a text's font, measured once for all its rows
  bool Moldura = false;
  double Espessura = 0.2;
  TCor Cor;
  bool Preenche = false;
  TCor Preenchimento;
  bool ManterProporcao = true;
};

struct TItemDesenho {
  TTipoObjeto Tipo = TTipoObjeto::toTexto;
  double X = 0, Y = 0, Largura = 0, Altura = 0;  // mm from the paper's top left corner
  std::string Texto;
  // A text's lines and glyphs, laid out when it is placed; one that shows the page count, once
  // the count is known.
  bool Disposto = false;
  TTextoDisposto Linhas;
  std::shared_ptr<const TImagemRelatorio> Imagem;
  std::vector<TRetanguloMm> Partes;  // the bars of a Code 128, placed
  TSimboloQR QR;
  // Shared by the band's rows: an item row's dozen texts would copy their font's name each.
  std::shared_ptr<const TEstiloItem> Estilo;
};

struct TPaginaPreparada {
  double Largura = 210, Altura = 297;
  std::vector<TItemDesenho> Itens;
};

namespace {

constexpr double kFolgaTexto = 0.5;  // mm between a text and its box's sides

// The text broken into lines within a box of that width, less the side margins.
void QuebrarNaCaixa(const std::string& texto, const TEstiloItem& e, double largura, TTextoQuebrado& destino) {
  QuebrarTexto(texto, e.Forma, *e.Medida, std::max(0.1, largura - 2 * kFolgaTexto), destino);
}

// Height in mm the broken text needs.
double AlturaTexto(const TTextoQuebrado& texto) {
  // Half the side margin above and below, so that a grown box does not touch its last line.
  return AlturaLinhas(texto) + kFolgaTexto;
}

// Where a text's lines go: its box less the side margins.
TRetanguloMm AreaDoTexto(const TItemDesenho& it) {
  return {it.X + kFolgaTexto, it.Y, std::max(0.0, it.Largura - 2 * kFolgaTexto), it.Altura};
}

// An image of the data, decoded; none when the bytes are no image Qt reads.
std::shared_ptr<const TImagemRelatorio> DecodificarImagem(const std::string& bytes) {
  QImage q;
  if (!q.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return nullptr;
  q = q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto r = std::make_shared<TImagemRelatorio>();
  r->Largura = q.width();
  r->Altura = q.height();
  r->Pixels.resize(static_cast<std::size_t>(r->Largura) * static_cast<std::size_t>(r->Altura));
  for (int y = 0; y < r->Altura; ++y)
    std::memcpy(r->Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r->Largura),
                q.constScanLine(y), static_cast<std::size_t>(r->Largura) * 4);
  if (bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) r->Jpeg = bytes;
  return r;
}

std::string FormatarValor(const TValorCampo& v, TTipoCampo tipo, const std::string& formato) {
  if (formato.empty() || std::holds_alternative<std::monostate>(v)) return TextoPadraoValor(v, tipo);
  bool numero = formato.find_first_not_of("0#,.") == std::string::npos;
  double d = 0;
  if (auto* p = std::get_if<double>(&v)) d = *p;
  else if (auto* c = std::get_if<Currency>(&v)) d = c->ToDouble();
  else if (auto* n = std::get_if<std::int64_t>(&v)) d = static_cast<double>(*n);
  else if (auto* s = std::get_if<std::string>(&v)) {
    auto lido = TryStrToFloat(*s);
    if (!lido) return *s;
    d = *lido;
  } else return TextoPadraoValor(v, tipo);
  if (numero) return FormatarNumeroBR(d, formato);
  return d == 0 ? std::string() : FormatDateTime(formato, d);
}

}  // namespace

// Lays the template's bands out into pages.
class TRelatorio::TPreparador {
public:
  TPreparador(TRelatorio& r, std::vector<TPaginaPreparada>& saida) : R(r), Saida(saida) {}

  void Executar() {
    for (const auto& p : R.FModelo.Paginas) PrepararPagina(p);
    std::string total = std::to_string(Saida.size());
    for (auto& pg : Saida)
      for (auto& it : pg.Itens) {
        if (it.Tipo != TTipoObjeto::toTexto || it.Disposto) continue;
        it.Texto = StringReplace(it.Texto, kMarcaTotalPaginas, total);
        QuebrarNaCaixa(it.Texto, *it.Estilo, it.Largura, FQuebrado);
        it.Linhas = DisporTexto(FQuebrado, AreaDoTexto(it));
        it.Disposto = true;
      }
  }

private:
  struct TBloco {
    std::vector<const TBandaModelo*> Cabecalhos;
    const TBandaModelo* Colunas = nullptr;
    const TBandaModelo* Banda = nullptr;
    std::vector<const TBandaModelo*> Rodapes;
    std::vector<TBloco> Detalhes;
  };

  // -- Expressions.
  std::string Avaliar(const TExpressao& e) const {
    std::string r;
    for (const auto& p : e.Partes) {
      switch (p.Tipo) {
        case TParteExpressao::peLiteral: r += p.Texto; break;
        case TParteExpressao::pePagina: r += std::to_string(Saida.size()); break;
        case TParteExpressao::peTotalPaginas: r += kMarcaTotalPaginas; break;
        case TParteExpressao::peVariavel: {
          auto it = R.FVariaveis.find(LowerCase(p.Texto));
          if (it == R.FVariaveis.end())
            throw ERelatorio("Relatório " + R.FOrigem + ": variável \"" + p.Texto + "\" não foi definida");
          r += it->second;
          break;
        }
        case TParteExpressao::peCampo: {
          std::size_t linha = 0;
          int campo = -1;
          const TConjuntoDados* c = Campo(p, linha, campo);
          if (c && linha < c->Linhas()) {
            std::string valor = FormatarValor(c->Valor(linha, campo), c->Campos()[static_cast<size_t>(campo)].Tipo,
                                              p.Formato);
            if (r.empty()) r = std::move(valor);
            else r += valor;
          }
          break;
        }
      }
    }
    return r;
  }

  // The data set and field of a reference are looked up once per preparation: the data sets do
  // not change while the pages are laid out, and an item row refers to a dozen fields.
  const TConjuntoDados* Campo(const TParteExpressao& p, std::size_t& linha, int& campo) const {
    auto achado = FCampos.find(&p);
    if (achado == FCampos.end()) {
      const TConjuntoDados* c = ConjuntoObrigatorio(p.Conjunto);
      const int i = c->IndiceCampo(p.Campo);
      if (i < 0)
        throw ERelatorio("Relatório " + R.FOrigem + ": o conjunto de dados \"" + p.Conjunto +
                         "\" não tem o campo \"" + p.Campo + "\"");
      achado = FCampos.emplace(&p, std::make_pair(c, i)).first;
    }
    const TConjuntoDados* c = achado->second.first;
    campo = achado->second.second;
    auto it = FLinhaAtual.find(c);
    linha = it == FLinhaAtual.end() ? 0 : it->second;
    return c;
  }

  const TConjuntoDados* ConjuntoObrigatorio(const std::string& nome) const {
    const TConjuntoDados* c = R.FDados.Localizar(nome);
    if (!c) throw ERelatorio("Relatório " + R.FOrigem + ": conjunto de dados \"" + nome + "\" não existe");
    return c;
  }

  // -- Pages.
  void PrepararPagina(const TPaginaModelo& p) {
    FPagina = &p;
    FBandaFilho.clear();
    std::vector<TBloco> blocos;
    std::vector<const TBandaModelo*> cabecalhos, sumarios;
    const TBandaModelo* titulo = nullptr;
    const TBandaModelo* colunas = nullptr;
    TBloco* ultimo = nullptr;
    // Blocks are pointed at while the list grows: room for every band is kept from the start.
    blocos.reserve(p.Bandas.size());
    FCabecalho = FRodape = FRodapeTitulo = FColunas = nullptr;
    FSobreposicoes.clear();
    for (const auto& b : p.Bandas) {
      switch (b.Tipo) {
        case TTipoBanda::tbTitulo: titulo = &b; break;
        case TTipoBanda::tbCabecalhoPagina: FCabecalho = &b; break;
        case TTipoBanda::tbRodapePagina: FRodape = &b; break;
        case TTipoBanda::tbRodapeTitulo: FRodapeTitulo = &b; break;
        case TTipoBanda::tbSobreposicao: FSobreposicoes.push_back(&b); break;
        case TTipoBanda::tbSumario: sumarios.push_back(&b); break;
        case TTipoBanda::tbFilho: FBandaFilho[LowerCase(b.Nome)] = &b; break;
        case TTipoBanda::tbCabecalhoGrupo: cabecalhos.push_back(&b); break;
        case TTipoBanda::tbCabecalhoColunas: colunas = &b; break;
        case TTipoBanda::tbRodapeGrupo:
          if (ultimo) ultimo->Rodapes.push_back(&b);
          break;
        case TTipoBanda::tbDadosDetalhe:
          if (!blocos.empty()) {
            blocos.back().Detalhes.push_back({cabecalhos, colunas, &b, {}, {}});
            ultimo = &blocos.back().Detalhes.back();
            cabecalhos.clear();
            colunas = nullptr;
            break;
          }
          [[fallthrough]];
        case TTipoBanda::tbDadosMestre:
          blocos.push_back({cabecalhos, colunas, &b, {}, {}});
          blocos.back().Detalhes.reserve(p.Bandas.size());
          ultimo = &blocos.back();
          cabecalhos.clear();
          colunas = nullptr;
          break;
      }
    }
    FPrimeiraPagina = Saida.size();
    NovaPagina(false, titulo);
    for (const auto& bloco : blocos) ImprimirBloco(bloco, nullptr);
    for (const auto* s : sumarios) ImprimirBanda(*s);
    FecharPagina();
  }

  bool Rolo() const { return FPagina->Altura == 0; }
  double AreaAltura() const {
    return Rolo() ? 1e9 : FPagina->Altura - FPagina->MargemSuperior - FPagina->MargemInferior;
  }
  // The first page's foot band (a receipt stub torn off at the sheet's edge) is on that page
  // only: the pages after it give its room to the body.
  bool NaPrimeiraPagina() const { return Saida.size() == FPrimeiraPagina + 1; }
  double AlturaRodapeTitulo() const {
    return FRodapeTitulo && FRodapeTitulo->Visivel && NaPrimeiraPagina() ? FRodapeTitulo->Altura : 0;
  }
  double AlturaRodapeProprio() const { return FRodape && FRodape->Visivel ? FRodape->Altura : 0; }
  double AlturaRodape() const { return AlturaRodapeProprio() + AlturaRodapeTitulo(); }

  // The title, when given, comes above the first page's header.
  void NovaPagina(bool fecharAnterior, const TBandaModelo* titulo = nullptr) {
    if (fecharAnterior) FecharPagina();
    TPaginaPreparada pg;
    pg.Largura = FPagina->Largura;
    pg.Altura = FPagina->Altura;
    Saida.push_back(std::move(pg));
    FY = 0;
    FPaginaVazia = true;
    if (titulo) ImprimirBanda(*titulo);
    if (FCabecalho) ImprimirBanda(*FCabecalho);
    FPaginaVazia = true;
    if (FColunas) {
      ImprimirBanda(*FColunas);
      FPaginaVazia = true;
    }
  }

  void FecharPagina() {
    const double rodape = AlturaRodapeProprio(), rodapeTitulo = AlturaRodapeTitulo();
    const double topo = Rolo() ? FY : AreaAltura() - rodape - rodapeTitulo;
    if (rodape > 0) Emitir(*FRodape, topo, rodape);
    if (rodapeTitulo > 0) Emitir(*FRodapeTitulo, topo + rodape, rodapeTitulo);
    if (Rolo()) Saida.back().Altura = FPagina->MargemSuperior + FY + rodape + rodapeTitulo + FPagina->MargemInferior;
    for (const auto* s : FSobreposicoes)
      if (s->Visivel) Emitir(*s, s->Topo, s->Altura);
  }

  void ImprimirBloco(const TBloco& bloco, const TBloco* mestre) {
    const TBandaModelo& b = *bloco.Banda;
    std::vector<std::size_t> linhas;
    const TConjuntoDados* c = nullptr;
    if (b.Dados.empty()) {
      linhas.push_back(0);
    } else {
      c = ConjuntoObrigatorio(b.Dados);
      for (std::size_t i = 0; i < c->Linhas(); ++i)
        if (Ligada(b, *c, i, mestre)) linhas.push_back(i);
    }
    std::vector<std::string> grupos(bloco.Cabecalhos.size());
    const TBandaModelo* colunasExternas = FColunas;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
      if (c) FLinhaAtual[c] = linhas[k];
      if (k == 0 && bloco.Colunas) {
        FColunas = nullptr;
        // The header goes with the first row: both start a new page when they do not fit.
        double primeira = bloco.Colunas->Altura + b.Altura;
        if (FY + primeira > AreaAltura() - AlturaRodape() + 1e-9 && !FPaginaVazia) NovaPagina(true);
        ImprimirBanda(*bloco.Colunas);
        FColunas = bloco.Colunas;
      }
      // The outermost header whose condition changed opens that group and every inner one.
      std::size_t muda = bloco.Cabecalhos.size();
      for (std::size_t g = 0; g < bloco.Cabecalhos.size(); ++g) {
        std::string v = Avaliar(bloco.Cabecalhos[g]->Condicao);
        if ((k == 0 || v != grupos[g]) && muda == bloco.Cabecalhos.size()) muda = g;
        grupos[g] = v;
      }
      if (k > 0 && muda < bloco.Cabecalhos.size()) {
        // The footers show the last row of the group that ends.
        if (c) FLinhaAtual[c] = linhas[k - 1];
        for (const auto* r : bloco.Rodapes) ImprimirBanda(*r);
        if (c) FLinhaAtual[c] = linhas[k];
      }
      for (std::size_t g = muda; g < bloco.Cabecalhos.size(); ++g) ImprimirBanda(*bloco.Cabecalhos[g]);
      ImprimirBanda(b);
      for (const auto& d : bloco.Detalhes) ImprimirBloco(d, &bloco);
    }
    FColunas = colunasExternas;
    if (!linhas.empty())
      for (const auto* r : bloco.Rodapes) ImprimirBanda(*r);
    if (c) FLinhaAtual.erase(c);
  }

  bool Ligada(const TBandaModelo& b, const TConjuntoDados& c, std::size_t linha, const TBloco* mestre) const {
    if (b.Ligacao.empty() || !mestre || mestre->Banda->Dados.empty()) return true;
    auto igual = b.Ligacao.find('=');
    std::string campoDet = Trim(b.Ligacao.substr(0, igual));
    std::string campoMes = Trim(b.Ligacao.substr(igual + 1));
    const TConjuntoDados* m = ConjuntoObrigatorio(mestre->Banda->Dados);
    int id = c.IndiceCampo(campoDet), im = m->IndiceCampo(campoMes);
    if (id < 0 || im < 0) throw ERelatorio("Relatório " + R.FOrigem + ": ligação \"" + b.Ligacao + "\" com campo desconhecido");
    auto it = FLinhaAtual.find(m);
    std::size_t lm = it == FLinhaAtual.end() ? 0 : it->second;
    return TextoPadraoValor(c.Valor(linha, id), TTipoCampo::tcTexto) ==
           TextoPadraoValor(m->Valor(lm, im), TTipoCampo::tcTexto);
  }

  void ImprimirBanda(const TBandaModelo& b) {
    if (!b.Visivel) return;
    if (b.NovaPagina && !FPaginaVazia) NovaPagina(true);
    // Texts are filled once: for measuring and for drawing; a growing one is broken into lines
    // once: for measuring, and for laying it out. A band prints other bands while it prints (a
    // new page's header, its child): each level keeps its own set, from row to row.
    if (FNivel == FTextos.size()) FTextos.push_back(std::make_unique<TTextosBanda>());
    TTextosBanda& textos = *FTextos[FNivel];
    double altura = b.Altura;
    {
      ++FNivel;
      struct TSair {
        std::size_t& Nivel;
        ~TSair() { --Nivel; }
      } sair{FNivel};
      textos.Textos.resize(b.Objetos.size());
      textos.Medido.assign(b.Objetos.size(), false);
      if (textos.Quebrados.size() < b.Objetos.size()) textos.Quebrados.resize(b.Objetos.size());
      const std::vector<TEstiloItem>& estilos = *Estilos(b);
      for (std::size_t i = 0; i < b.Objetos.size(); ++i) {
        const auto& o = b.Objetos[i];
        if (!o.Visivel || o.Tipo == TTipoObjeto::toImagem) continue;
        textos.Textos[i] = Avaliar(o.Conteudo);
        if (o.Cresce && o.Tipo == TTipoObjeto::toTexto) {
          QuebrarNaCaixa(textos.Textos[i], estilos[i], o.Largura, textos.Quebrados[i]);
          textos.Medido[i] = true;
          altura = std::max(altura, o.Y + std::max(o.Altura, AlturaTexto(textos.Quebrados[i])));
        }
      }
      double limite = AreaAltura() - AlturaRodape();
      if (FY + altura > limite + 1e-9 && !FPaginaVazia) NovaPagina(true);
      Emitir(b, FY, altura, &textos);
    }
    FY += altura;
    FPaginaVazia = false;
    if (!b.Filho.empty()) {
      auto it = FBandaFilho.find(LowerCase(b.Filho));
      if (it == FBandaFilho.end())
        throw ERelatorio("Relatório " + R.FOrigem + ": banda filha \"" + b.Filho + "\" não existe");
      ImprimirBanda(*it->second);
    }
  }

  static TEstiloItem Estilo(const TObjetoModelo& o) {
    TEstiloItem e{{o.Fonte, o.Alinhamento, o.AlinhamentoVertical, o.QuebraLinha}, std::nullopt, o.Moldura, o.Espessura,
                  LerCor(o.Cor), !o.Preenchimento.empty(), LerCor(o.Preenchimento), o.ManterProporcao};
    if (o.Tipo == TTipoObjeto::toTexto) e.Medida.emplace(o.Fonte);
    return e;
  }

  // The styles of a band's objects, in their order: read once per preparation, not once per row.
  const std::shared_ptr<const std::vector<TEstiloItem>>& Estilos(const TBandaModelo& b) {
    auto& e = FEstilos[&b];
    if (!e || e->size() != b.Objetos.size()) {
      auto lidos = std::make_shared<std::vector<TEstiloItem>>();
      lidos->reserve(b.Objetos.size());
      for (const auto& o : b.Objetos) lidos->push_back(Estilo(o));
      e = std::move(lidos);
    }
    return e;
  }

  // A page's logo is decoded once per preparation, not once per page.
  std::shared_ptr<const TImagemRelatorio> Imagem(const std::string& bytes) {
    auto& i = FImagens[&bytes];
    if (!i.first) {
      i.first = true;
      i.second = DecodificarImagem(bytes);
    }
    return i.second;
  }

  // The bars of a code in the object's box.
  static std::vector<TRetanguloMm> Partes(const TItemDesenho& it, const std::vector<TModulo>& modulos) {
    const TRetanguloMm caixa{it.X, it.Y, it.Largura, it.Altura};
    std::vector<TRetanguloMm> r;
    r.reserve(modulos.size());
    for (const auto& m : modulos)
      r.push_back({caixa.X + m.X * caixa.Largura, caixa.Y + m.Y * caixa.Altura, m.Largura * caixa.Largura,
                   m.Altura * caixa.Altura});
    return r;
  }

  // A band's texts as filled, and its growing texts' lines as measured.
  struct TTextosBanda {
    std::vector<std::string> Textos;
    std::vector<TTextoQuebrado> Quebrados;
    std::vector<bool> Medido;  // whether Quebrados holds the lines of the text of that place
  };

  // Places the band's objects at `topo` of the printable area of the current page.
  void Emitir(const TBandaModelo& b, double topo, double alturaBanda, TTextosBanda* textos = nullptr) {
    auto& pg = Saida.back();
    const double x0 = FPagina->MargemEsquerda, y0 = FPagina->MargemSuperior + topo;
    // When the band grew for a text, what stands below every growing text moves down as much:
    // the line that closes an item row stays under its last line instead of striking through it.
    const double cresceu = alturaBanda - b.Altura;
    double fundoCrescente = 0;
    if (cresceu > 0)
      for (const auto& o : b.Objetos)
        if (o.Visivel && o.Cresce && o.Tipo == TTipoObjeto::toTexto)
          fundoCrescente = std::max(fundoCrescente, o.Y + o.Altura);
    const std::shared_ptr<const std::vector<TEstiloItem>>& estilos = Estilos(b);
    for (std::size_t i = 0; i < b.Objetos.size(); ++i) {
      const auto& o = b.Objetos[i];
      if (!o.Visivel) continue;
      // Made in its place; taken back when it is not drawn after all.
      TItemDesenho& it = pg.Itens.emplace_back();
      it.Tipo = o.Tipo;
      it.X = x0 + o.X;
      it.Y = y0 + o.Y;
      if (cresceu > 0 && fundoCrescente > 0 && !o.Cresce && o.Y >= fundoCrescente - 1e-9) it.Y += cresceu;
      it.Largura = o.Largura;
      it.Altura = o.Altura;
      it.Estilo = std::shared_ptr<const TEstiloItem>(estilos, &(*estilos)[i]);
      if (o.Tipo == TTipoObjeto::toImagem) {
        std::size_t linha = 0;
        int campo = -1;
        const TConjuntoDados* c = Campo(o.Conteudo.Partes[0], linha, campo);
        if (linha < c->Linhas())
          if (auto* bytes = std::get_if<std::string>(&c->Valor(linha, campo))) it.Imagem = Imagem(*bytes);
        if (!it.Imagem) {
          pg.Itens.pop_back();
          continue;
        }
      } else {
        it.Texto = textos ? textos->Textos[i] : Avaliar(o.Conteudo);
      }
      bool visivel = true;
      if (R.OnAntesImprimir) R.OnAntesImprimir(o, it.Texto, visivel);
      if (!visivel) {
        pg.Itens.pop_back();
        continue;
      }
      if (o.Cresce && o.Tipo == TTipoObjeto::toTexto) it.Altura = std::max(o.Altura, alturaBanda - o.Y);
      // Laid out now, from the lines measured when the text is still the one measured; the page
      // count is not known yet to a text that shows it.
      if (o.Tipo == TTipoObjeto::toTexto && it.Texto.find(kMarcaTotalPaginas) == std::string::npos) {
        const bool medido = textos && textos->Medido[i] && it.Texto == textos->Textos[i];
        if (!medido) QuebrarNaCaixa(it.Texto, *it.Estilo, it.Largura, FQuebrado);
        it.Linhas = DisporTexto(medido ? textos->Quebrados[i] : FQuebrado, AreaDoTexto(it));
        it.Disposto = true;
      }
      if (o.Tipo == TTipoObjeto::toCodigo128) it.Partes = Partes(it, GerarCodigo128(it.Texto));
      if (o.Tipo == TTipoObjeto::toQRCode) it.QR = GerarQRCode(it.Texto);
    }
  }

  TRelatorio& R;
  std::vector<TPaginaPreparada>& Saida;
  const TPaginaModelo* FPagina = nullptr;
  const TBandaModelo* FCabecalho = nullptr;
  const TBandaModelo* FRodape = nullptr;
  const TBandaModelo* FRodapeTitulo = nullptr;
  std::size_t FPrimeiraPagina = 0;  // index of this preparation's first page in the output
  const TBandaModelo* FColunas = nullptr;  // the column header of the rows being printed
  std::vector<const TBandaModelo*> FSobreposicoes;
  std::map<std::string, const TBandaModelo*> FBandaFilho;
  std::map<const TConjuntoDados*, std::size_t> FLinhaAtual;
  mutable std::unordered_map<const TParteExpressao*, std::pair<const TConjuntoDados*, int>> FCampos;
  std::vector<std::unique_ptr<TTextosBanda>> FTextos;  // by the level of the band printing
  std::size_t FNivel = 0;
  TTextoQuebrado FQuebrado;  // room for the texts broken as they are laid out
  std::map<const std::string*, std::pair<bool, std::shared_ptr<const TImagemRelatorio>>> FImagens;
  std::map<const TBandaModelo*, std::shared_ptr<const std::vector<TEstiloItem>>> FEstilos;
  double FY = 0;
  bool FPaginaVazia = true;
};

TRelatorio::TRelatorio() = default;
TRelatorio::~TRelatorio() = default;

void TRelatorio::CarregarDeRecurso(const std::string& nome) {
  QFile f(QString::fromStdString(":/relatorios/" + nome));
  if (!f.open(QIODevice::ReadOnly)) throw ERelatorio("Modelo de relatório \"" + nome + "\" não existe no programa");
  Carregar(f.readAll().toStdString(), "\"" + nome + "\"");
}

void TRelatorio::CarregarDeArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw ERelatorio("Modelo de relatório \"" + caminho + "\" não foi encontrado ou não pode ser lido");
  std::ostringstream ss;
  ss << f.rdbuf();
  Carregar(ss.str(), "\"" + caminho + "\"");
}

void TRelatorio::CarregarDeTexto(const std::string& xml) { Carregar(xml, "(texto)"); }

namespace {

// Templates already read and checked, by their text: most print jobs load a template an
// earlier job of the process read, and reading one costs more than copying it. A template
// that does not read is never kept, so its error shows again at every load.
class TModelosLidos {
public:
  std::shared_ptr<const TModeloRelatorio> Procurar(const std::string& xml) {
    std::lock_guard<std::mutex> guarda(FTrava);
    auto it = FModelos.find(xml);
    return it == FModelos.end() ? nullptr : it->second;
  }
  void Guardar(const std::string& xml, std::shared_ptr<const TModeloRelatorio> modelo) {
    std::lock_guard<std::mutex> guarda(FTrava);
    if (FModelos.size() >= kMaximo) FModelos.clear();
    FModelos.emplace(xml, std::move(modelo));
  }

private:
  static constexpr std::size_t kMaximo = 32;
  std::mutex FTrava;
  std::map<std::string, std::shared_ptr<const TModeloRelatorio>> FModelos;
};

TModelosLidos& ModelosLidos() {
  static TModelosLidos m;
  return m;
}

}  // namespace

// A template that fails leaves the report as it was.
void TRelatorio::Carregar(const std::string& xml, const std::string& origem) {
  std::shared_ptr<const TModeloRelatorio> lido = ModelosLidos().Procurar(xml);
  if (!lido) {
    auto modelo = std::make_shared<TModeloRelatorio>(LerModeloRelatorio(xml, origem));
    Validar(*modelo, origem);
    ModelosLidos().Guardar(xml, modelo);
    lido = std::move(modelo);
  }
  // A copy: the print-outs adjust their report's bands and objects for each job.
  FModelo = *lido;
  FOrigem = origem;
  FPaginas.clear();
}

void TRelatorio::Validar(const TModeloRelatorio& modelo, const std::string& origem) {
  for (const auto& p : modelo.Paginas)
    for (const auto& b : p.Bandas)
      for (const auto& o : b.Objetos)
        if (!FamiliaConhecida(o.Fonte.Familia))
          throw ERelatorio("Modelo de relatório " + origem + ": fonte \"" + o.Fonte.Familia +
                           "\" não está entre as fontes dos relatórios");
}

TBandaModelo* TRelatorio::Banda(const std::string& nome) {
  for (auto& p : FModelo.Paginas)
    for (auto& b : p.Bandas)
      if (SameText(b.Nome, nome)) return &b;
  return nullptr;
}

TObjetoModelo* TRelatorio::Objeto(const std::string& nome) {
  for (auto& p : FModelo.Paginas)
    for (auto& b : p.Bandas)
      for (auto& o : b.Objetos)
        if (SameText(o.Nome, nome)) return &o;
  return nullptr;
}

void TRelatorio::MoverTituloParaPe(const std::string& banda, double corte) {
  TBandaModelo* b = Banda(banda);
  if (!b || b->Tipo != TTipoBanda::tbTitulo) return;
  double fundo = 0;
  for (const auto& o : b->Objetos)
    if (o.Tipo != TTipoObjeto::toLinha) fundo = std::max(fundo, o.Y + o.Altura);
  for (auto& o : b->Objetos) o.Y = o.Tipo == TTipoObjeto::toLinha ? corte : o.Y + 2 * corte;
  b->Tipo = TTipoBanda::tbRodapeTitulo;
  b->Altura = 2 * corte + fundo;
}

void TRelatorio::DefinirTexto(const std::string& objeto, const std::string& texto) {
  TObjetoModelo* o = Objeto(objeto);
  if (!o) throw ERelatorio("Relatório " + FOrigem + ": objeto \"" + objeto + "\" não existe");
  o->Conteudo = LerExpressao(texto, "Relatório " + FOrigem + ", objeto \"" + objeto + "\"");
  o->Texto = texto;
}

void TRelatorio::DefinirVariavel(const std::string& nome, const std::string& valor) {
  FVariaveis[LowerCase(nome)] = valor;
}

void TRelatorio::Preparar(bool Acrescentar) {
  if (!Carregado()) throw ERelatorio("Relatório sem modelo carregado");
  std::vector<TPaginaPreparada> paginas;
  if (Acrescentar) paginas = std::move(FPaginas);
  FPaginas.clear();
  TPreparador(*this, paginas).Executar();
  FPaginas = std::move(paginas);
}

void TRelatorio::LimparPaginas() { FPaginas.clear(); }

int TRelatorio::TotalPaginas() const { return static_cast<int>(FPaginas.size()); }

std::vector<std::string> TRelatorio::TextosDaPagina(int pagina) const {
  std::vector<std::string> r;
  for (const auto& it : FPaginas.at(static_cast<std::size_t>(pagina)).Itens)
    if (it.Tipo == TTipoObjeto::toTexto) r.push_back(it.Texto);
  return r;
}

namespace {

void DesenharPagina(IDesenho& d, const TPaginaPreparada& pg) {
  d.IniciarPagina(pg.Largura, pg.Altura);
  for (const auto& it : pg.Itens) {
    const TRetanguloMm r{it.X, it.Y, it.Largura, it.Altura};
    const auto& e = *it.Estilo;
    switch (it.Tipo) {
      case TTipoObjeto::toLinha:
        d.Linha(r.X, r.Y, r.X + r.Largura, r.Y + r.Altura, e.Espessura, e.Cor);
        break;
      case TTipoObjeto::toRetangulo:
        d.Retangulo(r, e.Espessura, &e.Cor, e.Preenche ? &e.Preenchimento : nullptr);
        break;
      case TTipoObjeto::toTexto: {
        if (e.Preenche) d.Retangulo(r, 0, nullptr, &e.Preenchimento);
        if (e.Moldura) d.Retangulo(r, e.Espessura, &e.Cor, nullptr);
        // Clipped only when the lines pass their box: most texts fit and need no clip.
        const TRetanguloMm area = AreaDoTexto(it);
        d.Texto(it.Linhas, e.Forma.Fonte, e.Cor, it.Linhas.Excede ? &area : nullptr);
        break;
      }
      case TTipoObjeto::toImagem: {
        const auto& img = *it.Imagem;
        double w = r.Largura, h = r.Altura;
        if (e.ManterProporcao && img.Largura > 0 && img.Altura > 0) {
          double escala = std::min(r.Largura / img.Largura, r.Altura / img.Altura);
          w = img.Largura * escala;
          h = img.Altura * escala;
        }
        d.Imagem({r.X + (r.Largura - w) / 2, r.Y + (r.Altura - h) / 2, w, h}, img);
        break;
      }
      case TTipoObjeto::toCodigo128:
        d.Preencher(it.Partes, e.Cor);
        break;
      case TTipoObjeto::toQRCode: {
        // A square in the middle of its box.
        const double lado = std::min(r.Largura, r.Altura);
        d.Matriz({r.X + (r.Largura - lado) / 2, r.Y + (r.Altura - lado) / 2, lado, lado}, it.QR.Lado, it.QR.Modulos,
                 e.Cor);
        break;
      }
    }
  }
  d.TerminarPagina();
}

}  // namespace

void TRelatorio::Desenhar(IDesenho& destino, int copias) {
  if (FPaginas.empty()) Preparar();
  copias = std::max(1, copias);
  for (int c = 0; c < copias; ++c)
    for (const auto& pg : FPaginas) DesenharPagina(destino, pg);
}

void TRelatorio::Desenhar(QPagedPaintDevice& dispositivo, int copias) {
  TDesenhoQPainter d(dispositivo);
  Desenhar(d, copias);
  d.Concluir();
}

std::string TRelatorio::GerarPDF(int copias) {
  if (FPaginas.empty()) Preparar();
  TDesenhoPDF pdf;
  Desenhar(pdf, copias);
  std::string bytes = pdf.Concluir();
  if (bytes.empty()) throw ERelatorio("O PDF do relatório saiu vazio");
  return bytes;
}

void TRelatorio::GravarPDF(const std::string& caminho, int copias) {
  GravarArquivoSubstituindo(caminho, GerarPDF(copias));
}

bool TRelatorio::Imprimir(const TOpcoesImpressao& opcoes) {
  if (FPaginas.empty()) Preparar();
  QPrinter impressora(QPrinter::HighResolution);
  if (!opcoes.Impressora.empty()) impressora.setPrinterName(QString::fromStdString(opcoes.Impressora));
  impressora.setDocName(QString::fromStdString(opcoes.NomeDocumento));
  impressora.setFullPage(true);
  impressora.setCopyCount(std::max(1, opcoes.Copias));
  if (opcoes.MostrarDialogo) {
    QPrintDialog dialogo(&impressora);
    if (dialogo.exec() != QDialog::Accepted) return false;
  }
  if (!impressora.isValid()) throw ERelatorio("Impressora \"" + opcoes.Impressora + "\" não está disponível");
  // A printer that cannot repeat the job itself gets every copy drawn.
  int copias = impressora.supportsMultipleCopies() ? 1 : impressora.copyCount();
  Desenhar(impressora, copias);
  return true;
}

std::unique_ptr<QDialog> TRelatorio::CriarPreview(QWidget* pai) {
  if (FPaginas.empty()) Preparar();
  auto* impressora = new QPrinter(QPrinter::HighResolution);
  impressora->setFullPage(true);
  auto dialogo = std::make_unique<QPrintPreviewDialog>(impressora, pai);
  QObject::connect(dialogo.get(), &QPrintPreviewDialog::paintRequested, dialogo.get(),
                   [this](QPrinter* p) { Desenhar(*p); });
  QObject::connect(dialogo.get(), &QObject::destroyed, [impressora] { delete impressora; });
  return dialogo;
}

void TRelatorio::MostrarPreview() { CriarPreview()->exec(); }

}  // namespace tarvo::printouts
