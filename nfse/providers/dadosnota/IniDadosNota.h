#pragma once

// The INI forms of a note of Bauhaus and of Aspec, which differ from the framework's form and
// from each other: sections and keys by kind (RPS or NFS-e), codes by the provider's own
// conversions, amounts with "." (read with "." or ","), dates as "dd/mm/yyyy hh:nn:ss" (read
// also in ISO 8601), a line break inside a text as the provider's line-break marker. Both
// directions read one table of keys per form, so what one writes the other reads back.

#include <string>

namespace tarvo::nfse {

class TNFSe;
class TZUReNFSeXProvider;

enum class TFormaIniDadosNota { Bauhaus, Aspec };

std::string GerarIniDadosNota(TFormaIniDadosNota AForma, const TNFSe& ANFSe, TZUReNFSeXProvider& AProvedor);
// The note from the INI text, or from the file it names ("Arquivo: <nome> não encontrado.",
// "String INI informada não é válida."); the kind read goes into the note's tpXML.
void LerIniDadosNota(TFormaIniDadosNota AForma, const std::string& AIni, TNFSe& ANFSe, TZUReNFSeXProvider& AProvedor);

}  // namespace tarvo::nfse
