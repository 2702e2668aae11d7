#pragma once

// The one parse of XML text that comes from outside (a peer's answer, a file, a document an
// ERP dropped): the DOM, the message readers and the signer all read through it, so the safe
// options are set in one place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tarvo {

// The first error libxml2 reported on an operation (code 0: none).
struct TErroLibXml2 {
  int Codigo = 0;
  std::string Mensagem;
  int Linha = 0;
  int Coluna = 0;
  bool Vazio() const { return Codigo == 0 && Mensagem.empty(); }
};

struct TLiberarDocXml {
  void operator()(_xmlDoc* d) const;
};
using TDocXml = std::unique_ptr<_xmlDoc, TLiberarDocXml>;

// Sets libxml2 up once per process (its parser globals are never changed).
void InicializarLibXml2Processo();

// Where elements of some local names stand in the parsed text, so that an edited element can
// be put back into the text as given. Valid only when the text was parsed as it is (UTF-8).
struct TFaixaElemento {
  _xmlNode* No = nullptr;
  std::size_t Inicio = 0;  // the "<" of the start tag
  std::size_t Fim = 0;     // just after the end tag (or after "/>")
};
struct TPosicoesElementos {
  std::vector<std::string> Nomes;
  std::vector<TFaixaElemento> Faixas;
  bool Validas = false;
  const TFaixaElemento* De(const _xmlNode* no) const;
};

// Parses a document from outside: valid UTF-8 is read as UTF-8 whatever its declaration
// says; other bytes by the encoding they declare (or a UTF-16 byte-order mark), as
// Windows-1252 when they declare none, and a declared UTF-8 over other bytes is an error.
// Never substitutes entities, loads a DTD or reaches the network; a DOCTYPE that declares
// entities and nesting deeper than 256 levels are refused. Null with erro filled on failure.
TDocXml LerDocumentoXml(std::string_view texto, TErroLibXml2& erro, TPosicoesElementos* posicoes = nullptr);
// The same over a std::string, whose terminating NUL lets libxml2 read a UTF-8 text where it
// lies instead of from a whole copy of its own.
TDocXml LerDocumentoXml(const std::string& texto, TErroLibXml2& erro, TPosicoesElementos* posicoes = nullptr);
// The same for a tree that is only to be read: libxml2 keeps each short text inside its node
// (its compact form), an allocation and a release fewer for almost every value of a fiscal
// document.
TDocXml LerDocumentoXmlParaLeitura(const std::string& texto, TErroLibXml2& erro);

// The encoding named by the XML declaration of the text, or empty.
std::string EncodingDeclarado(std::string_view texto);
// The text opens with an XML declaration that names UTF-8.
bool DeclaraUTF8(std::string_view texto);

// How many texts LerDocumentoXml has parsed in this process. For the tests and benchmarks
// that count the parses of a document on its way through; nothing else reads it.
std::uint64_t ContagemLeiturasXml();

}  // namespace tarvo
