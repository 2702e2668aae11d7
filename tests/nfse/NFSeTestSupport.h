#pragma once

// What the NFS-e writer and reader tests share: a component with a provider of the ABRASF 1.00
// family's settings, and the schema check by xmllint.

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <string>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

inline constexpr const char* kNamespaceAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
inline constexpr const char* kNamespaceNacional = "http://www.sped.fazenda.gov.br/nfse";

// A provider as the family's set-up leaves it: Id attribute "id", line break ";", the layout's
// namespace on the RPS.
struct TProvedorDeTeste {
  std::unique_ptr<TZUReNFSeX> Componente = TZUReDFe::Criar<TZUReNFSeX>();
  std::unique_ptr<TZUReNFSeXProvider> Provedor = std::make_unique<TZUReNFSeXProvider>(Componente.get());

  TProvedorDeTeste() {
    Provedor->ConfigGeral().Identificador = "id";
    Provedor->ConfigGeral().QuebradeLinha = ";";
    Provedor->ConfigMsgDados().XmlRps.xmlns = kNamespaceAbrasf1;
  }
  TZUReNFSeXProvider* operator->() const { return Provedor.get(); }
  TZUReNFSeXProvider* get() const { return Provedor.get(); }
};

// xmllint's verdict on the text against the schema; empty when it validates.
inline std::string ErrosDeSchema(const std::string& xml, const std::string& xsd) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando("xmllint --noout --schema '" + xsd + "' '" + arquivo + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

// The text of the outermost element of that name (no prefix) in the document: from its first
// start tag to its last end tag; empty when there is none. For a message whose RPS a reader reads.
inline std::string TrechoDoElemento(const std::string& xml, const std::string& nome) {
  std::size_t inicio = xml.find("<" + nome + ">");
  inicio = std::min(inicio, xml.find("<" + nome + " "));
  const std::size_t fim = xml.rfind("</" + nome + ">");
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return {};
  return xml.substr(inicio, fim + nome.size() + 3 - inicio);
}

// Whether a node of the canonical walk lies in the subtree of apice.
inline int NoDaSubarvoreCanonica(void* apice, xmlNodePtr no, xmlNodePtr pai) {
  xmlNodePtr n = no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE ? pai : no;
  for (xmlNodePtr p = n; p && p->type != XML_DOCUMENT_NODE; p = p->parent)
    if (p == apice) return 1;
  return 0;
}

// The first element of that local name in document order from no on.
inline xmlNodePtr PrimeiroElementoChamado(xmlNodePtr no, const std::string& nome) {
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (nome == reinterpret_cast<const char*>(no->name)) return no;
    if (xmlNodePtr achado = PrimeiroElementoChamado(no->children, nome)) return achado;
  }
  return nullptr;
}

// The exclusive canonical form (exclusive C14N 1.0, no comments) of the first element of that
// local name, the blanks between elements left out: two documents that say the same thing there
// have equal forms, whatever their indentation and the namespaces their other parts declare.
// Empty when the text does not parse or holds no such element.
inline std::string FormaCanonica(const std::string& xml, const std::string& elemento) {
  xmlDocPtr doc =
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) return {};
  std::string forma;
  if (xmlNodePtr apice = PrimeiroElementoChamado(xmlDocGetRootElement(doc), elemento)) {
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (xmlC14NExecute(doc, NoDaSubarvoreCanonica, apice, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, saida) >= 0)
      forma.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), xmlOutputBufferGetSize(saida));
    xmlOutputBufferClose(saida);
  }
  xmlFreeDoc(doc);
  return forma;
}

}  // namespace tarvo::nfse::teste
