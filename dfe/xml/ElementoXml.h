#pragma once

// XML written as text, for the messages built by concatenation: the one escape of a value and
// the one builder of an element.

#include <string>
#include <string_view>

namespace tarvo {

// The value with the five characters XML reserves in content and in a quoted attribute
// replaced by their references: & < > " and the apostrophe, written "&#39;". Everything else,
// UTF-8 sequences included, passes as it is. A reference already in the value is escaped again
// ("&amp;" becomes "&amp;amp;"): a value is escaped exactly once, where it becomes markup.
std::string EscaparValorXml(std::string_view valor);

// One attribute as it stands in a start tag: a blank, the name, "=" and the escaped value in
// double quotes.
std::string AtributoXml(std::string_view nome, std::string_view valor);

// The text with the element's tags renamed from de to para (each name as written, its prefix
// included): its start tags ("<de" before a blank, "/" or ">") and its end tags; attributes
// and content stay. A "<" of content is always escaped, so only markup matches.
std::string RenomearElementoXml(std::string_view texto, std::string_view de, std::string_view para);

// One element as text. The name may carry a prefix, given with its colon ("p:", or "" for
// none), as the requests keep it. The content is either a text value (Texto, escaped) or
// markup already built (Xml, written as it is); the two never share a call, so a value is
// neither escaped twice nor let through as markup.
//   TElementoXml("infProt").Atributo("Id", id).Xml(TElementoXml("nProt").Texto(numero))
class TElementoXml {
public:
  explicit TElementoXml(std::string_view nome) : TElementoXml(std::string_view(), nome) {}
  TElementoXml(std::string_view prefixo, std::string_view nome);

  // An attribute; its value is escaped.
  TElementoXml& Atributo(std::string_view nome, std::string_view valor);
  // Attributes already written (each with its leading blank and its value escaped), as the
  // namespace declarations and identifiers a request prepares once for all its elements.
  TElementoXml& AtributosProntos(std::string_view atributos);

  // The element around a text value, escaped.
  std::string Texto(std::string_view texto) const;
  // The element around markup already built, written as it is.
  std::string Xml(std::string_view marcacao) const;
  // The element without content, in its short form ("<nome/>").
  std::string Vazio() const;

private:
  std::string Fechar(std::string_view conteudo) const;

  std::string FNome;    // prefix and name
  std::string FInicio;  // "<" + prefix and name + the attributes, without the closing ">"
};

}  // namespace tarvo
