#pragma once

// Answers whose message comes as the text of one element of the SOAP body (outputXML, return):
// some systems write it there as markup, others escaped or in CDATA. Only that element's text
// is taken as a document, and only once the parser has read it: the rest of the answer is never
// unescaped, so an escaped "<" in the words of a message stays a character and a text that once
// held "&amp;lt;" still reads "&lt;".

#include <string>
#include <string_view>

namespace tarvo::nfse {

// The answer with the first element of that local name (the root included), when it holds no
// element but a text that opens with "<" and closes with ">" (its declaration aside), holding
// that text as its markup; the answer unchanged otherwise (no such element, markup already, any
// other text, an answer that does not parse). A message cut short is put in all the same, so
// that its reading fails as such. The answer is read as UTF-8, else as Windows-1252,
// and comes back as UTF-8 without its declaration whenever it was changed.
std::string CargaComoMarcacaoNFSe(const std::string& ARetorno, std::string_view AElemento);

// CargaComoMarcacaoNFSe as steps of an answer's clean-up (TServicoWSNFSe::TratamentoRetorno).
std::string CargaOutputXmlNFSe(const std::string& ARetorno);
std::string CargaReturnNFSe(const std::string& ARetorno);
// The answer without the blanks around it, as a step of the clean-up.
std::string RetornoAparadoNFSe(const std::string& ARetorno);

// A plain-text answer (a gateway's or the system's own words) as the group of the layout's answer
// that carries such words, under the root "a" that the answer extraction takes as it stands:
// Grupo makes that group from the text without its surrounding blanks. XML (a text that opens
// with "<") and blanks alone come back as they came. As a step of the clean-up:
// &TextoComoGrupoNFSe<&ErroDoLeiaute>.
std::string TextoNoGrupoNFSe(const std::string& ARetorno, std::string (*Grupo)(const std::string& Texto));
template <std::string (*Grupo)(const std::string&)>
std::string TextoComoGrupoNFSe(const std::string& ARetorno) {
  return TextoNoGrupoNFSe(ARetorno, Grupo);
}

// A JSON or plain-text answer (a gateway's words, an OAuth-style refusal) as an error list
// under the root "a": "<a><erros><erro><codigo/><descricao/><correcao/></erro></erros></a>". A
// JSON object naming "error" gives its "error_description" (else the "error" itself) with
// "error" as the code; any other text is one error of its whole words, with no code. XML (a
// text that opens with "<") is left as it is; one of blanks only comes back empty.
std::string TextoComoErrosNFSe(const std::string& ARetorno);

// Whether a system's message says that the token a call carried has expired ("Token expirado",
// "token expired", "JWT expired"), letter case aside: the caller then has to ask for a new one.
bool TokenExpiradoNFSe(std::string_view AMensagem);

// Whether an answer's text has the form of a token: printable characters without blanks,
// so that it can stand in an HTTP header and an error page is never taken for one.
bool TextoDeTokenNFSe(std::string_view ATexto);

}  // namespace tarvo::nfse
