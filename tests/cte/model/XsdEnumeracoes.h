#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::teste {

// The xs:enumeration values of a folder of XML schemas, by element: what the official layouts
// allow in each coded field. A named simple type without enumerations of its own takes those of
// its base type.
class TXsdEnumeracoes {
public:
  // Reads every *.xsd of the folder; throws std::runtime_error when one does not parse.
  explicit TXsdEnumeracoes(const std::string& pasta);

  // The union of the values allowed in every element of that name in any of the schemas.
  // "pai/filho" restricts to the elements named filho whose nearest named ancestor element is
  // pai. Empty when no such element has enumerations.
  std::set<std::string> Enumeracoes(std::string_view caminho) const;
  // The xs:pattern values of a named simple type.
  std::vector<std::string> Padroes(std::string_view tipo) const;
  // The schema file names of the folder.
  const std::vector<std::string>& Arquivos() const { return FArquivos; }
  // The text of every xs:documentation of a schema file, in document order.
  std::vector<std::string> Documentacao(const std::string& arquivo) const;

private:
  struct TElemento {
    std::string Pai;
    std::vector<std::string> Valores;
    std::string Tipo;  // named type, when the element has no inline type
  };

  std::vector<std::string> ValoresDoTipo(const std::string& tipo, int profundidade = 0) const;

  std::string FPasta;
  std::vector<std::string> FArquivos;
  std::map<std::string, std::vector<std::string>> FTiposValores;  // named simple types
  std::map<std::string, std::string> FTiposBase;                  // base of a named type
  std::map<std::string, std::vector<std::string>> FTiposPadroes;
  std::multimap<std::string, TElemento> FElementos;
  std::map<std::string, std::vector<std::string>> FDocumentacao;
};

}  // namespace tarvo::teste
