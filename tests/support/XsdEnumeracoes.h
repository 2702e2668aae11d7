#pragma once

// What the official XML schemas allow in each coded field, for the tests that check the
// program's code tables against them: the xs:enumeration and xs:pattern values of the elements
// of a set of schema files, and their documentation texts. A named simple type without values
// of its own takes those of its base type; a type defined in several of the files takes the
// values of all of them.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::teste {

class TXsdEnumeracoes {
public:
  // Reads every *.xsd of the folder.
  explicit TXsdEnumeracoes(const std::string& pasta);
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
  // The schema file names read.
  const std::vector<std::string>& Arquivos() const { return FArquivos; }
  // The text of every xs:documentation of a schema file, in document order.
  std::vector<std::string> Documentacao(const std::string& arquivo) const;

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
  void Ler(const std::string& pasta);
  // The values (Valores true) or the patterns of a named type, from its base when it has none.
  const std::vector<std::string>& DoTipo(const std::string& tipo, bool Valores, int profundidade = 0) const;
  std::set<std::string> Coletar(std::string_view caminho, bool Valores) const;

  std::vector<std::string> FArquivos;
  std::map<std::string, TRestricao> FTipos;
  std::multimap<std::string, TElemento> FElementos;
  std::map<std::string, std::vector<std::string>> FDocumentacao;
};

}  // namespace tarvo::teste
