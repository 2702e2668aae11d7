#include "dfe/base/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

class IconvHandle {
public:
  IconvHandle(const char* to, const char* from) : FCd(iconv_open(to, from)) {
    if (FCd == reinterpret_cast<iconv_t>(-1))
      throw EZUReException(std::string("Conversão de texto indisponível: ") + from + " para " + to);
  }
  ~IconvHandle() { iconv_close(FCd); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t Get() const { return FCd; }

private:
  iconv_t FCd;
};

// Converts byte by byte so that an unconvertible character can be replaced instead of
// failing the whole text.
std::string Convert(const char* to, const char* from, std::string_view in, bool fromUtf8) {
  IconvHandle h(to, from);
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::vector<char> buf(4096);
  while (srcLeft > 0) {
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    std::size_t r = iconv(h.Get(), &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), buf.size() - dstLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (errno == EILSEQ || errno == EINVAL) {
        // Skip one source character and put a replacement in its place.
        std::size_t skip = 1;
        if (fromUtf8) {
          unsigned char c = static_cast<unsigned char>(*src);
          skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
          if (skip > srcLeft) skip = srcLeft;
          out += '?';
        } else {
          out += "\xEF\xBF\xBD";
        }
        src += skip;
        srcLeft -= skip;
        iconv(h.Get(), nullptr, nullptr, nullptr, nullptr);
        continue;
      }
      throw EZUReException("Falha na conversão de texto");
    }
  }
  return out;
}

}  // namespace

// Skips the ASCII bulk of a document eight bytes at a time.
bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* e = p + text.size();
  constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
  while (p < e) {
    // ASCII runs (all of a note but its accents) 32 bytes at a time, then 8.
    if (e - p >= 32) {
      std::uint64_t w[4];
      std::memcpy(w, p, 32);
      if (((w[0] | w[1] | w[2] | w[3]) & kAltos) == 0) {
        p += 32;
        continue;
      }
    }
    if (e - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & kAltos) == 0) {
        p += 8;
        continue;
      }
    }
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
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
  bool ascii = true;
  for (char c : text) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (ascii) return std::string(text);
  return Convert("UTF-8", "WINDOWS-1252", text, false);
}

std::string Utf8ToWin1252(std::string_view text) {
  bool ascii = true;
  for (char c : text) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (ascii || !IsValidUtf8(text)) return std::string(text);
  return Convert("WINDOWS-1252", "UTF-8", text, true);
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
