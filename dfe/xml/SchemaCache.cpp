#include "dfe/xml/SchemaCache.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/LibXml2Util.h"

namespace tarvo {

namespace fs = std::filesystem;

// What tells one state of a file from another: the file itself and its size and times. Not in
// the anonymous namespace: TSchemaCache::TEntrada, of a class with linkage, holds one.
struct TIdentidadeArquivo {
  dev_t Dispositivo = 0;
  ino_t Inode = 0;
  off_t Tamanho = 0;
  long long Modificado = 0, Alterado = 0;  // nanoseconds
  bool operator==(const TIdentidadeArquivo&) const = default;
};

namespace {

// The identity of the file the path reaches (links followed); empty when there is none.
std::optional<TIdentidadeArquivo> IdentidadeDe(const std::string& caminho) {
  struct stat st;
  if (::stat(caminho.c_str(), &st) != 0) return std::nullopt;
  TIdentidadeArquivo i;
  i.Dispositivo = st.st_dev;
  i.Inode = st.st_ino;
  i.Tamanho = st.st_size;
  i.Modificado = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  i.Alterado = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return i;
}

}  // namespace

struct TSchemaCache::TEntrada {
  std::mutex Lock;  // one compilation at a time per file
  std::shared_ptr<_xmlSchema> Schema;
  std::optional<TIdentidadeArquivo> Identidade;  // of the file when it was compiled
};

namespace {

// Keeps the first error of the compilation (the one that explains the others).
void AoErroSchema(void* userData, xmlErrorPtr err) {
  auto* e = static_cast<TErroLibXml2*>(userData);
  if (!e || !err || err->level == XML_ERR_WARNING || !e->Vazio()) return;
  e->Codigo = err->code;
  e->Mensagem = Trim(err->message ? err->message : "");
  e->Linha = err->line;
}

// XSD patterns are anchored at both ends by definition, so "^" and "$" are plain characters
// in them; some published schemas write their patterns as "^…$" all the same, which would ask
// for those characters in the document. While a schema compiles, each of its files (the one
// asked for and those it includes or imports) is read through this loader, which gives the
// compiler a copy whose patterns lose a leading "^" and a trailing "$"; the files stay as
// published. Anything else the compilation reads, or a file that does not parse, goes to the
// loader that was in place.
thread_local bool tCompilandoSchema = false;
xmlExternalEntityLoader gCarregadorAnterior = nullptr;

constexpr const char* kNamespaceXsd = "http://www.w3.org/2001/XMLSchema";

bool CifraoEscapado(const std::string& padrao) {
  std::size_t barras = 0;
  for (std::size_t i = padrao.size() - 1; i > 0 && padrao[i - 1] == '\\'; --i) ++barras;
  return barras % 2 == 1;
}

std::string PadraoSemAncoras(std::string padrao) {
  if (!padrao.empty() && padrao.front() == '^') padrao.erase(0, 1);
  if (!padrao.empty() && padrao.back() == '$' && !CifraoEscapado(padrao)) padrao.pop_back();
  return padrao;
}

void TirarAncorasDosPadroes(xmlNodePtr no) {
  for (xmlNodePtr n = no; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns && xmlStrEqual(n->ns->href, BAD_CAST kNamespaceXsd) && xmlStrEqual(n->name, BAD_CAST "pattern")) {
      if (xmlChar* valor = xmlGetNoNsProp(n, BAD_CAST "value")) {
        const std::string antes(reinterpret_cast<const char*>(valor));
        xmlFree(valor);
        const std::string depois = PadraoSemAncoras(antes);
        if (depois != antes) xmlSetProp(n, BAD_CAST "value", BAD_CAST depois.c_str());
      }
    }
    TirarAncorasDosPadroes(n->children);
  }
}

bool EhSchema(xmlDocPtr doc) {
  const xmlNode* raiz = xmlDocGetRootElement(doc);
  return raiz && raiz->ns && xmlStrEqual(raiz->ns->href, BAD_CAST kNamespaceXsd) &&
         xmlStrEqual(raiz->name, BAD_CAST "schema");
}

xmlParserInputPtr CarregarSchemaSemAncoras(const char* URL, const char* ID, xmlParserCtxtPtr ctxt) {
  if (!tCompilandoSchema || !URL || !ctxt) return gCarregadorAnterior(URL, ID, ctxt);
  // The file itself is read by the loader in place, without coming back here.
  tCompilandoSchema = false;
  xmlDocPtr doc = xmlReadFile(URL, nullptr, XML_PARSE_NOENT);
  tCompilandoSchema = true;
  if (!doc || !EhSchema(doc)) {
    xmlFreeDoc(doc);
    return gCarregadorAnterior(URL, ID, ctxt);
  }
  TirarAncorasDosPadroes(xmlDocGetRootElement(doc));
  xmlChar* texto = nullptr;
  int tamanho = 0;
  xmlDocDumpMemory(doc, &texto, &tamanho);
  xmlFreeDoc(doc);
  if (!texto) return gCarregadorAnterior(URL, ID, ctxt);
  // The buffer takes a copy of the text.
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(reinterpret_cast<const char*>(texto), tamanho, XML_CHAR_ENCODING_NONE);
  xmlFree(texto);
  if (!buffer) return gCarregadorAnterior(URL, ID, ctxt);
  xmlParserInputPtr entrada = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  if (!entrada) {
    xmlFreeParserInputBuffer(buffer);
    return gCarregadorAnterior(URL, ID, ctxt);
  }
  // The name the includes and imports of the file are resolved against.
  entrada->filename = reinterpret_cast<const char*>(xmlCanonicPath(BAD_CAST URL));
  return entrada;
}

void InstalarCarregadorSchemas() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    gCarregadorAnterior = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(CarregarSchemaSemAncoras);
  });
}

// The thread compiles a schema while this lives.
class TCompilacaoSchema {
public:
  TCompilacaoSchema() { tCompilandoSchema = true; }
  ~TCompilacaoSchema() { tCompilandoSchema = false; }
  TCompilacaoSchema(const TCompilacaoSchema&) = delete;
  TCompilacaoSchema& operator=(const TCompilacaoSchema&) = delete;
};

struct TLiberarParserCtxt {
  void operator()(xmlSchemaParserCtxtPtr c) const { xmlSchemaFreeParserCtxt(c); }
};

std::string Chave(const std::string& arquivo) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(arquivo, ec), ec);
  return ec || p.empty() ? arquivo : p.string();
}

}  // namespace

TSchemaCache::TSchemaCache() = default;
TSchemaCache::~TSchemaCache() = default;

TSchemaCache& TSchemaCache::Global() {
  static TSchemaCache cache;
  return cache;
}

std::shared_ptr<_xmlSchema> TSchemaCache::Obter(const std::string& ArqSchema, std::string& erro) {
  erro.clear();
  InicializarLibXml2Processo();
  InstalarCarregadorSchemas();

  // The path asked for before, still reaching the very file compiled, as it was.
  if (std::optional<TIdentidadeArquivo> agora = IdentidadeDe(ArqSchema)) {
    std::shared_ptr<TEntrada> atalho;
    {
      std::lock_guard<std::mutex> g(FLock);
      auto it = FAtalhos.find(ArqSchema);
      if (it != FAtalhos.end()) atalho = it->second;
    }
    if (atalho) {
      std::lock_guard<std::mutex> g(atalho->Lock);
      if (atalho->Schema && atalho->Identidade == agora) return atalho->Schema;
    }
  }

  const std::string chave = Chave(ArqSchema);
  std::shared_ptr<TEntrada> entrada;
  {
    std::lock_guard<std::mutex> g(FLock);
    auto& e = FEntradas[chave];
    if (!e) e = std::make_shared<TEntrada>();
    entrada = e;
  }

  const std::optional<TIdentidadeArquivo> identidade = IdentidadeDe(chave);
  std::shared_ptr<_xmlSchema> resultado;
  {
    std::lock_guard<std::mutex> g(entrada->Lock);
    if (entrada->Schema && identidade && entrada->Identidade == identidade) {
      resultado = entrada->Schema;
    } else {
      entrada->Schema.reset();

      TErroLibXml2 erroLib;
      std::unique_ptr<xmlSchemaParserCtxt, TLiberarParserCtxt> pctxt(xmlSchemaNewParserCtxt(chave.c_str()));
      if (!pctxt) {
        erro = TextoErroLibXml2("Error: não foi possivel criar um contexto de validação para o Schema", erroLib);
        return nullptr;
      }
      xmlSchemaSetParserStructuredErrors(pctxt.get(), AoErroSchema, &erroLib);
      // The files of the schema are read by parsers of libxml2's own, which report to this
      // thread's handler: taken for the compilation, so that a file that is not XML says why.
      xmlStructuredErrorFunc handlerAnterior = xmlStructuredError;
      void* contextoAnterior = xmlStructuredErrorContext;
      xmlSetStructuredErrorFunc(&erroLib, AoErroSchema);
      xmlSchemaPtr schema = nullptr;
      {
        TCompilacaoSchema compilando;
        schema = xmlSchemaParse(pctxt.get());
      }
      xmlSetStructuredErrorFunc(contextoAnterior, handlerAnterior);
      if (!schema) {
        if (erroLib.Vazio()) erroLib.Mensagem = "Falha ao ler " + ArqSchema;
        if (erroLib.Codigo == 0) erroLib.Codigo = XML_SCHEMAP_FAILED_PARSE;
        erro = TextoErroLibXml2("Erro: Schema inválido", erroLib);
        return nullptr;
      }
      entrada->Schema = std::shared_ptr<_xmlSchema>(schema, [](xmlSchemaPtr s) { xmlSchemaFree(s); });
      entrada->Identidade = identidade;
      resultado = entrada->Schema;
    }
  }
  // Outside the entry's lock: Quantidade takes the two locks the other way round.
  std::lock_guard<std::mutex> g(FLock);
  FAtalhos[ArqSchema] = entrada;
  return resultado;
}

void TSchemaCache::Limpar() {
  std::lock_guard<std::mutex> g(FLock);
  FEntradas.clear();
  FAtalhos.clear();
}

std::size_t TSchemaCache::Quantidade() const {
  std::lock_guard<std::mutex> g(FLock);
  std::size_t n = 0;
  for (const auto& [chave, e] : FEntradas) {
    std::lock_guard<std::mutex> ge(e->Lock);
    if (e->Schema) ++n;
  }
  return n;
}

}  // namespace tarvo
