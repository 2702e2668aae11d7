#pragma once

// Lookups in the city and provider table (one section per IBGE code) that writers and readers
// share.

#include <string>

namespace tarvo {
class TZUReIniFile;
}

namespace tarvo::nfse {

// The city's name (key "Nome") of the IBGE code, and its state (key "UF") in AUF; both empty
// without a table or when the table does not know the code.
std::string ObterNomeMunicipioUF(const TZUReIniFile* ATabela, int ACodigoMunicipio, std::string& AUF);

}  // namespace tarvo::nfse
