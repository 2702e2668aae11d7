#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), over OpenSSL.
std::string EncodeBase64(std::string_view bytes);

// Blanks and line breaks are skipped; anything else outside the alphabet, or a wrong length
// or padding, gives nullopt.
std::optional<std::string> TryDecodeBase64(std::string_view text);
// The same, throwing EConvertError on a text that is not Base64.
std::string DecodeBase64(std::string_view text);

}  // namespace tarvo
