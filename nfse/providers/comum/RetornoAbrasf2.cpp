/*
 * Cleans a service's answer in small text-to-text steps, so that the readers get XML they can
 * parse. A step that does not find what it looks for mostly hands the text back as it came, which
 * lets a provider chain the ones its system needs. The steps keep nothing between calls, but their
 * order matters: escaping, for instance, has to be undone before loose ampersands are escaped
 * again. JSON and plain text both end as the same kind of message list.
 */
#include "nfse/providers/comum/RetornoAbrasf2.h"

#include <cctype>
#include <string_view>
#include <regex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse {

namespace {

// Only the text's side is lowered, so inicio has to be given in lower case. The position must not
// pass the end of the text, or the unsigned subtraction would wrap; PaginaHtml passes positions it
// has just found.
bool ComecaComSemCaixa(const std::string& texto, std::size_t de, std::string_view inicio) {
  if (texto.size() - de < inicio.size()) return false;
  for (std::size_t i = 0; i < inicio.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(texto[de + i])) != inicio[i]) return false;
  return true;
}

// Whether the text is an HTML document: after blanks and an XML declaration, a doctype of html
// or the html element.
bool PaginaHtml(const std::string& texto) {
  std::size_t p = texto.find_first_not_of(" \t\r\n");
  if (p == std::string::npos) return false;
  // One declaration is stepped over, with the blanks after it. A declaration that never closes, or
  // has nothing behind it, is no HTML page.
  if (texto.compare(p, 2, "<?") == 0) {
    const std::size_t fim = texto.find("?>", p);
    if (fim == std::string::npos) return false;
    p = texto.find_first_not_of(" \t\r\n", fim + 2);
    if (p == std::string::npos) return false;
  }
  return ComecaComSemCaixa(texto, p, "<!doctype html") || ComecaComSemCaixa(texto, p, "<html");
}

}  // namespace

// A blank or a tag only marks a pending space, which is written when the next visible character
// arrives. "<h1>502</h1> Bad  Gateway" inside a page thus becomes "502 Bad Gateway", with no space
// at either end. Entities are left as they are.
std::string PaginaHtmlComoTextoNFSe(const std::string& ARetorno) {
  if (!PaginaHtml(ARetorno)) return ARetorno;
  std::string texto;
  bool marcacao = false;
  bool branco = false;
  for (char c : ARetorno) {
    if (c == '<') {
      marcacao = true;
      branco = true;
    } else if (c == '>') {
      marcacao = false;
    } else if (!marcacao) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        branco = true;
      } else {
        if (branco && !texto.empty()) texto += ' ';
        branco = false;
        texto += c;
      }
    }
  }
  return texto;
}

std::string DecodificarRetornoNFSe(const std::string& ARetorno) { return DecodificarTextoXml(ARetorno, true, true); }

// The presence of "&lt;" is the whole test, so a text whose only escape is "&amp;" is not decoded.
std::string DecodificarRetornoEscapadoNFSe(const std::string& ARetorno) {
  return ARetorno.find("&lt;") == std::string::npos ? ARetorno : DecodificarRetornoNFSe(ARetorno);
}

// CDATA is tested first because its content is literal: decoding it as well would turn an "&amp;"
// that belongs to the message into a bare "&".
std::string RemoverCDATAOuDecodificarNFSe(const std::string& ARetorno) {
  return ARetorno.find("<![CDATA[") != std::string::npos ? RemoverCDATA(ARetorno)
                                                         : DecodificarRetornoEscapadoNFSe(ARetorno);
}

// Trimming comes after the markers are gone, so blanks that stood between a marker and the message
// go too.
std::string SemMarcasRetornoNFSe(const std::string& ARetorno) { return Trim(StringReplace(ARetorno, "@@RETORNO", "")); }

namespace {

// The length of the XML reference that opens at p: one of the five entities XML predefines
// ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") or a character reference ("&#38;", "&#x26;");
// 0 for anything else, a name HTML knows and XML does not ("&nbsp;") included.
std::size_t ReferenciaNaPosicao(std::string_view t, std::size_t p) {
  // The position must be that of an "&", which the caller has checked. Near the end of the text
  // substr returns a shorter piece, which simply does not match.
  for (std::string_view nome : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (t.substr(p, nome.size()) == nome) return nome.size();
  // For "&#38;" at position 0 the digits start at 2 and stop at the semicolon at 4, which gives
  // the length 5. Without a digit or without the semicolon the result is 0.
  std::size_t q = p + 1;
  if (q >= t.size() || t[q] != '#') return 0;
  ++q;
  // XML writes the hexadecimal form with a small "x" only.
  const bool hexa = q < t.size() && t[q] == 'x';
  if (hexa) ++q;
  const std::size_t inicio = q;
  while (q < t.size() && (hexa ? std::isxdigit(static_cast<unsigned char>(t[q])) : std::isdigit(static_cast<unsigned char>(t[q]))))
    ++q;
  return q > inicio && q < t.size() && t[q] == ';' ? q + 1 - p : 0;
}

}  // namespace

// A recognised reference is copied as it stands and a loose "&" is replaced, so "a&b&amp;c"
// becomes "a&amp;b&amp;c". Running the step again changes nothing more.
std::string EscaparEComercialSoltoNFSe(const std::string& ARetorno) {
  if (ARetorno.find('&') == std::string::npos) return ARetorno;
  std::string r;
  r.reserve(ARetorno.size() + 16);
  for (std::size_t p = 0; p < ARetorno.size(); ++p) {
    if (ARetorno[p] == '&' && ReferenciaNaPosicao(ARetorno, p) == 0)
      r += "&amp;";
    else
      r += ARetorno[p];
  }
  return r;
}

namespace {

// The encoding the text's declaration names, in lower case; empty without one.
std::string EncodingDeclaradoNFSe(const std::string& ARetorno) {
  // Blanks before the declaration are common in answers taken out of an envelope.
  const std::size_t b = ARetorno.find_first_not_of(" \t\r\n");
  // Only the first 200 characters are searched, in lower case, so that names compare whatever
  // their capitals.
  const std::string inicio = LowerCase(ARetorno.substr(b == std::string::npos ? 0 : b, 200));
  if (!inicio.starts_with("<?xml")) return {};
  const std::size_t fim = inicio.find("?>");
  const std::size_t e = inicio.find("encoding");
  // The bounds against the closing "?>" keep an "encoding" found in the message itself from being
  // taken for the declaration's.
  if (e == std::string::npos || fim == std::string::npos || e > fim) return {};
  const std::size_t q = inicio.find_first_of("\"'", e);
  if (q == std::string::npos || q > fim) return {};
  // The closing quote must be the same character as the opening one, so single and double quotes
  // both work.
  const std::size_t f = inicio.find(inicio[q], q + 1);
  return f == std::string::npos || f > fim ? std::string() : inicio.substr(q + 1, f - q - 1);
}

}  // namespace

std::string TextoNoEncodingDeclaradoNFSe(const std::string& ARetorno) {
  const std::string encoding = EncodingDeclaradoNFSe(ARetorno);
  const bool latino = encoding == "iso-8859-1" || encoding == "iso8859-1" || encoding == "latin1" ||
                      encoding == "windows-1252" || encoding == "cp1252";
  // A declared Latin encoding is converted without looking at the bytes, since some Latin text
  // also happens to be valid UTF-8.
  const std::string texto = latino || !IsValidUtf8(ARetorno) ? Win1252ToUtf8(ARetorno) : ARetorno;
  // The text is UTF-8 by now, so a declaration naming an encoding would be untrue and is dropped;
  // one that names none stays.
  return encoding.empty() ? texto : ExcluirDeclaracaoXml(texto);
}

std::string ExcluirDeclaracaoRetornoNFSe(const std::string& ARetorno) { return ExcluirDeclaracaoXml(ARetorno); }

std::string SaidaVaziaComoRetornoVazioNFSe(const std::string& ARetorno) {
  // The first extraction separates a missing outputXML, which leaves the answer alone, from one
  // that is present; the second looks at what is inside, where blanks count as nothing.
  const std::string saida = ExtrairConteudoTag(ARetorno, "outputXML", true, false, true);
  if (saida.empty() || !Trim(ExtrairConteudoTag(saida, "outputXML", false, false, true)).empty()) return ARetorno;
  return {};
}

namespace {

using TMensagemJson = std::pair<std::string, std::string>;  // code, text

// Names are compared in lower case, so a new entry in the list has to be lower case as well.
bool NomeDeMensagemJson(const std::string& nome) {
  static const char* const nomes[] = {"mensagem", "message", "erro", "error", "errors", "erros",
                                      "detail", "title", "descricao", "mensagens", "messages"};
  const std::string n = LowerCase(nome);
  for (const char* m : nomes)
    if (n == m) return true;
  return false;
}

// The names are tried in this order, and the first one holding a string or an integer decides. A
// "status" that is an object is passed over, and 400 as a number becomes "400".
std::string CodigoJson(const nlohmann::json& objeto) {
  for (const char* nome : {"codigo", "Codigo", "code", "Code", "status", "Status"}) {
    const auto it = objeto.find(nome);
    if (it == objeto.end()) continue;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
  }
  return {};
}

void MensagensJson(const nlohmann::json& j, const std::string& codigo, std::vector<TMensagemJson>& r, int nivel) {
  // A hostile answer nests without end: a handful of levels holds every real error object.
  if (nivel > 16) return;
  // A string ends the walk and is kept with the code handed down to it; blank ones are dropped.
  if (j.is_string()) {
    if (!Trim(j.get<std::string>()).empty()) r.emplace_back(codigo, Trim(j.get<std::string>()));
    return;
  }
  if (j.is_array()) {
    for (const nlohmann::json& e : j) MensagensJson(e, codigo, r, nivel + 1);
    return;
  }
  if (!j.is_object()) return;
  // An object's own code replaces the inherited one for all below it. In
  // {"status":400,"errors":[{"code":"E1","message":"x"},{"message":"y"}]} the "x" gets "E1" and
  // the "y" gets "400".
  const std::string proprio = CodigoJson(j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (NomeDeMensagemJson(it.key()))
      MensagensJson(it.value(), proprio.empty() ? codigo : proprio, r, nivel + 1);
    else if (it->is_object() || it->is_array())
      MensagensJson(it.value(), proprio.empty() ? codigo : proprio, r, nivel + 1);
  }
}

std::string ListaDeMensagensJson(const std::vector<TMensagemJson>& mensagens) {
  std::string itens;
  for (const auto& [codigo, texto] : mensagens)
    itens += TElementoXml("MensagemRetorno").Xml(TElementoXml("Codigo").Texto(codigo) + TElementoXml("Mensagem").Texto(texto));
  return TElementoXml("a").Xml(TElementoXml("ListaMensagemRetorno").Xml(itens));
}

}  // namespace

std::string JsonComoMensagemNFSe(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  // The first character decides cheaply, so XML and plain words never reach the JSON parser.
  if (texto.empty() || (texto.front() != '{' && texto.front() != '[')) return ARetorno;
  // With exceptions turned off, a malformed text comes back as a discarded value and the answer is
  // returned untouched.
  const nlohmann::json j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) return ARetorno;
  std::vector<TMensagemJson> mensagens;
  MensagensJson(j, "", mensagens, 0);
  if (mensagens.empty()) mensagens.emplace_back("", texto);
  return ListaDeMensagensJson(mensagens);
}

std::string SemAtributosRpcNFSe(const std::string& ARetorno) {
  // Compiled once and reused. The blanks before an attribute are part of the match, so <return
  // xsi:type="xsd:string"> becomes <return>. Declarations of prefixes outside the list stay.
  static const std::regex kAtributos(
      R"(\s+(?:xsi:type|SOAP-ENC:arrayType|soapenc:arrayType|SOAP-ENV:encodingStyle|soapenv:encodingStyle|xmlns:(?:ns1|xsi|xsd|SOAP-ENC|soapenc|tns))\s*=\s*(?:"[^"]*"|'[^']*'))");
  return std::regex_replace(ARetorno, kAtributos, "");
}

std::string TextoComoMensagemNFSe(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  // The original text is returned here, not the trimmed copy.
  if (texto.empty() || TextoEhXml(texto)) return ARetorno;
  return TElementoXml("a").Xml(TElementoXml("ListaMensagemRetorno")
                                   .Xml(TElementoXml("MensagemRetorno")
                                            .Xml(TElementoXml("Codigo").Vazio() + TElementoXml("Mensagem").Texto(texto))));
}

}  // namespace tarvo::nfse
