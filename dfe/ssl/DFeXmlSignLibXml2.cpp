/*
 * Signs XML documents, checks their signatures and validates them against schemas, with libxml2
 * for trees and canonical forms and the TDFeSSL facade for digests and keys. Signing puts a
 * Signature template into the tree, fills in its digest, certificate and signature value, and then
 * splices the result into the original text where element positions allow it. Checking finds the
 * Signature, resolves its Reference, and compares the digest, the signature value and, when a CA
 * file is set, the chain. The MSXML-style classes reuse the filling and checking but find the node
 * by XPath. FUltimoDoc and FUltimoAssinado hand a freshly signed tree to the next Validar.
 */
#include "dfe/ssl/DFeXmlSignLibXml2.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeWinCrypt.h"
#include "dfe/xml/LibXml2Util.h"
#include "dfe/ssl/OpenSSLUtil.h"
#include "dfe/xml/SchemaCache.h"
#include "dfe/xml/C14NSubarvore.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/FormaCanonica.h"
#include "dfe/xml/XmlChar.h"

namespace tarvo {

namespace {

// The namespace strings end in '#', so the name of an algorithm is simply what follows them in its
// identifier; NomeDoMetodo and DigestDoResumo rely on that.
const char* const kNsDsig = "http://www.w3.org/2000/09/xmldsig#";
const char* const kNsDsigMore = "http://www.w3.org/2001/04/xmldsig-more#";
const char* const kNsXmlEnc = "http://www.w3.org/2001/04/xmlenc#";
const char* const kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char* const kNoPadraoMsXml = ".//ds:Signature";

// A problem of the document being signed or checked: a check reports it through MsgErro,
// while failures of the set-up (no back-end, no certificate, no CA file) still raise.
class EFalhaDocumento : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
};

// A null node is no match, and a null ns accepts any namespace. When ns is given, an element
// outside every namespace does not match.
bool EhElemento(const xmlNode* n, const char* local, const char* ns) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, ParaXmlChar(local)) &&
         (!ns || (n->ns && xmlStrEqual(n->ns->href, ParaXmlChar(ns))));
}
bool EhAssinatura(const xmlNode* n) { return EhElemento(n, "Signature", kNsDsig); }

// Looks at direct children only and returns the first. A null parent gives null, so the result of
// one lookup can be passed straight to the next.
xmlNodePtr FilhoDsig(xmlNodePtr pai, const char* local) {
  for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next)
    if (EhElemento(c, local, kNsDsig)) return c;
  return nullptr;
}

// Reads attributes without a namespace. A missing attribute and an empty one both give an empty
// string, so a caller that must tell them apart asks TemAtributo as well.
std::string Atributo(const xmlNode* n, const char* nome) {
  if (!n) return {};
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    if (a->ns || !xmlStrEqual(a->name, ParaXmlChar(nome))) continue;
    // The usual value is one text node and is copied directly. A value in several pieces, or with
    // entity references, goes through xmlNodeListGetString, whose string is allocated and has to
    // be freed.
    if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE)
      return TextoDeXmlChar(a->children->content);
    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
    std::string r = TextoDeXmlChar(v);
    xmlFree(v);
    return r;
  }
  return {};
}

bool TemAtributo(const xmlNode* n, const char* nome) {
  for (xmlAttrPtr a = n ? n->properties : nullptr; a; a = a->next)
    if (!a->ns && xmlStrEqual(a->name, ParaXmlChar(nome))) return true;
  return false;
}

std::string Conteudo(const xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string r = TextoDeXmlChar(c);
  xmlFree(c);
  return r;
}

// The signed text carries no line breaks. They go from the content before signing, so
// that the signature covers the text as it is delivered (a break that went afterwards would
// leave a digest that no longer matches).
void RemoverQuebrasDeLinha(xmlDocPtr doc) {
  // libxml2 lays out a document's leading fields like a node's, which lets the document itself
  // serve as the bound of the walk; that way comments and instructions outside the root are
  // reached too.
  xmlNodePtr raiz = reinterpret_cast<xmlNodePtr>(doc);
  for (xmlNodePtr n = doc->children; n;) {
    bool texto = n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
                 n->type == XML_PI_NODE;
    if (!texto || !n->content || (!xmlStrchr(n->content, '\n') && !xmlStrchr(n->content, '\r'))) {
      n = ProximoNo(n, raiz);
      continue;
    }
    std::string c;
    for (const xmlChar* p = n->content; *p; ++p)
      if (*p != '\n' && *p != '\r') c += static_cast<char>(*p);
    // The successor is taken now because the node may be freed just below.
    xmlNodePtr seguinte = ProximoNo(n, raiz, false);
    // Only a text node is removed when nothing is left of it. An emptied CDATA section, comment or
    // instruction stays in place. For these node types xmlNodeSetContent stores the string as it
    // is, without reading entities in it.
    if (c.empty() && n->type == XML_TEXT_NODE) {
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    } else {
      xmlNodeSetContent(n, ParaXmlChar(c));
    }
    n = seguinte;
  }
}

// The same on the text, for a text that is delivered as given: line breaks go from the
// content; inside markup, where they separate names, each becomes the blank the parser
// would have read there.
std::string SemQuebrasDeLinha(std::string_view t) {
  // Two plain searches: find_first_of with a set looks each byte up in the set.
  if (t.find('\n') == std::string_view::npos && t.find('\r') == std::string_view::npos) return std::string(t);
  // The state says what kind of markup the current character is in, and with it what a line break
  // turns into. Content, comments and CDATA sections lose the break; tags, instructions and the
  // DOCTYPE get a blank.
  enum { Conteudo, Tag, Comentario, Cdata, Instrucao, Doctype } estado = Conteudo;
  // The output is at most as long as the input, since a break vanishes or becomes one blank. The
  // buffer is therefore sized once, written through a pointer and cut to length at the end.
  std::string r(t.size(), '\0');
  char* o = r.data();
  const char* const ini = o;
  char aspas = 0;
  int colchetes = 0;
  // The terminator is sought in the output already written, because that is the text the parser
  // will read. The length test keeps the comparison from reaching before the start of the buffer.
  auto termina = [&](const char* fim, std::size_t n) {
    return static_cast<std::size_t>(o - ini) >= n && std::memcmp(o - n, fim, n) == 0;
  };
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c == '\r' || c == '\n') {
      // A carriage return followed by a line feed counts as one break, so inside a tag the pair
      // gives one blank, not two.
      if (c == '\r' && i + 1 < n && t[i + 1] == '\n') ++i;
      if (estado == Tag || estado == Instrucao || estado == Doctype) *o++ = ' ';
      continue;
    }
    *o++ = c;
    if (estado == Conteudo) {
      if (c != '<') continue;
      std::string_view resto = t.substr(i);
      // The longer openings are tested before "<!", which would otherwise take a comment or a
      // CDATA section for a DOCTYPE.
      if (resto.starts_with("<!--")) estado = Comentario;
      else if (resto.starts_with("<![CDATA[")) estado = Cdata;
      else if (resto.starts_with("<?")) estado = Instrucao;
      else if (resto.starts_with("<!")) estado = Doctype;
      else estado = Tag;
      aspas = 0;
      colchetes = 0;
      continue;
    }
    // Inside markup these five characters are the ones that can change the state; the others have
    // already been copied and need nothing more.
    if (c != '>' && c != '"' && c != '\'' && c != '[' && c != ']') continue;
    switch (estado) {
      case Tag:
        // A '>' between quotes belongs to the value: in <a b="x>y"> the first one is skipped and
        // the second ends the tag.
        if (aspas) {
          if (c == aspas) aspas = 0;
        } else if (c == '"' || c == '\'') {
          aspas = c;
        } else if (c == '>') {
          estado = Conteudo;
        }
        break;
      case Comentario:
        if (c == '>' && termina("-->", 3)) estado = Conteudo;
        break;
      case Cdata:
        if (c == '>' && termina("]]>", 3)) estado = Conteudo;
        break;
      case Instrucao:
        if (c == '>' && termina("?>", 2)) estado = Conteudo;
        break;
      case Doctype:
        // Brackets and quotes are both followed, so that a '>' of the internal subset does not end
        // the DOCTYPE. In <!DOCTYPE a [<!ENTITY b "c>">]> the first '>' is quoted, the second
        // comes with colchetes at 1, and the third, after ']' brings it back to 0, ends it.
        if (aspas) {
          if (c == aspas) aspas = 0;
        } else if (c == '"' || c == '\'') {
          aspas = c;
        } else if (c == '[') {
          ++colchetes;
        } else if (c == ']') {
          --colchetes;
        } else if (c == '>' && colchetes <= 0) {
          estado = Conteudo;
        }
        break;
      case Conteudo:
        break;
    }
  }
  r.resize(static_cast<std::size_t>(o - ini));
  return r;
}

// The usual case of SemQuebrasDeLinha, a text whose only line breaks trail after its last tag
// (a serialised note ends with one), without walking it: the text without them, or empty when
// the case does not apply. Without "<!" (no comment, CDATA or DOCTYPE, whose quotes can mislead
// the walk), a text that then parses ends outside any markup, where the walk drops the breaks:
// the caller takes this text only when it parses.
std::string SemQuebrasNoFim(std::string_view t) {
  const std::size_t ultimo = t.rfind('>');
  // npos is the largest value of its type, so the minimum is right even when just one of the two
  // characters occurs. In "<a/>" followed by a line feed, ultimo is 3 and primeira is 4, and the
  // case applies.
  const std::size_t primeira = std::min(t.find('\n'), t.find('\r'));
  if (ultimo == std::string_view::npos || primeira == std::string_view::npos || primeira < ultimo) return {};
  const std::string_view fim = t.substr(ultimo + 1);
  for (char c : fim)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return {};
  // Looks for each '!' and tests the character before it, which finds "<!" anywhere in the text.
  for (std::size_t p = t.find('!'); p != std::string_view::npos; p = t.find('!', p + 1))
    if (p > 0 && t[p - 1] == '<') return {};
  std::string r(t.substr(0, ultimo + 1));
  // Blanks and tabs after the last tag are kept and only the breaks go, which is what the full
  // walk would deliver.
  for (char c : fim)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

// Offsets are in bytes and Fim is exclusive. Equal offsets make an insertion, and an empty Texto
// makes a deletion.
struct TEdicao {
  std::size_t Inicio, Fim;  // the range of the text replaced
  std::string Texto;
};

// The ranges must not overlap; they may come in any order, since they are sorted first. For
// "<a><b/></a>", removing 3 to 7 and inserting "<c/>" at 7 copies "<a>", skips "<b/>", adds "<c/>"
// and copies "</a>".
std::string AplicarEdicoes(const std::string& t, std::vector<TEdicao> edicoes) {
  std::sort(edicoes.begin(), edicoes.end(), [](const TEdicao& a, const TEdicao& b) { return a.Inicio < b.Inicio; });
  std::string r;
  r.reserve(t.size() + 4096);
  std::size_t p = 0;
  for (const auto& e : edicoes) {
    r.append(t, p, e.Inicio - p);
    r += e.Texto;
    p = e.Fim;
  }
  r.append(t, p, std::string::npos);
  return r;
}

// The text without its XML declaration.
std::string SemDeclaracao(const std::string& t) {
  // A text that does not begin with the declaration, or whose declaration has no end, is returned
  // whole.
  if (t.compare(0, 5, "<?xml") != 0) return t;
  std::size_t f = t.find("?>");
  return f == std::string::npos ? t : t.substr(f + 2);
}

// ---- A caller's tree -------------------------------------------------------------------------

// The text of a tree is one the text road signs as it stands: UTF-8, no line break before its
// last tag (the blanks after it are dropped there too), and no character reference, whose
// character (a control one) the tree may hold while a parse of the text would refuse it.
bool TextoServeArvore(std::string_view t) {
  // The text is tested rather than the tree, because the signature will be spliced into this very
  // text and must cover what a reader parses from it.
  if (!IsValidUtf8(t)) return false;
  const std::size_t ultimo = t.rfind('>');
  if (ultimo == std::string_view::npos) return false;
  const std::string_view corpo = t.substr(0, ultimo);
  if (corpo.find('\n') != std::string_view::npos || corpo.find('\r') != std::string_view::npos ||
      corpo.find("&#") != std::string_view::npos)
    return false;
  for (char c : t.substr(ultimo + 1))
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The node after n in document order outside n's subtree, within raiz's; null past the end.
xmlNodePtr DepoisDaSubarvore(xmlNodePtr n, xmlNodePtr raiz) {
  while (n != raiz && !n->next) n = n->parent;
  return n == raiz ? nullptr : n->next;
}

bool ComDoisPontos(const xmlChar* nome) { return std::strchr(reinterpret_cast<const char*>(nome), ':') != nullptr; }

// The tree holds what a parse of its text would: the root alone at the top, then elements,
// texts and CDATA sections, with no prefixed name (a writer names a prefixed element by its
// whole name, outside any namespace) and no attribute in a namespace.
bool ArvoreComoLida(xmlDocPtr doc) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  // A sibling of the root is a comment, an instruction or a DOCTYPE, and a tree with one is
  // refused.
  if (!raiz || raiz->prev || raiz->next) return false;
  for (xmlNodePtr n = raiz; n;) {
    if (n->type == XML_ELEMENT_NODE) {
      if (ComDoisPontos(n->name)) return false;
      // A writer can store a namespace declaration as an ordinary attribute called xmlns. A parse
      // would make a declaration of it, so such a tree does not match its text.
      for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (a->ns || ComDoisPontos(a->name) || xmlStrEqual(a->name, ParaXmlChar("xmlns"))) return false;
      if (n->children) {
        n = n->children;
        continue;
      }
    } else if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE) {
      return false;
    }
    n = DepoisDaSubarvore(n, raiz);
  }
  return true;
}

// A writer declares the document's namespace on an element without putting the elements into
// it; a parse puts each unprefixed element into the default namespace in scope, and the schema
// validator matches elements by it. The namespace each element gets is the one libxml2's
// search for the default namespace (xmlSearchNs with no prefix) finds from it, carried down the
// walk rather than searched for again up the tree from every element: the element's own
// default declaration, else what the search finds from its parent, which is the parent's
// default declaration, or the parent's namespace when that has no prefix, and so on up.
void ColocarNoNamespacePadrao(xmlDocPtr doc) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  // What the search finds from the parent of the node at hand, one entry per level.
  std::vector<xmlNsPtr> acima{nullptr};
  for (xmlNodePtr n = raiz; n;) {
    if (n->type == XML_ELEMENT_NODE) {
      xmlNsPtr proprio = nullptr;
      for (xmlNsPtr ns = n->nsDef; ns && !proprio; ns = ns->next)
        if (!ns->prefix && ns->href) proprio = ns;
      if (!n->ns) {
        xmlNsPtr ns = proprio ? proprio : acima.back();
        // An empty href is xmlns="", which takes elements out of the default namespace, so the
        // element is left without one. The declaration is still pushed for the children, which
        // keeps an outer default from reaching them. The namespace record remains the property of
        // the element that declares it; the others only point to it.
        if (ns && ns->href && *ns->href) n->ns = ns;
      }
      if (n->children) {
        acima.push_back(proprio                                      ? proprio
                        : n->ns && !n->ns->prefix && n->ns->href ? n->ns
                                                                   : acima.back());
        n = n->children;
        continue;
      }
    }
    // Each step up removes the entry pushed on the way down, so acima.back() belongs to the parent
    // of the node visited next.
    while (n != raiz && !n->next) {
      n = n->parent;
      acima.pop_back();
    }
    n = n == raiz ? nullptr : n->next;
  }
}

// ---- Canonical form -------------------------------------------------------------------------

std::optional<TC14N> C14NDoAlgoritmo(const std::string& uri) {
  // The identifiers are compared whole and in exact case. An unknown or empty one gives nullopt,
  // which the readers of the Reference and of SignedInfo turn into a failure of the document.
  static const struct {
    const char* Uri;
    int Modo;
    bool Comentarios;
  } tabela[] = {
      {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315", XML_C14N_1_0, false},
      {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", XML_C14N_1_0, true},
      {"http://www.w3.org/2001/10/xml-exc-c14n#", XML_C14N_EXCLUSIVE_1_0, false},
      {"http://www.w3.org/2001/10/xml-exc-c14n#WithComments", XML_C14N_EXCLUSIVE_1_0, true},
      {"http://www.w3.org/2006/12/xml-c14n11", XML_C14N_1_1, false},
      {"http://www.w3.org/2006/12/xml-c14n11#WithComments", XML_C14N_1_1, true},
  };
  for (const auto& l : tabela)
    if (uri == l.Uri) return TC14N{l.Modo, l.Comentarios};
  return std::nullopt;
}

// The canonical form of a small subtree, taken from a copy of it in a document of its own
// rather than by walking the whole document: the copy gets the namespaces in scope at the
// subtree (and, for Canonical XML 1.0, the xml: attributes it inherits), which is what the
// canonical form of the subtree within its document renders on its apex.
std::string CanonicalizarCopia(xmlNodePtr no, TC14N c14n) {
  // The direct writer covers inclusive Canonical XML 1.0 without comments. When it reports that it
  // cannot handle the subtree, its output is dropped with the local string and the copy below is
  // used.
  if (c14n.Modo == XML_C14N_1_0 && !c14n.Comentarios) {
    std::string r;
    if (CanonicalizarSubarvore(no->doc, no, nullptr, r)) return r;
  }
  // Canonical XML 1.1 inherits xml: attributes by rules of its own (xml:id is not inherited,
  // xml:base is joined), which the copying below does not reproduce, so this form is taken within
  // the original document.
  if (c14n.Modo == XML_C14N_1_1) {
    TConjuntoC14N c;
    c.Apice = no;
    return CanonicalizarConjunto(no->doc, c, c14n);
  }
  std::unique_ptr<xmlDoc, TLiberarDocXml> doc(xmlNewDoc(ParaXmlChar("1.0")));
  xmlNodePtr copia = doc ? xmlDocCopyNode(no, doc.get(), 1) : nullptr;
  if (!copia) throw EZUReDFeException("Erro ao selecionar os elementos do XML.");
  xmlDocSetRootElement(doc.get(), copia);
  // Prefixes already settled on the copy. The walk goes from the node upwards, so the nearest
  // declaration of a prefix wins and those further out are ignored, as namespace scope requires.
  std::vector<const xmlChar*> vistos;
  auto visto = [&](const xmlChar* prefixo) {
    for (const xmlChar* v : vistos)
      if (xmlStrEqual(v, prefixo) || (!v && !prefixo)) return true;
    return false;
  };
  // libxml2 may already have added declarations to the copy for namespaces that the subtree uses.
  // They are noted first so that none is declared twice.
  for (xmlNsPtr ns = copia->nsDef; ns; ns = ns->next) vistos.push_back(ns->prefix);
  for (xmlNodePtr p = no; p && p->type == XML_ELEMENT_NODE; p = p->parent) {
    for (xmlNsPtr ns = p->nsDef; ns; ns = ns->next) {
      if (visto(ns->prefix)) continue;
      vistos.push_back(ns->prefix);
      // An empty href adds nothing, but its prefix has been noted as seen, so an ancestor's
      // declaration that it cancels is not brought back.
      if (ns->href && *ns->href) xmlNewNs(copia, ns->href, ns->prefix);
    }
    // Inherited xml: attributes are taken from the ancestors alone, and only for version 1.0;
    // exclusive canonicalisation does not inherit them.
    if (p == no || c14n.Modo != XML_C14N_1_0) continue;
    for (xmlAttrPtr a = p->properties; a; a = a->next) {
      // An attribute that the copy already has is kept, so the node's own value beats an
      // ancestor's and a near ancestor's beats a distant one's.
      if (!a->ns || !xmlStrEqual(a->ns->href, XML_XML_NAMESPACE) || xmlHasNsProp(copia, a->name, XML_XML_NAMESPACE))
        continue;
      xmlChar* v = xmlNodeListGetString(p->doc, a->children, 1);
      xmlSetNsProp(copia, xmlSearchNsByHref(doc.get(), copia, XML_XML_NAMESPACE), a->name, v);
      xmlFree(v);
    }
  }
  return CanonicalizarConjunto(doc.get(), {}, c14n);
}

// ---- Algorithms -----------------------------------------------------------------------------

TSSLDgst DigestDoNome(const std::string& nome) {
  if (nome.empty()) throw EFalhaDocumento("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  if (nome == "rsa-sha1") return dgstSHA1;
  if (nome == "rsa-sha256") return dgstSHA256;
  if (nome == "rsa-sha512") return dgstSHA512;
  throw EFalhaDocumento("Digest Algorithm, \"" + nome + "\" não suportado");
}

// The name after the namespace of XML Signature or of its additional identifiers.
std::string NomeDoMetodo(const std::string& uri) {
  for (const char* ns : {kNsDsig, kNsDsigMore}) {
    // The rest of the identifier after the matched prefix is the result: for the additional
    // namespace followed by "rsa-sha256" it is "rsa-sha256". Empty when neither prefix matches.
    std::string n(ns);
    if (uri.compare(0, n.size(), n) == 0) return LowerCase(uri.substr(n.size()));
  }
  return {};
}

TSSLDgst DigestDaAssinatura(const std::string& uri) {
  std::string nome = NomeDoMetodo(uri);
  // A URI outside both namespaces is reported by what follows its last '#', or whole when it has
  // none, so that the message names the algorithm and not just its absence.
  if (nome.empty() && !uri.empty()) {
    std::size_t p = uri.rfind('#');
    throw EFalhaDocumento("Digest Algorithm, \"" + (p == std::string::npos ? uri : uri.substr(p + 1)) +
                          "\" não suportado");
  }
  return DigestDoNome(nome);
}

// The content's digest is named in a different namespace according to its size: SHA-1 in XML
// Signature's, SHA-256 and SHA-512 in XML Encryption's. The whole URI is compared, so a right name
// under the wrong namespace is refused.
TSSLDgst DigestDoResumo(const std::string& uri) {
  if (uri == std::string(kNsDsig) + "sha1") return dgstSHA1;
  if (uri == std::string(kNsXmlEnc) + "sha256") return dgstSHA256;
  if (uri == std::string(kNsXmlEnc) + "sha512") return dgstSHA512;
  if (uri.empty()) throw EFalhaDocumento("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  std::size_t p = uri.rfind('#');
  throw EFalhaDocumento("Digest Algorithm, \"" + (p == std::string::npos ? uri : uri.substr(p + 1)) +
                        "\" não suportado");
}

// The digest given here comes from DigestDaAssinatura, which yields SHA-1, SHA-256 or SHA-512 and
// raises on others, so the default branch stands for SHA-1.
const EVP_MD* MdDe(TSSLDgst d) {
  switch (d) {
    case dgstSHA256: return EVP_sha256();
    case dgstSHA512: return EVP_sha512();
    default: return EVP_sha1();
  }
}

// ---- What a Reference designates --------------------------------------------------------------

// The elements carrying the identifier in the attribute IdAttr (any of Id, ID, id when
// none is named). Stops at the first unless all are wanted.
std::vector<xmlNodePtr> ElementosPorId(xmlDocPtr doc, const std::string& IdAttr, const std::string& valor,
                                       bool todos, const std::string& nomeLocal = "") {
  std::vector<std::string> nomes;
  if (IdAttr.empty()) nomes = {"Id", "ID", "id"};
  else nomes = {IdAttr};
  std::vector<xmlNodePtr> r;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n; n = ProximoNo(n, raiz)) {
    if (n->type != XML_ELEMENT_NODE || !n->properties) continue;
    if (!nomeLocal.empty() && !xmlStrEqual(n->name, ParaXmlChar(nomeLocal))) continue;
    for (const auto& nome : nomes) {
      if (TemAtributo(n, nome.c_str()) && Atributo(n, nome.c_str()) == valor) {
        r.push_back(n);
        if (!todos) return r;
        // An element counts once even if it carries the value under both Id and ID. Listed twice,
        // it would look to LerReferencia like two elements with the same identifier.
        break;
      }
    }
  }
  return r;
}

// What a Reference says: which nodes are digested, in which canonical form and with which digest.
// Without an Apice the whole document is meant. DigestValue and the nodes in Conjunto point into
// the document's tree and are good only while it lives.
struct TReferencia {
  TConjuntoC14N Conjunto;
  TC14N C14N;
  TSSLDgst Digest = dgstSHA1;
  xmlNodePtr DigestValue = nullptr;
  std::string Id;
};

// A check of a named element looks the identifier up among elements of that name, as
// "xmlsec1 --id-attr:Id name" does: an authority's protocol may carry the document's key as
// its own identifier.
TReferencia LerReferencia(xmlDocPtr doc, xmlNodePtr assinatura, xmlNodePtr signedInfo, const std::string& IdAttr,
                          bool verificando, const std::string& nomeLocal = "") {
  TReferencia r;
  xmlNodePtr ref = FilhoDsig(signedInfo, "Reference");
  if (!ref) throw EFalhaDocumento("Node Reference não encontrado");
  std::string uri = Atributo(ref, "URI");
  if (!uri.empty()) {
    // References are supported to the whole document (an empty URI) or to an identifier after '#'.
    // A lone '#' and XPointer expressions are refused; "#ID1" gives the identifier "ID1".
    if (uri[0] != '#' || uri.size() < 2 || uri.compare(0, 10, "#xpointer(") == 0)
      throw EFalhaDocumento("URI de referência não suportada: " + uri);
    r.Id = uri.substr(1);
    // Signing takes the first element found and ignores the name. A check asks for every match,
    // which is what lets the test for duplicates below work.
    auto achados = ElementosPorId(doc, IdAttr, r.Id, verificando, verificando ? nomeLocal : std::string());
    // When no element of the expected name has the identifier, any element is tried. VerificarNo
    // then refuses it with a message that says what is wrong, instead of reporting that nothing
    // was found.
    if (achados.empty() && verificando && !nomeLocal.empty()) achados = ElementosPorId(doc, IdAttr, r.Id, true);
    if (achados.empty()) throw EFalhaDocumento("Erro: Falha ao localizar o nó de Assinatura");
    // A second element with the same identifier is how a forged content hides beside a
    // signed one.
    if (achados.size() > 1)
      throw EFalhaDocumento("Erro: mais de um elemento com o identificador \"" + r.Id + "\"");
    r.Conjunto.Apice = achados.front();
  }
  bool envelopada = false;
  if (xmlNodePtr ts = FilhoDsig(ref, "Transforms")) {
    for (xmlNodePtr t = ts->children; t; t = t->next) {
      if (t->type != XML_ELEMENT_NODE) continue;
      if (!EhElemento(t, "Transform", kNsDsig)) throw EFalhaDocumento("Node Transform inválido");
      std::string alg = Atributo(t, "Algorithm");
      if (alg == kEnveloped) {
        envelopada = true;
      } else if (auto c = C14NDoAlgoritmo(alg)) {
        // Same-document references drop the comments before any transform.
        r.C14N = {c->Modo, false};
      } else {
        throw EFalhaDocumento("Transformação não suportada: " + alg);
      }
    }
  }
  // The enveloped transform leaves out this Signature alone; any other signature within the
  // referenced element remains part of the digested content.
  if (envelopada) r.Conjunto.Excluido = assinatura;
  xmlNodePtr dm = FilhoDsig(ref, "DigestMethod");
  // A missing DigestMethod is passed on as an empty identifier, which raises.
  r.Digest = DigestDoResumo(dm ? Atributo(dm, "Algorithm") : std::string());
  r.DigestValue = FilhoDsig(ref, "DigestValue");
  if (!r.DigestValue) throw EFalhaDocumento("Node DigestValue não encontrado");
  return r;
}

// The method is read from the SignedInfo being signed or checked, and a missing element ends in
// the same failure as an unknown algorithm.
TC14N C14NDeSignedInfo(xmlNodePtr signedInfo) {
  xmlNodePtr cm = FilhoDsig(signedInfo, "CanonicalizationMethod");
  std::string alg = cm ? Atributo(cm, "Algorithm") : std::string();
  auto c = C14NDoAlgoritmo(alg);
  if (!c) throw EFalhaDocumento("Método de canonicalização não suportado: " + alg);
  return *c;
}

TSSLDgst DigestDeSignedInfo(xmlNodePtr signedInfo) {
  xmlNodePtr sm = FilhoDsig(signedInfo, "SignatureMethod");
  return DigestDaAssinatura(sm ? Atributo(sm, "Algorithm") : std::string());
}

// Drops blanks, tabs, breaks and other control characters. The cast matters where char is signed:
// without it, bytes above 127 would be negative and be dropped as well.
std::string SemBrancos(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') r += c;
  return r;
}

// ---- Certificate chain ----------------------------------------------------------------------

struct TLiberarX509 {
  void operator()(X509* c) const { X509_free(c); }
};
using TX509 = std::unique_ptr<X509, TLiberarX509>;

// Empty when the certificate chains to the bundle (the other certificates of KeyInfo may
// serve as intermediates); otherwise the reason.
std::string VerificarCadeia(const std::string& arquivoCA, const std::vector<std::string>& ders, std::size_t i) {
  InicializarOpenSSL();
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  if (!store || X509_STORE_load_file(store.get(), arquivoCA.c_str()) != 1)
    throw EZUReDFeException("Erro ao ler as autoridades certificadoras de " + arquivoCA + ": " + ErroOpenSSL());
  std::vector<TX509> certs;
  // An unreadable certificate becomes a null entry instead of being skipped, so that position i
  // still means the certificate that confirmed the signature.
  for (const auto& d : ders) certs.emplace_back(LerCertificadoDER(d));
  struct TLiberarPilha {
    void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
  };
  // The stack borrows its certificates from certs, hence a release that frees only the stack. It
  // is declared after certs and before ctx, so the context goes first, then the stack, then the
  // certificates.
  std::unique_ptr<STACK_OF(X509), TLiberarPilha> outros(sk_X509_new_null());
  for (std::size_t k = 0; k < certs.size(); ++k)
    if (k != i && certs[k]) sk_X509_push(outros.get(), certs[k].get());
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  if (!ctx || !certs[i] || X509_STORE_CTX_init(ctx.get(), store.get(), certs[i].get(), outros.get()) != 1)
    throw EZUReDFeException("Erro ao verificar a cadeia do certificado: " + ErroOpenSSL());
  // Validity dates are not considered, so a document signed with a certificate that has since
  // expired still chains.
  X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_NO_CHECK_TIME);
  int ok = X509_verify_cert(ctx.get());
  // The reason is taken from the context, and the queue is then emptied so that a refused chain
  // does not show up as the error of some later OpenSSL step.
  int erro = X509_STORE_CTX_get_error(ctx.get());
  ERR_clear_error();
  if (ok == 1) return {};
  return std::string("Certificado da assinatura não confiável: ") + X509_verify_cert_error_string(erro);
}

// ---- XPath for the signature node of the MSXML-style signers ----------------------------------

void XPathSilencioso(void*, xmlErrorPtr) {}

// Returns the first node of the result. An expression that does not compile, a result that is not
// a node set and an empty set all give null, and libxml2's complaints are swallowed by the silent
// handler.
xmlNodePtr SelecionarNo(xmlDocPtr doc, const std::string& xpath, const std::string& namespaces) {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc),
                                                                       xmlXPathFreeContext);
  if (!ctx) return nullptr;
  ctx->error = XPathSilencioso;
  // The document is the starting point, so a relative expression such as ".//ds:Signature"
  // searches the whole of it.
  ctx->node = reinterpret_cast<xmlNodePtr>(doc);
  // xmlns:p="uri" declarations, separated by blanks.
  for (std::size_t p = namespaces.find("xmlns:"); p != std::string::npos; p = namespaces.find("xmlns:", p)) {
    // Steps over the six characters of "xmlns:". From xmlns:ds="u" the prefix is ds and the value
    // u, in either kind of quote, and the search goes on from the closing quote. A declaration
    // that breaks off ends the reading but keeps those already registered.
    p += 6;
    std::size_t igual = namespaces.find('=', p);
    if (igual == std::string::npos) break;
    std::string prefixo = Trim(namespaces.substr(p, igual - p));
    std::size_t a = namespaces.find_first_of("\"'", igual);
    if (a == std::string::npos) break;
    std::size_t b = namespaces.find(namespaces[a], a + 1);
    if (b == std::string::npos) break;
    xmlXPathRegisterNs(ctx.get(), ParaXmlChar(prefixo), ParaXmlChar(namespaces.substr(a + 1, b - a - 1)));
    p = b;
  }
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> res(
      xmlXPathEvalExpression(ParaXmlChar(xpath), ctx.get()), xmlXPathFreeObject);
  if (!res || res->type != XPATH_NODESET || !res->nodesetval || res->nodesetval->nodeNr == 0) return nullptr;
  return res->nodesetval->nodeTab[0];
}

struct TLiberarBuffer {
  void operator()(xmlBufferPtr b) const { xmlBufferFree(b); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text routines

std::string SignatureElement(std::string_view uri, bool addX509Data, std::string_view idSignature,
                             std::string_view idSignatureValue, TSSLDgst digest) {
  std::string metodo, resumo;
  // The signature method and the content's digest method are chosen together, so both use the same
  // hash. Any digest other than SHA-256 and SHA-512 gets the SHA-1 pair.
  switch (digest) {
    case dgstSHA256:
      metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
      resumo = "http://www.w3.org/2001/04/xmlenc#sha256";
      break;
    case dgstSHA512:
      metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
      resumo = "http://www.w3.org/2001/04/xmlenc#sha512";
      break;
    default:
      metodo = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
      resumo = "http://www.w3.org/2000/09/xmldsig#sha1";
      break;
  }
  std::string referencia;
  // An empty uri leaves URI="", a reference to the whole document.
  if (!uri.empty()) {
    referencia = "#";
    for (char c : uri) {
      // These characters cannot stand as they are in a double-quoted attribute: a&b is written
      // #a&amp;b. The parser undoes the escape, so the identifier read back equals the element's.
      switch (c) {
        case '&': referencia += "&amp;"; break;
        case '<': referencia += "&lt;"; break;
        case '"': referencia += "&quot;"; break;
        default: referencia += c;
      }
    }
  }
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  // idSignature and idSignatureValue are attribute text set right after what precedes them, so
  // each must bring its own leading blank. DigestValue, SignatureValue and KeyInfo are written
  // empty because PreencherAssinatura fills elements that exist. The template has no line breaks,
  // in keeping with the text it goes into.
  return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"" + std::string(idSignature) + ">" + "<SignedInfo>" +
         "<CanonicalizationMethod Algorithm=\"" + c14n + "\"/>" + "<SignatureMethod Algorithm=\"" + metodo + "\"/>" +
         "<Reference URI=\"" + referencia + "\">" + "<Transforms>" +
         "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>" +
         "<Transform Algorithm=\"" + c14n + "\"/>" + "</Transforms>" + "<DigestMethod Algorithm=\"" + resumo +
         "\"/>" + "<DigestValue></DigestValue>" + "</Reference>" + "</SignedInfo>" + "<SignatureValue" +
         std::string(idSignatureValue) + "></SignatureValue>" + "<KeyInfo>" +
         (addX509Data ? "<X509Data><X509Certificate></X509Certificate></X509Data>" : "") + "</KeyInfo>" +
         "</Signature>";
}

std::string AdicionarSignatureElement(TDFeSSL& DFeSSL, const std::string& ConteudoXML, bool AddX509Data,
                                      const std::string& docElement, const std::string& IdSignature,
                                      const std::string& IdAttr, const std::string& IdSignatureValue) {
  std::string uri = ExtrairURI(ConteudoXML, docElement, IdAttr);
  std::string fim = "</" + docElement + ">";
  // The last end tag of that name is used, which makes the Signature the last child of that
  // element.
  std::size_t p = ConteudoXML.rfind(fim);
  if (p == std::string::npos) throw EZUReDFeException("Não encontrei final do elemento: " + fim);
  return ConteudoXML.substr(0, p) +
         SignatureElement(uri, AddX509Data, IdSignature, IdSignatureValue, DFeSSL.SSLDgst()) +
         ConteudoXML.substr(p);
}

namespace {

// The last "<SignatureValue" start tag (with or without attributes); npos when none.
std::size_t UltimoSignatureValue(const std::string& t) {
  // When the name goes on after the 15 characters of "<SignatureValue", the match is another
  // element and the search continues to the left. The test for position 0 prevents p - 1 from
  // wrapping round to npos, which would start again from the end of the text.
  for (std::size_t p = t.rfind("<SignatureValue"); p != std::string::npos;
       p = p == 0 ? std::string::npos : t.rfind("<SignatureValue", p - 1)) {
    char c = p + 15 < t.size() ? t[p + 15] : '\0';
    if (c == '>' || c == ' ' || c == '\t' || c == '/') return p;
  }
  return std::string::npos;
}

}  // namespace

// Finishes the text of a signed document: drops a declaration that does not name UTF-8, drops line
// breaks, leaves the signature with one certificate and takes the blanks out of its Base64 values.
// Without a SignatureValue it stops after the first two.
std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509Certificado) {
  std::string r = ConteudoXML;
  if (r.compare(0, 5, "<?xml") == 0 && !DeclaraUTF8(r)) {
    std::size_t f = r.find("?>");
    if (f != std::string::npos) r.erase(0, f + 2);
  }
  std::erase_if(r, [](char c) { return c == '\r' || c == '\n'; });

  std::size_t p = UltimoSignatureValue(r);
  if (p == std::string::npos) return r;
  if (!X509Certificado.empty()) {
    const std::string cert = "<X509Certificate>" + X509Certificado + "</X509Certificate>";
    std::size_t a = r.find("<X509Data>", p);
    std::size_t b = r.rfind("</X509Data>");
    if (a != std::string::npos && b != std::string::npos && b > a) {
      // The 10 is the length of "<X509Data>". Everything from the first X509Data after the
      // signature value to the last end tag is replaced, so several blocks become one with the
      // given certificate.
      r.replace(a + 10, b - a - 10, cert);
    } else {
      // Without an X509Data the whole content of KeyInfo is replaced by a new one; 9 is the length
      // of "<KeyInfo>".
      a = r.find("<KeyInfo>", p);
      b = r.rfind("</KeyInfo>");
      if (a != std::string::npos && b != std::string::npos && b > a)
        r.replace(a + 9, b - a - 9, "<X509Data>" + cert + "</X509Data>");
    }
  } else {
    // With no certificate given, the last of those present is kept: from A, B and C, the text from
    // the start of A to the start of C is erased. With a single one both searches find the same
    // place and nothing changes.
    std::size_t a = r.find("<X509Certificate>", p);
    std::size_t ultimo = r.rfind("<X509Certificate>");
    if (a != std::string::npos && ultimo > a) r.erase(a, ultimo - a);
  }
  // The Base64 values carry no blanks. Only character data is touched: blanks inside a
  // tag separate its attributes.
  std::size_t q = r.find("</KeyInfo>", p);
  if (q == std::string::npos) return r;
  std::string meio;
  meio.reserve(q - p);
  bool emTag = false;
  // The range opens with the '<' of SignatureValue, so emTag is set by its first character and the
  // blanks between that tag's attributes survive.
  for (std::size_t i = p; i < q; ++i) {
    char c = r[i];
    if (c == '<') emTag = true;
    else if (c == '>') emTag = false;
    else if (!emTag && (c == ' ' || c == '\t')) continue;
    meio += c;
  }
  return r.substr(0, p) + meio + r.substr(q);
}

TSSLDgst ObterDigestAlgorithm(const std::string& ConteudoXML) {
  std::size_t t = std::string::npos;
  for (std::size_t p = ConteudoXML.find("SignatureMethod"); p != std::string::npos;
       p = ConteudoXML.find("SignatureMethod", p + 1)) {
    // The character before the name must be '<' or ':', which accepts a start tag with or without
    // a prefix and passes over the same word in running text.
    if (p > 0 && (ConteudoXML[p - 1] == '<' || ConteudoXML[p - 1] == ':')) {
      t = p;
      break;
    }
  }
  std::string nome;
  if (t != std::string::npos) {
    std::size_t fimTag = ConteudoXML.find('>', t);
    // The search for the algorithm stays within this tag, so an Algorithm attribute of a later
    // element is not taken for this one.
    std::string tag = ConteudoXML.substr(t, fimTag == std::string::npos ? std::string::npos : fimTag - t);
    for (const char* ns : {kNsDsig, kNsDsigMore}) {
      std::string procura = std::string("Algorithm=\"") + ns;
      std::size_t a = tag.find(procura);
      if (a == std::string::npos) continue;
      a += procura.size();
      std::size_t b = tag.find('"', a);
      nome = LowerCase(tag.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (!nome.empty()) break;
    }
  }
  try {
    return DigestDoNome(nome);
  } catch (const EFalhaDocumento& e) {
    // EFalhaDocumento is private to these routines, so the caller gets the plain exception type
    // with the same text.
    throw EZUReDFeException(e.what());
  }
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLXmlSignLibXml2

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL) {}
TDFeSSLXmlSignLibXml2::~TDFeSSLXmlSignLibXml2() = default;

std::string TDFeSSLXmlSignLibXml2::ClassName() const { return "TDFeSSLXmlSignLibXml2"; }

void TDFeSSLXmlSignLibXml2::InicializarLibXml2() {
  if (FLibXml2Inicializada) return;
  InicializarLibXml2Processo();
  FLibXml2Inicializada = true;
}

// Whatever the caller passed is replaced: this class looks for Signature in the XML Signature
// namespace and nothing else.
void TDFeSSLXmlSignLibXml2::VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) {
  SignatureNode = "Signature";
  SelectionNamespaces = kNsDsig;
}

_xmlNode* TDFeSSLXmlSignLibXml2::LocalizarNoAssinatura(_xmlDoc* doc, const std::string& infElement,
                                                       std::string SignatureNode, std::string SelectionNamespaces) {
  // The qualified call bypasses the override in TDFeSSLXmlSignMsXml, whose defaults are an XPath
  // expression and xmlns declarations. The comparison below needs a plain element name and a
  // namespace URI.
  TDFeSSLXmlSignLibXml2::VerificarValoresPadrao(SignatureNode, SelectionNamespaces);
  auto assinatura = [&](xmlNodePtr n) {
    return EhElemento(n, SignatureNode.c_str(), SelectionNamespaces.c_str());
  };
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (!raiz) return nullptr;
  xmlNodePtr assinado = LocalizarNo(raiz, NomeLocal(infElement));
  if (assinado) {
    // Siblings are searched from the parent's last child back to the signed element, so among
    // several signatures after it the last one is taken.
    if (assinado->parent && assinado->parent->type == XML_ELEMENT_NODE)
      for (xmlNodePtr c = assinado->parent->last; c && c != assinado; c = c->prev)
        if (assinatura(c)) return c;
    for (xmlNodePtr c = assinado->next; c; c = c->next)
      if (assinatura(c)) return c;
  }
  // The root's last element (the text after it, in an indented document, is not a child
  // that could be a signature).
  for (xmlNodePtr c = raiz->last; c; c = c->prev) {
    // Only the last element under the root is considered. If that one is not a signature the
    // answer is null, even when a signature stands before it.
    if (c->type != XML_ELEMENT_NODE) continue;
    return assinatura(c) ? c : nullptr;
  }
  return nullptr;
}

_xmlNode* TDFeSSLXmlSignLibXml2::LocalizarAssinatura(_xmlDoc* doc, const std::string& infElement,
                                                     std::string SignatureNode, std::string SelectionNamespaces) {
  return LocalizarNoAssinatura(doc, infElement, std::move(SignatureNode), std::move(SelectionNamespaces));
}

_xmlNode* TDFeSSLXmlSignLibXml2::InserirAssinatura(_xmlDoc* doc, const std::string& assinatura,
                                                   const std::string& docElement) {
  TErroLibXml2 erro;
  // The wrapping element gives the parser a single root whatever the text holds; its children are
  // then moved over one by one.
  TDocXml fragmento = LerDocumentoXml("<a>" + assinatura + "</a>", erro);
  if (!fragmento) throw EZUReDFeException(TextoErroLibXml2("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", erro));
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  // A blank docElement means that the signature goes under the root.
  xmlNodePtr alvo = Trim(docElement).empty() ? raiz : LocalizarNo(raiz, NomeLocal(docElement));
  if (!alvo) throw EZUReDFeException("Nenhum elemento encontrado");
  xmlNodePtr primeiro = nullptr;
  for (xmlNodePtr c = xmlDocGetRootElement(fragmento.get())->children; c; c = c->next) {
    // Each node is copied into the receiving document, since the fragment and its tree are freed
    // when this method returns.
    xmlNodePtr copia = xmlDocCopyNode(c, doc, 1);
    if (!copia) throw EZUReDFeException("Erro ao selecionar os elementos do XML.");
    xmlAddChild(alvo, copia);
    if (!primeiro && copia->type == XML_ELEMENT_NODE) primeiro = copia;
  }
  if (!primeiro) throw EZUReDFeException("Nenhum elemento encontrado");
  return primeiro;
}

// Fills a Signature already in the tree, and the order is binding. DigestValue lies inside
// SignedInfo, so the content is digested first, SignedInfo is canonicalised with that digest in
// place, and the signature value made from it is written last. With criarKeyInfo the KeyInfo is
// built or emptied and rebuilt; without it the template must already have an X509Certificate to
// fill.
void TDFeSSLXmlSignLibXml2::PreencherAssinatura(_xmlDoc* doc, _xmlNode* assinatura, const std::string& IdAttr,
                                                bool criarKeyInfo) {
  xmlNodePtr signedInfo = FilhoDsig(assinatura, "SignedInfo");
  if (!signedInfo) throw EZUReDFeException("Node SignedInfo não encontrado");
  TC14N c14nSignedInfo = C14NDeSignedInfo(signedInfo);
  TSSLDgst digestAssinatura = DigestDeSignedInfo(signedInfo);
  // The methods and the reference are read before anything is written, so a template that cannot
  // be used raises while the tree is still unchanged.
  TReferencia ref = LerReferencia(doc, assinatura, signedInfo, IdAttr, false);

  std::string canonico = CanonicalizarConjunto(doc, ref.Conjunto, ref.C14N);
  // The last argument asks for a plain digest, not a signature. Base64 contains no character that
  // xmlNodeSetContent would treat as markup, so it needs no escaping.
  xmlNodeSetContent(ref.DigestValue, ParaXmlChar(FpDFeSSL.CalcHash(canonico, ref.Digest, outBase64, false)));

  xmlNodePtr valor = FilhoDsig(assinatura, "SignatureValue");
  if (!valor) throw EZUReDFeException("Node SignatureValue não encontrado");
  const std::string certificado = FpDFeSSL.DadosCertificado().DERBase64();
  if (criarKeyInfo) {
    // KeyInfo ends up holding exactly one X509Data with the signing certificate.
    xmlNodePtr keyInfo = FilhoDsig(assinatura, "KeyInfo");
    if (!keyInfo) {
      // The new element takes the namespace, and with it the prefix, of SignatureValue and goes
      // directly after it, where the XML Signature schema expects KeyInfo.
      keyInfo = xmlNewDocNode(doc, valor->ns, ParaXmlChar("KeyInfo"), nullptr);
      xmlAddNextSibling(valor, keyInfo);
    }
    while (xmlNodePtr c = keyInfo->children) {
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    }
    xmlNodePtr dados = xmlNewChild(keyInfo, valor->ns, ParaXmlChar("X509Data"), nullptr);
    xmlNewChild(dados, valor->ns, ParaXmlChar("X509Certificate"), ParaXmlChar(certificado));
  } else {
    xmlNodePtr keyInfo = FilhoDsig(assinatura, "KeyInfo");
    xmlNodePtr cert = keyInfo ? LocalizarNo(keyInfo, "X509Certificate", kNsDsig) : nullptr;
    if (!cert) throw EZUReDFeException("Node X509Certificate não encontrado");
    xmlNodeSetContent(cert, ParaXmlChar(certificado));
  }

  // Signed now, after DigestValue was set: any later change inside SignedInfo would make the
  // signature invalid. KeyInfo is outside SignedInfo and may be written before or after this.
  std::string canonicoSignedInfo = CanonicalizarCopia(signedInfo, c14nSignedInfo);
  xmlNodeSetContent(valor, ParaXmlChar(FpDFeSSL.CalcHash(canonicoSignedInfo, digestAssinatura, outBase64, true)));
}

std::string TDFeSSLXmlSignLibXml2::Serializar(_xmlDoc* doc, bool comDeclaracao) const {
  std::unique_ptr<xmlBuffer, TLiberarBuffer> buf(xmlBufferCreate());
  if (!buf) throw EZUReDFeException("Memória insuficiente para gerar o XML.");
  int opcoes = XML_SAVE_AS_XML;
  if (!comDeclaracao) opcoes |= XML_SAVE_NO_DECL;
  if (SalvarSemTagsVazias()) opcoes |= XML_SAVE_NO_EMPTY;
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), "UTF-8", opcoes);
  if (!ctxt) throw EZUReDFeException("Erro ao gerar o XML.");
  long r = xmlSaveDoc(ctxt, doc);
  // Closing flushes what the writer still holds into the buffer, so it has to come before the
  // buffer is read. A failure can show up here as well as in xmlSaveDoc, and both results are
  // tested.
  int c = xmlSaveClose(ctxt);
  if (r < 0 || c < 0) throw EZUReDFeException("Erro ao gerar o XML.");
  // The content has no line breaks any more (attribute values keep theirs escaped), so the
  // ones left are the serialiser's, between the declaration and the root.
  std::string s;
  const char* p = reinterpret_cast<const char*>(xmlBufferContent(buf.get()));
  int n = xmlBufferLength(buf.get());
  s.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    if (p[i] != '\n' && p[i] != '\r') s += p[i];
  return s;
}

// Writes one subtree without a declaration, for splicing into a larger text. Namespaces declared
// on its ancestors are not repeated in it, which is right because the text goes back beneath the
// same ancestors. The choice about empty tags follows the same setting as Serializar.
std::string TDFeSSLXmlSignLibXml2::SerializarNo(_xmlNode* no) const {
  std::unique_ptr<xmlBuffer, TLiberarBuffer> buf(xmlBufferCreate());
  if (!buf) throw EZUReDFeException("Memória insuficiente para gerar o XML.");
  int opcoes = XML_SAVE_AS_XML | XML_SAVE_NO_DECL;
  if (SalvarSemTagsVazias()) opcoes |= XML_SAVE_NO_EMPTY;
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), "UTF-8", opcoes);
  if (!ctxt) throw EZUReDFeException("Erro ao gerar o XML.");
  long r = xmlSaveTree(ctxt, no);
  int c = xmlSaveClose(ctxt);
  if (r < 0 || c < 0) throw EZUReDFeException("Erro ao gerar o XML.");
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

std::string TDFeSSLXmlSignLibXml2::TextoFalhaCarregar(const TErroLibXml2& erro) const {
  return TextoErroLibXml2("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", erro);
}

// The tree and text of the previous signature are dropped before anything else, so a signing that
// fails leaves nothing for Validar to reuse. The certificate is loaded here because
// PreencherAssinatura takes its description and key as given.
void TDFeSSLXmlSignLibXml2::PrepararAssinatura() {
  InicializarLibXml2();
  FUltimoDoc.reset();
  FUltimoAssinado.clear();
  FpDFeSSL.CarregarCertificadoSeNecessario();
}

// Signs a text. The same changes are made twice, on the tree to compute the values and on the text
// as a list of edits, and the edited text is returned. If some position is missing, the tree
// itself is serialised instead. The two unnamed parameters, the signature's node and namespaces,
// have no effect here.
std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                           const std::string& infElement, const std::string&, const std::string&,
                                           const std::string& IdSignature, const std::string& IdAttr,
                                           const std::string& IdSignatureValue) {
  PrepararAssinatura();
  const bool utf8 = DeclaraUTF8(ConteudoXML);
  const std::string id = ExtrairURI(ConteudoXML, docElement, IdAttr);

  // A UTF-8 text is signed and delivered as given, without its line breaks, with the
  // signature put into it; another is re-serialised from the tree.
  const bool comoDado = IsValidUtf8(ConteudoXML);
  TPosicoesElementos posicoes;
  // Positions are needed for two things: the element that receives the signature and any signature
  // already present.
  posicoes.Nomes = {NomeLocal(docElement), "Signature"};
  TErroLibXml2 erro;
  std::string texto;
  TDocXml doc;
  if (comoDado) {
    // The cheap cut is tried first. If it does not apply, or its text does not parse, the full
    // walk prepares the text and a second parse decides, so the error reported is that of the last
    // attempt.
    texto = SemQuebrasNoFim(StripUtf8Bom(ConteudoXML));
    if (!texto.empty()) doc = LerDocumentoXml(texto, erro, &posicoes);
    if (!doc) {
      texto = SemQuebrasDeLinha(StripUtf8Bom(ConteudoXML));
      doc = LerDocumentoXml(texto, erro, &posicoes);
    }
  } else {
    texto = ConteudoXML;
    doc = LerDocumentoXml(texto, erro, &posicoes);
  }
  if (!doc) throw EZUReDFeException(TextoErroLibXml2("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", erro));
  if (!xmlDocGetRootElement(doc.get())) throw EZUReDFeException("Erro: Falha ao localizar o nó Raiz");
  // Without usable positions the text cannot be edited, so the breaks are taken out of the tree,
  // which is then what gets serialised.
  if (!posicoes.Validas) RemoverQuebrasDeLinha(doc.get());

  std::vector<TEdicao> edicoes;
  bool edicoesValidas = posicoes.Validas;
  xmlNodePtr anterior = LocalizarNoAssinatura(doc.get(), infElement);
  const bool tinhaAssinatura = anterior != nullptr;
  if (anterior) {
    // The old signature must leave the text and the tree alike, or the digest would not match what
    // is delivered. Its range is looked up before the node is freed, because positions are found
    // by node; when there is none, the edits are given up.
    if (const TFaixaElemento* f = posicoes.De(anterior)) edicoes.push_back({f->Inicio, f->Fim, {}});
    else edicoesValidas = false;
    xmlUnlinkNode(anterior);
    xmlFreeNode(anterior);
  }
  std::string modelo = SignatureElement(id, true, IdSignature, IdSignatureValue, FpDFeSSL.SSLDgst());
  xmlNodePtr assinatura = InserirAssinatura(doc.get(), modelo, docElement);
  PreencherAssinatura(doc.get(), assinatura, IdAttr, false);

  // The signature goes right before the end tag of the element that receives it.
  const TFaixaElemento* alvo = posicoes.De(assinatura->parent);
  // An element written as <a/> has no end tag to insert before, which the '/' just ahead of its
  // '>' reveals; that case is left to the serialiser. For "<a><b/></a>" Fim is 11, and the search
  // back from 10 finds the end tag at 7.
  if (edicoesValidas && alvo && alvo->Fim >= 2 && texto[alvo->Fim - 2] != '/') {
    std::size_t fimTag = texto.rfind("</", alvo->Fim - 1);
    if (fimTag != std::string::npos && fimTag > alvo->Inicio) {
      edicoes.push_back({fimTag, fimTag, SerializarNo(assinatura)});
      std::string r = AplicarEdicoes(texto, std::move(edicoes));
      if (!utf8) r = SemDeclaracao(r);
      // Where an old signature went, its neighbouring texts stay two nodes in the tree but
      // read as one from the text: only a first signature keeps its tree.
      if (!tinhaAssinatura) {
        // Kept so that a Validar called next with exactly this text can skip the parse.
        FUltimoDoc = std::move(doc);
        FUltimoAssinado.assign(r);  // into the buffer of the last one, kept by clear()
      }
      return r;
    }
  }
  // Reached when the edits could not be used. The declaration is written only if the original text
  // declared UTF-8.
  return Serializar(doc.get(), utf8);
}

std::string TDFeSSLXmlSignLibXml2::AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML,
                                                 const std::string& docElement, const std::string& infElement,
                                                 const std::string& IdSignature, const std::string& IdAttr,
                                                 const std::string& IdSignatureValue, bool& ArvoreAssinada) {
  // Stays false on every way out except the direct signing at the end, which tells the caller
  // whether its own tree now holds the signature.
  ArvoreAssinada = false;
  const std::string_view t = StripUtf8Bom(ConteudoXML);
  xmlNodePtr raiz = Arvore ? xmlDocGetRootElement(Arvore) : nullptr;
  const std::size_t ultimo = t.rfind('>');
  const std::string fimRaiz = raiz ? "</" + TextoDeXmlChar(raiz->name) + ">" : std::string();
  // The tree is used directly only when docElement is its root and the text closes with that
  // root's end tag, so that the place for the signature is known without positions.
  // TextoServeArvore is asked before the arithmetic on ultimo, because it refuses a text without
  // any '>'.
  bool serve = raiz && TextoServeArvore(t) && ultimo + 1 >= fimRaiz.size() &&
               t.substr(ultimo + 1 - fimRaiz.size(), fimRaiz.size()) == fimRaiz &&
               LocalizarNo(raiz, NomeLocal(docElement)) == raiz && ArvoreComoLida(Arvore);
  // A signature the writer put in (a signed document written again) is found by its namespace.
  if (serve) ColocarNoNamespacePadrao(Arvore);
  // A tree that is already signed is handed to Assinar, which removes the old signature from the
  // text before adding the new one.
  serve = serve && !LocalizarNoAssinatura(Arvore, infElement);
  if (!serve) return Assinar(ConteudoXML, docElement, infElement, "", "", IdSignature, IdAttr, IdSignatureValue);

  PrepararAssinatura();
  const bool utf8 = DeclaraUTF8(ConteudoXML);
  const std::string id = ExtrairURI(ConteudoXML, docElement, IdAttr);
  // A failure leaves the caller's tree as it was given.
  xmlNodePtr ultimoFilho = raiz->last;
  std::string assinado;
  try {
    std::string modelo = SignatureElement(id, true, IdSignature, IdSignatureValue, FpDFeSSL.SSLDgst());
    xmlNodePtr assinatura = InserirAssinatura(Arvore, modelo, docElement);
    PreencherAssinatura(Arvore, assinatura, IdAttr, false);
    // Serialised inside the try block, so a failure at this point also takes the signature out of
    // the tree again.
    assinado = SerializarNo(assinatura);
  } catch (...) {
    while (raiz->last && raiz->last != ultimoFilho) {
      xmlNodePtr n = raiz->last;
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    }
    throw;
  }
  // The signature goes right before the root's end tag; the line breaks after it go.
  const std::size_t fimTag = ultimo + 1 - fimRaiz.size();
  std::string r;
  r.reserve(t.size() + assinado.size());
  // With "<a><b/></a>", ultimo is 10 and the end tag has 4 characters, so fimTag is 10 + 1 - 4 =
  // 7: the text up to "<b/>" comes first, then the signature, then "</a>".
  r.append(t.substr(0, fimTag)).append(assinado).append(t.substr(fimTag, ultimo + 1 - fimTag));
  for (char c : t.substr(ultimo + 1))
    if (c != '\r' && c != '\n') r += c;
  if (!utf8) r = SemDeclaracao(r);
  ArvoreAssinada = true;
  return r;
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  MsgErro.clear();
  InicializarLibXml2();
  TErroLibXml2 erro;
  TDocXml doc;
  // The kept tree is used only for the very text it was signed as, and only once: it is moved out
  // here and freed on return. Any other text is parsed and leaves the kept tree for a later call.
  if (FUltimoDoc && ConteudoXML == FUltimoAssinado) {
    doc = std::move(FUltimoDoc);
    FUltimoAssinado.clear();
  } else {
    doc = LerDocumentoXml(ConteudoXML, erro);
  }
  if (!doc || !xmlDocGetRootElement(doc.get())) {
    MsgErro = TextoFalhaCarregar(erro);
    return false;
  }
  return ValidarDocumento(doc.get(), ArqSchema, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::ValidarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML,
                                          const std::string& ArqSchema, std::string& MsgErro) {
  // A tree that may differ from a parse of its text is not trusted to stand for it; the text is
  // parsed and validated instead.
  if (!Arvore || !TextoServeArvore(StripUtf8Bom(ConteudoXML)) || !ArvoreComoLida(Arvore))
    return Validar(ConteudoXML, ArqSchema, MsgErro);
  MsgErro.clear();
  InicializarLibXml2();
  // This changes the caller's tree: elements without a namespace are pointed to the default one in
  // scope.
  ColocarNoNamespacePadrao(Arvore);
  return ValidarDocumento(Arvore, ArqSchema, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::ValidarDocumento(_xmlDoc* doc, const std::string& ArqSchema, std::string& MsgErro) {
  // The shared pointer holds the schema for the whole validation, even if the cache lets go of it
  // meanwhile.
  std::shared_ptr<_xmlSchema> schema = TSchemaCache::Global().Obter(ArqSchema, MsgErro);
  if (!schema) {
    // An unusable schema is a fault of the set-up, not of the document, and the class's setting
    // decides whether it raises or is returned in MsgErro.
    if (SchemaInvalidoLevanta()) throw EZUReDFeException(MsgErro);
    return false;
  }

  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctxt(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  if (!vctxt) {
    MsgErro = "Erro: Não foi possivel criar um contexto para o Schema";
    return false;
  }
  // Every complaint of the validator, one per line, in the order found.
  std::vector<std::string> erros;
  xmlSchemaSetValidStructuredErrors(
      vctxt.get(),
      [](void* dados, xmlErrorPtr e) {
        // A C callback cannot capture, so the list arrives through the user pointer. Warnings and
        // repeated messages are left out, and after 20 messages the rest are ignored, which keeps
        // the text short for a badly broken document.
        auto* lista = static_cast<std::vector<std::string>*>(dados);
        if (!e || e->level == XML_ERR_WARNING || lista->size() >= 20) return;
        std::string m = Trim(e->message ? e->message : "");
        if (!m.empty() && std::find(lista->begin(), lista->end(), m) == lista->end()) lista->push_back(m);
      },
      &erros);
  // Zero means valid. A positive result is an invalid document and a negative one an internal
  // failure; both return false, with a general text when the validator gave no message.
  int r = xmlSchemaValidateDoc(vctxt.get(), doc);
  if (r == 0) return true;
  for (const auto& e : erros) MsgErro += (MsgErro.empty() ? "" : kCRLF) + e;
  if (MsgErro.empty()) MsgErro = "Erro indefinido, ao validar o Documento com o Schema";
  return false;
}

// Returns the position of the first certificate whose key confirms the value, or -1. An empty
// answer from the facade means that the certificate could not be loaded, and the next one is
// tried. MsgErro is filled when none could be loaded; a plain mismatch leaves it as it was.
int TDFeSSLXmlSignLibXml2::VerificarValorAssinatura(const std::string& signedInfo, TSSLDgst digest,
                                                    const std::string& valor,
                                                    const std::vector<std::string>& certificados,
                                                    std::string& MsgErro) {
  bool algumCarregado = false;
  for (std::size_t i = 0; i < certificados.size(); ++i) {
    std::optional<bool> confere = FpDFeSSL.ValidarHashCertificado(certificados[i], signedInfo, digest, valor);
    if (!confere) continue;
    algumCarregado = true;
    if (*confere) return static_cast<int>(i);
  }
  if (!algumCarregado) MsgErro = "Erro obter a Chave Publica de <X509Certificate>";
  return -1;
}

// Runs the checks from the structure inwards: methods and reference, the place of the signed
// element, the digest of the content, the signature value and finally the chain. Problems of the
// document are caught here and become MsgErro, while other exceptions go on to
// VerificarAssinatura.
bool TDFeSSLXmlSignLibXml2::VerificarNo(_xmlDoc* doc, _xmlNode* assinatura, const std::string& infElement,
                                        const std::string& IdAttr, std::string& MsgErro) {
  try {
    xmlNodePtr signedInfo = FilhoDsig(assinatura, "SignedInfo");
    if (!signedInfo) throw EFalhaDocumento("Node SignedInfo não encontrado");
    TC14N c14nSignedInfo = C14NDeSignedInfo(signedInfo);
    TSSLDgst digestAssinatura = DigestDeSignedInfo(signedInfo);
    const std::string local = NomeLocal(infElement);
    TReferencia ref = LerReferencia(doc, assinatura, signedInfo, IdAttr, true, local);

    // What the caller trusts is infElement: a signature over some other element says
    // nothing about it.
    if (!local.empty() && ref.Conjunto.Apice && !xmlStrEqual(ref.Conjunto.Apice->name, ParaXmlChar(local)))
      throw EFalhaDocumento("A assinatura não se refere ao elemento \"" + infElement + "\"");
    // The reader takes infElement where the layout puts it, so the signature must cover that
    // one: a signed original moved elsewhere beside a forged one vouches for nothing read.
    if (!local.empty()) {
      xmlNodePtr documento = assinatura->parent;
      // The signature must sit directly in the root, or in a child of the root when the document
      // is wrapped in an envelope. Anywhere deeper, or outside an element, it is out of place.
      const bool noLugar = documento && documento->type == XML_ELEMENT_NODE &&
                           (documento == xmlDocGetRootElement(doc) || documento->parent == xmlDocGetRootElement(doc));
      const xmlNode* achado = nullptr;
      std::string motivo = noLugar ? MotivoElementoAssinado(documento, local, &achado)
                                   : "A assinatura não está em seu lugar no documento";
      // An empty URI leaves no Apice. The whole document is then covered, so there is no single
      // element to compare with the one found in place.
      if (motivo.empty() && ref.Conjunto.Apice && ref.Conjunto.Apice != achado)
        motivo = "O elemento \"" + local + "\" não está em seu lugar no documento";
      if (!motivo.empty()) throw EFalhaDocumento(motivo);
    }

    // Used in the message below: the name asked for, else that of the signed element, else the
    // root's when the whole document was signed.
    const std::string nome = !infElement.empty() ? infElement
                             : ref.Conjunto.Apice ? TextoDeXmlChar(ref.Conjunto.Apice->name)
                                                  : TextoDeXmlChar(xmlDocGetRootElement(doc)->name);
    auto esperado = TryDecodeBase64(Conteudo(ref.DigestValue));
    std::string calculado =
        FpDFeSSL.CalcHash(CanonicalizarConjunto(doc, ref.Conjunto, ref.C14N), ref.Digest, outBinary, false);
    // The decoded bytes are compared, not the Base64 texts, and a DigestValue that does not decode
    // counts as a mismatch. Testing the digest before the signature value lets a changed content
    // be reported by its name.
    if (!esperado || *esperado != calculado) {
      MsgErro = "DigestValue não confere. Conteúdo de \"" + nome + "\" foi alterado";
      return false;
    }

    xmlNodePtr valorNo = FilhoDsig(assinatura, "SignatureValue");
    auto valor = valorNo ? TryDecodeBase64(Conteudo(valorNo)) : std::nullopt;
    if (!valor || valor->empty()) return false;

    // The certificates of every X509Data are collected, since the signer's need not come first;
    // the one that confirms the value is found by trying them.
    std::vector<std::string> certificados;
    if (xmlNodePtr keyInfo = FilhoDsig(assinatura, "KeyInfo"))
      for (xmlNodePtr d = keyInfo->children; d; d = d->next)
        if (EhElemento(d, "X509Data", kNsDsig))
          for (xmlNodePtr c = d->children; c; c = c->next)
            if (EhElemento(c, "X509Certificate", kNsDsig)) certificados.push_back(SemBrancos(Conteudo(c)));
    // Empty entries go before any position is taken, because i below refers to this list and to
    // ders, which is built from it.
    std::erase_if(certificados, [](const std::string& c) { return c.empty(); });
    if (certificados.empty()) {
      MsgErro = "Erro ao ler <X509Data> da Assinatura";
      return false;
    }

    int i = VerificarValorAssinatura(CanonicalizarCopia(signedInfo, c14nSignedInfo), digestAssinatura, *valor,
                                     certificados, MsgErro);
    if (i < 0) return false;

    // A file set on this object comes before the facade's. When both are empty the chain step is
    // skipped.
    const std::string& arquivoCA = !FArquivoCA.empty() ? FArquivoCA : FpDFeSSL.ArquivoCAAssinaturas();
    if (!arquivoCA.empty()) {
      std::vector<std::string> ders;
      // A certificate that does not decode is kept as an empty string, so ders has the same
      // positions as certificados.
      for (const auto& c : certificados) ders.push_back(TryDecodeBase64(c).value_or(std::string()));
      MsgErro = VerificarCadeia(arquivoCA, ders, static_cast<std::size_t>(i));
      if (!MsgErro.empty()) return false;
    }
    // Recorded only after every check has passed, so a filled FIdVerificado or
    // FCertificadoVerificado belongs to a verified signature.
    FIdVerificado = ref.Id;
    FCertificadoVerificado = certificados[static_cast<std::size_t>(i)];
    return true;
  } catch (const EFalhaDocumento& e) {
    MsgErro = e.what();
    return false;
  }
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const std::string& infElement, const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces, const std::string& IdSignature,
                                                const std::string& IdAttr) {
  // The results of the previous check are cleared first, so that a failure cannot leave them
  // looking like this document's.
  MsgErro.clear();
  FIdVerificado.clear();
  FCertificadoVerificado.clear();
  // A document the check cannot judge (one the canonicaliser or the parser gives up on, a CA
  // file that does not load) is a signature not verified, never an error of the caller.
  try {
    return VerificarTexto(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
  } catch (const std::exception& e) {
    MsgErro = e.what();
  } catch (...) {
    MsgErro = "Erro ao verificar a assinatura";
  }
  // Reached only after an exception, whose text is now in MsgErro.
  FIdVerificado.clear();
  FCertificadoVerificado.clear();
  return false;
}

bool TDFeSSLXmlSignLibXml2::VerificarTexto(const std::string& ConteudoXML, std::string& MsgErro,
                                           const std::string& infElement, const std::string& SignatureNode,
                                           const std::string& SelectionNamespaces, const std::string&,
                                           const std::string& IdAttr) {
  InicializarLibXml2();
  TErroLibXml2 erro;
  TDocXml doc = LerDocumentoXml(ConteudoXML, erro);
  if (!doc) {
    MsgErro = TextoErroLibXml2("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", erro);
    return false;
  }
  if (!xmlDocGetRootElement(doc.get())) {
    MsgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }
  // LocalizarAssinatura, VerificarNo's call for the signature value and the error texts can be
  // overridden, which lets a derived class change how the node is found and still share the check.
  xmlNodePtr assinatura = LocalizarAssinatura(doc.get(), infElement, SignatureNode, SelectionNamespaces);
  if (!assinatura) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }
  return VerificarNo(doc.get(), assinatura, infElement, IdAttr, MsgErro);
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLXmlSignMsXml

TDFeSSLXmlSignMsXml::~TDFeSSLXmlSignMsXml() = default;

std::string TDFeSSLXmlSignMsXml::ClassName() const { return "TDFeSSLXmlSignMsXml"; }

// Unlike the base class, keeps what the caller chose and fills the gaps. The ds prefix is put in
// front unless the text already starts with it, since the default expression needs it: xmlns:n="u"
// becomes the ds declaration, a blank and xmlns:n="u".
void TDFeSSLXmlSignMsXml::VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) {
  const std::string ds = std::string("xmlns:ds=\"") + kNsDsig + "\"";
  if (SignatureNode.empty()) SignatureNode = kNoPadraoMsXml;
  if (SelectionNamespaces.empty()) SelectionNamespaces = ds;
  else if (SelectionNamespaces.compare(0, ds.size(), ds) != 0) SelectionNamespaces = ds + " " + SelectionNamespaces;
}

_xmlNode* TDFeSSLXmlSignMsXml::LocalizarAssinatura(_xmlDoc* doc, const std::string&, std::string SignatureNode,
                                                   std::string SelectionNamespaces) {
  xmlNodePtr n = SelecionarNo(doc, SignatureNode, SelectionNamespaces);
  // An expression can select any kind of node. Only a Signature element of the XML Signature
  // namespace is passed on, because filling and checking look for its children in that namespace.
  return EhAssinatura(n) ? n : nullptr;
}

std::string TDFeSSLXmlSignMsXml::TextoFalhaCarregar(const TErroLibXml2& erro) const {
  return std::string("Não foi possível carregar o arquivo.") + kCRLF + "Err: " + std::to_string(erro.Codigo) +
         ", " + "Lin: " + std::to_string(erro.Linha) + ", " + "Pos: " + std::to_string(erro.Coluna) + " - " +
         erro.Mensagem;
}

// Assinar calls this and the methods below at fixed points, so a derived class can change the
// checks and the texts without repeating the procedure. There is nothing to check here.
void TDFeSSLXmlSignMsXml::VerificarConfiguracao() {}
std::string TDFeSSLXmlSignMsXml::TextoSemNoAssinatura() const { return "Erro ao encontrar nó para Assinatura"; }
std::string TDFeSSLXmlSignMsXml::TextoSemChavePrivada() const {
  return "Falha ao obter a Chave Privada do Certificado para Assinatura.";
}
// A non-empty answer makes AjustarXMLAssinado write this certificate as the only one in the
// signature.
std::string TDFeSSLXmlSignMsXml::CertificadoParaAjuste() { return FpDFeSSL.DadosCertificado().DERBase64(); }

// Works on text first: a template is added where needed, the text is parsed, the signature node is
// filled in the tree, and its serialised form replaces the template in the text. The infElement
// parameter is not used, because the node is found by the expression alone.
std::string TDFeSSLXmlSignMsXml::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                         const std::string&, const std::string& SignatureNode,
                                         const std::string& SelectionNamespaces, const std::string& IdSignature,
                                         const std::string& IdAttr, const std::string& IdSignatureValue) {
  VerificarConfiguracao();
  InicializarLibXml2();
  FpDFeSSL.CarregarCertificadoSeNecessario();
  // Copies, because the defaults are written into them.
  std::string no = SignatureNode, namespaces = SelectionNamespaces;
  VerificarValoresPadrao(no, namespaces);

  // A signed text whose signature is sought at the default place gets that signature filled
  // in place; any other gets a new template.
  std::string texto = ConteudoXML;
  if (!XmlEstaAssinado(texto) || no != kNoPadraoMsXml)
    texto = AdicionarSignatureElement(FpDFeSSL, texto, false, docElement, IdSignature, IdAttr, IdSignatureValue);
  // Done before the parse, so that the positions recorded refer to the same text that is edited
  // below. A text that is not UTF-8 keeps its breaks here.
  if (IsValidUtf8(texto)) texto = SemQuebrasDeLinha(StripUtf8Bom(texto));

  TPosicoesElementos posicoes;
  posicoes.Nomes = {"Signature"};
  TErroLibXml2 erro;
  TDocXml doc = LerDocumentoXml(texto, erro, &posicoes);
  if (!doc || !xmlDocGetRootElement(doc.get()))
    throw EZUReDFeException(std::string("Não foi possível carregar XML") + kCRLF + texto);
  if (!posicoes.Validas) RemoverQuebrasDeLinha(doc.get());

  xmlNodePtr assinatura = LocalizarAssinatura(doc.get(), "", no, namespaces);
  if (!assinatura) throw EZUReDFeException(TextoSemNoAssinatura());
  const TDFeCertContext* ctx = FpDFeSSL.CertContextWinApi();
  // Tested before the node is filled, so a missing key is reported with this class's own text
  // rather than by the signing routine.
  if (!ctx || !ctx->ChavePrivada()) throw EZUReDFeException(TextoSemChavePrivada());

  // The template was added without X509Data, so KeyInfo is built here; a signature being filled
  // again loses its old certificates in the same step.
  PreencherAssinatura(doc.get(), assinatura, IdAttr, true);
  std::string r;
  // The whole Signature is replaced by its filled form and the rest of the text stays as parsed.
  // Without a position for it the document is serialised, with no declaration.
  if (const TFaixaElemento* f = posicoes.De(assinatura))
    r = AplicarEdicoes(texto, {{f->Inicio, f->Fim, SerializarNo(assinatura)}});
  else
    r = Serializar(doc.get(), false);
  return AjustarXMLAssinado(r, CertificadoParaAjuste());
}

std::string TDFeSSLXmlSignMsXml::AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML,
                                               const std::string& docElement, const std::string& infElement,
                                               const std::string& IdSignature, const std::string& IdAttr,
                                               const std::string& IdSignatureValue, bool& ArvoreAssinada) {
  // Calls the version of TDFeSSLXmlSignClass on purpose, passing over the one inherited from
  // TDFeSSLXmlSignLibXml2, which signs the tree by its own rules for finding the node and placing
  // the signature.
  return TDFeSSLXmlSignClass::AssinarArvore(Arvore, ConteudoXML, docElement, infElement, IdSignature, IdAttr,
                                            IdSignatureValue, ArvoreAssinada);
}

// Checks against each certificate with OpenSSL directly instead of through the facade. An
// unreadable certificate or a mismatch moves on to the next; an error in the check itself ends the
// search with its message.
int TDFeSSLXmlSignMsXml::VerificarValorAssinatura(const std::string& signedInfo, TSSLDgst digest,
                                                  const std::string& valor,
                                                  const std::vector<std::string>& certificados,
                                                  std::string& MsgErro) {
  InicializarOpenSSL();
  bool algumLido = false;
  for (std::size_t i = 0; i < certificados.size(); ++i) {
    auto der = TryDecodeBase64(certificados[i]);
    TX509 cert(der ? LerCertificadoDER(*der) : nullptr);
    if (!cert) continue;
    algumLido = true;
    // Built anew for each certificate, since a check reads the stream to its end.
    std::istringstream s(signedInfo);
    std::string erro;
    bool ok = VerificarAssinaturaStream(s, MdDe(digest), cert.get(), valor, erro);
    if (!erro.empty()) {
      MsgErro = "Erro ao verificar assinatura do arquivo: " + erro;
      return -1;
    }
    if (ok) return static_cast<int>(i);
  }
  if (!algumLido) MsgErro = "Erro obter a Chave Publica de <X509Certificate>";
  return -1;
}

bool TDFeSSLXmlSignMsXml::VerificarTexto(const std::string& ConteudoXML, std::string& MsgErro,
                                         const std::string& infElement, const std::string& SignatureNode,
                                         const std::string& SelectionNamespaces, const std::string&,
                                         const std::string& IdAttr) {
  InicializarLibXml2();
  std::string no = SignatureNode, namespaces = SelectionNamespaces;
  VerificarValoresPadrao(no, namespaces);
  TErroLibXml2 erro;
  TDocXml doc = LerDocumentoXml(ConteudoXML, erro);
  if (!doc || !xmlDocGetRootElement(doc.get())) {
    MsgErro = "Não foi possível carregar o arquivo.";
    return false;
  }
  xmlNodePtr assinatura = LocalizarAssinatura(doc.get(), infElement, no, namespaces);
  if (!assinatura) {
    // Shows the expression actually used, after the defaults were filled in.
    MsgErro = "Não foi possível ler o nó de Assinatura (" + no + ")";
    return false;
  }
  return VerificarNo(doc.get(), assinatura, infElement, IdAttr, MsgErro);
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLXmlSignMsXmlCapicom

TDFeSSLXmlSignMsXmlCapicom::~TDFeSSLXmlSignMsXmlCapicom() = default;

std::string TDFeSSLXmlSignMsXmlCapicom::ClassName() const { return "TDFeSSLXmlSignMsXmlCapicom"; }

void TDFeSSLXmlSignMsXmlCapicom::VerificarConfiguracao() {
  // The cast looks for TDFeCapicom itself: its base class TDFeWinCrypt is not enough, although
  // both sign in the same way.
  if (!dynamic_cast<TDFeCapicom*>(&FpDFeSSL.SSLCryptClass()))
    throw EZUReDFeException("Erro de configuração. SSLCryptClass não é TDFeCapicom");
}
std::string TDFeSSLXmlSignMsXmlCapicom::TextoSemNoAssinatura() const {
  return "É preciso carregar o template antes de assinar.";
}
std::string TDFeSSLXmlSignMsXmlCapicom::TextoSemChavePrivada() const { return "Erro ao criar a chave do CSP."; }
// Empty on purpose for AjustarXMLAssinado: no certificate is written in, and of those in the
// signature the last is kept.
std::string TDFeSSLXmlSignMsXmlCapicom::CertificadoParaAjuste() { return {}; }

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TDFeSSLXmlSignClass> NovoSSLXmlSignClass(TSSLXmlSignLib lib, TDFeSSL& DFeSSL) {
  switch (lib) {
    case xsLibXml2: return std::make_unique<TDFeSSLXmlSignLibXml2>(DFeSSL);
    case xsMsXml: return std::make_unique<TDFeSSLXmlSignMsXml>(DFeSSL);
    case xsMsXmlCapicom: return std::make_unique<TDFeSSLXmlSignMsXmlCapicom>(DFeSSL);
    case xsNone:
    case xsXmlSec: break;
  }
  // The two choices without a signer class here give null, which the caller has to test.
  return nullptr;
}

void AtivarSSLXmlSignLib(TDFeSSL& DFeSSL, TSSLXmlSignLib lib) {
  DFeSSL.SetSSLXmlSignLib(lib);  // records the choice; xsXmlSec is refused there
  // Comes after the choice is recorded, so a refusal there leaves the present signer untouched.
  // For a choice without a class, none is installed from here.
  if (auto s = NovoSSLXmlSignClass(lib, DFeSSL)) DFeSSL.SubstituirSSLXmlSignClass(std::move(s));
}

}  // namespace tarvo
