#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::teste {

// What the official XML schemas allow in each coded field: the xs:enumeration values and the
// xs:pattern values of the elements of a set of schema files. A named simple type without
// values of its own takes those of its base type; a type defined in several of the files takes
// the values of all of them.
class TXsdEnumeracoes {
public:
  // Reads the files of the folder whose names pass the filter (a list of exact names, or, for
  // an entry ending in "*", the names that begin with the rest). Throws std::runtime_error
  // when a file does not parse or no file is chosen.
  TXsdEnumeracoes(const std::string& pasta, const std::vector<std::string>& filtro);

  // The union of the values allowed in every element of that name. "pai/filho" restricts to
  // the elements named filho whose nearest named ancestor element is pai. Empty when none of
  // them is an enumeration.
  std::set<std::string> Enumeracoes(std::string_view caminho) const;
  // The patterns of those elements, in the same way.
  std::set<std::string> Padroes(std::string_view caminho) const;
  // The patterns of a named simple type (for attributes, which are not elements).
  std::set<std::string> PadroesDoTipo(const std::string& tipo) const;
  const std::vector<std::string>& Arquivos() const { return FArquivos; }

private:
  struct TRestricao {
    std::vector<std::string> Valores;
    std::vector<std::string> Padroes;
    std::string Base;
  };
  struct TElemento {
    std::string Pai;
    TRestricao Restricao;  // inline type
    std::string Tipo;      // named type
  };

  TRestricao DoTipo(const std::string& tipo, int profundidade = 0) const;
  template <class F>
  std::set<std::string> Coletar(std::string_view caminho, F campo) const;

  std::vector<std::string> FArquivos;
  std::map<std::string, TRestricao> FTipos;
  std::multimap<std::string, TElemento> FElementos;
};

}  // namespace tarvo::teste
