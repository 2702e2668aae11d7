#pragma once

// Country codes: the NFS-e model holds a country as the central bank's (BACEN) country code
// (1058 for Brazil); layouts that carry ISO 3166-1 codes convert at their edge. One row per
// ISO 3166-1 entry, constant data of the program; no column holds a value twice.

#include <string>
#include <string_view>

namespace tarvo::nfse {

// The ISO 3166-1 alpha-2 code ("BR" for 1058); "ZZ" for a code without a row.
std::string CodPaisToSiglaISO(int codPais);
// The BACEN code of the alpha-2 code, compared exactly (no trimming, capitals only); 0 for none.
int SiglaISOToCodPais(std::string_view sigla);
// The ISO 3166-1 numeric code (76 for 1058); 0 for a code without a row.
int CodPaisToCodISO(int codPais);
// The BACEN code of the ISO 3166-1 numeric code; 0 for none.
int CodISOToCodPais(int codISO);

}  // namespace tarvo::nfse
