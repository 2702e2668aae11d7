#include "dfe/base/Compressao.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

// windowBits as zlib takes them: -15 raw deflate (no trailer), 15 a zlib stream (Adler-32
// checked by zlib), 31 a gzip stream (header read, CRC-32 and length checked by zlib).
constexpr int kBitsDeflate = -15;
constexpr int kBitsZLib = 15;
constexpr int kBitsGZip = 16 + 15;

[[noreturn]] void FalhaDescompactar(const std::string& motivo) {
  throw EZUReException("Erro ao descompactar: " + motivo);
}

// The bound's own exception, so that TDescompactador names which bound it was.
class ELimiteDescompactar : public EZUReException {
public:
  ELimiteDescompactar() : EZUReException("Erro ao descompactar: conteúdo maior que o limite") {}
};

[[noreturn]] void AcimaDoLimite() { throw ELimiteDescompactar(); }

// One stream inflated to its end. Input that stops before the stream (and, for gzip and zlib,
// its trailer) ends is damaged data, never a shorter document.
std::string Inflar(std::string_view dados, int windowBits, std::size_t limite, std::size_t* consumidos = nullptr) {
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
      // zlib names the fault: "incorrect data check", "incorrect length check", "invalid block type"…
      std::string msg = z.msg ? z.msg : "dados corrompidos";
      inflateEnd(&z);
      FalhaDescompactar(msg);
    }
    const std::size_t produzidos = sizeof(buffer) - z.avail_out;
    if (produzidos > limite - std::min(limite, saida.size())) {
      inflateEnd(&z);
      AcimaDoLimite();
    }
    saida.append(buffer, produzidos);
    if (rc == Z_BUF_ERROR || (produzidos == 0 && z.avail_in == 0 && rc != Z_STREAM_END)) {
      // No progress possible: the input ended before the stream did.
      inflateEnd(&z);
      FalhaDescompactar("dados incompletos");
    }
  }
  if (consumidos) *consumidos = dados.size() - z.avail_in;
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

std::uint32_t Crc32(std::string_view d) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes an unsigned int length: long entries go in pieces.
  for (std::size_t p = 0; p < d.size();) {
    const std::size_t n = std::min<std::size_t>(d.size() - p, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(d.data() + p), static_cast<uInt>(n));
    p += n;
  }
  return static_cast<std::uint32_t>(crc);
}

[[noreturn]] void ZipInvalido(const char* motivo) { FalhaDescompactar(std::string("arquivo ZIP ") + motivo); }

// The first entry of a ZIP archive, stored or deflated, checked against the CRC-32 and the
// length its local header (or, when bit 3 of its flags is set, its data descriptor) records.
std::string PrimeiraEntradaZip(std::string_view d, std::size_t limite) {
  constexpr std::size_t kCabecalho = 30;
  if (d.size() < kCabecalho) ZipInvalido("inválido");
  const std::uint32_t flags = Le16(d, 6);
  const std::uint32_t metodo = Le16(d, 8);
  if (flags & 0x01) ZipInvalido("cifrado não suportado");
  const std::size_t p = kCabecalho + Le16(d, 26) + Le16(d, 28);
  if (p > d.size()) ZipInvalido("inválido");
  std::uint32_t crc = Le32(d, 14);
  const std::uint32_t compactado = Le32(d, 18);
  std::uint32_t tamanho = Le32(d, 22);

  std::string saida;
  if (metodo == 0) {
    // A stored entry has no end of its own: its size must be in the local header.
    if ((flags & 0x08) || compactado != tamanho || tamanho > d.size() - p) ZipInvalido("inválido");
    if (tamanho > limite) AcimaDoLimite();
    saida.assign(d.substr(p, tamanho));
  } else if (metodo == 8) {
    // The size the header declares is the entry's (else the entry is refused as damaged): one
    // over the bound is refused before a byte is unpacked.
    if (!(flags & 0x08) && tamanho > limite) AcimaDoLimite();
    std::size_t consumidos = 0;
    saida = Inflar(d.substr(p), kBitsDeflate, limite, &consumidos);
    if (flags & 0x08) {
      // The CRC and the sizes follow the data, after an optional signature.
      std::size_t q = p + consumidos;
      if (q + 4 <= d.size() && Le32(d, q) == 0x08074B50u) q += 4;
      if (q + 12 > d.size()) ZipInvalido("incompleto");
      crc = Le32(d, q);
      tamanho = Le32(d, q + 8);
    }
  } else {
    FalhaDescompactar("método ZIP não suportado");
  }
  if (saida.size() != tamanho) ZipInvalido("com tamanho divergente");
  if (Crc32(saida) != crc) ZipInvalido("com CRC divergente");
  return saida;
}

}  // namespace

std::string DescompactarDados(std::string_view dados, std::size_t limite) {
  auto b = [&](std::size_t i) { return i < dados.size() ? static_cast<std::uint8_t>(dados[i]) : 0; };
  // gzip declares its size only in its trailer, which a cut or damaged stream does not end
  // with: it is bounded while it is unpacked, never by what its last bytes seem to say.
  if (b(0) == 0x1F && b(1) == 0x8B && b(2) == 0x08) return Inflar(dados, kBitsGZip, limite);
  if (b(0) == 0x78 && (b(1) == 0x01 || b(1) == 0x5E || b(1) == 0x9C || b(1) == 0xDA))
    return Inflar(dados, kBitsZLib, limite);
  if (b(0) == 'P' && b(1) == 'K' && b(2) == 0x03 && b(3) == 0x04) return PrimeiraEntradaZip(dados, limite);
  return Inflar(dados, kBitsDeflate, limite);
}

std::string InflarDeflate(std::string_view dados, std::size_t limite) { return Inflar(dados, kBitsDeflate, limite); }

std::string CompactarGZip(std::string_view dados) { return Compactar(dados, kBitsGZip); }
std::string CompactarZLib(std::string_view dados) { return Compactar(dados, kBitsZLib); }
std::string CompactarDeflate(std::string_view dados) { return Compactar(dados, kBitsDeflate); }

namespace {

std::string TextoTamanho(std::size_t bytes) {
  if (bytes >= 1024u * 1024u && bytes % (1024u * 1024u) == 0) return std::to_string(bytes / (1024u * 1024u)) + " MB";
  if (bytes >= 1024u) return std::to_string((bytes + 1023u) / 1024u) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

TDescompactador::TDescompactador(std::size_t APorEntrada, std::size_t ATotal, std::size_t ATamanhoResposta,
                                 unsigned ARazao)
    : FPorEntrada(APorEntrada), FRestante(ATotal) {
  FMotivoTotal = "os documentos da resposta passam do limite de " + TextoTamanho(ATotal);
  if (ARazao == 0 || ATamanhoResposta == 0) return;
  const std::size_t teto = ATamanhoResposta > FRestante / ARazao ? FRestante : ATamanhoResposta * ARazao;
  const std::size_t pelaRazao = std::max(teto, kPisoRazaoDescompactar);
  if (pelaRazao >= FRestante) return;
  FRestante = pelaRazao;
  FMotivoTotal = "os documentos da resposta passam de " + std::to_string(ARazao) + " vezes o tamanho dela (" +
                 TextoTamanho(ATamanhoResposta) + ")";
}

std::string TDescompactador::Descompactar(std::string_view dados) {
  const bool peloTotal = FRestante < FPorEntrada;
  try {
    std::string r = DescompactarDados(dados, peloTotal ? FRestante : FPorEntrada);
    FRestante -= r.size();
    return r;
  } catch (const ELimiteDescompactar&) {
    if (peloTotal) FalhaDescompactar(FMotivoTotal);
    FalhaDescompactar("um documento da resposta passa do limite de " + TextoTamanho(FPorEntrada));
  }
}

}  // namespace tarvo
