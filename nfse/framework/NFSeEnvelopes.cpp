/*
 * Builds the content types and bodies of the calling variants by joining strings; nothing is sent
 * or converted to another code page here. For a form, one boundary is generated first and must
 * then go unchanged to both the content type and the body, or the receiver cannot find the parts.
 * Messages enter the SOAP and form bodies as they are, while the JSON body escapes its values.
 */
#include "nfse/framework/NFSeEnvelopes.h"

#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

namespace {

std::string JsonTexto(std::string_view s) {
  // Invalid UTF-8 is replaced rather than refused: a message is UTF-8 inside the program. Every
  // character beyond ASCII goes escaped ("\u00e7"): the body is then the same in any code page
  // the transport sends it in, and JSON's readers take it as the UTF-8 it names.
  return nlohmann::json(std::string(s)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string MimeTypePadraoNFSe(TEnvelopeNFSe envelope) {
  switch (envelope) {
    case TEnvelopeNFSe::enSoap11:
      return "text/xml";
    case TEnvelopeNFSe::enSoap12:
      return "application/soap+xml";
    case TEnvelopeNFSe::enRest2:
      return "application/json";
    // Covers the plain body, enRest and both forms. A form's type needs its boundary, which
    // MimeTypeMultipartNFSe adds.
    default:
      return "application/xml";
  }
}

bool EnvelopeEmWin1252(TEnvelopeNFSe envelope) {
  // Decided by exclusion: a variant added to the enum counts as Windows-1252 unless it is listed
  // here.
  return envelope != TEnvelopeNFSe::enSoap11 && envelope != TEnvelopeNFSe::enSoap12 &&
         envelope != TEnvelopeNFSe::enNoSoap;
}

bool EnvelopeComSoapAction(TEnvelopeNFSe envelope) {
  return envelope == TEnvelopeNFSe::enSoap11 || envelope == TEnvelopeNFSe::enNoSoap;
}

std::string EnvelopeSoapNFSe(bool soap12, std::string_view mensagem, std::string_view cabecalho,
                             const std::vector<std::string>& namespaces) {
  std::string e = "<soapenv:Envelope xmlns:soapenv=\"";
  // The namespace is what tells the receiver the SOAP version; the rest of the envelope is the
  // same for both.
  e += soap12 ? "http://www.w3.org/2003/05/soap-envelope" : "http://schemas.xmlsoap.org/soap/envelope/";
  e += "\"";
  for (const std::string& ns : namespaces) e += " " + ns;
  e += ">";
  if (cabecalho.empty())
    e += "<soapenv:Header/>";
  else
    e += "<soapenv:Header>" + std::string(cabecalho) + "</soapenv:Header>";
  e += "<soapenv:Body>" + std::string(mensagem) + "</soapenv:Body></soapenv:Envelope>";
  return e;
}

std::string MimeTypeSoap12NFSe(std::string_view mimeType, std::string_view soapAction) {
  return std::string(mimeType) + ";action=\"" + std::string(soapAction) + "\"";
}

std::string CorpoRestCredenciaisNFSe(std::string_view mensagem, std::string_view usuario, std::string_view senha) {
  // Removed before the escaping, since JsonTexto would otherwise turn each break into a visible \n
  // or \r sequence within the value.
  std::string m = StringReplace(StringReplace(mensagem, "\n", ""), "\r", "");
  // JsonTexto returns each value with its surrounding quotes, so none are written here.
  return "{\"xml\": " + JsonTexto(m) + ", \"usuario\": " + JsonTexto(usuario) + ", \"senha\": " + JsonTexto(senha) +
         "}";
}

std::string NovoLimiteMultipartNFSe(TEnvelopeNFSe envelope) {
  std::uint32_t n = 0;
  // RAND_bytes returns 1 only on success; any other result throws, so no boundary is made from the
  // initial zero.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&n), sizeof n) != 1)
    throw std::runtime_error("Falha ao gerar o separador do formulário");
  // Clearing the top bit and mapping the maximum to 0 leaves 0 to 0x7FFFFFFE: 0xFFFFFFFF becomes
  // 0x7FFFFFFF, then 0.
  n &= 0x7FFFFFFFu;
  if (n == 0x7FFFFFFFu) n = 0;  // below the largest signed 32-bit value
  // Eight digits and the terminating null; 0x1A2B prints as "00001A2B".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(n));
  return envelope == TEnvelopeNFSe::enMulti1 ? std::string(hex) + "_Synapse_boundary"
                                             : "----=_Part_3_" + std::string(hex);
}

std::string EntreAspasNFSe(std::string_view texto) { return "\"" + StringReplace(texto, "\"", "\"\"") + "\""; }

std::string MimeTypeMultipartNFSe(std::string_view limite) {
  return "multipart/form-data; boundary=" + EntreAspasNFSe(limite);
}

std::string CorpoMultipart1NFSe(std::string_view limite, std::string_view usuario, std::string_view senha,
                                std::string_view arquivo, std::string_view mensagem) {
  // A delimiter line is the boundary with "--" in front; the content type names it without them.
  const std::string b = "--" + std::string(limite);
  std::string c;
  // The second line break makes the blank line that ends a part's headers; what follows is its
  // content.
  c += b + kCRLF + "Content-Disposition: form-data; name=" + EntreAspasNFSe("login") + kCRLF + kCRLF;
  c += std::string(usuario) + kCRLF;
  c += b + kCRLF + "Content-Disposition: form-data; name=" + EntreAspasNFSe("senha") + kCRLF + kCRLF;
  c += std::string(senha) + kCRLF;
  c += b + kCRLF + "Content-Disposition: form-data; name=" + EntreAspasNFSe("f1") + "; filename=" +
       EntreAspasNFSe(arquivo) + kCRLF;
  c += std::string("Content-Type: text/xml") + kCRLF + kCRLF;
  c += std::string(mensagem) + kCRLF;
  // The "--" after the boundary marks the end of the form.
  c += b + "--" + kCRLF;
  return c;
}

std::string CorpoMultipart2NFSe(std::string_view limite, std::string_view arquivo, std::string_view mensagem) {
  const std::string b = "--" + std::string(limite);
  std::string c;
  c += b + kCRLF;
  // This charset is only a label: the message is appended unchanged, and the label holds because
  // EnvelopeEmWin1252 is true for this variant. The name stands unquoted here but quoted in the
  // Content-Disposition line.
  c += "Content-Type: text/xml; charset=Cp1252; name=" + std::string(arquivo) + kCRLF;
  c += std::string("Content-Transfer-Encoding: binary") + kCRLF;
  c += "Content-Disposition: form-data; name=" + EntreAspasNFSe(arquivo) + "; filename=" + EntreAspasNFSe(arquivo) +
       kCRLF + kCRLF;
  c += std::string(mensagem) + kCRLF;
  c += b + "--" + kCRLF;
  return c;
}

}  // namespace tarvo::nfse
