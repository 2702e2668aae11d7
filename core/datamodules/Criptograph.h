#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

// The user control's password cipher: a 16-bit keystream over the low byte of each
// character. Writing one text recomputes the other; writing the key re-enciphers the plain
// text. Characters above U+00FF keep only their low byte; texts are UTF-8 outside, and each
// character's code inside.
class TCriptograph {
public:
  std::uint16_t Key() const { return FKey; }
  void SetKey(std::uint16_t key);
  const std::string& StrNormal() const { return FStrNormal; }
  void SetStrNormal(const std::string& texto);
  const std::string& StrEncrypt() const { return FStrEncrypt; }
  void SetStrEncrypt(const std::string& texto);

private:
  std::string FStrNormal;
  std::string FStrEncrypt;
  std::uint16_t FKey = 0;
};

}  // namespace tarvo
