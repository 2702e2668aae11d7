#pragma once

// The situation query of one document by its access key, the same request in every family:
// consSit<tag> in the family's namespace with the layout version, the environment,
// "CONSULTAR" and ch<tag>. The answers differ by family and are read there.

#include <string>
#include <string_view>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// ATagDFe: "NFe", "CTe"; ANameSpace: the namespace's URI.
std::string GerarConsSitDFe(std::string_view ATagDFe, std::string_view ANameSpace, const std::string& AVersao,
                            TZUReTipoAmbiente ATpAmb, const std::string& AChave);

// The request's file: the key's letters and digits, upper case (the issuer's CNPJ may bring
// letters into it), + "-ped-sit.xml".
std::string NomeArquivoConsSitDFe(const std::string& AChave);

}  // namespace tarvo
