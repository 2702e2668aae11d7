#include "printouts/report/ConjuntoDados.h"

#include <sstream>

#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

void TConjuntoDados::AdicionarCampo(const std::string& nome, TTipoCampo tipo, std::size_t tamanho) {
  if (IndiceCampo(nome) >= 0)
    throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + nome + "\" definido duas vezes");
  if (!FLinhas.empty())
    throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + nome + "\" definido depois das linhas");
  FCampos.push_back({nome, tipo, tipo == TTipoCampo::tcTexto ? tamanho : 0});
}

void TConjuntoDados::DefinirCampos(std::string_view definicao) {
  std::istringstream campos{std::string(definicao)};
  std::string def;
  while (campos >> def) {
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
      default: break;
    }
    AdicionarCampo(nome, tipo, tamanho);
  }
}

int TConjuntoDados::IndiceCampo(std::string_view nome) const {
  // No two fields share a name, so the search may start anywhere: from the field after the
  // last one found, as a row's values are mostly set in the order of the fields.
  const std::size_t n = FCampos.size();
  for (std::size_t k = 0, i = FProcura; k < n; ++k, i = i + 1 < n ? i + 1 : 0)
    if (FCampos[i].Nome.size() == nome.size() && SameText(FCampos[i].Nome, nome)) {
      FProcura = i + 1 < n ? i + 1 : 0;
      return static_cast<int>(i);
    }
  return -1;
}

void TConjuntoDados::Anexar() { FLinhas.emplace_back(FCampos.size()); }

void TConjuntoDados::Definir(std::string_view campo, TValorCampo valor) {
  int i = IndiceCampo(campo);
  if (i < 0) throw ERelatorio("Conjunto de dados \"" + FNome + "\": campo \"" + std::string(campo) + "\" não existe");
  if (FLinhas.empty()) throw ERelatorio("Conjunto de dados \"" + FNome + "\": nenhuma linha anexada");
  std::size_t n = FCampos[static_cast<std::size_t>(i)].Tamanho;
  if (auto* texto = std::get_if<std::string>(&valor); texto && n > 0 && Utf8Length(*texto) > n)
    *texto = Utf8Substr(*texto, 0, n);
  FLinhas.back()[static_cast<std::size_t>(i)] = std::move(valor);
}

const TValorCampo& TConjuntoDados::Valor(std::size_t linha, int campo) const {
  return FLinhas.at(linha).at(static_cast<std::size_t>(campo));
}

TConjuntoDados& TDadosRelatorio::Criar(const std::string& nome) {
  Remover(nome);
  FConjuntos.push_back(std::make_unique<TConjuntoDados>(nome));
  return *FConjuntos.back();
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
