#pragma once

// Files of the tests, for every test folder: the shared material's paths, whole files read and
// written, private temporary folders; and the message a call raised.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace tarvo::teste {

// The message of what the call raised; empty when it raised nothing.
inline std::string ErroDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The folders the tests read and write: the shared material (schemas, fixtures, reference
// tables), the source tree and the build tree. Only the test support's own object holds them,
// so that every other object of the tests is the same in any clone and its compilation can be
// reused from the compiler cache.
std::string SharedDir();
std::string SourceDir();
std::string BinaryDir();

// A path under the shared material: SharedDir() + "/" + relativo.
std::string SharedPath(std::string_view relativo);

// The whole file; ReadTestFile throws when it cannot be read, ReadFile gives an empty text
// (for a test that checks a file was not written).
std::string ReadTestFile(const std::string& path);
std::string ReadFile(const std::string& path);
// Written beside and renamed into place; throws on failure.
void WriteTestFile(const std::string& path, std::string_view data);

// A new private folder (mode 0700) under TMPDIR, named prefix + six random characters, that
// the caller removes.
std::string MakeTempDir(const char* prefix);

// An exclusive lock on a file (made when missing), held for the object's lifetime: test programs
// that run side by side make a file they share once, while the others wait for it.
class TTravaArquivo {
public:
  explicit TTravaArquivo(const std::string& caminho);
  ~TTravaArquivo();
  TTravaArquivo(const TTravaArquivo&) = delete;
  TTravaArquivo& operator=(const TTravaArquivo&) = delete;

private:
  int FDescritor = -1;
};

// A private temporary folder removed with the object (kept when TARVO_TEST_KEEP is set).
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }
  std::string Path(std::string_view file) const { return FPath + "/" + std::string(file); }
  // Writes the file in the folder and returns its path.
  std::string Write(std::string_view file, std::string_view bytes) const;

private:
  std::string FPath;
};

}  // namespace tarvo::teste
