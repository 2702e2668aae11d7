/*
 * Writes files and folders meant for their owner alone, and has small helpers to read a file and
 * its modification time. Writing prepares the folder first, then hands the content to the durable
 * writer; a failed mkdir or write comes out as EZUReDFeException.
 */
#include "dfe/ssl/ArquivoPrivado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

namespace fs = std::filesystem;

void CriarPastaPrivada(const std::string& pasta) {
  if (pasta.empty()) return;
  std::error_code ec;
  if (fs::is_directory(pasta, ec)) return;
  fs::path p(pasta);
  // Parents go first, since mkdir makes one level only: with just "a" there, "a/b/c" makes "a/b"
  // and then itself.
  if (p.has_parent_path() && !fs::exists(p.parent_path(), ec)) CriarPastaPrivada(p.parent_path().string());
  // EEXIST is accepted because the folder may appear between the check and this call.
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
    throw EZUReDFeException("Não foi possível criar a pasta " + pasta + ": " + std::strerror(errno));
}

void GravarArquivoPrivado(const std::string& caminho, const std::string& conteudo) {
  fs::path p(caminho);
  if (p.has_parent_path()) CriarPastaPrivada(p.parent_path().string());
  try {
    GravarArquivoDuravel(caminho, conteudo, TPermissaoArquivo::Privada);
  } catch (const EGravacaoArquivo& e) {
    throw EZUReDFeException(e.what());
  }
}

TDateTime DataModificacaoArquivo(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return 0;
  return UnixToDateTimeLocal(static_cast<std::int64_t>(st.st_mtime));
}

bool LerArquivo(const std::string& caminho, std::string& conteudo) {
  std::ifstream f(caminho, std::ios::binary);
  // A file that does not open leaves conteudo as it was.
  if (!f) return false;
  conteudo.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return !f.bad();
}

}  // namespace tarvo
