/*
 * Keeps report data in memory as named sets of typed fields and rows, and writes single values as
 * text. Fields come first, then Anexar opens a row and Definir fills it by name; Valor reads a
 * cell by row and field position. Names go through a hash table, which Definir bypasses when a row
 * repeats the field order of the one before. TDadosRelatorio owns the sets and reuses one whose
 * field list is unchanged.
 */
#include "printouts/report/ConjuntoDados.h"

#include <algorithm>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

namespace {

// FNV-1a of the name's bytes with the bit that tells an ASCII letter's case set: names that
// SameText finds equal hash alike (and a few others, which the comparison then tells apart).
std::size_t HashNome(std::string_view nome) {
  std::size_t h = 14695981039346656037ull;
  for (char c : nome) h = (h ^ (static_cast<unsigned char>(c) | 0x20u)) * 1099511628211ull;
  return h;
}

void Inserir(std::vector<int>& tabela, std::string_view nome, int campo) {
  // The mask stands in for a remainder because the table's size is a power of two: 16, then
  // doubled.
  const std::size_t mascara = tabela.size() - 1;
  std::size_t i = HashNome(nome) & mascara;
  while (tabela[i] >= 0) i = (i + 1) & mascara;
  tabela[i] = campo;
}

}  // namespace

void TConjuntoDados::AdicionarCampo(const std::string& nome, TTipoCampo tipo, std::size_t tamanho) {
  // Any added field makes the recorded list incomplete, so it is dropped here and DefinirCampos
  // records it again only after its last field.
  FDefinicao.clear();
  if (IndiceCampo(nome) >= 0)
    throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + nome + "\" definido duas vezes");
  // A row gets its number of cells when it is appended, so a later field would have no cell in it.
  if (!FLinhas.empty())
    throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + nome + "\" definido depois das linhas");
  FCampos.push_back({nome, tipo, tipo == TTipoCampo::tcTexto ? tamanho : 0});
  // The ninth field needs 18 slots, so a table of 16 becomes 32 and every field is inserted again,
  // as its slot depends on the mask.
  if (FTabela.size() < 2 * FCampos.size()) {
    FTabela.assign(std::max<std::size_t>(16, 2 * FTabela.size()), -1);
    for (std::size_t i = 0; i < FCampos.size(); ++i) Inserir(FTabela, FCampos[i].Nome, static_cast<int>(i));
  } else {
    Inserir(FTabela, nome, static_cast<int>(FCampos.size() - 1));
  }
}

void TConjuntoDados::DefinirCampos(std::string_view definicao) {
  const bool primeiros = FCampos.empty();
  std::istringstream campos{std::string(definicao)};
  std::string def;
  while (campos >> def) {
    // The last colon splits name from type, so a name may itself contain one: "Nome:T60" gives
    // "Nome" and a limit of 60.
    auto dp = def.rfind(':');
    if (dp == std::string::npos || dp + 1 >= def.size())
      throw ERelatorio("Conjunto de dados \"" + FNome + "\": definição de campo \"" + def + "\" sem tipo");
    std::string nome = def.substr(0, dp);
    TTipoCampo tipo = TTipoCampo::tcTexto;
    std::size_t tamanho = 0;
    switch (def[dp + 1]) {
      case 'F': tipo = TTipoCampo::tcNumero; break;
      case 'C': tipo = TTipoCampo::tcMoeda; break;
      case 'I': tipo = TTipoCampo::tcInteiro; break;
      case 'D': tipo = TTipoCampo::tcDataHora; break;
      case 'B': tipo = TTipoCampo::tcLogico; break;
      case 'G': tipo = TTipoCampo::tcImagem; break;
      case 'T': tamanho = std::stoul(def.substr(dp + 2)); break;
      // X and letters not listed leave a text without limit.
      default: break;
    }
    AdicionarCampo(nome, tipo, tamanho);
  }
  if (primeiros) FDefinicao = definicao;
}

// Probes the same slots in the same order as Inserir, so the first free one proves the name
// absent. The search ends because at least half the slots are free.
int TConjuntoDados::IndiceCampo(std::string_view nome) const {
  if (FTabela.empty()) return -1;
  const std::size_t mascara = FTabela.size() - 1;
  for (std::size_t i = HashNome(nome) & mascara;; i = (i + 1) & mascara) {
    const int campo = FTabela[i];
    if (campo < 0) return -1;
    const std::string& n = FCampos[static_cast<std::size_t>(campo)].Nome;
    // The names are mostly written as the fields were defined.
    if (n == nome || (n.size() == nome.size() && SameText(n, nome))) return campo;
  }
}

void TConjuntoDados::Anexar() {
  FLinhas.emplace_back(FCampos.size());
  // Only the step restarts; FOrdem stays, as the guess for the new row.
  FPasso = 0;
}

void TConjuntoDados::Definir(std::string_view campo, TValorCampo valor) {
  int i = -1;
  // The guess needs the exact spelling; a name in other case takes the hash lookup, and the
  // position found replaces the guess for this step.
  if (FPasso < FOrdem.size() && FCampos[static_cast<std::size_t>(FOrdem[FPasso])].Nome == campo)
    i = FOrdem[FPasso];
  if (i < 0) {
    i = IndiceCampo(campo);
    if (i < 0)
      throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + std::string(campo) + "\" não existe");
    if (FPasso < FOrdem.size()) FOrdem[FPasso] = i;
    else FOrdem.push_back(i);
  }
  ++FPasso;
  if (FLinhas.empty()) throw ERelatorio("Conjunto de dados \"" + FNome + "\": nenhuma linha anexada");
  // Tamanho is 0 for fields other than text, so image bytes are never cut. With a limit of 3,
  // "ação" (6 bytes, 4 characters) becomes "açã".
  std::size_t n = FCampos[static_cast<std::size_t>(i)].Tamanho;
  // A text of no more bytes than the field's characters fits whatever it holds.
  if (auto* texto = std::get_if<std::string>(&valor); texto && n > 0 && texto->size() > n && Utf8Length(*texto) > n)
    *texto = Utf8Substr(*texto, 0, n);
  FLinhas.back()[static_cast<std::size_t>(i)] = std::move(valor);
}

const TValorCampo& TConjuntoDados::Valor(std::size_t linha, int campo) const {
  // Position -1, IndiceCampo's answer for an unknown name, turns into a huge index here, and at()
  // throws std::out_of_range.
  return FLinhas.at(linha).at(static_cast<std::size_t>(campo));
}

TConjuntoDados& TDadosRelatorio::Criar(const std::string& nome) {
  // Removing first keeps names unique, but destroys the old set: references to it end here. Other
  // sets keep their address as the vector grows, being held by pointer.
  Remover(nome);
  FConjuntos.push_back(std::make_unique<TConjuntoDados>(nome));
  return *FConjuntos.back();
}

TConjuntoDados& TDadosRelatorio::Definir(const std::string& nome, std::string_view campos) {
  TConjuntoDados* c = Localizar(nome);
  // The name must match exactly here, though Localizar ignores case; a set renamed only in case is
  // created anew.
  if (c && c->Nome() == nome && !c->Definicao().empty() && c->Definicao() == campos) {
    c->Limpar();
    return *c;
  }
  TConjuntoDados& novo = Criar(nome);
  novo.DefinirCampos(campos);
  return novo;
}

TConjuntoDados* TDadosRelatorio::Localizar(std::string_view nome) const {
  for (const auto& c : FConjuntos)
    if (SameText(c->Nome(), nome)) return c.get();
  return nullptr;
}

void TDadosRelatorio::Remover(std::string_view nome) {
  std::erase_if(FConjuntos, [&](const auto& c) { return SameText(c->Nome(), nome); });
}

std::string TextoPadraoValor(const TValorCampo& valor, TTipoCampo tipo) {
  // The type held by the variant picks the overload, and the field's type only refines it: a whole
  // number in a money field prints without decimals, and a double 0 in a date field prints
  // nothing.
  struct Visitante {
    TTipoCampo tipo;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return tipo == TTipoCampo::tcImagem ? std::string() : s; }
    std::string operator()(std::int64_t n) const { return std::to_string(n); }
    std::string operator()(double d) const {
      if (tipo == TTipoCampo::tcData) return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", d);
      if (tipo == TTipoCampo::tcDataHora) return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
      if (tipo == TTipoCampo::tcMoeda) return FormatarNumeroBR(d, ",0.00");
      return FormatarNumeroBR(d, "0.##########");
    }
    std::string operator()(Currency c) const { return FormatarNumeroBR(c.ToDouble(), ",0.00"); }
    std::string operator()(bool b) const { return b ? "Sim" : "Não"; }
  };
  return std::visit(Visitante{tipo}, valor);
}

}  // namespace tarvo::printouts
