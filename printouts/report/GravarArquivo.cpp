#include "printouts/report/GravarArquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

void GravarArquivoSubstituindo(const std::string& caminho, const std::string& bytes) {
  namespace fs = std::filesystem;
  auto falha = [&](const std::string& passo, int erro) {
    return ERelatorio("Não foi possível gravar \"" + caminho + "\" (" + passo + "): " + std::strerror(erro));
  };
  std::string modelo = caminho + ".XXXXXX";
  int fd = mkstemp(modelo.data());
  if (fd < 0) throw falha("criar o arquivo temporário", errno);
  auto abandonar = [&](const std::string& passo) {
    int erro = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(modelo.c_str());
    throw falha(passo, erro);
  };
  const char* p = bytes.data();
  std::size_t resta = bytes.size();
  while (resta > 0) {
    ssize_t n = ::write(fd, p, resta);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandonar("escrever");
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
  // mkstemp creates the file for its owner only; a PDF is an ordinary document.
  if (::fchmod(fd, 0644) != 0) abandonar("ajustar as permissões");
  if (::fsync(fd) != 0) abandonar("descarregar no disco");
  int r = ::close(fd);
  fd = -1;
  if (r != 0) abandonar("fechar");
  if (::rename(modelo.c_str(), caminho.c_str()) != 0) abandonar("renomear para o nome final");
  std::string pasta = fs::path(caminho).parent_path().string();
  int dir = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace tarvo::printouts
