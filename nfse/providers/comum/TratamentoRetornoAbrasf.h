#pragma once

// The answer's clean-up steps that systems of both ABRASF layouts take: an HTML page read as one
// message of the layout, and markup escaped inside an element put back as markup.

#include <string>

namespace tarvo::nfse {

// An answer's clean-up step: an HTML page (a document that opens as HTML) becomes the family's
// message list with one message, the page's error block (a div of class "error"), else its h1,
// else its title, else all its text; any other answer passes unchanged.
std::string PaginaHtmlComoMensagemAbrasf1(const std::string& texto);

// An answer's clean-up step for systems that answer some operations in markup and others with
// their message escaped inside one element: each text of the answer that is escaped markup
// (once unescaped, a well-formed fragment that opens and closes with a tag) is put back as that
// markup, unescaped once; markup and every other text stay as they are, so an escaped "<" in a
// message's words keeps its meaning.
std::string MarcacaoEscapadaDesfeitaAbrasf1(const std::string& texto);

}  // namespace tarvo::nfse
