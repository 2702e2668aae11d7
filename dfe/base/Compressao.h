#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// Packing and unpacking over zlib. Bytes travel in std::string.

// The default bound of what one unpacking may produce.
inline constexpr std::size_t kLimiteDescompactarPadrao = 256u * 1024u * 1024u;

// Unpacks by the form of the data: a gzip stream (1F 8B 08; the optional header fields are
// skipped), a zlib stream (78 01/5E/9C/DA), the first entry of a ZIP archive (stored or
// deflated), or else raw deflate. Trailer checks are not enforced, as the authorities' packers
// do not always write them. Damaged data, or output beyond limite bytes (a guard against
// decompression bombs), raises EZUReException.
std::string DescompactarDados(std::string_view dados, std::size_t limite = kLimiteDescompactarPadrao);

// Inflates one raw deflate stream.
std::string InflarDeflate(std::string_view dados, std::size_t limite = kLimiteDescompactarPadrao);

// gzip (RFC 1952) and zlib (RFC 1950) streams at the default level.
std::string CompactarGZip(std::string_view dados);
std::string CompactarZLib(std::string_view dados);
// A raw deflate stream.
std::string CompactarDeflate(std::string_view dados);

}  // namespace tarvo
