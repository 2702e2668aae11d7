/*
 * Reads the enumerations, patterns and documentation out of a folder of XML schemas, so that tests
 * can compare them with the program's own tables. The constructor chooses and sorts the file
 * names, then Ler parses each file once and fills FTipos, FElementos and FDocumentacao. The
 * queries work from those containers alone: Coletar finds the elements of a name, and DoTipo
 * follows a named type through its bases. Type names are kept without prefix and shared by all the
 * chosen files, so a type may be declared in one file and used in another.
 */
#include "support/XsdEnumeracoes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tarvo::teste {

namespace {

constexpr const char* kXs = "http://www.w3.org/2001/XMLSchema";

// Compares the namespace address, not the prefix, so xs:element and xsd:element are both
// recognised.
bool EhXs(const xmlNode* n, const char* nome) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         xmlStrEqual(n->ns->href, BAD_CAST kXs) && xmlStrEqual(n->name, BAD_CAST nome);
}

// Returns a copy because the libxml2 string must be freed here. A missing attribute and an empty
// one both give an empty text.
std::string Atributo(const xmlNode* n, const char* nome) {
  xmlChar* v = xmlGetProp(n, BAD_CAST nome);
  if (!v) return {};
  std::string r(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return r;
}

// "xs:string" becomes "string"; a name without a colon is returned as it is.
std::string SemPrefixo(const std::string& nome) {
  const auto p = nome.find(':');
  return p == std::string::npos ? nome : nome.substr(p + 1);
}

const xmlNode* Filho(const xmlNode* n, const char* nome) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (EhXs(c, nome)) return c;
  return nullptr;
}

// Fills r from the direct restriction child. A simpleType built by list or union has none, and r
// is left as it was.
template <class R>
void LerRestricao(const xmlNode* simpleType, R& r) {
  const xmlNode* rest = Filho(simpleType, "restriction");
  if (!rest) return;
  r.Base = SemPrefixo(Atributo(rest, "base"));
  for (const xmlNode* c = rest->children; c; c = c->next) {
    if (EhXs(c, "enumeration")) r.Valores.push_back(Atributo(c, "value"));
    if (EhXs(c, "pattern")) r.Padroes.push_back(Atributo(c, "value"));
  }
}

// Climbs past unnamed levels such as sequence and complexType to the nearest named element. The
// result is empty for a top-level element and for one declared inside a named complexType.
std::string NomeDoPai(const xmlNode* n) {
  for (const xmlNode* p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
    if (EhXs(p, "element") && !Atributo(p, "name").empty()) return Atributo(p, "name");
  return {};
}

// A trailing * matches by prefix: "abc*" accepts "abc_v1.xsd", and "*" alone leaves an empty
// prefix that accepts every name. Other entries must equal the whole file name.
bool Escolhido(const std::string& arquivo, const std::vector<std::string>& filtro) {
  for (const auto& f : filtro) {
    if (!f.empty() && f.back() == '*') {
      if (arquivo.rfind(f.substr(0, f.size() - 1), 0) == 0) return true;
    } else if (arquivo == f) {
      return true;
    }
  }
  return false;
}

// DoTipo returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::string> kNenhum;

}  // namespace

TXsdEnumeracoes::TXsdEnumeracoes(const std::string& pasta) : TXsdEnumeracoes(pasta, {"*"}) {}

TXsdEnumeracoes::TXsdEnumeracoes(const std::string& pasta, const std::vector<std::string>& filtro) {
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    const std::string nome = e.path().filename().string();
    if (e.path().extension() == ".xsd" && Escolhido(nome, filtro)) FArquivos.push_back(nome);
  }
  // directory_iterator gives no fixed order. Sorting makes the merging of types in Ler the same on
  // every machine.
  std::sort(FArquivos.begin(), FArquivos.end());
  if (FArquivos.empty()) throw std::runtime_error("nenhum schema escolhido em " + pasta);
  Ler(pasta);
}

void TXsdEnumeracoes::Ler(const std::string& pasta) {
  for (const auto& arquivo : FArquivos) {
    const std::string caminho = pasta + "/" + arquivo;
    // XML_PARSE_NONET forbids network access. Includes and imports are not followed, so a type is
    // known only when its own file was chosen.
    xmlDoc* doc = xmlReadFile(caminho.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error("schema ilegível: " + caminho);

    // Depth-first walk over every element of the schema.
    std::vector<const xmlNode*> pilha{xmlDocGetRootElement(doc)};
    while (!pilha.empty()) {
      const xmlNode* n = pilha.back();
      pilha.pop_back();
      // Children are pushed last to first, so the stack hands them back in document order.
      for (const xmlNode* c = n->last; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE) pilha.push_back(c);

      if (EhXs(n, "documentation")) {
        xmlChar* t = xmlNodeGetContent(n);
        FDocumentacao[arquivo].push_back(t ? reinterpret_cast<const char*>(t) : "");
        xmlFree(t);
      } else if (EhXs(n, "simpleType") && !Atributo(n, "name").empty()) {
        TRestricao r;
        LerRestricao(n, r);
        // A type name found in several files is merged: values and patterns add up, and the first
        // non-empty base stays.
        TRestricao& t = FTipos[Atributo(n, "name")];
        t.Valores.insert(t.Valores.end(), r.Valores.begin(), r.Valores.end());
        t.Padroes.insert(t.Padroes.end(), r.Padroes.begin(), r.Padroes.end());
        if (t.Base.empty()) t.Base = r.Base;
      } else if (EhXs(n, "element") && !Atributo(n, "name").empty()) {
        TElemento el;
        el.Pai = NomeDoPai(n);
        if (const xmlNode* st = Filho(n, "simpleType")) {
          LerRestricao(st, el.Restricao);
          // An inline restriction with no values or patterns of its own, only a length limit for
          // instance, is treated as a reference to its base, which DoTipo then resolves.
          if (el.Restricao.Valores.empty() && el.Restricao.Padroes.empty()) el.Tipo = el.Restricao.Base;
        } else {
          el.Tipo = SemPrefixo(Atributo(n, "type"));
        }
        FElementos.emplace(Atributo(n, "name"), std::move(el));
      }
    }
    xmlFreeDoc(doc);
  }
}

// Climbs the bases until a type settles the question. Asked for patterns, a type that has only
// values answers with its own empty list and does not go on to its base. Built-in types such as
// "string" are normally absent from FTipos and end the search, and the depth limit stops bases
// that form a circle.
const std::vector<std::string>& TXsdEnumeracoes::DoTipo(const std::string& tipo, bool Valores,
                                                        int profundidade) const {
  const auto t = FTipos.find(tipo);
  if (t == FTipos.end() || profundidade > 16) return kNenhum;
  const TRestricao& r = t->second;
  // A type restricting its base by a pattern alone keeps the base's values; the patterns are
  // the type's own, or its base's when it has neither patterns nor values.
  if (Valores ? !r.Valores.empty() : (!r.Valores.empty() || !r.Padroes.empty())) return Valores ? r.Valores : r.Padroes;
  return DoTipo(r.Base, Valores, profundidade + 1);
}

// Splits at the first slash: "ide/tpAmb" looks for elements tpAmb whose nearest named ancestor is
// ide, while "tpAmb" takes them under any parent. The answers of all matches are united in a set,
// which also drops duplicates left by merged types.
std::set<std::string> TXsdEnumeracoes::Coletar(std::string_view caminho, bool Valores) const {
  std::string pai, nome(caminho);
  if (const auto p = caminho.find('/'); p != std::string_view::npos) {
    pai = std::string(caminho.substr(0, p));
    nome = std::string(caminho.substr(p + 1));
  }
  std::set<std::string> r;
  const auto [ini, fim] = FElementos.equal_range(nome);
  for (auto it = ini; it != fim; ++it) {
    if (!pai.empty() && it->second.Pai != pai) continue;
    const TElemento& e = it->second;
    const std::vector<std::string>& lista =
        e.Tipo.empty() ? (Valores ? e.Restricao.Valores : e.Restricao.Padroes) : DoTipo(e.Tipo, Valores);
    r.insert(lista.begin(), lista.end());
  }
  return r;
}

std::set<std::string> TXsdEnumeracoes::Enumeracoes(std::string_view caminho) const { return Coletar(caminho, true); }

std::set<std::string> TXsdEnumeracoes::Padroes(std::string_view caminho) const { return Coletar(caminho, false); }

// Starts from a type name without prefix instead of an element.
std::set<std::string> TXsdEnumeracoes::PadroesDoTipo(const std::string& tipo) const {
  const auto& padroes = DoTipo(tipo, false);
  return {padroes.begin(), padroes.end()};
}

// The key is the bare file name, without the folder; an unknown file gives an empty list.
std::vector<std::string> TXsdEnumeracoes::Documentacao(const std::string& arquivo) const {
  const auto d = FDocumentacao.find(arquivo);
  return d == FDocumentacao.end() ? std::vector<std::string>{} : d->second;
}

}  // namespace tarvo::teste
