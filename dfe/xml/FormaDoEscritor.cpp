#include "dfe/xml/FormaDoEscritor.h"

#include <libxml/tree.h>

#include <cstring>
#include <vector>

#include "dfe/xml/XmlChar.h"

namespace tarvo {

namespace {

bool Branco(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A text the writers would write as it is: not empty, no blank at either end, no run of blanks,
// no tab or line break.
bool TextoDoEscritor(const xmlChar* conteudo, bool& soAscii) {
  if (!conteudo || !*conteudo) return false;
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(conteudo));
  if (Branco(conteudo[0]) || Branco(conteudo[n - 1])) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = conteudo[i];
    if (c == '\t' || c == '\n' || c == '\r') return false;
    if (c == ' ' && conteudo[i + 1] == ' ') return false;
    if (c >= 0x80) soAscii = false;
  }
  return true;
}

// The attributes the line of atributosEmOrdem gives the element, or none when it has no line.
std::vector<std::string_view> OrdemDosAtributos(std::string_view linhas, std::string_view elemento) {
  while (!linhas.empty()) {
    const std::size_t fim = linhas.find('\n');
    std::string_view linha = linhas.substr(0, fim);
    linhas = fim == std::string_view::npos ? std::string_view() : linhas.substr(fim + 1);
    std::vector<std::string_view> palavras;
    while (!linha.empty()) {
      const std::size_t espaco = linha.find(' ');
      if (espaco != 0) palavras.push_back(linha.substr(0, espaco));
      linha = espaco == std::string_view::npos ? std::string_view() : linha.substr(espaco + 1);
    }
    if (!palavras.empty() && palavras.front() == elemento) return {palavras.begin() + 1, palavras.end()};
  }
  return {};
}

bool AtributosDoEscritor(xmlNodePtr e, std::string_view atributosEmOrdem, bool& soAscii) {
  int quantos = 0;
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    if (a->ns || !a->children || a->children->next || a->children->type != XML_TEXT_NODE) return false;
    if (!TextoDoEscritor(a->children->content, soAscii)) return false;
    ++quantos;
  }
  if (quantos <= 1) return true;
  const auto ordem = OrdemDosAtributos(atributosEmOrdem, reinterpret_cast<const char*>(e->name));
  if (static_cast<int>(ordem.size()) != quantos) return false;
  std::size_t i = 0;
  for (xmlAttrPtr a = e->properties; a; a = a->next, ++i)
    if (ordem[i] != reinterpret_cast<const char*>(a->name)) return false;
  return true;
}

}  // namespace

bool DocumentoNaFormaDoEscritor(_xmlDoc* doc, std::string_view raiz, std::string_view ns,
                                std::string_view atributosEmOrdem, bool& soAscii) {
  soAscii = true;
  xmlNodePtr r = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!r || r->prev || r->next || raiz != reinterpret_cast<const char*>(r->name)) return false;
  if (!r->ns || r->ns->prefix || ns != reinterpret_cast<const char*>(r->ns->href)) return false;
  if (r->nsDef != r->ns || r->nsDef->next || r->properties) return false;
  // A walk in document order, without recursion: a note can hold thousands of elements.
  for (xmlNodePtr e = r; e;) {
    if (e != r && (e->nsDef || e->ns != r->ns)) return false;
    if (!AtributosDoEscritor(e, atributosEmOrdem, soAscii)) return false;
    xmlNodePtr filho = e->children;
    if (!filho) return false;  // an empty element
    if (filho->type == XML_TEXT_NODE) {
      if (filho->next || !TextoDoEscritor(filho->content, soAscii)) return false;
    } else {
      bool descer = false;
      for (xmlNodePtr f = filho; f; f = f->next)
        if (f->type != XML_ELEMENT_NODE) return false;
        else descer = true;
      if (descer) {
        e = filho;
        continue;
      }
    }
    while (e != r && !e->next) e = e->parent;
    e = e == r ? nullptr : e->next;
  }
  return true;
}

bool SubstituirTextoDoElemento(_xmlDoc* doc, std::string& texto, std::string_view grupo, std::string_view nome,
                               std::string_view valor) {
  xmlNodePtr r = doc ? xmlDocGetRootElement(doc) : nullptr;
  xmlNodePtr g = nullptr;
  for (xmlNodePtr e = r; e && !g;) {
    if (e->type == XML_ELEMENT_NODE && grupo == reinterpret_cast<const char*>(e->name)) {
      g = e;
      break;
    }
    if (e->children && e->children->type == XML_ELEMENT_NODE) {
      e = e->children;
      continue;
    }
    while (e != r && !e->next) e = e->parent;
    e = e == r ? nullptr : e->next;
  }
  xmlNodePtr campo = nullptr;
  for (xmlNodePtr f = g ? g->children : nullptr; f && !campo; f = f->next)
    if (f->type == XML_ELEMENT_NODE && nome == reinterpret_cast<const char*>(f->name)) campo = f;
  if (!campo || !campo->children || campo->children->next || campo->children->type != XML_TEXT_NODE) return false;

  // In the text, the group's first start tag and the field's after it, before the group ends: a
  // text of the writers' form holds no comment or CDATA section where a tag could hide.
  const std::string abreGrupo = "<" + std::string(grupo) + ">";
  const std::string fechaGrupo = "</" + std::string(grupo) + ">";
  const std::string abre = "<" + std::string(nome) + ">";
  const std::string fecha = "</" + std::string(nome) + ">";
  const std::size_t pg = texto.find(abreGrupo);
  if (pg == std::string::npos) return false;
  const std::size_t pa = texto.find(abre, pg);
  const std::size_t pfg = texto.find(fechaGrupo, pg);
  if (pa == std::string::npos || pfg == std::string::npos || pa > pfg) return false;
  const std::size_t inicio = pa + abre.size();
  const std::size_t fim = texto.find(fecha, inicio);
  if (fim == std::string::npos || fim > pfg) return false;
  // The place found holds what the tree's element holds, written without a reference.
  const std::string_view atual(texto.data() + inicio, fim - inicio);
  if (atual.find('&') != std::string_view::npos ||
      atual != reinterpret_cast<const char*>(campo->children->content))
    return false;
  const std::string novo(valor);
  xmlNodeSetContent(campo->children, ParaXmlChar(novo));
  texto.replace(inicio, fim - inicio, novo);
  return true;
}

}  // namespace tarvo
