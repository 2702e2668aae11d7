#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tarvo {

// A Windows INI file: "[section]" lines and "key=value" lines, names compared without regard
// to case, comments after ";" at the start of a line. Read whole when created (a missing file
// reads as empty; text that is not UTF-8 is read as Windows-1252) and written whole by
// UpdateFile, through a temporary file renamed over the old one, so that a failed write
// leaves the old file intact.
class TIniFile {
public:
  explicit TIniFile(std::string arquivo);
  ~TIniFile();

  const std::string& FileName() const { return FArquivo; }
  // False when the file did not exist (or could not be read) at creation.
  bool Existia() const { return FExistia; }

  bool ValueExists(const std::string& secao, const std::string& chave) const;
  bool SectionExists(const std::string& secao) const;

  // A key that is absent gives the default; one that is present gives its value, even empty.
  std::string ReadString(const std::string& secao, const std::string& chave, const std::string& padrao) const;
  // A value that is not a decimal integer gives the default.
  int ReadInteger(const std::string& secao, const std::string& chave, int padrao) const;
  // "0" is false; any other integer is true; a value that is not a number gives the default.
  bool ReadBool(const std::string& secao, const std::string& chave, bool padrao) const;

  void WriteString(const std::string& secao, const std::string& chave, const std::string& valor);
  void WriteInteger(const std::string& secao, const std::string& chave, int valor);
  void WriteBool(const std::string& secao, const std::string& chave, bool valor);
  void DeleteKey(const std::string& secao, const std::string& chave);

  // Raises EZUReException with the system's reason when the file cannot be written.
  void UpdateFile() const;

private:
  struct TSecao;
  const TSecao* AcharSecao(const std::string& secao) const;
  TSecao& SecaoParaEscrita(const std::string& secao);

  std::string FArquivo;
  bool FExistia = false;
  std::vector<std::unique_ptr<TSecao>> FSecoes;
};

}  // namespace tarvo
