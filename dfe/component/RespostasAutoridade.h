#pragma once

// A table of an authority's answers: the text of each status code by the date it was worded, as
// the program's tables under resources/ carry them (written by the scripts from the public lists
// and the notes). Section [Respostas] holds the manual's codes, one key per cStat; a section
// [Respostas aaaa-mm-dd] the codes a technical note created or reworded, from its production
// date.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"

namespace tarvo {

class TRespostasAutoridade {
public:
  static TRespostasAutoridade Ler(std::string_view Texto);
  // The table of that name (without ".ini") beside the program, else the embedded one, read once.
  // A file beside the program that cannot be read raises EZUReDFeException.
  static const TRespostasAutoridade& DoPrograma(const std::string& Nome);

  // The text of the code as worded on that civil date: the latest wording not after it, or the
  // first one for a date before the code existed; empty when the code is unknown.
  std::string Texto(int cStat, TDateTime Data) const;
  // "code-text" of the date with the detail right after it, its own blank first ("1073-Rejeição:
  // ... [chCTe: ...]"); the detail alone after the code when the table has no text for it.
  std::string Rejeicao(int cStat, TDateTime Data, const std::string& Detalhe = {}) const;
  bool Contem(int cStat) const { return FTextos.count(cStat) > 0; }

private:
  // By code, the wordings in date order (0 for the manual's).
  std::map<int, std::vector<std::pair<TDateTime, std::string>>> FTextos;
};

}  // namespace tarvo
