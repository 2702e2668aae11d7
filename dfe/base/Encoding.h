#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// Text inside the program is UTF-8. Windows-1252 appears only at edges defined as ANSI
// (some ERP files, hashes over ANSI bytes); convert there, once, with these helpers.

bool IsValidUtf8(std::string_view text);

// Windows-1252 bytes to UTF-8. Bytes the code page leaves undefined map to U+FFFD.
std::string Win1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252; a character the code page cannot hold becomes '?'.
// Invalid UTF-8 input is taken to be Windows-1252 already and returned as it is.
std::string Utf8ToWin1252(std::string_view text);

// Outside text: kept when it is valid UTF-8, otherwise read as Windows-1252.
std::string EnsureUtf8(std::string_view text);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// A file's bytes as program text: by its byte-order mark (UTF-8, UTF-16 LE/BE), else UTF-8
// when valid, else Windows-1252. An unpaired UTF-16 surrogate becomes U+FFFD.
std::string TextoDeArquivo(std::string_view bytes);

// Strips a UTF-8 byte-order mark, if present.
std::string_view StripUtf8Bom(std::string_view text);

// The text's first bytes, at most maximo, never ending inside a UTF-8 character.
std::string_view CortarUtf8(std::string_view text, std::size_t maximo);

}  // namespace tarvo
