#include "dfe/xml/SerializacaoDireta.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>

#include "dfe/base/Encoding.h"

namespace tarvo {

namespace {

const char* Caracteres(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

class TEscrita {
public:
  TEscrita(xmlDocPtr doc, bool semVazias, std::string& saida) : FDoc(doc), FSemVazias(semVazias), FSaida(saida) {}

  bool No(xmlNodePtr n) {
    switch (n->type) {
      case XML_ELEMENT_NODE: return Elemento(n);
      case XML_TEXT_NODE:
        if (!n->content) return true;
        if (n->name == xmlStringTextNoenc) return false;
        return Escapado(n->content, false);
      case XML_CDATA_SECTION_NODE: return Cdata(n->content);
      case XML_COMMENT_NODE:
        if (!n->content) return true;
        if (!IsValidUtf8(Caracteres(n->content))) return false;
        FSaida += "<!--";
        FSaida += Caracteres(n->content);
        FSaida += "-->";
        return true;
      default:
        return false;
    }
  }

private:
  void Nome(xmlNodePtr e) {
    if (e->ns && e->ns->prefix) {
      FSaida += Caracteres(e->ns->prefix);
      FSaida += ':';
    }
    FSaida += Caracteres(e->name);
  }

  // Text content: < > & and CR escaped; attribute values: also the quote, tab and line feed.
  bool Escapado(const xmlChar* s, bool atributo) {
    const char* p = Caracteres(s);
    if (!IsValidUtf8(p)) return false;
    const char* inicio = p;
    for (; *p; ++p) {
      const char* troca = nullptr;
      switch (*p) {
        case '<': troca = "&lt;"; break;
        case '>': troca = "&gt;"; break;
        case '&': troca = "&amp;"; break;
        case '\r': troca = "&#13;"; break;
        case '"': if (atributo) troca = "&quot;"; break;
        case '\n': if (atributo) troca = "&#10;"; break;
        case '\t': if (atributo) troca = "&#9;"; break;
        default: break;
      }
      if (!troca) continue;
      FSaida.append(inicio, static_cast<std::size_t>(p - inicio));
      FSaida += troca;
      inicio = p + 1;
    }
    FSaida.append(inicio, static_cast<std::size_t>(p - inicio));
    return true;
  }

  // "]]>" inside the content closes one section and opens the next after "]]".
  bool Cdata(const xmlChar* conteudo) {
    const char* s = Caracteres(conteudo);
    if (!s || !*s) {
      FSaida += "<![CDATA[]]>";
      return true;
    }
    if (!IsValidUtf8(s)) return false;
    const char* inicio = s;
    const char* fim = s;
    for (; *fim; ++fim) {
      if (fim[0] == ']' && fim[1] == ']' && fim[2] == '>') {
        fim += 2;
        FSaida += "<![CDATA[";
        FSaida.append(inicio, static_cast<std::size_t>(fim - inicio));
        FSaida += "]]>";
        inicio = fim;
      }
    }
    if (inicio != fim) {
      FSaida += "<![CDATA[";
      FSaida += inicio;
      FSaida += "]]>";
    }
    return true;
  }

  bool Elemento(xmlNodePtr e) {
    FSaida += '<';
    Nome(e);
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) {
      if (ns->type != XML_LOCAL_NAMESPACE || !ns->href) continue;
      if (xmlStrEqual(ns->prefix, BAD_CAST "xml")) continue;
      // libxml2 picks the quotes by the content; the usual name has none.
      if (std::strchr(Caracteres(ns->href), '"') || std::strchr(Caracteres(ns->href), '\'')) return false;
      if (!IsValidUtf8(Caracteres(ns->href))) return false;
      FSaida += ns->prefix ? " xmlns:" : " xmlns";
      if (ns->prefix) FSaida += Caracteres(ns->prefix);
      FSaida += "=\"";
      FSaida += Caracteres(ns->href);
      FSaida += '"';
    }
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
      // Outside a document being saved libxml2 writes other letters as character references.
      if (a->doc != FDoc) return false;
      FSaida += ' ';
      if (a->ns && a->ns->prefix) {
        FSaida += Caracteres(a->ns->prefix);
        FSaida += ':';
      }
      FSaida += Caracteres(a->name);
      FSaida += "=\"";
      for (xmlNodePtr c = a->children; c; c = c->next) {
        if (c->type != XML_TEXT_NODE) return false;
        if (c->content && !Escapado(c->content, true)) return false;
      }
      FSaida += '"';
    }
    if (!e->children) {
      if (!FSemVazias) {
        FSaida += "/>";
        return true;
      }
      FSaida += "></";
      Nome(e);
      FSaida += '>';
      return true;
    }
    FSaida += '>';
    for (xmlNodePtr c = e->children; c; c = c->next) {
      if (c->parent != e) return false;
      if (!No(c)) return false;
    }
    FSaida += "</";
    Nome(e);
    FSaida += '>';
    return true;
  }

  xmlDocPtr FDoc;
  bool FSemVazias;
  std::string& FSaida;
};

}  // namespace

bool SerializarDocumentoDireto(_xmlDoc* doc, int opcoes, std::string& saida) {
  const int aceitas = XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML | XML_SAVE_NO_XHTML;
  if (!doc || doc->type != XML_DOCUMENT_NODE || doc->intSubset || doc->extSubset) return false;
  if (!(opcoes & XML_SAVE_NO_DECL) || (opcoes & ~aceitas)) return false;
  std::string r;
  r.reserve(8192);
  // libxml2's process-wide switch adds the option to every saving context.
  TEscrita escrita(doc, (opcoes & XML_SAVE_NO_EMPTY) != 0 || xmlSaveNoEmptyTags, r);
  for (xmlNodePtr c = doc->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE && c->type != XML_COMMENT_NODE) return false;
    if (!escrita.No(c)) return false;
    r += '\n';
  }
  saida = std::move(r);
  return true;
}

}  // namespace tarvo
