#pragma once

#include <cstdint>
#include <optional>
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

class TRowSet;

// A batch number as the send services hold it: only a positive number names a LOTE row.
std::optional<std::int64_t> NumeroLote(const std::string& lote);

// A row the handlers created has no date yet: it gets the current one, by which the batch is
// judged later.
void DatarLote(TRowSet& lote);

}  // namespace tarvo
