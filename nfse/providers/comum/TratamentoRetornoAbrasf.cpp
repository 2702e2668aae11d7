/*
 * Two clean-up steps take an answer's text and give back text that the XML readers can load. One
 * turns an HTML page into a message list, looking for words in its error block, then in its
 * elements, then in the whole page, with a fixed sentence as the last resort. The other walks the
 * text between tags and puts escaped markup back where it loads as XML. They share no state.
 */
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"

#include <cctype>
#include <exception>
#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

namespace {

// The text of markup: its tags left out, its blanks collapsed, its escapes undone once.
std::string TextoDaMarcacaoAbrasf1(const std::string& marcacao) {
  std::string texto;
  bool naMarca = false;
  for (char c : marcacao) {
    // The test for "<" runs before the append and the one for ">" after it, so neither sign
    // reaches the text. The blank left by each tag keeps words apart: "a<br>b" gives "a b".
    if (c == '<') naMarca = true;
    if (!naMarca) texto += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    if (c == '>') {
      naMarca = false;
      texto += ' ';
    }
  }
  std::string r;
  for (char c : texto)
    if (c != ' ' || (!r.empty() && r.back() != ' ')) r += c;
  // Escapes are undone last, so an escaped "<" in the words is not taken for a tag.
  return DecodificarTextoXml(Trim(r));
}

bool EhPaginaHtmlAbrasf1(const std::string& texto) {
  const std::string inicio = LowerCase(Trim(texto.substr(0, 200)));
  return inicio.starts_with("<!doctype html") || inicio.starts_with("<html");
}

}  // namespace

std::string PaginaHtmlComoMensagemAbrasf1(const std::string& texto) {
  if (!EhPaginaHtmlAbrasf1(texto)) return texto;
  std::string mensagem = TextoDaMarcacaoAbrasf1(ExtrairTextoEntre(texto, "<div class=\"error\">", "</div>"));
  for (const char* elemento : {"h1", "title", "body"})
    if (mensagem.empty()) mensagem = TextoDaMarcacaoAbrasf1(ExtrairConteudoTag(texto, elemento, false, true, true));
  if (mensagem.empty()) mensagem = TextoDaMarcacaoAbrasf1(texto);
  if (mensagem.empty()) mensagem = "O servidor respondeu com uma página HTML sem texto.";
  using E = TElementoXml;
  return E("a").Xml(E("ListaMensagemRetorno")
                        .Xml(E("MensagemRetorno")
                                 .Xml(E("Codigo").Texto("") + E("Mensagem").Texto(mensagem) + E("Correcao").Texto(""))));
}

std::string MarcacaoEscapadaDesfeitaAbrasf1(const std::string& texto) {
  if (texto.find("&lt;") == std::string::npos) return texto;
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    // A text of the answer: what lies between a ">" and the next "<".
    const std::size_t fimMarca = texto.find('>', i);
    if (fimMarca == std::string::npos) break;
    const std::size_t proxima = texto.find('<', fimMarca + 1);
    const std::size_t fimTexto = proxima == std::string::npos ? texto.size() : proxima;
    r.append(texto, i, fimMarca + 1 - i);
    const std::string trecho = texto.substr(fimMarca + 1, fimTexto - fimMarca - 1);
    const std::string aparado = Trim(trecho);
    bool desfeito = false;
    if (aparado.starts_with("&lt;") && aparado.ends_with("&gt;")) {
      const std::string marcacao = ExcluirDeclaracaoXml(DecodificarTextoXml(aparado));
      try {
        TZUReXmlDocument doc;
        // The wrapper gives the fragment a single root, so several sibling elements load too; a
        // failed load throws and leaves the passage escaped.
        doc.LoadFromXml("<a>" + marcacao + "</a>");
        r += marcacao;
        desfeito = true;
      } catch (const std::exception&) {
        // Words that only look like markup: left as the system wrote them.
      }
    }
    if (!desfeito) r += trecho;
    i = fimTexto;
  }
  if (i < texto.size()) r.append(texto, i, std::string::npos);
  return r;
}

}  // namespace tarvo::nfse
