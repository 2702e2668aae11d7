#pragma once

// The forms a secret takes in a message, written here by hand (never by the masking they
// check), and the look for them over the files a run saved.

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

struct TFormaSegredoTeste {
  std::string Nome;
  std::string Texto;
};

namespace formas_detalhe {

inline std::string EscaparXml(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&apos;"; break;
      default: r += c;
    }
  }
  return r;
}

// The code points of a UTF-8 text of one- and two-byte characters.
inline std::vector<unsigned> Codigos(const std::string& s) {
  std::vector<unsigned> r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xC0 && i + 1 < s.size()) {
      r.push_back(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3Fu));
    } else {
      r.push_back(c);
    }
  }
  return r;
}

inline std::string Formatar(const char* formato, unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, formato, v);
  return buf;
}

inline std::string Digesto(const EVP_MD* md, const std::string& s) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(s.data(), s.size(), buf, &n, md, nullptr);
  return std::string(reinterpret_cast<const char*>(buf), n);
}

inline std::string Hexa(const std::string& bytes, const char* formato) {
  std::string r;
  for (unsigned char c : bytes) r += Formatar(formato, c);
  return r;
}

}  // namespace formas_detalhe

// The secret as it is, XML-escaped once and twice, in numeric references, JSON-escaped ("\""
// and "\u" forms), percent-encoded, in Windows-1252, in Base64 (alone and inside a Basic
// authorisation at each of the three offsets) and its MD5, SHA-1 and SHA-256 in hexadecimal
// (both cases) and Base64. The secret holds one- and two-byte UTF-8 characters only.
inline std::vector<TFormaSegredoTeste> FormasDeSegredo(const std::string& s) {
  using namespace formas_detalhe;
  std::vector<TFormaSegredoTeste> f = {{"como está", s}, {"XML escapado", EscaparXml(s)},
                                        {"XML escapado duas vezes", EscaparXml(EscaparXml(s))}};
  std::string decimal, hexa, unicode, json, percentual, win1252;
  for (unsigned cp : Codigos(s)) {
    decimal += Formatar("&#%u;", cp);
    hexa += Formatar("&#x%X;", cp);
    unicode += Formatar("\\u%04x", cp);
    win1252 += static_cast<char>(cp);
  }
  for (unsigned char c : s) percentual += Formatar("%%%02X", c);
  for (char c : s) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  f.push_back({"referências decimais", decimal});
  f.push_back({"referências hexadecimais", hexa});
  f.push_back({"JSON \\u", unicode});
  f.push_back({"JSON \\\"", json});
  f.push_back({"percentual", percentual});
  f.push_back({"Windows-1252", win1252});
  f.push_back({"Base64", EncodeBase64(s)});
  for (const char* usuario : {"ana:", "joao:", "maria:"})  // the secret at offsets 1, 2 and 0
    f.push_back({std::string("Basic ") + usuario, EncodeBase64(usuario + s)});
  for (const auto& [nome, md] : {std::pair{"MD5", EVP_md5()}, {"SHA-1", EVP_sha1()}, {"SHA-256", EVP_sha256()}}) {
    const std::string d = Digesto(md, s);
    f.push_back({std::string(nome) + " hexa", Hexa(d, "%02x")});
    f.push_back({std::string(nome) + " HEXA", Hexa(d, "%02X")});
    f.push_back({std::string(nome) + " Base64", EncodeBase64(d)});
  }
  return f;
}

// "<file>: <form>" for each form that a file under pasta holds.
inline std::vector<std::string> FormasNosArquivos(const std::string& pasta,
                                                  const std::vector<TFormaSegredoTeste>& formas) {
  std::vector<std::string> achadas;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    const std::string conteudo = ReadTestFile(e.path().string());
    for (const TFormaSegredoTeste& f : formas)
      if (conteudo.find(f.Texto) != std::string::npos) achadas.push_back(e.path().filename().string() + ": " + f.Nome);
  }
  return achadas;
}

}  // namespace tarvo::teste
