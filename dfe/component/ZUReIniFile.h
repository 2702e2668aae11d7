#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvo {

// An INI text held in memory: sections of "key=value" lines. Section and key names match
// without regard to ASCII case and keep the spelling they were first written with; lines
// that begin with ";" are comments and are not kept. Names and values are trimmed. The
// object may be tied to a file: it is read at creation when the file exists and written back
// by UpdateFile. Values are bytes as they stand (the program's tables are UTF-8).
//
// A copy shares the content with its original until either is written to: the city table of
// thousands of sections is handed from the component to its settings and providers as a copy.
// For the same reason the lines of a table (a thousand lines or more) that are equal to those of
// one of the last tables read share that table's content instead of being read again.
class TZUReIniFile {
public:
  explicit TZUReIniFile(std::string AFileName = {});
  ~TZUReIniFile();
  TZUReIniFile(const TZUReIniFile&) = default;
  TZUReIniFile& operator=(const TZUReIniFile&) = default;

  const std::string& FileName() const { return FFileName; }

  // Replaces the whole content with the lines / the text (LF or CR LF line ends).
  void SetStrings(const std::vector<std::string>& ALines);
  // The same, from lines another holder shares: the lines of a table already read are known by
  // their object before their content is compared.
  void SetStrings(const std::shared_ptr<const std::vector<std::string>>& ALines);
  void SetText(std::string_view AText);
  // The content as INI lines: "[section]", then its "key=value" lines, a blank line between
  // sections.
  std::vector<std::string> GetStrings() const;
  std::string Text() const;  // the same lines, each ended by CR LF
  void Clear();

  bool SectionExists(std::string_view ASection) const;
  bool ValueExists(std::string_view ASection, std::string_view AKey) const;
  std::vector<std::string> ReadSections() const;
  // The key names of a section, in order; empty for a missing section.
  std::vector<std::string> ReadSection(std::string_view ASection) const;

  std::string ReadString(std::string_view ASection, std::string_view AKey,
                         std::string_view ADefault = {}) const;
  // A value that is no decimal integer gives the default.
  std::int64_t ReadInt64(std::string_view ASection, std::string_view AKey, std::int64_t ADefault) const;
  int ReadInteger(std::string_view ASection, std::string_view AKey, int ADefault) const;
  // Read as an integer: non-zero is true; a value that is no integer gives the default.
  bool ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const;

  void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);
  void WriteInteger(std::string_view ASection, std::string_view AKey, std::int64_t AValue);
  void WriteBool(std::string_view ASection, std::string_view AKey, bool AValue);  // 1 or 0

  void EraseSection(std::string_view ASection);
  void DeleteKey(std::string_view ASection, std::string_view AKey);

  // Writes the content to FileName (replacing it); raises EZUReException when it cannot.
  void UpdateFile() const;

  // A stamp that every change of the content renews, unique among all the objects' changes (a
  // copy takes its source's): a reader holding a copy knows whether the source or its copy has
  // changed since it copied, without comparing them.
  std::uint64_t Geracao() const { return FGeracao; }

private:
  struct TChave {
    std::string Nome;
    std::string Valor;
  };
  struct TSecao {
    std::string Nome;
    std::vector<TChave> Chaves;
  };
  struct TConteudo {
    std::vector<TSecao> Secoes;
    // The position of each section in Secoes by its name in ASCII lower case: the program's
    // tables hold thousands of sections, and a provider's set-up reads the city table anew.
    std::unordered_map<std::string, std::size_t> Indice;

    const TSecao* AcharSecao(std::string_view nome) const;
    TSecao& SecaoParaEscrever(std::string_view nome);
    void ReindexarSecoes();
  };

  struct TTabelasLidas;

  static const std::shared_ptr<TConteudo>& Vazio();
  static TTabelasLidas& TabelasLidas();
  void LerLinhas(const std::vector<std::string_view>& ALinhas,
                 const std::shared_ptr<const std::vector<std::string>>& ACompartilhadas = nullptr);
  static std::shared_ptr<TConteudo> Ler(const std::vector<std::string_view>& ALinhas);
  const TSecao* AcharSecao(std::string_view nome) const { return FConteudo->AcharSecao(nome); }
  // The content for a change: its own copy first, while another object shares it.
  TConteudo& ParaEscrever();

  std::string FFileName;
  std::shared_ptr<TConteudo> FConteudo;
  std::uint64_t FGeracao = 0;
  void Mudou();
};

}  // namespace tarvo
