#pragma once

// The INI form of a note, which the writers export (GerarIni) and the readers import (LerIni):
// one section per group ("IdentificacaoRps", "RpsSubstituido", "Prestador", "Tomador",
// "Intermediario", "ConstrucaoCivil", "Servico", "Valores", "NFSe") and one per service item
// ("Item001", "Item002", …). Enumerations are written by their member names ("trRPS"), so the
// form does not depend on any provider's codes; numbers with "." and up to 15 significant
// digits; date-times as "yyyy-mm-ddThh:nn:ss"; a line break inside a text as "\n" (and a
// backslash as "\\"). Both directions read one table of fields, so they cannot drift apart.

#include <string>

namespace tarvo::nfse {

class TNFSe;

std::string GerarIniNFSe(const TNFSe& ANFSe);
// Fills the note from the text: keys it lacks leave their fields as they are; items are
// appended. Raises EZUReException for an enumeration name that is no member of its type.
void LerIniNFSe(const std::string& AIni, TNFSe& ANFSe);

}  // namespace tarvo::nfse
