/*
 * Finds the one element a signature may cover and refuses a document where its place is ambiguous.
 * The rule is checked on the libxml2 tree, and the node found there is then matched by address to
 * its TZUReXmlNode wrapper.
 */
#include "dfe/xml/ElementoAssinado.h"

#include <libxml/tree.h>

#include "dfe/base/Exceptions.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

namespace {

// The prefix and namespace play no part, since libxml2 keeps only the local name in name.
bool MesmoNome(const xmlNode* n, std::string_view nome) {
  return n->type == XML_ELEMENT_NODE && n->name && std::string_view(reinterpret_cast<const char*>(n->name)) == nome;
}

}  // namespace

std::string MotivoElementoAssinado(const _xmlNode* documento, std::string_view nome, const _xmlNode** achado) {
  *achado = nullptr;
  if (!documento) return {};
  const xmlNode* unico = nullptr;
  int vistos = 0;
  // Depth-first over the subtree, without recursion: a deep document must not exhaust the stack.
  for (const xmlNode* n = documento; n;) {
    if (MesmoNome(n, nome) && ++vistos == 1) unico = n;
    if (vistos > 1) return "O documento tem mais de um elemento \"" + std::string(nome) + "\"";
    // Only elements are entered: the children of an entity reference lead to its declaration,
    // outside this subtree.
    if (n->children && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n != documento && !n->next) n = n->parent;
    // Climbing back to documento ends the walk, so its own siblings are not visited.
    n = n == documento ? nullptr : n->next;
  }
  if (unico && unico != documento && unico->parent != documento)
    return "O elemento \"" + std::string(nome) + "\" não está em seu lugar no documento";
  *achado = unico;
  return {};
}

const TZUReXmlNode* ElementoAssinado(const TZUReXmlNode* documento, std::string_view nome) {
  if (!documento) return nullptr;
  const _xmlNode* achado = nullptr;
  if (std::string motivo = MotivoElementoAssinado(documento->XmlNode(), nome, &achado); !motivo.empty())
    throw EZUReException(motivo);
  if (!achado) return nullptr;
  if (achado == documento->XmlNode()) return documento;
  for (const TZUReXmlNode* filho : documento->Childrens())
    if (filho->XmlNode() == achado) return filho;
  return nullptr;
}

}  // namespace tarvo
