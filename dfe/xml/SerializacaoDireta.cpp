/*
 * Writes a libxml2 document tree straight to text and gives up with false on the first thing it
 * does not reproduce. SerializarDocumentoDireto checks the document and the options, then hands
 * each top-level node to TEscrita, whose No picks the form by node type and whose Elemento calls
 * No again for the children. The pieces gather in one TSaidaTexto buffer, and a false from any
 * depth travels back up the calls, so a half-written text never reaches the caller's string.
 */
#include "dfe/xml/SerializacaoDireta.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <string>
#include <string_view>

#include "dfe/base/Encoding.h"
#include "dfe/xml/SaidaTexto.h"

namespace tarvo {

namespace {

const char* Caracteres(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// The bytes escaped in text content (< > & and CR) and, in attribute values, also the quote,
// tab and line feed, with what each becomes.
struct TEscapes {
  // Indexed by unsigned byte value and filled at compile time, so Escapado decides on each byte
  // with one lookup. Bytes from 0x80 up stay false, which lets multi-byte UTF-8 letters pass
  // unchanged.
  bool Texto[256] = {};
  bool Atributo[256] = {};
  constexpr TEscapes() {
    for (unsigned char c : {'<', '>', '&', '\r'}) Texto[c] = Atributo[c] = true;
    for (unsigned char c : {'"', '\n', '\t'}) Atributo[c] = true;
  }
};
constexpr TEscapes kEscapes;

class TEscrita {
public:
  TEscrita(xmlDocPtr doc, bool semVazias, TSaidaTexto& saida) : FDoc(doc), FSemVazias(semVazias), FSaida(saida) {}

  bool No(xmlNodePtr n) {
    switch (n->type) {
      case XML_ELEMENT_NODE: return Elemento(n);
      case XML_TEXT_NODE:
        if (!n->content) return true;
        // The name is compared by address, since libxml2 marks a text to be written without
        // escaping by pointing at this shared string; such a node is left to libxml2.
        if (n->name == xmlStringTextNoenc) return false;
        return Escapado(n->content, false);
      case XML_CDATA_SECTION_NODE: return Cdata(n->content);
      case XML_COMMENT_NODE: {
        if (!n->content) return true;
        const std::string_view c = Caracteres(n->content);
        if (!IsValidUtf8(c)) return false;
        FSaida.Literal("<!--");
        FSaida.Bytes(c.data(), c.size());
        FSaida.Literal("-->");
        return true;
      }
      default:
        return false;
    }
  }

private:
  void Nome(xmlNodePtr e) {
    if (e->ns && e->ns->prefix) {
      FSaida.Nome(Caracteres(e->ns->prefix));
      FSaida.Byte(':');
    }
    FSaida.Nome(Caracteres(e->name));
  }

  // Text content: < > & and CR escaped; attribute values: also the quote, tab and line feed.
  bool Escapado(const xmlChar* s, bool atributo) {
    const std::string_view t = Caracteres(s);
    if (!IsValidUtf8(t)) return false;
    const bool* escapar = atributo ? kEscapes.Atributo : kEscapes.Texto;
    const char* p = t.data();
    const char* const fim = p + t.size();
    // inicio marks the first byte not yet copied, so plain runs go out in one piece. For a>b the
    // loop copies a, writes the escape and moves inicio to b, which the call after the loop
    // copies.
    const char* inicio = p;
    for (; p != fim; ++p) {
      if (!escapar[static_cast<unsigned char>(*p)]) continue;
      FSaida.Bytes(inicio, static_cast<std::size_t>(p - inicio));
      switch (*p) {
        case '<': FSaida.Literal("&lt;"); break;
        case '>': FSaida.Literal("&gt;"); break;
        case '&': FSaida.Literal("&amp;"); break;
        case '\r': FSaida.Literal("&#13;"); break;
        case '"': FSaida.Literal("&quot;"); break;
        case '\n': FSaida.Literal("&#10;"); break;
        default: FSaida.Literal("&#9;"); break;
      }
      inicio = p + 1;
    }
    FSaida.Bytes(inicio, static_cast<std::size_t>(p - inicio));
    return true;
  }

  // "]]>" inside the content closes one section and opens the next after "]]".
  bool Cdata(const xmlChar* conteudo) {
    const char* s = Caracteres(conteudo);
    if (!s || !*s) {
      FSaida.Literal("<![CDATA[]]>");
      return true;
    }
    if (!IsValidUtf8(s)) return false;
    const char* inicio = s;
    const char* fim = s;
    for (; *fim; ++fim) {
      if (fim[0] == ']' && fim[1] == ']' && fim[2] == '>') {
        // For a]]>b, fim moves onto the > so that the first section holds a]] and the next one
        // starts at that >. The loop's own increment then steps past it, and the second section
        // holds >b.
        fim += 2;
        FSaida.Literal("<![CDATA[");
        FSaida.Bytes(inicio, static_cast<std::size_t>(fim - inicio));
        FSaida.Literal("]]>");
        inicio = fim;
      }
    }
    if (inicio != fim) {
      FSaida.Literal("<![CDATA[");
      FSaida.Bytes(inicio, static_cast<std::size_t>(fim - inicio));
      FSaida.Literal("]]>");
    }
    return true;
  }

  bool Elemento(xmlNodePtr e) {
    FSaida.Byte('<');
    Nome(e);
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) {
      if (ns->type != XML_LOCAL_NAMESPACE || !ns->href) continue;
      if (xmlStrEqual(ns->prefix, BAD_CAST "xml")) continue;
      // libxml2 picks the quotes by the content; the usual name has none.
      if (std::strchr(Caracteres(ns->href), '"') || std::strchr(Caracteres(ns->href), '\'')) return false;
      if (!IsValidUtf8(Caracteres(ns->href))) return false;
      if (ns->prefix) {
        FSaida.Literal(" xmlns:");
        FSaida.Texto(Caracteres(ns->prefix));
      } else {
        FSaida.Literal(" xmlns");
      }
      FSaida.Literal("=\"");
      FSaida.Texto(Caracteres(ns->href));
      FSaida.Byte('"');
    }
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
      // Outside a document being saved libxml2 writes other letters as character references.
      if (a->doc != FDoc) return false;
      FSaida.Byte(' ');
      if (a->ns && a->ns->prefix) {
        FSaida.Nome(Caracteres(a->ns->prefix));
        FSaida.Byte(':');
      }
      FSaida.Nome(Caracteres(a->name));
      FSaida.Literal("=\"");
      for (xmlNodePtr c = a->children; c; c = c->next) {
        // An attribute value can also hold entity reference nodes, which carry no text of their
        // own to escape here; those go back to libxml2.
        if (c->type != XML_TEXT_NODE) return false;
        if (c->content && !Escapado(c->content, true)) return false;
      }
      FSaida.Byte('"');
    }
    // Only an element with no child node at all can take the short form. One that holds an empty
    // text node has a child, so it gets a start and an end tag whatever FSemVazias says.
    if (!e->children) {
      if (!FSemVazias) {
        FSaida.Literal("/>");
        return true;
      }
      FSaida.Literal("></");
      Nome(e);
      FSaida.Byte('>');
      return true;
    }
    FSaida.Byte('>');
    for (xmlNodePtr c = e->children; c; c = c->next) {
      if (c->parent != e) return false;
      if (!No(c)) return false;
    }
    FSaida.Literal("</");
    Nome(e);
    FSaida.Byte('>');
    return true;
  }

  xmlDocPtr FDoc;
  bool FSemVazias;
  TSaidaTexto& FSaida;
};

}  // namespace

bool SerializarDocumentoDireto(_xmlDoc* doc, int opcoes, std::string& saida) {
  const int aceitas = XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML | XML_SAVE_NO_XHTML;
  if (!doc || doc->type != XML_DOCUMENT_NODE || doc->intSubset || doc->extSubset) return false;
  // XML_SAVE_NO_DECL is required, and a flag outside aceitas, such as XML_SAVE_FORMAT, is refused.
  // XML_SAVE_AS_XML and XML_SAVE_NO_XHTML are let through but change nothing in the walk.
  if (!(opcoes & XML_SAVE_NO_DECL) || (opcoes & ~aceitas)) return false;
  TSaidaTexto texto;
  // libxml2's process-wide switch adds the option to every saving context.
  TEscrita escrita(doc, (opcoes & XML_SAVE_NO_EMPTY) != 0 || xmlSaveNoEmptyTags, texto);
  for (xmlNodePtr c = doc->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE && c->type != XML_COMMENT_NODE) return false;
    if (!escrita.No(c)) return false;
    // The line feed follows each top-level node, the last one included, so a document with a lone
    // root element ends with one.
    texto.Byte('\n');
  }
  saida = texto.Texto();
  return true;
}

}  // namespace tarvo
