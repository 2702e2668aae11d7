#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

struct _xmlSchema;

namespace tarvo {

// The compiled XSD schemas of the process, one per file, parsed on first use and kept.
// Compiling the NF-e schema costs far more than validating a note against it. A compiled
// schema is only read by validation, so threads share it; each validation makes its own
// validation context. A file whose modification time or size changed is compiled again;
// threads still validating with the old one keep it until they finish. A path asked for
// before is answered from the file it reaches (device, inode, size and times), without
// resolving it again; a path that reaches another file or a changed one takes the full way.
// Patterns written "^…$" (XSD patterns are anchored already) are compiled without the "^"
// and the "$"; the files are not changed.
class TSchemaCache {
public:
  TSchemaCache();
  ~TSchemaCache();
  TSchemaCache(const TSchemaCache&) = delete;
  TSchemaCache& operator=(const TSchemaCache&) = delete;

  // The cache of the process.
  static TSchemaCache& Global();

  // The compiled schema of the file; null with erro holding the reason ("Error: não foi
  // possivel criar um contexto de validação para o Schema" or "Erro: Schema inválido",
  // followed by libxml2's error). A failure is not kept: the next call tries again.
  std::shared_ptr<_xmlSchema> Obter(const std::string& ArqSchema, std::string& erro);

  // Forgets every schema (those in use live until their validations end).
  void Limpar();
  std::size_t Quantidade() const;

private:
  struct TEntrada;
  mutable std::mutex FLock;
  std::unordered_map<std::string, std::shared_ptr<TEntrada>> FEntradas;  // by resolved path
  std::unordered_map<std::string, std::shared_ptr<TEntrada>> FAtalhos;   // by the path as asked
};

}  // namespace tarvo
