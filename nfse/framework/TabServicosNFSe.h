#pragma once

// The descriptions of the service-list codes that NFS-e layouts carry without text: the
// subitems of the LC 116/2003 list (four digits, "0101") and the codes of the national standard
// (six digits, "010101"). A reader fills a note's service description from here. The table is
// the embedded "TabServicos", replaced whole by the file ConfigGeral.IniTabServicos when that
// exists and is not empty; with ConfigGeral.TabServicosExt the plain-text file "TabServicos.txt"
// beside the program answers instead. A code nothing holds gives an empty description.

#include <string>
#include <string_view>
#include <vector>

#include "dfe/component/ZUReIniFile.h"

namespace tarvo::nfse {

class TConfigGeral;

class TTabServicosNFSe {
public:
  // The settings stay the caller's (the installed provider's general group).
  explicit TTabServicosNFSe(const TConfigGeral& AConfigGeral);
  ~TTabServicosNFSe();

  // ParamsTab := the lines of the outside copy, else of the embedded table.
  void CarregarTabServicos();
  // Makes sure the parsed table exists; with ApenasSeNaoCarregado, nothing once it does.
  void CarregarIniServicos(bool ApenasSeNaoCarregado);
  // The description of the code (only its digits count); empty when nothing holds it.
  std::string ItemListaServicoDescricao(std::string_view ACodigo);

  const std::vector<std::string>& ParamsTab() const { return FParamsTab; }
  void SetParamsTab(std::vector<std::string> v) {
    FParamsTab = std::move(v);
    FIniCarregado = false;
  }

private:
  const TConfigGeral& FConfigGeral;
  std::vector<std::string> FParamsTab;
  TZUReIniFile FIniServicos;
  bool FIniCarregado = false;  // parsed from the current ParamsTab
};

// The description of the code in "TabServicos.txt" beside the program (or in the file given):
// the first line holding the code as a whole number (no digit right before or after it), without
// that occurrence and trimmed. Empty when the file is missing, the code is empty or no line
// holds it. The file is read on every call, by its byte-order mark, else as UTF-8 when valid,
// else as Windows-1252.
std::string ObterDescricaoServicoTxt(std::string_view ACodigo);
std::string ObterDescricaoServicoTxt(std::string_view ACodigo, const std::string& AArquivo);

}  // namespace tarvo::nfse
