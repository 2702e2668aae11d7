#pragma once

// The canonical form (C14N) of a node set of a libxml2 document, and the walk over the tree
// that the canonical forms and the signers share.

#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace tarvo {

// The name without its prefix ("ds:Signature" -> "Signature").
std::string NomeLocal(const std::string& nome);

// The next node of a depth-first walk in document order under raiz; with descer false the
// children of n are skipped.
_xmlNode* ProximoNo(_xmlNode* n, _xmlNode* raiz, bool descer = true);
// The start node when the name is blank or it matches, else the first matching descendant
// in document order; a namespace, when given, must be the node's.
_xmlNode* LocalizarNo(_xmlNode* inicio, const std::string& nome, const std::string& nameSpace = "");

// The nodes a canonical form covers.
struct TConjuntoC14N {
  _xmlNode* Apice = nullptr;     // the subtree; null: the whole document
  _xmlNode* Excluido = nullptr;  // a subtree left out (the enveloped signature)
};

// A canonicalisation method: libxml2's mode (xmlC14NMode; 0 is Canonical XML 1.0) and
// whether comments stay.
struct TC14N {
  int Modo = 0;
  bool Comentarios = false;
};

// The canonical form of the node set: by our own walk of the subtree where it takes it
// (C14NSubarvore.h), by libxml2 otherwise. Raises "Erro ao aplicar transformação C14N".
std::string CanonicalizarConjunto(_xmlDoc* doc, const TConjuntoC14N& conjunto, TC14N c14n);

// Canonical XML 1.0 without comments of the node's subtree in its document (the whole
// document with no node or the root); raises "Erro ao aplicar transformação C14N" or
// "Erro: Falha ao localizar o nó Raiz".
std::string Canonicalizar(_xmlDoc* doc, _xmlNode* node);
// The same for the first element of that local name ("prefix:" ignored; blank: the whole
// document); raises "Erro: Falha ao localizar o nó de Assinatura" when there is none.
std::string CanonicalizarElemento(_xmlDoc* doc, const std::string& nome);

}  // namespace tarvo
