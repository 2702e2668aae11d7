/*
 * Turns the raw text a city's web service returns into something the answer's reader can parse.
 * The functions take a string and return a string, share no state, and so can be chained as steps
 * in the order a service lists them. Those that look for a condition hand the text back unchanged
 * when it is not met. PaginaHtmlComoTextoNFSe and TextoComoMensagemNFSe work as a pair: the first
 * flattens an error page to plain text, the second wraps such text as a return message.
 */
#include "nfse/providers/abrasf2/RetornoAbrasf2.h"

#include <cctype>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse {

namespace {

// Only the text is lowered, so inicio must already be in lower case; de must not exceed the text's
// size, or the unsigned subtraction wraps.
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
  if (texto.compare(p, 2, "<?") == 0) {
    const std::size_t fim = texto.find("?>", p);
    if (fim == std::string::npos) return false;
    p = texto.find_first_not_of(" \t\r\n", fim + 2);
    if (p == std::string::npos) return false;
  }
  return ComecaComSemCaixa(texto, p, "<!doctype html") || ComecaComSemCaixa(texto, p, "<html");
}

}  // namespace

std::string PaginaHtmlComoTextoNFSe(const std::string& ARetorno) {
  if (!PaginaHtml(ARetorno)) return ARetorno;
  std::string texto;
  bool marcacao = false;
  bool branco = false;
  for (char c : ARetorno) {
    if (c == '<') {
      marcacao = true;
      // A tag counts as a blank, so words parted only by markup do not run together: Erro, a br
      // tag and 500 give "Erro 500".
      branco = true;
    } else if (c == '>') {
      marcacao = false;
    } else if (!marcacao) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        branco = true;
      } else {
        // The blank is written only once another character follows, which folds runs into one
        // space and leaves none at either end.
        if (branco && !texto.empty()) texto += ' ';
        branco = false;
        texto += c;
      }
    }
  }
  return texto;
}

std::string DecodificarRetornoNFSe(const std::string& ARetorno) { return DecodificarTextoXml(ARetorno, true, true); }

// Without an escaped "<" the answer is taken as markup already, and its other entities stay
// escaped.
std::string DecodificarRetornoEscapadoNFSe(const std::string& ARetorno) {
  return ARetorno.find("&lt;") == std::string::npos ? ARetorno : DecodificarRetornoNFSe(ARetorno);
}

std::string RemoverCDATAOuDecodificarNFSe(const std::string& ARetorno) {
  return ARetorno.find("<![CDATA[") != std::string::npos ? RemoverCDATA(ARetorno)
                                                         : DecodificarRetornoEscapadoNFSe(ARetorno);
}

std::string SemMarcasRetornoNFSe(const std::string& ARetorno) { return Trim(StringReplace(ARetorno, "@@RETORNO", "")); }

// "A & B &#38; C" becomes "A &amp; B &#38; C"; a second pass changes nothing.
std::string EscaparEComercialSoltoNFSe(const std::string& ARetorno) {
  std::string r;
  r.reserve(ARetorno.size());
  for (std::size_t i = 0; i < ARetorno.size(); ++i) {
    r += ARetorno[i];
    if (ARetorno[i] != '&') continue;
    // An entity: a name or a character number up to ";".
    std::size_t f = i + 1;
    if (f < ARetorno.size() && ARetorno[f] == '#') ++f;
    while (f < ARetorno.size() && std::isalnum(static_cast<unsigned char>(ARetorno[f]))) ++f;
    if (f == i + 1 || f >= ARetorno.size() || ARetorno[f] != ';') r += "amp;";
  }
  return r;
}

std::string ExcluirDeclaracaoRetornoNFSe(const std::string& ARetorno) { return ExcluirDeclaracaoXml(ARetorno); }

std::string SaidaVaziaComoRetornoVazioNFSe(const std::string& ARetorno) {
  const std::string saida = ExtrairConteudoTag(ARetorno, "outputXML", true, false, true);
  // A missing outputXML leaves the answer as it is; one holding only blanks makes it empty, which
  // TextoComoMensagemNFSe then passes on untouched.
  if (saida.empty() || !Trim(ExtrairConteudoTag(saida, "outputXML", false, false, true)).empty()) return ARetorno;
  return {};
}

std::string TextoComoMensagemNFSe(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  if (texto.empty() || TextoEhXml(texto)) return ARetorno;
  return TElementoXml("a").Xml(TElementoXml("ListaMensagemRetorno")
                                   .Xml(TElementoXml("MensagemRetorno")
                                            .Xml(TElementoXml("Codigo").Vazio() + TElementoXml("Mensagem").Texto(texto))));
}

}  // namespace tarvo::nfse
