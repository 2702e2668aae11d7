/*
 * Builds XML by appending to strings, with no tree behind it. TElementoXml grows an open start tag
 * in FInicio as attributes arrive, and Texto, Xml or Vazio then closes it into a new string. Those
 * three leave the builder unchanged, so one prepared start tag can serve several elements.
 */
#include "dfe/xml/ElementoXml.h"

namespace tarvo {

std::string EscaparValorXml(std::string_view valor) {
  std::string r;
  r.reserve(valor.size() + valor.size() / 8);
  for (char c : valor) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

std::string AtributoXml(std::string_view nome, std::string_view valor) {
  std::string r = " ";
  r.append(nome);
  r += "=\"";
  r += EscaparValorXml(valor);
  r += '"';
  return r;
}

// Copies the text byte by byte, replacing only the name after "<" or "</".
std::string RenomearElementoXml(std::string_view texto, std::string_view de, std::string_view para) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] == '<') {
      const bool fim = i + 1 < texto.size() && texto[i + 1] == '/';
      const std::size_t nome = i + (fim ? 2 : 1);
      const std::size_t depois = nome + de.size();
      // The character after the name must end it: with de "inf", "<infProt>" stays as it is. A "<"
      // at the very end is harmless, as compare accepts a position equal to the size.
      if (texto.compare(nome, de.size(), de) == 0 && depois < texto.size() &&
          std::string_view(" \t\r\n/>").find(texto[depois]) != std::string_view::npos) {
        r += fim ? "</" : "<";
        r += para;
        // The delimiter is left for the next turn, which copies it along with any attributes.
        i = depois;
        continue;
      }
    }
    r += texto[i++];
  }
  return r;
}

TElementoXml::TElementoXml(std::string_view prefixo, std::string_view nome) {
  FNome.reserve(prefixo.size() + nome.size());
  FNome.append(prefixo);
  FNome.append(nome);
  FInicio = "<" + FNome;
}

TElementoXml& TElementoXml::Atributo(std::string_view nome, std::string_view valor) {
  FInicio += AtributoXml(nome, valor);
  return *this;
}

TElementoXml& TElementoXml::AtributosProntos(std::string_view atributos) {
  FInicio.append(atributos);
  return *this;
}

std::string TElementoXml::Fechar(std::string_view conteudo) const {
  std::string r;
  // The 4 counts ">", "</" and ">": "<nProt" (6), "123" (3) and "nProt" (5) make 18, the length of
  // "<nProt>123</nProt>".
  r.reserve(FInicio.size() + conteudo.size() + FNome.size() + 4);
  r += FInicio;
  r += '>';
  r.append(conteudo);
  r += "</";
  r += FNome;
  r += '>';
  return r;
}

std::string TElementoXml::Texto(std::string_view texto) const { return Fechar(EscaparValorXml(texto)); }

std::string TElementoXml::Xml(std::string_view marcacao) const { return Fechar(marcacao); }

std::string TElementoXml::Vazio() const { return FInicio + "/>"; }

}  // namespace tarvo
