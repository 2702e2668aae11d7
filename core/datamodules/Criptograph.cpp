/*
 * Enciphers and deciphers a text with a keystream started from the key. The setters of
 * TCriptograph pass through Cifrar, which works on character codes and writes its result back as
 * UTF-8.
 */
#include "core/datamodules/Criptograph.h"

#include <vector>

namespace tarvo {

namespace {

// The two constants of the keystream; stored texts depend on them, so they never change.
constexpr std::uint32_t M = 52845;
constexpr std::uint32_t A = 22719;

std::vector<std::uint32_t> Codigos(const std::string& utf8) {
  std::vector<std::uint32_t> r;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp;
    std::size_t n;
    // A byte that starts no complete sequence is taken as a character of its own.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6 && i + 1 < utf8.size()) { cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F); n = 2; }
    else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F); n = 3;
    } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
      n = 4;
    } else { cp = c; n = 1; }
    r.push_back(cp);
    i += n;
  }
  return r;
}

void AnexarLatin1(std::string& s, std::uint8_t b) {
  if (b < 0x80) s += static_cast<char>(b);
  else {
    // Codes from 0x80 up take two bytes: 0xE9 becomes 0xC3 0xA9.
    s += static_cast<char>(0xC0 | (b >> 6));
    s += static_cast<char>(0x80 | (b & 0x3F));
  }
}

std::string Cifrar(const std::string& entrada, std::uint16_t chave, bool cifrando) {
  std::uint16_t estado = chave;
  std::string saida;
  for (std::uint32_t cp : Codigos(entrada)) {
    const std::uint8_t in = static_cast<std::uint8_t>(cp & 0xFF);
    const std::uint8_t out = static_cast<std::uint8_t>(in ^ (estado >> 8));
    AnexarLatin1(saida, out);
    // The plain byte feeds the state in both directions, which keeps them in step. With state 256,
    // "A" (65) becomes 65 xor 1 = 64, and the next state is (256 + 65) * M + A, low 16 bits:
    // 12140.
    const std::uint8_t plano = cifrando ? in : out;
    estado = static_cast<std::uint16_t>((static_cast<std::uint32_t>(estado + plano) * M + A) & 0xFFFF);
  }
  return saida;
}

}  // namespace

void TCriptograph::SetKey(std::uint16_t key) {
  FKey = key;
  FStrEncrypt = Cifrar(FStrNormal, FKey, true);
}

void TCriptograph::SetStrNormal(const std::string& texto) {
  FStrNormal = texto;
  FStrEncrypt = Cifrar(texto, FKey, true);
}

// Uses the current key, so SetKey must come first; called afterwards it would overwrite the
// enciphered text.
void TCriptograph::SetStrEncrypt(const std::string& texto) {
  FStrEncrypt = texto;
  FStrNormal = Cifrar(texto, FKey, false);
}

}  // namespace tarvo
