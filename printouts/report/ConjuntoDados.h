#pragma once

// The named in-memory tables a report reads: each data set has typed fields and rows; a
// template refers to a value as [Conjunto."Campo"]. Names compare without regard to case, as
// the templates of the original program were written.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo::printouts {

enum class TTipoCampo { tcTexto, tcInteiro, tcNumero, tcMoeda, tcData, tcDataHora, tcLogico, tcImagem };

// One value: empty (null), text (also image bytes), whole number, double (also dates), money or
// Boolean. The field's type says how it is written.
using TValorCampo = std::variant<std::monostate, std::string, std::int64_t, double, Currency, bool>;

struct TDefinicaoCampo {
  std::string Nome;
  TTipoCampo Tipo = TTipoCampo::tcTexto;
  // The most characters a text field holds; 0 for no limit.
  std::size_t Tamanho = 0;
};

class TConjuntoDados {
public:
  explicit TConjuntoDados(std::string nome) : FNome(std::move(nome)) {}

  const std::string& Nome() const { return FNome; }

  // Fields are defined before the first row; a second field of the same name raises. A text
  // field of a given size keeps at most that many characters of what it is given.
  void AdicionarCampo(const std::string& nome, TTipoCampo tipo, std::size_t tamanho = 0);
  // The fields from a list "Nome:T60 Valor:C Qtd:I …": T text of that many characters, F number,
  // C money, I whole number, D date-time, B Boolean, G image bytes, X text of any length. A name
  // holds no blank.
  void DefinirCampos(std::string_view definicao);
  // The list the fields were defined from, when they were all defined by one DefinirCampos;
  // empty otherwise.
  const std::string& Definicao() const { return FDefinicao; }
  const std::vector<TDefinicaoCampo>& Campos() const { return FCampos; }
  // The field's position, or -1.
  int IndiceCampo(std::string_view nome) const;

  // A new empty row becomes the current one.
  void Anexar();
  // Sets a field of the current row; an unknown field or no row raises. A text longer than its
  // field is cut to the field's size, never in the middle of a character.
  void Definir(std::string_view campo, TValorCampo valor);
  void Limpar() { FLinhas.clear(); }

  std::size_t Linhas() const { return FLinhas.size(); }
  const TValorCampo& Valor(std::size_t linha, int campo) const;

private:
  std::string FNome;
  std::vector<TDefinicaoCampo> FCampos;
  std::string FDefinicao;
  std::vector<std::vector<TValorCampo>> FLinhas;
  // The fields' positions by a hash of their names without regard to case (open addressing, -1
  // for a free slot, at least half of them free): a row is filled, and read, field by name.
  std::vector<int> FTabela;
  // The fields set, in the order they were set since the row was added: a loader fills every
  // row in the same order, so each name is first compared with the field set at the same step
  // of the row before.
  std::vector<int> FOrdem;
  std::size_t FPasso = 0;
};

// The data sets of one report, by name.
class TDadosRelatorio {
public:
  // Creates (or empties and redefines) the data set of that name.
  TConjuntoDados& Criar(const std::string& nome);
  // The data set of that name, empty, with the fields of the list (TConjuntoDados::DefinirCampos):
  // created as Criar does, or only emptied when it was defined from the same list. A print-out
  // defines its data sets again for every document it loads.
  TConjuntoDados& Definir(const std::string& nome, std::string_view campos);
  TConjuntoDados* Localizar(std::string_view nome) const;
  void Remover(std::string_view nome);

private:
  std::vector<std::unique_ptr<TConjuntoDados>> FConjuntos;
};

// A field's value as the page shows it without a format: money with two decimals, dates as
// DD/MM/YYYY (and hh:nn:ss), Booleans as "Sim"/"Não", whole numbers as digits.
std::string TextoPadraoValor(const TValorCampo& valor, TTipoCampo tipo);

}  // namespace tarvo::printouts
