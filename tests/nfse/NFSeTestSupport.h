#pragma once

// What the NFS-e writer and reader tests share: a component with a provider of the ABRASF 1.00
// family's settings, and the schema check by xmllint.

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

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

// A signature of the form the xmldsig schema wants, for a message checked against its schema:
// its values are not checked (the providers' own tests verify real ones).
inline constexpr const char* kAssinaturaDeForma =
    "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
    "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><ds:Reference URI=\"\">"
    "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "</ds:Transforms><ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><ds:DigestValue>AA=="
    "</ds:DigestValue></ds:Reference></ds:SignedInfo><ds:SignatureValue>AA==</ds:SignatureValue><ds:KeyInfo>"
    "<ds:X509Data><ds:X509Certificate>AA==</ds:X509Certificate></ds:X509Data></ds:KeyInfo></ds:Signature>";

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

// The document with the text of the first element of that local name (any prefix) replaced;
// unchanged without one.
inline std::string ComTextoNoElemento(const std::string& xml, const std::string& nome, const std::string& texto) {
  const std::regex elemento("<((?:[A-Za-z0-9_]+:)?" + nome + ")>[^<]*</\\1>");
  return std::regex_replace(xml, elemento, "<$1>" + texto + "</$1>", std::regex_constants::format_first_only);
}

// The element (its text from start to end tag) with a signature as its last child.
inline std::string ComAssinatura(const std::string& elemento) {
  const std::size_t fim = elemento.rfind("</");
  return elemento.substr(0, fim) +
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/><SignatureValue>AA==</SignatureValue>"
         "</Signature>" +
         elemento.substr(fim);
}

// A way a read document's description stands and how it is written back: with runs of blanks
// and a trailing one (kept), accents kept with accent removal off or in a signed document and
// removed with it on.
struct TFormaTextoLido {
  const char* Nome;
  const char* Descricao;  // the description's text put into the document; none: as it stood
  bool RetirarAcentos;
  bool Assinado;
  bool SemAcentos;  // what is written has the accents removed
};

inline std::vector<TFormaTextoLido> FormasTextoLido() {
  return {
      {"as it stood, accent removal off", nullptr, false, false, false},
      {"blanks, accent removal off", "Serviço  de   teste ", false, false, false},
      {"blanks, accent removal on", "Serviço  de   teste ", true, false, true},
      {"blanks, signed, accent removal on", "Serviço  de   teste ", true, true, false},
  };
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

// A number text a reader is given and what it must make of it: the value, or (none) an error
// that names the element and quotes the text.
struct TCasoNumero {
  std::string Texto;
  std::optional<double> Valor;
};

// The cases through Ler, which reads a document holding the text in the element and returns the
// number the note took from it.
inline void VerificarNumerosLidos(const std::string& Elemento, const std::vector<TCasoNumero>& Casos,
                                  const std::function<double(const std::string&)>& Ler) {
  for (const TCasoNumero& c : Casos) {
    SCOPED_TRACE(Elemento + " = \"" + c.Texto + "\"");
    std::string erro;
    double lido = 0;
    try {
      lido = Ler(c.Texto);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    if (c.Valor) {
      EXPECT_EQ(erro, "");
      EXPECT_DOUBLE_EQ(lido, *c.Valor);
    } else {
      EXPECT_NE(erro.find(Elemento), std::string::npos) << erro;
      EXPECT_NE(erro.find(c.Texto), std::string::npos) << erro;
    }
  }
}

// The texts every layout that writes its amounts with a point and two decimals reads the same way.
inline std::vector<TCasoNumero> NumerosDeDuasCasasComPonto() {
  return {{"1234.56", 1234.56}, {"0", 0},       {"0.5", 0.5},       {" 12.30 ", 12.3},
          {"", 0},              {"1,5", {}},    {"1.234,56", {}},   {"1234,56", {}},
          {"1.234", {}},        {"abc", {}},    {"NaN", {}},        {"--1", {}},
          {"-1", {}},           {"1.0.0", {}},  {"1e3", {}},        {"1 000", {}}};
}

}  // namespace tarvo::nfse::teste
