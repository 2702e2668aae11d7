/*
 * Produces the canonical text of a libxml2 document or of one subtree, and finds elements by local
 * name. Canonicalizar and CanonicalizarElemento reduce a node or a name to a TConjuntoC14N and end
 * in CanonicalizarConjunto, which tries the subtree walk where it applies and otherwise lets
 * libxml2 run, asking Visivel about the nodes when the set is not the whole document. Failures are
 * raised as EZUReDFeException.
 */
#include "dfe/xml/FormaCanonica.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/C14NSubarvore.h"
#include "dfe/xml/XmlChar.h"

namespace tarvo {

static_assert(XML_C14N_1_0 == 0, "TC14N's default mode is Canonical XML 1.0");

namespace {

// Namespace and attribute nodes count as their element; xmlNs and xmlNode keep the type in
// the same place for this.
int Visivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* c = static_cast<const TConjuntoC14N*>(dados);
  xmlNodePtr n = no;
  if (!n) return 0;
  if (n->type == XML_NAMESPACE_DECL || n->type == XML_ATTRIBUTE_NODE) n = pai;
  // Climbing from the node, Excluido is tested before Apice, so a signature inside the apex is
  // left out while its siblings stay.
  for (xmlNodePtr p = n; p; p = p->parent) {
    if (p == c->Excluido) return 0;
    if (p == c->Apice) return 1;
    if (p->type == XML_DOCUMENT_NODE) break;
  }
  return c->Apice ? 0 : 1;
}

int EscreverTexto(void* ctx, const char* buf, int len) {
  static_cast<std::string*>(ctx)->append(buf, static_cast<std::size_t>(len));
  return len;
}

}  // namespace

std::string NomeLocal(const std::string& nome) {
  std::size_t p = nome.find(':');
  return p == std::string::npos ? nome : nome.substr(p + 1);
}

_xmlNode* ProximoNo(_xmlNode* n, _xmlNode* raiz, bool descer) {
  // The children of an entity reference lead to the entity's declaration in the DTD, whose parent
  // chain does not lead back to raiz.
  if (descer && n->children && n->type != XML_ENTITY_REF_NODE && n->type != XML_ATTRIBUTE_NODE)
    return n->children;
  while (n && n != raiz) {
    if (n->next) return n->next;
    n = n->parent;
  }
  return nullptr;
}

std::string CanonicalizarConjunto(_xmlDoc* doc, const TConjuntoC14N& conjunto, TC14N c14n) {
  std::string r;
  if (conjunto.Apice && c14n.Modo == XML_C14N_1_0 && !c14n.Comentarios &&
      CanonicalizarSubarvore(doc, conjunto.Apice, conjunto.Excluido, r))
    return r;
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(EscreverTexto, nullptr, &r, nullptr);
  if (!out) throw EZUReDFeException("Erro ao aplicar transformação C14N");
  bool todo = !conjunto.Apice && !conjunto.Excluido;
  int ok = xmlC14NExecute(doc, todo ? nullptr : Visivel, const_cast<TConjuntoC14N*>(&conjunto), c14n.Modo, nullptr,
                          c14n.Comentarios ? 1 : 0, out);
  // Closing flushes what is still buffered, so r is complete only after this call, and its result
  // counts like that of the execution.
  int fechou = xmlOutputBufferClose(out);
  if (ok < 0 || fechou < 0 || r.empty()) throw EZUReDFeException("Erro ao aplicar transformação C14N");
  return r;
}

std::string Canonicalizar(_xmlDoc* doc, _xmlNode* node) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (!raiz) throw EZUReDFeException("Erro: Falha ao localizar o nó Raiz");
  TConjuntoC14N c;
  // The root leaves Apice null, so the whole document is taken, with processing instructions
  // outside the root element.
  if (node && node != raiz) c.Apice = node;
  return CanonicalizarConjunto(doc, c, {});
}

std::string CanonicalizarElemento(_xmlDoc* doc, const std::string& nome) {
  std::string local = NomeLocal(nome);
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (!raiz) throw EZUReDFeException("Erro: Falha ao localizar o nó Raiz");
  // A name that is only a prefix, such as "ds:", is blank here too and selects the whole document.
  if (Trim(local).empty()) return Canonicalizar(doc, nullptr);
  xmlNodePtr n = LocalizarNo(raiz, local);
  if (!n) throw EZUReDFeException("Erro: Falha ao localizar o nó de Assinatura");
  return Canonicalizar(doc, n);
}

_xmlNode* LocalizarNo(_xmlNode* inicio, const std::string& nome, const std::string& nameSpace) {
  if (!inicio) return nullptr;
  if (Trim(nome).empty()) return inicio;
  for (xmlNodePtr n = inicio; n; n = ProximoNo(n, inicio)) {
    if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, ParaXmlChar(nome))) continue;
    if (nameSpace.empty() || (n->ns && xmlStrEqual(n->ns->href, ParaXmlChar(nameSpace)))) return n;
  }
  return nullptr;
}

}  // namespace tarvo
