#pragma once

// Steps of the answer's clean-up (TServicoWSNFSe::TratamentoRetorno) for the 2.x services
// whose answer is the ABRASF message escaped inside the SOAP body, and for the answers that
// carry no message at all.

#include <string>

namespace tarvo::nfse {

// An HTML page (a proxy's or a server's error page) as the text it shows: its tags dropped,
// its blanks run together; any other text unchanged. It comes first: the page's own body would
// otherwise pass for the SOAP body.
std::string PaginaHtmlComoTextoNFSe(const std::string& ARetorno);

// One layer of escaping undone, once (DecodificarTextoXml): "&amp;lt;" stays the text "&lt;".
std::string DecodificarRetornoNFSe(const std::string& ARetorno);

// An answer that carries its message escaped (it holds "&lt;") with that layer undone once,
// any other unchanged: an escaped "&" of the message then reads as "&", and an answer already
// in markup keeps its "&amp;" as it stands.
std::string DecodificarRetornoEscapadoNFSe(const std::string& ARetorno);

// An answer that carries its message in a CDATA section with the section's markers dropped;
// any other with the escaping of its message undone once (DecodificarRetornoEscapadoNFSe).
std::string RemoverCDATAOuDecodificarNFSe(const std::string& ARetorno);

// The text without the system's "@@RETORNO" markers and the blanks around it.
std::string SemMarcasRetornoNFSe(const std::string& ARetorno);

// Every "&" that opens no reference XML knows (its five entities "&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", or a character reference "&#38;", "&#x26;") written "&amp;": a bare "&" the
// system leaves in a decoded answer (in a link) is read as it is meant, an escape stays one
// escape, never escaped again, and a name only HTML knows ("&nbsp;", "&copy;") is read as the
// text the system wrote, where the parser would refuse the whole answer.
std::string EscaparEComercialSoltoNFSe(const std::string& ARetorno);

// The answer of an RPC-encoded service without its encoding's attributes (xsi:type, the array
// types, the encoding style) and the declarations of their prefixes, whatever their quoting or
// order: they say nothing a reading needs, and a prefix they name is no longer declared once the
// body is taken out of its envelope.
std::string SemAtributosRpcNFSe(const std::string& ARetorno);
// The answer as UTF-8 without its declaration when it declares one: a text declared ISO-8859-1
// (or Windows-1252) read in that encoding whatever its bytes happen to look like, any other as
// the program reads outside text (valid UTF-8 kept, else Windows-1252). It comes first.
std::string TextoNoEncodingDeclaradoNFSe(const std::string& ARetorno);

// The text without its first XML declaration.
std::string ExcluirDeclaracaoRetornoNFSe(const std::string& ARetorno);

// An answer whose outputXML holds nothing as the empty answer it is, so that it is reported
// as such (X201) and never read as a message without errors; any other text unchanged.
std::string SaidaVaziaComoRetornoVazioNFSe(const std::string& ARetorno);

// A JSON answer (a REST service's error object, often under HTTP 4xx or 5xx) as the ABRASF
// message list under the root "a": each message it names (the members "mensagem", "message",
// "erro", "error", "errors", "erros", "detail", "title", "descricao", at any depth, strings or
// lists of them) one message, with the code beside it ("codigo", "code", "status"); an object
// that names none is one message of its whole text. Any other text unchanged.
std::string JsonComoMensagemNFSe(const std::string& ARetorno);

// A text that is no XML as the one message of an ABRASF message list, under the root "a" that
// the answer extraction takes as it stands, so the family's readers report it as one error
// with its words; XML and the empty text unchanged. It comes last.
std::string TextoComoMensagemNFSe(const std::string& ARetorno);

}  // namespace tarvo::nfse
