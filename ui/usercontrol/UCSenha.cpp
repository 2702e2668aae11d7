/*
 * Turns a password into its salted, stored form and checks a typed password against one. Gerar and
 * Conferir both go through Derivar, so the same text, salt and cost give the same bytes. Conferir
 * takes salt and cost from the stored text and never decodes a password.
 */
#include "ui/usercontrol/UCSenha.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

constexpr std::size_t TamSal = 8;
constexpr std::size_t TamDerivada = 13;
constexpr std::size_t TamBytes = TamSal + TamDerivada;  // 21 bytes, 28 Base64 characters
constexpr char Esquema = 'P';

using Derivada = std::array<unsigned char, TamDerivada>;

Derivada Derivar(const std::string& senha, const unsigned char* sal, int custo) {
  Derivada dk{};
  // The cost is an exponent: 19 gives 1 << 19 = 524288 iterations. Callers keep it between 10 and
  // 24, which also keeps the shift within an int.
  if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), sal, static_cast<int>(TamSal),
                        1 << custo, EVP_sha256(), static_cast<int>(dk.size()), dk.data()) != 1)
    throw EZUReException("Falha ao calcular a forma armazenada da senha");
  return dk;
}

}  // namespace

std::string TUCSenha::Gerar(const std::string& senha, int custo) {
  custo = std::clamp(custo, CustoMinimo, CustoMaximo);
  std::array<unsigned char, TamBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(TamSal)) != 1)
    throw EZUReException("Falha ao gerar o sal da senha");
  Derivada dk = Derivar(senha, bytes.data(), custo);
  std::copy(dk.begin(), dk.end(), bytes.begin() + TamSal);

  // 4 * 21 / 3 + 1 = 29: 28 characters plus the terminating NUL that EVP_EncodeBlock writes.
  std::array<unsigned char, 4 * TamBytes / 3 + 1> b64{};
  int n = EVP_EncodeBlock(b64.data(), bytes.data(), static_cast<int>(bytes.size()));
  std::string r;
  r += Esquema;
  r += static_cast<char>('A' + custo);
  r.append(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(n));
  return r;
}

bool TUCSenha::Conferir(const std::string& senha, const std::string& armazenada) {
  if (armazenada.size() != Tamanho || armazenada[0] != Esquema) return false;
  int custo = armazenada[1] - 'A';
  // Only the letters 'K' (10) to 'Y' (24) pass, so a damaged letter cannot demand an enormous
  // iteration count.
  if (custo < CustoMinimo || custo > CustoMaximo) return false;

  std::array<unsigned char, TamBytes + 3> bytes{};  // EVP_DecodeBlock writes whole 3-byte groups
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(armazenada.data() + 2),
                          static_cast<int>(Tamanho - 2));
  if (n != static_cast<int>(TamBytes)) return false;

  Derivada dk = Derivar(senha, bytes.data(), custo);
  // The comparison takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(dk.data(), bytes.data() + TamSal, TamDerivada) == 0;
}

}  // namespace tarvo
