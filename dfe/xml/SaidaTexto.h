#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace tarvo {

// A text written byte by byte and name by name through a pointer into room made ahead, so that
// each piece costs its copy and one bound check: the writers of a whole document (its direct
// form, its canonical form) put some hundred thousand pieces into a note of a thousand items.
// The room is raw memory, grown by realloc (a large block grows in place), and the text is made
// from it once at the end.
class TSaidaTexto {
public:
  TSaidaTexto() : FInicio(static_cast<char*>(std::malloc(kInicial))) {
    if (!FInicio) throw std::bad_alloc();
    FPos = FInicio;
    FFim = FInicio + kInicial;
  }
  ~TSaidaTexto() { std::free(FInicio); }
  TSaidaTexto(const TSaidaTexto&) = delete;
  TSaidaTexto& operator=(const TSaidaTexto&) = delete;

  void Bytes(const char* s, std::size_t n) {
    if (static_cast<std::size_t>(FFim - FPos) < n) Crescer(n);
    std::memcpy(FPos, s, n);
    FPos += n;
  }
  template <std::size_t N>
  void Literal(const char (&s)[N]) {
    Bytes(s, N - 1);
  }
  void Byte(char c) {
    if (FPos == FFim) Crescer(1);
    *FPos++ = c;
  }
  // A name, copied as it is read: names are short, and a separate strlen would walk it twice.
  void Nome(const char* s) {
    for (; *s; ++s) Byte(*s);
  }
  void Texto(const char* s) { Bytes(s, std::strlen(s)); }

  std::string Texto() const { return std::string(FInicio, static_cast<std::size_t>(FPos - FInicio)); }

private:
  static constexpr std::size_t kInicial = 16384;

  void Crescer(std::size_t n) {
    const std::size_t usado = static_cast<std::size_t>(FPos - FInicio);
    std::size_t tamanho = static_cast<std::size_t>(FFim - FInicio) * 2;
    while (tamanho - usado < n) tamanho *= 2;
    char* novo = static_cast<char*>(std::realloc(FInicio, tamanho));
    if (!novo) throw std::bad_alloc();
    FInicio = novo;
    FPos = novo + usado;
    FFim = novo + tamanho;
  }

  char* FInicio;
  char* FPos;
  char* FFim;
};

}  // namespace tarvo
