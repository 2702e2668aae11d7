#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarvo::teste {

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string SharedPath(const std::string& rel) { return std::string(TARVO_SHARED_DIR) + "/" + rel; }

// A private folder for one test, removed with it.
class TempDir {
public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-xml-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    FPath = p ? p : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream f(File(name), std::ios::binary);
    f << bytes;
    return File(name);
  }

private:
  std::string FPath;
};

// xmllint's verdict on a text: 0 when well-formed (and valid, with a schema).
inline int Xmllint(const std::string& xml, const std::string& schema = "") {
  TempDir dir;
  std::string file = dir.Write("doc.xml", xml);
  std::string cmd = "xmllint --noout --nonet ";
  if (!schema.empty()) cmd += "--schema '" + schema + "' ";
  cmd += "'" + file + "' >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

}  // namespace tarvo::teste
