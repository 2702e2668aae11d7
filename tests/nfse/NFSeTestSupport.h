#pragma once

// What the NFS-e writer and reader tests share: a component with a provider of the ABRASF 1.00
// family's settings, and the schema check by xmllint.

#include <libxml/parser.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dfe/ssl/DFeXmlSignLibXml2.h"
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

// The canonical form (C14N 1.0) of the first element of that local name, the blanks between
// elements left out: two documents that say the same thing in it have equal forms, whatever their
// indentation. Empty when the text does not parse.
inline std::string FormaCanonica(const std::string& xml, const std::string& elemento) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) return {};
  std::string forma = TDFeSSLXmlSignLibXml2::CanonicalizarElemento(doc, elemento);
  xmlFreeDoc(doc);
  return forma;
}

}  // namespace tarvo::nfse::teste
