/*
 * Cuts elements out of XML text by plain string search, without a parser, so names must match as
 * written. A marker that is not found counts as empty content, not as an error.
 */
#include "dfe/messages/TextoMensagem.h"

#include "dfe/xml/ElementoXml.h"

namespace tarvo {

std::string RetornarConteudoEntre(std::string_view texto, std::string_view inicio, std::string_view fim) {
  std::size_t i = texto.find(inicio);
  if (i == std::string_view::npos) return {};
  // The search for fim starts after inicio: in "<a>1</a>" i moves from 0 to 3 and f is 4, which
  // leaves "1".
  i += inicio.size();
  std::size_t f = texto.find(fim, i);
  if (f == std::string_view::npos) return {};
  return std::string(texto.substr(i, f - i));
}

std::string ElementoNoTexto(std::string_view xml, std::string_view nome) {
  const std::string abre = "<" + std::string(nome);
  std::size_t ini = std::string_view::npos;
  for (std::size_t p = xml.find(abre); p != std::string_view::npos; p = xml.find(abre, p + 1)) {
    const char c = p + abre.size() < xml.size() ? xml[p + abre.size()] : '\0';
    // "<infEvento" must not match "<infEventoX".
    if (c == '>' || c == ' ' || c == '/') {
      ini = p;
      break;
    }
  }
  if (ini == std::string_view::npos) return {};
  const std::string fecha = "</" + std::string(nome) + ">";
  const std::size_t fim = xml.find(fecha, ini);
  return fim == std::string_view::npos ? std::string() : std::string(xml.substr(ini, fim + fecha.size() - ini));
}

std::string ConteudoDoElemento(std::string_view elemento) {
  const std::size_t ini = elemento.find('>');
  // The last "</" closes the outer element, so children stay in the content; "<a/>" has none and
  // reads as empty.
  const std::size_t fim = elemento.rfind("</");
  if (ini == std::string_view::npos || fim == std::string_view::npos || fim <= ini) return {};
  return std::string(elemento.substr(ini + 1, fim - ini - 1));
}

std::string RecortarElemento(std::string_view texto, std::string_view nome) {
  const std::string n(nome);
  // The opening tag is matched together with its ">", so one with attributes is not found.
  return TElementoXml(n).Xml(RetornarConteudoEntre(texto, "<" + n + ">", "</" + n + ">"));
}

}  // namespace tarvo
