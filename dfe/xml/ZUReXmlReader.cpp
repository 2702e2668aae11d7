/*
 * Loads a document's text and offers typed access to its nodes, as the ground for concrete
 * readers. Both loaders only fill FArquivo; parsing into FDocument is left to the derived class,
 * so loading alone does not touch the tree. The two getters forward to the shared node helpers.
 */
#include "dfe/xml/ZUReXmlReader.h"

#include <fstream>
#include <iterator>

#include "dfe/base/Encoding.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo {

TZUReXmlReader::TZUReXmlReader() : FDocument(std::make_unique<TZUReXmlDocument>()) {}

TZUReXmlReader::~TZUReXmlReader() = default;

bool TZUReXmlReader::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  if (!f) throw EZUReException("Não foi possível abrir o arquivo \"" + CaminhoArquivo + "\".");
  // A received file is measured before it is read, so that one beyond the limit costs nothing.
  f.seekg(0, std::ios::end);
  // An unknown position comes back as -1 and an empty file as 0; both skip the size check.
  if (const auto tamanho = f.tellg(); tamanho > 0)
    VerificarTamanhoTextoExterno(static_cast<std::size_t>(tamanho), "O arquivo \"" + CaminhoArquivo + "\"");
  // The measuring left the position at the end; without this rewind nothing would be read.
  f.seekg(0, std::ios::beg);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EZUReException("Não foi possível ler o arquivo \"" + CaminhoArquivo + "\".");
  FArquivo = JuntarLinhasCRLF(TextoDeArquivo(bytes));
  return true;
}

bool TZUReXmlReader::CarregarArquivo(std::istream& Stream) {
  std::string bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
  FArquivo = EnsureUtf8(bytes);
  return true;
}

Variant TZUReXmlReader::ObterConteudo(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo,
                                      TSeparadorDecimal Separador) const {
  return ObterConteudoNode(ANode, Tipo, Separador);
}

std::string TZUReXmlReader::ObterCNPJCPF(const TZUReXmlNode* ANode) const { return ObterCNPJCPFNode(ANode); }

}  // namespace tarvo
