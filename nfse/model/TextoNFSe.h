#pragma once

// Text helpers that the NFS-e component and the providers share.

#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"

namespace tarvo::nfse {

// The long identifier of an NFS-e that names its files when the archive setting NomeLongoNFSe is
// on: the state code in 2 digits, the emission date as "YYMM", the CNPJ/CPF text as given, the
// model in 2 digits and the number left-padded with zeros to 15 digits. A number of more digits
// keeps all of them, so two notes never share a name.
std::string GerarNomeNFSe(int codigoUF, std::string_view cnpjCpf, int modelo, TDateTime dataEmissao,
                          std::int64_t numero);

// Cuts one element out of an XML text by plain text search, without parsing: with manterTags
// the element from its "<" to the ">" of its closing tag, else its content. The name is given
// without prefix; with tentarPrefixo, an element not found that way is looked for once more
// with the namespace prefix found before ":" + name in the text (letter case ignored in that
// search). The empty text when nothing is found; never raises.
//
// The first search takes the first "<" + name, so a longer element name that begins with the
// name matches too: callers pass names that begin no other element name of their texts.
std::string ObterConteudoTag(std::string_view xml, std::string_view tag, bool manterTags,
                             bool tentarPrefixo);

}  // namespace tarvo::nfse
