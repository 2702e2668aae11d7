#include "dfe/xml/ZUReXmlReader.h"

#include <fstream>
#include <iterator>

#include "dfe/base/Encoding.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo {

namespace {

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

// UTF-16 after its byte-order mark; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0));
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      char16_t l = unit(i + 2);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

// A file's bytes as program text: by its byte-order mark, else UTF-8 when valid, else
// Windows-1252.
std::string TextoDoArquivo(std::string_view bytes) {
  auto b = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  if (b(0) == 0xFF && b(1) == 0xFE) return Utf16ToUtf8(bytes.substr(2), false);
  if (b(0) == 0xFE && b(1) == 0xFF) return Utf16ToUtf8(bytes.substr(2), true);
  return EnsureUtf8(StripUtf8Bom(bytes));
}

}  // namespace

TZUReXmlReader::TZUReXmlReader() : FDocument(std::make_unique<TZUReXmlDocument>()) {}

TZUReXmlReader::~TZUReXmlReader() = default;

bool TZUReXmlReader::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  if (!f) throw EZUReException("Não foi possível abrir o arquivo \"" + CaminhoArquivo + "\".");
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EZUReException("Não foi possível ler o arquivo \"" + CaminhoArquivo + "\".");
  std::string text = TextoDoArquivo(bytes);
  // Read as lines and joined again with CR LF, a line break after the last one.
  std::string joined;
  joined.reserve(text.size() + text.size() / 32 + 2);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t e = text.find_first_of("\r\n", i);
    if (e == std::string::npos) {
      joined.append(text, i, std::string::npos);
      joined += "\r\n";
      break;
    }
    joined.append(text, i, e - i);
    joined += "\r\n";
    i = (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? e + 2 : e + 1;
  }
  FArquivo = std::move(joined);
  return true;
}

bool TZUReXmlReader::CarregarArquivo(std::istream& Stream) {
  std::string bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
  FArquivo = EnsureUtf8(bytes);
  return true;
}

Variant TZUReXmlReader::ObterConteudo(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo) const {
  return ObterConteudoNode(ANode, Tipo);
}

std::string TZUReXmlReader::ObterCNPJCPF(const TZUReXmlNode* ANode) const { return ObterCNPJCPFNode(ANode); }

}  // namespace tarvo
