#pragma once

// ZIP archives of one entry built for tests, as the authorities' packers write them.

#include <zlib.h>

#include <cstdint>
#include <string>

#include "dfe/base/Compressao.h"

namespace tarvo::teste {

inline std::uint32_t Crc32DoTexto(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Deflated (method 8) or stored (0), with the CRC and sizes in the local header, or after the
// data in a descriptor (flag bit 3). The recorded CRC and size may be set wrong on purpose.
struct TEntradaZip {
  std::uint32_t Metodo = 8;
  bool Descritor = false;
  std::uint32_t CrcGravado = 0;
  std::uint32_t TamanhoGravado = 0;
};

inline std::string Zip(const std::string& conteudo, const TEntradaZip& e) {
  auto u16 = [](std::uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto u32 = [&](std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const std::string dados = e.Metodo == 8 ? CompactarDeflate(conteudo) : conteudo;
  const std::string nome = "doc.xml";
  const auto compactado = static_cast<std::uint32_t>(dados.size());
  std::string r = std::string("PK\x03\x04", 4) + u16(20) + u16(e.Descritor ? 8 : 0) + u16(e.Metodo) + u16(0) + u16(0);
  r += e.Descritor ? u32(0) + u32(0) + u32(0) : u32(e.CrcGravado) + u32(compactado) + u32(e.TamanhoGravado);
  r += u16(static_cast<std::uint32_t>(nome.size())) + u16(0) + nome + dados;
  if (e.Descritor) r += std::string("PK\x07\x08", 4) + u32(e.CrcGravado) + u32(compactado) + u32(e.TamanhoGravado);
  return r + std::string("PK\x01\x02", 4);  // the central directory follows; it is not read
}

// A sound archive of the text.
inline std::string Zip(const std::string& conteudo, std::uint32_t metodo = 8, bool descritor = false) {
  return Zip(conteudo, {metodo, descritor, Crc32DoTexto(conteudo), static_cast<std::uint32_t>(conteudo.size())});
}

}  // namespace tarvo::teste
