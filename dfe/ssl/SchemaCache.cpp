#include "dfe/ssl/SchemaCache.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "dfe/base/StrUtils.h"
#include "dfe/ssl/LibXml2Util.h"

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
      xmlSchemaPtr schema = xmlSchemaParse(pctxt.get());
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
