#include "support/StandInMunicipal.h"

namespace tarvo::teste {

namespace {

// corpo is pasted in as it is, so it must be well-formed XML with its special characters already
// escaped.
std::string Envelope(const std::string& ns, const std::string& corpo, const std::string& encoding = "utf-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><soap:Envelope xmlns:soap=\"" + ns +
         "\"><soap:Body>" + corpo + "</soap:Body></soap:Envelope>";
}

const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

}  // namespace

TScriptedAnswer TRespostaMunicipal::Soap11(const std::string& corpo, int status) {
  return TScriptedAnswer::Text(Envelope(kSoap11, corpo), "text/xml; charset=utf-8", status);
}

TScriptedAnswer TRespostaMunicipal::Soap12(const std::string& corpo, int status) {
  return TScriptedAnswer::Text(Envelope(kSoap12, corpo), "application/soap+xml; charset=utf-8", status);
}

// The encoding goes into both the XML declaration and the charset of the Content-Type, so the two
// agree; the text itself is not converted.
TScriptedAnswer TRespostaMunicipal::FaultSoap11(const std::string& codigo, const std::string& mensagem, int status,
                                                const std::string& encoding) {
  return TScriptedAnswer::Text(Envelope(kSoap11,
                                        "<soap:Fault><faultcode>" + codigo + "</faultcode><faultstring>" + mensagem +
                                            "</faultstring></soap:Fault>",
                                        encoding),
                               "text/xml; charset=" + encoding, status);
}

TScriptedAnswer TRespostaMunicipal::FaultNaRaiz(const std::string& codigo, const std::string& mensagem, int status) {
  return TScriptedAnswer::Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Fault><faultcode>" + codigo +
                                   "</faultcode><faultstring>" + mensagem + "</faultstring></Fault>",
                               "text/xml; charset=utf-8", status);
}

TScriptedAnswer TRespostaMunicipal::Json(const std::string& json, int status) {
  return TScriptedAnswer::Text(json, "application/json; charset=utf-8", status);
}

std::vector<TParteMultipart> PartesMultipart(const TRecordedRequest& req) {
  std::vector<TParteMultipart> partes;
  const std::string tipo = req.Header("Content-Type").value_or("");
  const std::size_t b = tipo.find("boundary=");
  if (b == std::string::npos) return partes;
  std::string limite = tipo.substr(b + 9);
  // A quoted boundary ends at its closing quote: for "X"; a=b the quote is found at 2, and
  // substr(1, 1) gives X.
  if (!limite.empty() && limite.front() == '"') limite = limite.substr(1, limite.find('"', 1) - 1);
  const std::string sep = "--" + limite;
  const std::string& corpo = req.Body;
  // With boundary X, the body --X, CR LF, A: 1, two CR LF, hi, CR LF, --X-- goes like this: p
  // moves from 0 to 3, then 5; the header ends at 9 and the content starts at 13; the next
  // delimiter is at 15, so the content is hi; p becomes 17, then 20, where -- ends the loop.
  std::size_t p = corpo.find(sep);
  while (p != std::string::npos) {
    p += sep.size();
    if (corpo.compare(p, 2, "--") == 0) break;
    if (corpo.compare(p, 2, "\r\n") == 0) p += 2;
    const std::size_t fimCab = corpo.find("\r\n\r\n", p);
    if (fimCab == std::string::npos) break;
    TParteMultipart parte;
    std::size_t l = p;
    while (l < fimCab) {
      std::size_t fl = corpo.find("\r\n", l);
      if (fl == std::string::npos || fl > fimCab) fl = fimCab;
      const std::string linha = corpo.substr(l, fl - l);
      const std::size_t dp = linha.find(':');
      if (dp != std::string::npos) {
        std::size_t v = dp + 1;
        while (v < linha.size() && linha[v] == ' ') ++v;
        parte.Headers.emplace_back(linha.substr(0, dp), linha.substr(v));
      }
      l = fl + 2;
    }
    const std::size_t inicio = fimCab + 4;
    // The CR LF before a boundary belongs to the delimiter, not to the content. A part with no
    // delimiter after it is left out.
    const std::size_t proximo = corpo.find("\r\n" + sep, inicio);
    if (proximo == std::string::npos) break;
    parte.Content = corpo.substr(inicio, proximo - inicio);
    partes.push_back(std::move(parte));
    p = proximo + 2;
  }
  return partes;
}

}  // namespace tarvo::teste
