/*
 * Reads the .xsd files of a folder once, in the constructor, and keeps what the queries need in
 * maps: simple types and elements by name, documentation by file name. Each parsed schema is freed
 * before the next is read, so the maps hold copies of the text and the queries work without
 * libxml2. An element carries either its own values or the name of a type, and Enumeracoes follows
 * that type through its bases with ValoresDoTipo.
 */
#include "cte/model/XsdEnumeracoes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tarvo::teste {

namespace {

constexpr const char* kXs = "http://www.w3.org/2001/XMLSchema";

bool EhXs(const xmlNode* n, const char* nome) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         xmlStrEqual(n->ns->href, BAD_CAST kXs) && xmlStrEqual(n->name, BAD_CAST nome);
}

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over a
// copy, which has to be released here.
std::string Atributo(const xmlNode* n, const char* nome) {
  xmlChar* v = xmlGetProp(n, BAD_CAST nome);
  if (!v) return {};
  std::string r(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return r;
}

// Types are keyed by local name: "xs:string" becomes "string", and a name without a colon stays as
// it is.
std::string SemPrefixo(const std::string& nome) {
  const auto p = nome.find(':');
  return p == std::string::npos ? nome : nome.substr(p + 1);
}

const xmlNode* Filho(const xmlNode* n, const char* nome) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (EhXs(c, nome)) return c;
  return nullptr;
}

// The enumerations and the base of the restriction of a simple type.
void LerRestricao(const xmlNode* simpleType, std::vector<std::string>& valores, std::string& base,
                  std::vector<std::string>* padroes = nullptr) {
  const xmlNode* r = Filho(simpleType, "restriction");
  // A type built by xs:list or xs:union has no restriction; the output arguments then stay as they
  // were.
  if (!r) return;
  base = SemPrefixo(Atributo(r, "base"));
  for (const xmlNode* c = r->children; c; c = c->next) {
    if (EhXs(c, "enumeration")) valores.push_back(Atributo(c, "value"));
    if (padroes && EhXs(c, "pattern")) padroes->push_back(Atributo(c, "value"));
  }
}

std::string NomeDoPai(const xmlNode* n) {
  // Climbs past complexType, sequence and the like to the nearest named element. The document node
  // is not an element and ends the loop, so a top-level element has an empty parent.
  for (const xmlNode* p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
    if (EhXs(p, "element") && !Atributo(p, "name").empty()) return Atributo(p, "name");
  return {};
}

}  // namespace

TXsdEnumeracoes::TXsdEnumeracoes(const std::string& pasta) : FPasta(pasta) {
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().extension() == ".xsd") FArquivos.push_back(e.path().filename().string());
  // directory_iterator promises no order; sorting fixes the order in which the files are read and
  // listed.
  std::sort(FArquivos.begin(), FArquivos.end());

  for (const auto& arquivo : FArquivos) {
    const std::string caminho = pasta + "/" + arquivo;
    xmlDoc* doc = xmlReadFile(caminho.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error("schema ilegível: " + caminho);

    // Depth-first walk over every element of the schema.
    std::vector<const xmlNode*> pilha{xmlDocGetRootElement(doc)};
    while (!pilha.empty()) {
      const xmlNode* n = pilha.back();
      pilha.pop_back();
      // Pushing from last to first leaves the first child on top: of children A and B, A and
      // everything below it come out before B, which is document order.
      for (const xmlNode* c = n->last; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE) pilha.push_back(c);

      if (EhXs(n, "documentation")) {
        xmlChar* t = xmlNodeGetContent(n);
        FDocumentacao[arquivo].push_back(t ? reinterpret_cast<const char*>(t) : "");
        xmlFree(t);
      } else if (EhXs(n, "simpleType") && !Atributo(n, "name").empty()) {
        const std::string nome = Atributo(n, "name");
        // A type name met again in a later file adds to the same lists, and its base replaces the
        // earlier one.
        LerRestricao(n, FTiposValores[nome], FTiposBase[nome], &FTiposPadroes[nome]);
      } else if (EhXs(n, "element") && !Atributo(n, "name").empty()) {
        TElemento el;
        el.Pai = NomeDoPai(n);
        if (const xmlNode* st = Filho(n, "simpleType")) {
          std::string base;
          LerRestricao(st, el.Valores, base);
          // An inline type that only narrows a named type keeps that name, so the query can go on
          // to the values of the base.
          if (el.Valores.empty()) el.Tipo = base;
        } else {
          el.Tipo = SemPrefixo(Atributo(n, "type"));
        }
        FElementos.emplace(Atributo(n, "name"), std::move(el));
      }
    }
    xmlFreeDoc(doc);
  }
}

std::vector<std::string> TXsdEnumeracoes::ValoresDoTipo(const std::string& tipo,
                                                        int profundidade) const {
  // Goes from type to base until one has enumerations. A built-in such as "string" is normally not
  // in the map and ends the search empty; the depth limit ends a circular chain of bases.
  const auto v = FTiposValores.find(tipo);
  if (v == FTiposValores.end() || profundidade > 16) return {};
  if (!v->second.empty()) return v->second;
  const auto b = FTiposBase.find(tipo);
  return b == FTiposBase.end() ? std::vector<std::string>{}
                               : ValoresDoTipo(b->second, profundidade + 1);
}

std::set<std::string> TXsdEnumeracoes::Enumeracoes(std::string_view caminho) const {
  std::string pai, nome(caminho);
  // "ide/tpAmb" gives pai "ide" and nome "tpAmb"; without a slash pai stays empty and every
  // declaration of the name counts.
  if (const auto p = caminho.find('/'); p != std::string_view::npos) {
    pai = std::string(caminho.substr(0, p));
    nome = std::string(caminho.substr(p + 1));
  }
  std::set<std::string> r;
  const auto [ini, fim] = FElementos.equal_range(nome);
  for (auto it = ini; it != fim; ++it) {
    if (!pai.empty() && it->second.Pai != pai) continue;
    const auto valores = it->second.Valores.empty() ? ValoresDoTipo(it->second.Tipo)
                                                    : it->second.Valores;
    r.insert(valores.begin(), valores.end());
  }
  return r;
}

std::vector<std::string> TXsdEnumeracoes::Padroes(std::string_view tipo) const {
  const auto p = FTiposPadroes.find(std::string(tipo));
  return p == FTiposPadroes.end() ? std::vector<std::string>{} : p->second;
}

std::vector<std::string> TXsdEnumeracoes::Documentacao(const std::string& arquivo) const {
  const auto d = FDocumentacao.find(arquivo);
  return d == FDocumentacao.end() ? std::vector<std::string>{} : d->second;
}

}  // namespace tarvo::teste
