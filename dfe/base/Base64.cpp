/*
 * Converts between bytes and Base64 text with OpenSSL's block functions, which leave buffer sizes
 * and padding to the caller. TryDecodeBase64 does the checking; DecodeBase64 only turns its
 * nullopt into an exception.
 */
#include "dfe/base/Base64.h"

#include <openssl/evp.h>

#include "dfe/base/Exceptions.h"

namespace tarvo {

std::string EncodeBase64(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Four characters for each group of up to three bytes, plus one for the NUL that EVP_EncodeBlock
  // writes: 4 bytes need 9, cut to 8 below.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> TryDecodeBase64(std::string_view text) {
  // EVP_DecodeBlock neither skips white space inside the text nor reports the padding, so
  // the text is cleaned and the padding counted here.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '=';
    if (!ok) return std::nullopt;
    clean.push_back(c);
  }
  if (clean.empty()) return std::string();
  if (clean.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  if (pad > 2) return std::nullopt;
  // Refuses an "=" before the trailing run, as in "ab=c". With no "=" at all, find gives npos,
  // which is never smaller.
  if (clean.find('=') < clean.size() - pad) return std::nullopt;
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives n = 3, and taking off pad = 2
  // leaves the one real byte.
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string DecodeBase64(std::string_view text) {
  auto r = TryDecodeBase64(text);
  if (!r) throw EConvertError("Texto Base64 inválido");
  return *r;
}

}  // namespace tarvo
