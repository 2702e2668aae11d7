#pragma once

#include <string>
#include <vector>

namespace tarvo {

// The access keys of the notes a stored batch request (enviNFe) carries, in its order; only
// texts of 44 letters and digits count.
std::vector<std::string> ChavesDoLote(const std::string& envLote);

// The protocol number an authority writes into the reason of a 563 answer ("... nProt:<n>]"):
// the text after "nProt:" up to the first "]" within the next 30 characters; empty without one.
std::string ProtocoloDoMotivo(const std::string& motivo);

// The answer of a synchronous send read like a processed-batch answer: every "retEnviNFe"
// (any case) becomes "retConsReciNFe".
std::string ComoRetornoDeLote(const std::string& retEnviNFe);

}  // namespace tarvo
