#include "dfe/ssl/ArquivoPrivado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

namespace fs = std::filesystem;

void CriarPastaPrivada(const std::string& pasta) {
  if (pasta.empty()) return;
  std::error_code ec;
  if (fs::is_directory(pasta, ec)) return;
  fs::path p(pasta);
  if (p.has_parent_path() && !fs::exists(p.parent_path(), ec)) CriarPastaPrivada(p.parent_path().string());
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
    throw EZUReDFeException("Não foi possível criar a pasta " + pasta + ": " + std::strerror(errno));
}

void GravarArquivoPrivado(const std::string& caminho, const std::string& conteudo) {
  fs::path p(caminho);
  if (p.has_parent_path()) CriarPastaPrivada(p.parent_path().string());
  std::string modelo = caminho + ".tmpXXXXXX";
  int fd = ::mkstemp(modelo.data());
  if (fd < 0)
    throw EZUReDFeException("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  bool ok = true;
  std::size_t escritos = 0;
  while (ok && escritos < conteudo.size()) {
    ssize_t n = ::write(fd, conteudo.data() + escritos, conteudo.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else escritos += static_cast<std::size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  int erro = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    erro = errno;
  }
  if (ok && ::rename(modelo.c_str(), caminho.c_str()) != 0) {
    ok = false;
    erro = errno;
  }
  if (!ok) {
    ::unlink(modelo.c_str());
    throw EZUReDFeException("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(erro));
  }
}

TDateTime DataModificacaoArquivo(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return 0;
  return UnixToDateTimeLocal(static_cast<std::int64_t>(st.st_mtime));
}

bool LerArquivo(const std::string& caminho, std::string& conteudo) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return false;
  conteudo.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return !f.bad();
}

}  // namespace tarvo
