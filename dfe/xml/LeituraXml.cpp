#include "dfe/xml/LeituraXml.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include "dfe/base/Encoding.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

void TLiberarDocXml::operator()(_xmlDoc* d) const { xmlFreeDoc(d); }

void InicializarLibXml2Processo() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

namespace {

struct TEstadoLeitura {
  TErroLibXml2* Erro = nullptr;
  TPosicoesElementos* Posicoes = nullptr;
  std::string_view Texto;
  int Nivel = 0;
  bool EntidadeRecusada = false;
  std::string NomeEntidade;
  bool ProfundidadeExcedida = false;
};

TEstadoLeitura* EstadoDe(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  return ctxt ? static_cast<TEstadoLeitura*>(ctxt->_private) : nullptr;
}

// Keeps the first error of the most severe level; libxml2 would otherwise print it.
void AoErro(void* userData, xmlErrorPtr err) {
  TEstadoLeitura* st = EstadoDe(userData);
  if (!st || !err || err->level == XML_ERR_WARNING) return;
  if (!st->Erro->Vazio() && err->level <= st->Nivel) return;
  st->Nivel = err->level;
  st->Erro->Codigo = err->code;
  st->Erro->Mensagem = Trim(err->message ? err->message : "");
  st->Erro->Linha = err->line;
  st->Erro->Coluna = err->int2;
}

// A document that declares entities is refused before any of them is parsed, so neither an
// expansion bomb nor an external entity is ever read.
void RecusarEntidade(void* ctx, const xmlChar* nome) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (TEstadoLeitura* st = EstadoDe(ctx); st && !st->EntidadeRecusada) {
    st->EntidadeRecusada = true;
    st->NomeEntidade = nome ? reinterpret_cast<const char*>(nome) : "";
  }
  ctxt->wellFormed = 0;
  xmlStopParser(ctxt);
}
void AoDeclararEntidade(void* ctx, const xmlChar* nome, int, const xmlChar*, const xmlChar*, xmlChar*) {
  RecusarEntidade(ctx, nome);
}
void AoDeclararEntidadeNaoInterpretada(void* ctx, const xmlChar* nome, const xmlChar*, const xmlChar*,
                                       const xmlChar*) {
  RecusarEntidade(ctx, nome);
}

// Deeper than any fiscal document by far, and shallow enough for the recursive wrapping of
// the DOM's tree to stay well within the stack.
constexpr int kProfundidadeMaxima = 256;

// libxml2 checks each attribute of a start tag (namespace declarations included) against all
// the earlier ones before it hands the tag over, so one element with n attributes costs n²:
// 50,000 of them take seconds, 100,000 minutes. No fiscal element has more than a handful;
// the text is measured before the parse, which then never sees such a tag.
constexpr std::size_t kAtributosMaximos = 256;

std::size_t Saltar(std::string_view t, std::size_t i, std::string_view fim) {
  const std::size_t p = t.find(fim, i);
  return p == std::string_view::npos ? t.size() : p + fim.size();
}

// The bytes at which the count of a start tag stops: 1 a quote, 2 "=", 3 the tag's end ("<"
// or ">").
struct TMarcasDeEtiqueta {
  unsigned char Tipo[256] = {};
  constexpr TMarcasDeEtiqueta() {
    Tipo[static_cast<unsigned char>('"')] = 1;
    Tipo[static_cast<unsigned char>('\'')] = 1;
    Tipo[static_cast<unsigned char>('=')] = 2;
    Tipo[static_cast<unsigned char>('>')] = 3;
    Tipo[static_cast<unsigned char>('<')] = 3;
  }
};
constexpr TMarcasDeEtiqueta kMarcas;

// The next "<" at or after i, or the text's size: the few bytes of a value looked at one by
// one, a long text through memchr.
std::size_t ProximoMenor(std::string_view t, std::size_t i) {
  const std::size_t curto = std::min(t.size(), i + 32);
  for (; i < curto; ++i)
    if (t[i] == '<') return i;
  if (i >= t.size()) return t.size();
  const void* p = std::memchr(t.data() + i, '<', t.size() - i);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - t.data()) : t.size();
}

// The most attributes one start tag of the text holds, counted by their "=" outside quotes.
// Comments, CDATA, processing instructions, end tags and the DOCTYPE (with its internal
// subset) are passed over; one pass, whatever the text holds, that looks at each byte of a tag
// once and skips quoted values whole.
std::size_t MaisAtributosPorElemento(std::string_view t) {
  std::size_t maior = 0;
  std::size_t i = 0;
  while ((i = ProximoMenor(t, i)) < t.size()) {
    const char segundo = i + 1 < t.size() ? t[i + 1] : '\0';
    if (segundo == '!' || segundo == '?' || segundo == '/') {
      std::string_view resto = t.substr(i);
      if (resto.substr(0, 4) == "<!--") {
        i = Saltar(t, i + 4, "-->");
      } else if (resto.substr(0, 9) == "<![CDATA[") {
        i = Saltar(t, i + 9, "]]>");
      } else if (segundo == '?') {
        i = Saltar(t, i + 2, "?>");
      } else if (segundo == '!') {
        std::size_t fim = t.find_first_of("[>", i + 2);
        if (fim != std::string_view::npos && t[fim] == '[') fim = t.find("]", fim);
        i = fim == std::string_view::npos ? t.size() : Saltar(t, fim, ">");
      } else {
        i = Saltar(t, i + 2, ">");
      }
      continue;
    }
    std::size_t n = 0;
    const char* p = t.data() + i + 1;
    const char* const fim = t.data() + t.size();
    while (p < fim) {
      const unsigned char tipo = kMarcas.Tipo[static_cast<unsigned char>(*p)];
      if (tipo == 0) {
        ++p;
      } else if (tipo == 2) {
        ++n;
        ++p;
      } else if (tipo == 1) {
        // A value up to its closing quote, whatever it holds; the text's end when none comes.
        const void* fecha = std::memchr(p + 1, *p, static_cast<std::size_t>(fim - p - 1));
        p = fecha ? static_cast<const char*>(fecha) + 1 : fim;
      } else {
        break;
      }
    }
    i = static_cast<std::size_t>(p - t.data());
    maior = std::max(maior, n);
  }
  return maior;
}

std::atomic<std::uint64_t> LeiturasXml{0};

void AoAbrirElemento(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                     int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                     const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->nameNr >= kProfundidadeMaxima) {
    if (TEstadoLeitura* st = EstadoDe(ctx)) st->ProfundidadeExcedida = true;
    ctxt->wellFormed = 0;
    xmlStopParser(ctxt);
    return;
  }
  xmlSAX2StartElementNs(ctx, localname, prefix, URI, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                        attributes);
  TEstadoLeitura* st = EstadoDe(ctx);
  if (!st || !st->Posicoes || !ctxt->node) return;
  for (const auto& nome : st->Posicoes->Nomes) {
    if (!xmlStrEqual(localname, reinterpret_cast<const xmlChar*>(nome.c_str()))) continue;
    // Here the parser stands on the ">" of the start tag; its "<" is the last one before
    // (an attribute value holds no "<").
    long fim = xmlByteConsumed(ctxt);
    std::size_t inicio = fim > 0 ? st->Texto.rfind('<', static_cast<std::size_t>(fim)) : std::string_view::npos;
    if (inicio == std::string_view::npos) {
      st->Posicoes->Validas = false;
      return;
    }
    st->Posicoes->Faixas.push_back({ctxt->node, inicio, std::string_view::npos});
    return;
  }
}

void AoFecharElemento(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TEstadoLeitura* st = EstadoDe(ctx);
  if (st && st->Posicoes && ctxt->node) {
    auto& faixas = st->Posicoes->Faixas;
    for (auto it = faixas.rbegin(); it != faixas.rend(); ++it) {
      if (it->No != ctxt->node) continue;
      long fim = xmlByteConsumed(ctxt);  // just after the end tag
      if (fim <= 0) st->Posicoes->Validas = false;
      else it->Fim = static_cast<std::size_t>(fim);
      break;
    }
  }
  xmlSAX2EndElementNs(ctx, localname, prefix, URI);
}

struct TLiberarCtxt {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

// libxml2's parse of a memory text begins with a whole copy of the text in a buffer of its
// own, and a text of tens of megabytes is then one more block of fresh memory to fill at every
// parse. A text followed by a NUL byte (a std::string's) is read where it lies instead, as an
// input of the parser's without a buffer. Such an input cannot be converted from another
// encoding: only a text read as UTF-8 from its first bytes on is read so.
bool LidoNoLugar(std::string_view texto, bool terminado, bool forcarUtf8) {
  if (!terminado || !forcarUtf8 || texto.empty()) return false;
  if (texto.size() < 4) return true;
  const xmlCharEncoding enc = xmlDetectCharEncoding(reinterpret_cast<const xmlChar*>(texto.data()), 4);
  return enc == XML_CHAR_ENCODING_NONE || enc == XML_CHAR_ENCODING_UTF8;
}

// xmlCtxtReadMemory without its copy of the text; the same steps otherwise.
xmlDocPtr LerNoLugar(xmlParserCtxtPtr ctxt, std::string_view texto, int opcoes) {
  xmlCtxtReset(ctxt);
  xmlParserInputPtr entrada = xmlNewInputStream(ctxt);
  if (!entrada) return nullptr;
  entrada->base = entrada->cur = reinterpret_cast<const xmlChar*>(texto.data());
  entrada->end = entrada->base + texto.size();
  entrada->length = static_cast<int>(texto.size());
  inputPush(ctxt, entrada);
  xmlCtxtUseOptions(ctxt, opcoes);
  xmlParseDocument(ctxt);
  xmlDocPtr doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  if (doc && !ctxt->wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  return doc;
}

TDocXml LerMemoria(std::string_view texto, bool terminado, bool forcarUtf8, TErroLibXml2& erro,
                   TPosicoesElementos* posicoes, bool compacto) {
  InicializarLibXml2Processo();
  LeiturasXml.fetch_add(1, std::memory_order_relaxed);
  erro = {};
  if (texto.size() > static_cast<std::size_t>(INT_MAX)) {
    erro.Codigo = XML_ERR_NO_MEMORY;
    erro.Mensagem = "Documento XML grande demais para ser interpretado.";
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, TLiberarCtxt> ctxt(xmlNewParserCtxt());
  if (!ctxt) {
    erro.Codigo = XML_ERR_NO_MEMORY;
    erro.Mensagem = "Memória insuficiente para interpretar o documento XML.";
    return nullptr;
  }
  TEstadoLeitura st;
  st.Erro = &erro;
  st.Texto = texto;
  st.Posicoes = posicoes;
  if (posicoes) {
    posicoes->Faixas.clear();
    posicoes->Validas = forcarUtf8;
    ctxt->sax->endElementNs = AoFecharElemento;
  }
  ctxt->_private = &st;
  ctxt->sax->serror = AoErro;
  ctxt->sax->entityDecl = AoDeclararEntidade;
  ctxt->sax->unparsedEntityDecl = AoDeclararEntidadeNaoInterpretada;
  ctxt->sax->startElementNs = AoAbrirElemento;
  // What a peer sends must never make us read anything else, nor spend without bound:
  // - XML_PARSE_NONET: no DTD, entity or schema location reaches the network;
  // - no XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: entities are not substituted,
  //   no external subset is loaded and a DTD adds no default attribute, so the tree holds what
  //   the text holds and character references are decoded once, by the parser;
  // - entity declarations are refused outright (AoDeclararEntidade): an unexpanded entity could
  //   still be expanded by whoever reads the node's content later, and no fiscal document
  //   declares one;
  // - XML_PARSE_HUGE lifts libxml2's 10 MB look-up limit, which long Base64 texts of a large
  //   answer reach; it lifts the nesting limit too, which AoAbrirElemento keeps instead;
  // - all of it is set on this context: libxml2's global defaults (xmlSubstituteEntitiesDefault,
  //   xmlLoadExtDtdDefaultValue, …) are never changed, so no other caller is affected.
  int opcoes = XML_PARSE_NONET | XML_PARSE_HUGE;
  if (forcarUtf8) opcoes |= XML_PARSE_IGNORE_ENC;
  if (compacto) opcoes |= XML_PARSE_COMPACT;
  TDocXml doc(LidoNoLugar(texto, terminado, forcarUtf8)
                  ? LerNoLugar(ctxt.get(), texto, opcoes)
                  : xmlCtxtReadMemory(ctxt.get(), texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                      opcoes));
  if (st.EntidadeRecusada) {
    erro.Codigo = XML_ERR_USER_STOP;
    erro.Mensagem = "Documento XML com declaração de entidade não é aceito (entidade \"" + st.NomeEntidade +
                    "\").";
    return nullptr;
  }
  if (st.ProfundidadeExcedida) {
    erro.Codigo = XML_ERR_USER_STOP;
    erro.Mensagem = "Documento XML com aninhamento excessivo (mais de " + std::to_string(kProfundidadeMaxima) +
                    " níveis).";
    return nullptr;
  }
  if (!doc || !ctxt->wellFormed) {
    if (erro.Vazio()) {
      if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt.get()); e && e->message) {
        erro.Codigo = e->code;
        erro.Mensagem = Trim(e->message);
        erro.Linha = e->line;
        erro.Coluna = e->int2;
      } else {
        erro.Codigo = XML_ERR_DOCUMENT_EMPTY;
        erro.Mensagem = "Documento XML inválido.";
      }
    }
    return nullptr;
  }
  erro = {};
  if (posicoes && posicoes->Validas)
    for (const auto& f : posicoes->Faixas)
      if (f.Fim == std::string_view::npos || f.Fim > texto.size()) posicoes->Validas = false;
  return doc;
}

bool TemBOMUnicode(std::string_view t) {
  auto b = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0x100u; };
  return (b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF) ||
         (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF);
}

// The byte order of a UTF-16 text without a byte-order mark, told by its first character
// ("<", as every document begins): 1 little-endian, 2 big-endian, 0 not such a text.
int Utf16SemBOM(std::string_view t) {
  if (t.size() < 2) return 0;
  if (t[0] == '<' && t[1] == '\0') return 1;
  if (t[0] == '\0' && t[1] == '<') return 2;
  return 0;
}

// Whether the UTF-16 text opens with a declaration ("<?xml" in that byte order), which names
// its encoding.
bool Utf16ComDeclaracao(std::string_view t, int ordem) {
  static constexpr std::string_view kInicio = "<?xml";
  if (t.size() < 2 * kInicio.size()) return false;
  for (std::size_t i = 0; i < kInicio.size(); ++i) {
    const char alto = t[2 * i + (ordem == 1 ? 1 : 0)], baixo = t[2 * i + (ordem == 1 ? 0 : 1)];
    if (alto != '\0' || baixo != kInicio[i]) return false;
  }
  return true;
}

}  // namespace

const TFaixaElemento* TPosicoesElementos::De(const _xmlNode* no) const {
  if (!Validas) return nullptr;
  for (const auto& f : Faixas)
    if (f.No == no) return &f;
  return nullptr;
}

namespace {

TDocXml LerTexto(std::string_view texto, bool terminado, TErroLibXml2& erro, TPosicoesElementos* posicoes,
                 bool compacto = false) {
  if (const std::size_t limite = TamanhoMaximoTextoExterno(); texto.size() > limite) {
    erro = {};
    erro.Codigo = XML_ERR_USER_STOP;
    erro.Mensagem = ETextoExternoGrande("O documento XML", texto.size(), limite).what();
    return nullptr;
  }
  if (MaisAtributosPorElemento(texto) > kAtributosMaximos) {
    erro = {};
    erro.Codigo = XML_ERR_USER_STOP;
    erro.Mensagem = "Documento XML com atributos demais num elemento (mais de " + std::to_string(kAtributosMaximos) +
                    ").";
    return nullptr;
  }
  // NUL bytes are valid UTF-8, so a UTF-16 text without a byte-order mark would be parsed as
  // UTF-8 and fail at its second byte. With a declaration, libxml2 reads it by its first bytes
  // and the declaration; without one, nothing says what it is.
  if (const int ordem = Utf16SemBOM(texto)) {
    if (posicoes) posicoes->Validas = false;
    if (Utf16ComDeclaracao(texto, ordem)) return LerMemoria(texto, terminado, false, erro, nullptr, compacto);
    erro = {};
    erro.Codigo = XML_ERR_UNSUPPORTED_ENCODING;
    erro.Mensagem = "Documento XML em UTF-16 sem marca de ordem dos bytes (BOM) nem declaração XML: a codificação "
                    "não pode ser determinada.";
    return nullptr;
  }
  // Positions refer to the text given: only a text parsed as it is has them.
  if (IsValidUtf8(texto)) {
    bool comBOM = texto.substr(0, 3) == "\xEF\xBB\xBF";
    TDocXml d = LerMemoria(texto, terminado, true, erro, posicoes, compacto);
    if (posicoes && comBOM) posicoes->Validas = false;
    return d;
  }
  if (posicoes) posicoes->Validas = false;
  if (TemBOMUnicode(texto) || !EncodingDeclarado(texto).empty())
    return LerMemoria(texto, terminado, false, erro, nullptr, compacto);
  return LerMemoria(Win1252ToUtf8(texto), true, true, erro, nullptr, compacto);
}

}  // namespace

TDocXml LerDocumentoXml(std::string_view texto, TErroLibXml2& erro, TPosicoesElementos* posicoes) {
  return LerTexto(texto, false, erro, posicoes);
}

TDocXml LerDocumentoXml(const std::string& texto, TErroLibXml2& erro, TPosicoesElementos* posicoes) {
  return LerTexto(texto, true, erro, posicoes);
}

TDocXml LerDocumentoXmlParaLeitura(const std::string& texto, TErroLibXml2& erro) {
  return LerTexto(texto, true, erro, nullptr, true);
}

std::string EncodingDeclarado(std::string_view t) {
  t = StripUtf8Bom(t);
  if (t.substr(0, 5) != "<?xml") return {};
  std::size_t fim = t.find("?>");
  if (fim == std::string_view::npos || fim > 1024) return {};
  std::string_view decl = t.substr(0, fim);
  std::size_t p = decl.find("encoding");
  if (p == std::string_view::npos) return {};
  p = decl.find('=', p);
  if (p == std::string_view::npos) return {};
  ++p;
  while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' || decl[p] == '\n')) ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
  char aspas = decl[p++];
  std::size_t e = decl.find(aspas, p);
  if (e == std::string_view::npos) return {};
  return std::string(decl.substr(p, e - p));
}

bool DeclaraUTF8(std::string_view texto) { return SameText(EncodingDeclarado(texto), "UTF-8"); }

std::uint64_t ContagemLeiturasXml() { return LeiturasXml.load(std::memory_order_relaxed); }

}  // namespace tarvo
