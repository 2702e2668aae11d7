#include "dfe/ssl/SchemaCache.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <system_error>

#include "dfe/base/StrUtils.h"
#include "dfe/ssl/LibXml2Util.h"

namespace tarvo {

namespace fs = std::filesystem;

struct TSchemaCache::TEntrada {
  std::mutex Lock;  // one compilation at a time per file
  std::shared_ptr<_xmlSchema> Schema;
  fs::file_time_type Modificado{};
  std::uintmax_t Tamanho = 0;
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
  const std::string chave = Chave(ArqSchema);
  std::shared_ptr<TEntrada> entrada;
  {
    std::lock_guard<std::mutex> g(FLock);
    auto& e = FEntradas[chave];
    if (!e) e = std::make_shared<TEntrada>();
    entrada = e;
  }

  std::error_code ec;
  fs::file_time_type modificado = fs::last_write_time(chave, ec);
  if (ec) modificado = {};
  std::uintmax_t tamanho = fs::file_size(chave, ec);
  if (ec) tamanho = 0;

  std::lock_guard<std::mutex> g(entrada->Lock);
  if (entrada->Schema && entrada->Modificado == modificado && entrada->Tamanho == tamanho)
    return entrada->Schema;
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
  xmlSchemaPtr schema = xmlSchemaParse(pctxt.get());
  xmlSetStructuredErrorFunc(contextoAnterior, handlerAnterior);
  if (!schema) {
    if (erroLib.Vazio()) erroLib.Mensagem = "Falha ao ler " + ArqSchema;
    if (erroLib.Codigo == 0) erroLib.Codigo = XML_SCHEMAP_FAILED_PARSE;
    erro = TextoErroLibXml2("Erro: Schema inválido", erroLib);
    return nullptr;
  }
  entrada->Schema = std::shared_ptr<_xmlSchema>(schema, [](xmlSchemaPtr s) { xmlSchemaFree(s); });
  entrada->Modificado = modificado;
  entrada->Tamanho = tamanho;
  return entrada->Schema;
}

void TSchemaCache::Limpar() {
  std::lock_guard<std::mutex> g(FLock);
  FEntradas.clear();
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
