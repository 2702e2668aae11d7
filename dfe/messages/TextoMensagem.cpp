#include "dfe/messages/TextoMensagem.h"

namespace tarvo {

std::string RetornarConteudoEntre(std::string_view texto, std::string_view inicio, std::string_view fim) {
  std::size_t i = texto.find(inicio);
  if (i == std::string_view::npos) return {};
  i += inicio.size();
  std::size_t f = texto.find(fim, i);
  if (f == std::string_view::npos) return {};
  return std::string(texto.substr(i, f - i));
}

std::string EscaparXml(std::string_view valor) {
  std::string r;
  r.reserve(valor.size());
  for (char c : valor) {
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

std::string ElementoXml(std::string_view nome, std::string_view valor) {
  std::string r = "<";
  r.append(nome);
  r += ">";
  r += EscaparXml(valor);
  r += "</";
  r.append(nome);
  r += ">";
  return r;
}

}  // namespace tarvo
