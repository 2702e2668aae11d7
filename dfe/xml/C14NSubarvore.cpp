#include "dfe/xml/C14NSubarvore.h"

#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "dfe/xml/SaidaTexto.h"

namespace tarvo {

namespace {

const char* TextoOuVazio(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Null and "" are the same prefix or namespace name to the canonical form.
bool Iguais(const xmlChar* a, const xmlChar* b) { return std::strcmp(TextoOuVazio(a), TextoOuVazio(b)) == 0; }

bool MenorPrefixo(const xmlNs* a, const xmlNs* b) {
  if (!a->prefix) return b->prefix != nullptr;
  return b->prefix && std::strcmp(TextoOuVazio(a->prefix), TextoOuVazio(b->prefix)) < 0;
}

bool MenorNome(const xmlAttr* a, const xmlAttr* b) {
  return std::strcmp(TextoOuVazio(a->name), TextoOuVazio(b->name)) < 0;
}

enum class TTipoNs { Comum, DoXml, Recusado };

// The xml prefix bound to its own name is never rendered; any other use of the reserved
// prefixes, and a prefix bound to no name, are left to libxml2.
TTipoNs TipoNs(const xmlNs* ns) {
  const char* p = TextoOuVazio(ns->prefix);
  if (std::strcmp(p, "xml") == 0)
    return xmlStrEqual(ns->href, XML_XML_NAMESPACE) ? TTipoNs::DoXml : TTipoNs::Recusado;
  if (std::strcmp(p, "xmlns") == 0) return TTipoNs::Recusado;
  if (*p && !*TextoOuVazio(ns->href)) return TTipoNs::Recusado;
  return TTipoNs::Comum;
}

// libxml2 refuses the canonical form of a document with a namespace name that is not an
// absolute URI (it looks at every element, in the node set or not).
bool NomeAbsoluto(const xmlChar* href, std::vector<const xmlChar*>& aceitos) {
  if (!*TextoOuVazio(href)) return true;
  for (const xmlChar* a : aceitos)
    if (xmlStrEqual(a, href)) return true;
  xmlURIPtr uri = xmlParseURI(TextoOuVazio(href));
  const bool ok = uri && uri->scheme && *uri->scheme;
  xmlFreeURI(uri);
  if (ok) aceitos.push_back(href);
  return ok;
}

// The whole document holds only nodes libxml2 canonicalises without complaint.
bool DocumentoAceito(xmlDocPtr doc) {
  std::vector<const xmlChar*> aceitos;
  xmlNodePtr n = doc->children;
  while (n) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
          if (!NomeAbsoluto(ns->href, aceitos)) return false;
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
      case XML_DTD_NODE:
        break;
      default:
        return false;
    }
    if (n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    while (n && !n->next) {
      xmlNodePtr pai = n->parent;
      n = pai && pai->type == XML_ELEMENT_NODE ? pai : nullptr;
    }
    if (n) n = n->next;
  }
  return true;
}

// The bytes the canonical form escapes in a text (& < > and CR) and in an attribute value
// (& < " and the tab, line feed and CR).
struct TEscapesCanonicos {
  bool Texto[256] = {};
  bool Atributo[256] = {};
  constexpr TEscapesCanonicos() {
    for (unsigned char c : {'&', '<', '>', '\r'}) Texto[c] = true;
    for (unsigned char c : {'&', '<', '"', '\t', '\n', '\r'}) Atributo[c] = true;
  }
};
constexpr TEscapesCanonicos kEscapesCanonicos;

class TCanonico {
public:
  TCanonico(xmlNodePtr excluido, TSaidaTexto& saida) : FExcluido(excluido), FSaida(saida) {}

  // The apex renders every namespace in scope there (the default one unless it is empty).
  bool Apice(xmlNodePtr apice) {
    for (xmlNodePtr p = apice; p && p->type == XML_ELEMENT_NODE; p = p->parent) {
      for (xmlNsPtr ns = p->nsDef; ns; ns = ns->next) {
        TTipoNs t = TipoNs(ns);
        if (t == TTipoNs::Recusado) return false;
        if (t == TTipoNs::DoXml || Vinculado(ns->prefix)) continue;
        FEscopo.push_back(ns);
      }
      // xml: attributes above the apex would be inherited by it.
      if (p != apice)
        for (xmlAttrPtr a = p->properties; a; a = a->next)
          if (a->ns) return false;
    }
    std::vector<xmlNsPtr> rendidos;
    for (xmlNsPtr ns : FEscopo)
      if (ns->prefix || *TextoOuVazio(ns->href)) rendidos.push_back(ns);
    return Elemento(apice, std::move(rendidos));
  }

private:
  bool Vinculado(const xmlChar* prefixo) const {
    for (xmlNsPtr ns : FEscopo)
      if (Iguais(ns->prefix, prefixo)) return true;
    return false;
  }

  // The name the prefix is bound to where the walk stands (null: none).
  const xmlChar* Vinculo(const xmlChar* prefixo) const {
    for (auto it = FEscopo.rbegin(); it != FEscopo.rend(); ++it)
      if (Iguais((*it)->prefix, prefixo)) return (*it)->href;
    return nullptr;
  }

  void Escapado(const xmlChar* s, bool atributo) {
    const bool* escapar = atributo ? kEscapesCanonicos.Atributo : kEscapesCanonicos.Texto;
    const char* p = TextoOuVazio(s);
    const char* inicio = p;
    for (; *p; ++p) {
      if (!escapar[static_cast<unsigned char>(*p)]) continue;
      FSaida.Bytes(inicio, static_cast<std::size_t>(p - inicio));
      switch (*p) {
        case '&': FSaida.Literal("&amp;"); break;
        case '<': FSaida.Literal("&lt;"); break;
        case '>': FSaida.Literal("&gt;"); break;
        case '"': FSaida.Literal("&quot;"); break;
        case '\t': FSaida.Literal("&#x9;"); break;
        case '\n': FSaida.Literal("&#xA;"); break;
        default: FSaida.Literal("&#xD;"); break;
      }
      inicio = p + 1;
    }
    FSaida.Bytes(inicio, static_cast<std::size_t>(p - inicio));
  }

  void NomeQualificado(xmlNodePtr e) {
    if (e->ns && e->ns->prefix && *e->ns->prefix) {
      FSaida.Nome(TextoOuVazio(e->ns->prefix));
      FSaida.Byte(':');
    }
    FSaida.Nome(TextoOuVazio(e->name));
  }

  bool Elemento(xmlNodePtr e, std::vector<xmlNsPtr> rendidos) {
    FSaida.Byte('<');
    NomeQualificado(e);

    std::sort(rendidos.begin(), rendidos.end(), MenorPrefixo);
    for (xmlNsPtr ns : rendidos) {
      if (ns->prefix) {
        FSaida.Literal(" xmlns:");
        FSaida.Nome(TextoOuVazio(ns->prefix));
      } else {
        FSaida.Literal(" xmlns");
      }
      FSaida.Literal("=\"");
      FSaida.Texto(TextoOuVazio(ns->href));  // as libxml2 writes it: not escaped
      FSaida.Byte('"');
    }

    // Sorted by name; the few attributes an element has are kept on the stack.
    xmlAttrPtr poucos[8];
    std::vector<xmlAttrPtr> muitos;
    std::size_t quantos = 0;
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
      if (a->ns) return false;
      if (a->children && (a->children->next || a->children->type != XML_TEXT_NODE)) return false;
      if (quantos < std::size(poucos)) {
        poucos[quantos] = a;
      } else {
        if (muitos.empty()) muitos.assign(poucos, poucos + quantos);
        muitos.push_back(a);
      }
      ++quantos;
    }
    xmlAttrPtr* atributos = muitos.empty() ? poucos : muitos.data();
    std::sort(atributos, atributos + quantos, MenorNome);
    for (std::size_t i = 0; i < quantos; ++i) {
      xmlAttrPtr a = atributos[i];
      FSaida.Byte(' ');
      FSaida.Nome(TextoOuVazio(a->name));
      FSaida.Literal("=\"");
      if (a->children && a->children->content) Escapado(a->children->content, true);
      FSaida.Byte('"');
    }
    FSaida.Byte('>');

    for (xmlNodePtr c = e->children; c; c = c->next) {
      if (c == FExcluido) continue;
      switch (c->type) {
        case XML_ELEMENT_NODE: {
          const std::size_t nivel = FEscopo.size();
          std::vector<xmlNsPtr> novos;
          for (xmlNsPtr ns = c->nsDef; ns; ns = ns->next) {
            TTipoNs t = TipoNs(ns);
            if (t == TTipoNs::Recusado) return false;
            if (t == TTipoNs::DoXml) continue;
            if (!Iguais(Vinculo(ns->prefix), ns->href)) novos.push_back(ns);
          }
          for (xmlNsPtr ns = c->nsDef; ns; ns = ns->next)
            if (TipoNs(ns) == TTipoNs::Comum) FEscopo.push_back(ns);
          if (!Elemento(c, std::move(novos))) return false;
          FEscopo.resize(nivel);
          break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (c->content) Escapado(c->content, false);
          break;
        case XML_COMMENT_NODE:
          break;
        default:
          return false;
      }
    }

    FSaida.Literal("</");
    NomeQualificado(e);
    FSaida.Byte('>');
    return true;
  }

  xmlNodePtr FExcluido;
  TSaidaTexto& FSaida;
  // The bindings in scope at the apex (one per prefix), then the declarations of the elements
  // the walk stands in, innermost last.
  std::vector<xmlNsPtr> FEscopo;
};

}  // namespace

bool CanonicalizarSubarvore(_xmlDoc* doc, _xmlNode* apice, _xmlNode* excluido, std::string& saida) {
  if (!doc || !apice || apice->type != XML_ELEMENT_NODE || apice == excluido || apice->doc != doc) return false;
  if (!DocumentoAceito(doc)) return false;
  TSaidaTexto texto;
  TCanonico c(excluido, texto);
  if (!c.Apice(apice)) return false;
  saida = texto.Texto();
  return true;
}

}  // namespace tarvo
