#pragma once

// The bodies the municipal NFS-e services expect, one way of calling per variant: SOAP 1.1 (the
// usual case), SOAP 1.2, a plain XML body, REST (the message as it is, sent in the Windows-1252
// code page), REST with the credentials in a JSON object, and two multipart forms. A provider
// names its variant in its row (TServicoWSNFSe of NFSeWebservice.h); nothing here knows a
// provider.

#include <string>
#include <string_view>
#include <vector>

namespace tarvo::nfse {

// The line break of the forms' parts and of the texts put together for the services' messages.
inline constexpr const char* kCRLF = "\r\n";

enum class TEnvelopeNFSe {
  enSoap11,  // text/xml, the action in the "SOAPAction" header
  enSoap12,  // application/soap+xml, the action in the content type
  enNoSoap,  // the message as the body, UTF-8, with the "SOAPAction" header
  enRest,    // the message as the body, Windows-1252, no action
  enRest2,   // {"xml": …, "usuario": …, "senha": …}
  enMulti1,  // form of three parts: login, senha and the file
  enMulti2   // form of one part: the file
};

// The content type a variant sends when its row names none.
std::string MimeTypePadraoNFSe(TEnvelopeNFSe envelope);
// Whether the variant sends its body in the Windows-1252 code page (REST, REST with
// credentials, the forms); SOAP and the plain body go as UTF-8.
bool EnvelopeEmWin1252(TEnvelopeNFSe envelope);
// Whether the variant sets the "SOAPAction" header.
bool EnvelopeComSoapAction(TEnvelopeNFSe envelope);

// The SOAP envelope around the message: the namespace declarations, each a whole attribute
// text, follow the envelope's own one after a blank; an empty header gives "<soapenv:Header/>".
std::string EnvelopeSoapNFSe(bool soap12, std::string_view mensagem, std::string_view cabecalho,
                             const std::vector<std::string>& namespaces);
// application/soap+xml;action="…" of a SOAP 1.2 call.
std::string MimeTypeSoap12NFSe(std::string_view mimeType, std::string_view soapAction);

// {"xml": "…", "usuario": "…", "senha": "…"}: the message without its line breaks; the three
// values escaped as JSON strings, so that no quote, backslash or control character in them
// changes the object, and every character beyond ASCII as its \u escape.
std::string CorpoRestCredenciaisNFSe(std::string_view mensagem, std::string_view usuario, std::string_view senha);

// A new random boundary of the form: the first form's ("…_Synapse_boundary") or the second's
// ("----=_Part_3_…"); eight upper-case hexadecimal digits from a cryptographic source.
std::string NovoLimiteMultipartNFSe(TEnvelopeNFSe envelope);
// multipart/form-data; boundary="…".
std::string MimeTypeMultipartNFSe(std::string_view limite);
// The text between double quotes, each double quote inside doubled.
std::string EntreAspasNFSe(std::string_view texto);
// The first form: the user, the password and the file named arquivo holding the message.
std::string CorpoMultipart1NFSe(std::string_view limite, std::string_view usuario, std::string_view senha,
                                std::string_view arquivo, std::string_view mensagem);
// The second form: the file alone.
std::string CorpoMultipart2NFSe(std::string_view limite, std::string_view arquivo, std::string_view mensagem);

}  // namespace tarvo::nfse
