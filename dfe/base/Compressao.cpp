#include "dfe/base/Compressao.h"

#include <zlib.h>

#include <cstdint>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

// windowBits: -15 raw deflate.
std::string Inflar(std::string_view dados, int windowBits, std::size_t limite) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) throw EZUReException("Erro ao iniciar a descompactação");
  std::string saida;
  char buffer[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof(buffer);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      std::string msg = z.msg ? z.msg : "dados corrompidos";
      inflateEnd(&z);
      throw EZUReException("Erro ao descompactar: " + msg);
    }
    std::size_t produzidos = sizeof(buffer) - z.avail_out;
    saida.append(buffer, produzidos);
    if (saida.size() > limite) {
      inflateEnd(&z);
      throw EZUReException("Erro ao descompactar: conteúdo maior que o limite");
    }
    if (rc == Z_BUF_ERROR || (produzidos == 0 && z.avail_in == 0 && rc != Z_STREAM_END)) {
      // No progress possible: the input ended before the stream did.
      inflateEnd(&z);
      throw EZUReException("Erro ao descompactar: dados incompletos");
    }
  }
  inflateEnd(&z);
  return saida;
}

std::string Compactar(std::string_view dados, int windowBits) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EZUReException("Erro ao iniciar a compactação");
  std::string saida;
  char buffer[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof(buffer);
    rc = deflate(&z, Z_FINISH);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&z);
      throw EZUReException("Erro ao compactar");
    }
    saida.append(buffer, sizeof(buffer) - z.avail_out);
  } while (rc != Z_STREAM_END);
  deflateEnd(&z);
  return saida;
}

std::uint32_t Le16(std::string_view d, std::size_t p) {
  return static_cast<std::uint8_t>(d[p]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[p + 1])) << 8);
}
std::uint32_t Le32(std::string_view d, std::size_t p) { return Le16(d, p) | (Le16(d, p + 2) << 16); }

[[noreturn]] void Corrompido(const char* onde) {
  throw EZUReException(std::string("Erro ao descompactar: ") + onde + " inválido");
}

std::string GZip(std::string_view d, std::size_t limite) {
  if (d.size() < 10) Corrompido("cabeçalho gzip");
  const std::uint8_t flags = static_cast<std::uint8_t>(d[3]);
  std::size_t p = 10;
  if (flags & 0x04) {  // FEXTRA
    if (p + 2 > d.size()) Corrompido("cabeçalho gzip");
    p += 2 + Le16(d, p);
  }
  for (std::uint8_t f : {std::uint8_t(0x08), std::uint8_t(0x10)}) {  // FNAME, FCOMMENT
    if (flags & f) {
      while (p < d.size() && d[p] != '\0') ++p;
      ++p;
    }
  }
  if (flags & 0x02) p += 2;  // FHCRC
  if (p > d.size()) Corrompido("cabeçalho gzip");
  return Inflar(d.substr(p), -15, limite);
}

std::string PrimeiraEntradaZip(std::string_view d, std::size_t limite) {
  if (d.size() < 30) Corrompido("arquivo ZIP");
  const std::uint32_t flags = Le16(d, 6);
  const std::uint32_t metodo = Le16(d, 8);
  std::uint32_t tamanho = Le32(d, 18);
  const std::size_t p = 30 + Le16(d, 26) + Le16(d, 28);
  if (p > d.size()) Corrompido("arquivo ZIP");
  if (metodo == 0) {
    // A stored entry must carry its size in the local header.
    if ((flags & 0x08) || tamanho > d.size() - p) Corrompido("arquivo ZIP");
    if (tamanho > limite) throw EZUReException("Erro ao descompactar: conteúdo maior que o limite");
    return std::string(d.substr(p, tamanho));
  }
  if (metodo != 8) throw EZUReException("Erro ao descompactar: método ZIP não suportado");
  return Inflar(d.substr(p), -15, limite);
}

}  // namespace

std::string DescompactarDados(std::string_view dados, std::size_t limite) {
  auto b = [&](std::size_t i) { return i < dados.size() ? static_cast<std::uint8_t>(dados[i]) : 0; };
  if (b(0) == 0x1F && b(1) == 0x8B && b(2) == 0x08) return GZip(dados, limite);
  if (b(0) == 0x78 && (b(1) == 0x01 || b(1) == 0x5E || b(1) == 0x9C || b(1) == 0xDA))
    return Inflar(dados.substr(2), -15, limite);  // the Adler-32 trailer is not checked
  if (b(0) == 'P' && b(1) == 'K' && b(2) == 0x03 && b(3) == 0x04) return PrimeiraEntradaZip(dados, limite);
  return Inflar(dados, -15, limite);
}

std::string InflarDeflate(std::string_view dados, std::size_t limite) { return Inflar(dados, -15, limite); }

std::string CompactarGZip(std::string_view dados) { return Compactar(dados, 31); }
std::string CompactarZLib(std::string_view dados) { return Compactar(dados, 15); }
std::string CompactarDeflate(std::string_view dados) { return Compactar(dados, -15); }

}  // namespace tarvo
