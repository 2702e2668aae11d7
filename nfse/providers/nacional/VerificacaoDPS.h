#pragma once

// The program's own check of a DPS against a release of the consolidated reform layout (the
// calendar's ReleaseDPS), for the dates whose official package cannot be had and beside the
// package once it can: the places and orders of the fields the layout's tables give, and the
// national system's rules by their codes. Nothing here replaces the schema validation where a
// package exists; it refuses before sending what the national system would refuse.

#include <string>
#include <vector>

namespace tarvo {
struct TLinhaCalendario;
}

namespace tarvo::nfse {

struct TFalhaDPS {
  std::string Codigo;  // the national system's code ("E0390"), or its annex's rule ("RN313") where the code is unpublished
  std::string Descricao;
};

// The faults of the signed or unsigned DPS text by the row of its own date. A text that does not
// parse is one fault E1235.
std::vector<TFalhaDPS> VerificarDPS(const std::string& Xml, const TLinhaCalendario& Linha);

// Whether the national service code (cTribNac, six digits: item, subitem, detail) belongs to
// the operations whose IBS/CBS obligation starts later (subitems 1.03, 1.05, 1.09 and 16.01).
bool SubitemDeObrigacaoPosterior(const std::string& cTribNac);

}  // namespace tarvo::nfse
