#include "dfe/base/Encoding.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tarvo {

namespace {

// The code page's 0x80 to 0x9F as Unicode, 0 where it defines no character; every other byte is
// its own code point (ASCII below, Latin-1 above).
constexpr char16_t kWin1252De80a9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Appends the code page's byte for a code point, or '?' when it holds no such character. Unicode's
// tag characters (U+E0000 to U+E007F), marks of a language that no code page holds, are left out,
// as the system's converter leaves them.
void AppendWin1252(std::string& out, char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out += static_cast<char>(cp);
    return;
  }
  if (cp >= 0xE0000 && cp <= 0xE007F) return;
  for (int i = 0; i < 32; ++i) {
    if (kWin1252De80a9F[i] != 0 && kWin1252De80a9F[i] == cp) {
      out += static_cast<char>(0x80 + i);
      return;
    }
  }
  out += '?';
}

// Where the first byte at or after p that is not ASCII is (e when there is none): ASCII runs (all
// of a note but its accents) are taken 32 bytes at a time, then 8.
const unsigned char* FimDoAscii(const unsigned char* p, const unsigned char* e) {
  constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
  while (e - p >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & kAltos) break;
    p += 32;
  }
  while (e - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & kAltos) break;
    p += 8;
  }
  while (p < e && *p < 0x80) ++p;
  return p;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* e = p + text.size();
  while (p < e) {
    p = FimDoAscii(p, e);
    if (p == e) break;
    const unsigned char c = *p;
    int len;
    std::uint32_t cp, min;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1Fu; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0Fu; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07u; min = 0x10000; }
    else return false;
    if (e - p < len) return false;
    for (int k = 1; k < len; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += len;
  }
  return true;
}

std::string Win1252ToUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* e = p + text.size();
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  while (p < e) {
    const unsigned char* q = FimDoAscii(p, e);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
    if (q == e) break;
    const unsigned char c = *q;
    if (c >= 0xA0) {
      AppendUtf8(out, c);
    } else if (const char16_t u = kWin1252De80a9F[c - 0x80]) {
      AppendUtf8(out, u);
    } else {
      out += "\xEF\xBF\xBD";
    }
    p = q + 1;
  }
  return out;
}

std::string Utf8ToWin1252(std::string_view text) {
  if (!IsValidUtf8(text)) return std::string(text);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* e = p + text.size();
  std::string out;
  out.reserve(text.size());
  while (p < e) {
    const unsigned char* q = FimDoAscii(p, e);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
    if (q == e) break;
    // Valid UTF-8: the lead byte says the length.
    const unsigned char c = *q;
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t cp = c & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (q[k] & 0x3Fu);
    AppendWin1252(out, cp);
    p = q + len;
  }
  return out;
}

std::string EnsureUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return Win1252ToUtf8(text);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0));
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      char32_t l = unit(i + 2);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

}  // namespace

std::string TextoDeArquivo(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return Utf16ToUtf8(bytes.substr(2), true);
  return EnsureUtf8(StripUtf8Bom(bytes));
}

std::string_view CortarUtf8(std::string_view text, std::size_t maximo) {
  if (text.size() <= maximo) return text;
  std::size_t n = maximo;
  // Back off the continuation bytes of a character the cut would split.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string_view StripUtf8Bom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace tarvo
