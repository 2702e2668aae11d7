#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// Packing and unpacking over zlib. Bytes travel in std::string.

// The default bound of what one unpacking may produce.
inline constexpr std::size_t kLimiteDescompactarPadrao = 256u * 1024u * 1024u;

// A bound set in megabytes, in bytes.
constexpr std::size_t Megabytes(int mb) { return static_cast<std::size_t>(mb < 0 ? 0 : mb) * 1024u * 1024u; }

// Unpacks by the form of the data: a gzip stream (1F 8B 08), a zlib stream (78 01/5E/9C/DA),
// the first entry of a ZIP archive (stored or deflated), or else raw deflate. zlib reads the
// gzip and zlib headers and checks their trailers (CRC-32 and length, Adler-32); a ZIP entry is
// checked against the CRC-32 and length its archive records. Damaged or cut data, or output
// beyond limite bytes (a guard against decompression bombs), raises EZUReException.
std::string DescompactarDados(std::string_view dados, std::size_t limite = kLimiteDescompactarPadrao);

// The documents of one answer unpacked under three bounds: each one's, the whole answer's (many
// documents each under the first must not tie up the cycle either) and, when the answer's size
// is given, a ratio to it: an answer of ATamanhoResposta bytes unpacks to no more than ARazao
// times as much (at least kPisoRazaoDescompactar), so that a small answer packed to a great
// size is refused after a few megabytes rather than after the totals. Past a bound Descompactar
// raises EZUReException naming it, before the next block is kept.
inline constexpr std::size_t kPisoRazaoDescompactar = 1024u * 1024u;
class TDescompactador {
public:
  TDescompactador(std::size_t APorEntrada, std::size_t ATotal, std::size_t ATamanhoResposta = 0, unsigned ARazao = 0);
  std::string Descompactar(std::string_view dados);

private:
  std::size_t FPorEntrada;
  std::size_t FRestante;
  std::string FMotivoTotal;  // what the bound of the answer is, for the error
};

// Inflates one raw deflate stream.
std::string InflarDeflate(std::string_view dados, std::size_t limite = kLimiteDescompactarPadrao);

// gzip (RFC 1952) and zlib (RFC 1950) streams at the default level.
std::string CompactarGZip(std::string_view dados);
std::string CompactarZLib(std::string_view dados);
// A raw deflate stream.
std::string CompactarDeflate(std::string_view dados);

}  // namespace tarvo
