#pragma once

// What the national NFS-e layout names its own way: its namespace and its table of municipal
// special regimes (regEspTrib), which numbers the regimes apart from the ABRASF codes of the
// provider base. The national provider answers its regime conversions from this table, so
// that its writer and reader speak the national codes.

#include <string>
#include <string_view>

#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

inline constexpr const char* kNamespaceNFSeNacional = "http://www.sped.fazenda.gov.br/nfse";

// "0" … "6"; the empty text for a regime the national layout does not know.
std::string RegimeEspecialTributacaoNacionalToStr(TnfseRegimeEspecialTributacao t);
// The regime of the code, letter case aside; any other text gives ok false and retNenhum.
TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacaoNacional(bool& ok, std::string_view s);
// "1 - Cooperativa" and so on; the empty text outside the table.
std::string RegimeEspecialTributacaoNacionalDescricao(TnfseRegimeEspecialTributacao t);

}  // namespace tarvo::nfse
