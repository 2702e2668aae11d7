#pragma once

// Text routines over XML held as plain text: the clean-up of the municipal services' answers
// (declarations, one layer of escaping, encodings) and cutting pieces out of them without a
// parse.
//
// Encodings. Text inside the program is UTF-8, and every routine here returns UTF-8 that the
// XML document parses as it stands. The routines that the services describe in terms of the
// system (ANSI) code page or of "UTF-8 bytes held one per character" come from a platform whose
// strings were single-byte: there, UTF-8 had to be carried as its bytes in a string of the code
// page. A std::string holding UTF-8 already is exactly those bytes, so "handed back as its UTF-8
// bytes" is the plain UTF-8 result, and "read in the code page, re-encoded as UTF-8" is the
// program's rule for outside text: a text that is valid UTF-8 is kept, any other is read as
// Windows-1252. No character of a valid UTF-8 text is lost or changed on the way, including
// those that Windows-1252 cannot hold.

#include <string>
#include <string_view>

namespace tarvo {

// The declaration the UTF-8 conversions put in front.
inline constexpr std::string_view DeclaracaoXmlUtf8 = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// With decodificar, one layer of escaping undone in a single pass: "&amp;", "&lt;", "&gt;",
// "&quot;", "&#39;", "&#45;", "&apos;" and the named entities of the Portuguese accented letters
// ("&aacute;" … "&Ccedil;") become their characters; any other "&" stays as it is. One pass
// means an entity produced by the decoding is not decoded again: "&amp;lt;" gives "&lt;", so an
// escaped document whose text held "&lt;" still parses after the decoding. Without decodificar,
// "&", "<", ">", the double quote and the apostrophe become "&amp;", "&lt;", "&gt;", "&quot;"
// and "&#39;". The text is read as UTF-8 (Windows-1252 when it is not valid UTF-8) whatever
// utf8 says: the flag names how the answer was encoded where it came from, and here both
// encodings are already the program's UTF-8.
std::string DecodificarTextoXml(std::string_view texto, bool decodificar = true, bool utf8 = true);

// The text without its first declaration (from the first "<?" to the next "?>", wherever it
// stands), or without every one with todas; unchanged when there is none.
std::string ExcluirDeclaracaoXml(std::string_view texto, bool todas = false);

// The declaration put in front of a text that holds none (no "<?" … "?>"), when the declaration
// starts with "<?" and ends with "?>"; otherwise the text unchanged.
std::string IncluirDeclaracaoXml(std::string_view texto, std::string_view declaracao);

// The text without its first declaration, as UTF-8, with DeclaracaoXmlUtf8 in front when it is
// XML (TextoEhXml); whatever encoding it declared.
std::string ConverterAnsiParaUtf8(std::string_view texto);

// The text as it stands (as UTF-8) when its first 50 characters declare the encoding UTF-8
// ("encoding", then "utf-8", letter case ignored); otherwise the text without its first
// declaration, as UTF-8, with DeclaracaoXmlUtf8 in front.
std::string ConverterXmlParaUtf8(std::string_view texto);

// ConverterAnsiParaUtf8 under the name the services that re-encode through the code page use:
// the characters that page cannot hold are kept, as no caller wants them lost.
std::string RecodificarXmlUtf8(std::string_view texto);

// The text after the first abertura up to the next fechamento (with manterMarcas, from the
// abertura through the fechamento); empty when either is absent.
std::string ExtrairTextoEntre(std::string_view texto, std::string_view abertura, std::string_view fechamento,
                              bool manterMarcas = false);

// The content of the first element of that name found by text search, without parsing, with
// manterTags from the "<" of its start tag to the ">" of its end tag. A start tag is "<" + the
// name followed by a blank, ">" or "/>", so "Numero" never finds "<NumeroLote>"; a name given
// with a prefix is compared whole. With permitirPrefixo an element under any namespace prefix
// ("<ns2:Numero>") is found too, and its end tag is looked for with that same prefix. The end
// tag is the one that closes the element found, so an element of the same name nested inside it
// stays in the content. ignorarCaixa compares names without regard to ASCII case. Empty when no
// such element, or no end tag for it, is found; an empty element ("<Numero/>") gives the empty
// content, or the tag itself with manterTags.
std::string ExtrairConteudoTag(std::string_view texto, std::string_view nome, bool manterTags = false,
                               bool ignorarCaixa = false, bool permitirPrefixo = false);

// True when the text holds both "<" and ">".
bool TextoEhXml(std::string_view texto);

}  // namespace tarvo
