/*
 * Gives the tests their folder paths, whole-file reads and writes, temporary folders and a lock
 * shared between processes. Two classes tie a resource to an object's lifetime: TTravaArquivo an
 * open, locked descriptor, TTempFolder a folder from MakeTempDir. Detected failures are raised as
 * std::runtime_error, while ReadFile turns a file it cannot open into an empty text.
 */
#include "support/TestFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarvo::teste {

namespace fs = std::filesystem;

std::string SharedDir() { return TARVO_SHARED_DIR; }
std::string SourceDir() { return TARVO_SOURCE_DIR; }
std::string BinaryDir() { return TARVO_BINARY_DIR; }

std::string SharedPath(std::string_view relativo) { return SharedDir() + "/" + std::string(relativo); }

std::string ReadTestFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteTestFile(const std::string& path, std::string_view data) {
  std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream, flushing its buffer, before the rename puts the file
    // under its final name.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + tmp);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!f) throw std::runtime_error("cannot write " + tmp);
  }
  fs::rename(tmp, path);
}

std::string MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp " + templ + ": " + std::strerror(errno));
  return buf.data();
}

TTravaArquivo::TTravaArquivo(const std::string& caminho)
    : FDescritor(::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  // LOCK_EX blocks until the other holder lets go.
  if (FDescritor < 0 || ::flock(FDescritor, LOCK_EX) != 0) {
    // The text is taken before close, which may change errno.
    const std::string erro = std::strerror(errno);
    if (FDescritor >= 0) ::close(FDescritor);
    throw std::runtime_error("cannot lock " + caminho + ": " + erro);
  }
}

// Closing the descriptor releases the flock; the lock file itself stays on disk.
TTravaArquivo::~TTravaArquivo() { ::close(FDescritor); }

TTempFolder::TTempFolder() : FPath(MakeTempDir("tarvo-test-")) {}

TTempFolder::~TTempFolder() {
  if (std::getenv("TARVO_TEST_KEEP") == nullptr) {
    // The error_code overload reports failures without throwing, as a destructor must not.
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
}

std::string TTempFolder::Write(std::string_view file, std::string_view bytes) const {
  const std::string caminho = Path(file);
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + caminho);
  return caminho;
}

}  // namespace tarvo::teste
