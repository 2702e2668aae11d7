#pragma once

#include <string>

namespace tarvo {

// The stored form of a user's password (UCUSUARIO.USUSENHA, 30 characters):
//
//   "P" + C + Base64(salt[8] + dk[13])
//
// "P" names the scheme, PBKDF2-HMAC-SHA256. C is one letter 'A'..'Z' giving the work
// factor: 2^(C - 'A') iterations. salt is 8 random bytes drawn for every new stored form;
// dk is the first 13 bytes of PBKDF2-HMAC-SHA256(password as UTF-8, salt, iterations).
// The 21 bytes give exactly 28 Base64 characters (RFC 4648 alphabet, no padding), so the
// whole form is always 30 characters. The work factor travels with each stored form, so
// raising the default later leaves existing passwords valid.
class TUCSenha {
public:
  static constexpr int CustoPadrao = 19;  // 524288 iterations, about 0.1 s on one core
  static constexpr int CustoMinimo = 10;
  static constexpr int CustoMaximo = 24;
  static constexpr std::size_t Tamanho = 30;

  // A new stored form of the text with a fresh salt. The cost is clamped to the range above.
  static std::string Gerar(const std::string& senha, int custo = CustoPadrao);
  // Whether the text is the password of the stored form. A stored form of another shape
  // (empty, legacy, damaged) matches no text.
  static bool Conferir(const std::string& senha, const std::string& armazenada);
};

}  // namespace tarvo
