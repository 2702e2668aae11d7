#pragma once

// The providers of the ABRASF 1.x family, one row each (TProvedorNFSeInfo): what sets one
// municipal system apart from the family's values, and the class that serves it (the family
// base unless the system needs a hook of its own). The registry of providers reaches the
// family only through CriarProvedorAbrasf1.

#include <memory>
#include <span>
#include <string>

#include "nfse/framework/ProvedorNFSeInfo.h"

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;
struct TServicoWSNFSe;

// The service of the layout's own WSDL, one operation per message: how the family's rows are
// called unless they name another.
const TServicoWSNFSe& ServicoAbrasf1();
// Ginfes: the header and the message escaped as arg0 and arg1 of each "…V3" operation, the
// answer escaped in return.
const TServicoWSNFSe& ServicoGinfes();
// ISSFortaleza: the v03 operations with the header in Cabecalho and the message in an element
// named after it.
const TServicoWSNFSe& ServicoISSFortaleza();
// BHISS: the layout's operations, its SOAP actions under the service namespace.
const TServicoWSNFSe& ServicoBHISS();
// CIGA: the layout's operations under nfse, its SOAP actions under the service namespace; an
// HTML page answered read as one message.
const TServicoWSNFSe& ServicoCIGA();
// ISSIntel: the message as markup right inside each operation element of the city's namespace,
// the SOAP action the city's root and the operation; an HTML page answered read as one message.
const TServicoWSNFSe& ServicoISSIntel();
// WebISS 1.00: each operation element in the service namespace, the header in cabec and the
// message in msg, both escaped; the answer under the operation's result element.
const TServicoWSNFSe& ServicoWebISS();

// Tiplan 1.00: each request element in the service namespace holding the message escaped in
// inputXML, no header; the answer under outputXML.
const TServicoWSNFSe& ServicoTiplan();
// SilTecnologia 1.00: the lower-case operations under ns2 with the message in a CDATA section of
// xml, no header, an empty SOAP action; the answer escaped under return.
const TServicoWSNFSe& ServicoSilTecnologia();
// DSF 1.00: the "…V3" operations under nfse with the header and the message in CDATA sections
// of arg0 and arg1, an empty SOAP action; the answer escaped under return.
const TServicoWSNFSe& ServicoDSF();

// An answer's clean-up step: an HTML page (a document that opens as HTML) becomes the family's
// message list with one message, the page's error block (a div of class "error"), else its h1,
// else its title, else all its text; any other answer passes unchanged.
std::string PaginaHtmlComoMensagemAbrasf1(const std::string& texto);

// The factory of the rows served by class P: the family base, or a small class on it where a
// system differs beyond its row. Where a row names it, P is complete.
template <class P>
std::unique_ptr<TZUReNFSeXProvider> NovoAbrasf1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<P>(AOwner, ALinha);
}

// The family's rows.
std::span<const TProvedorNFSeInfo> ProvedoresAbrasf1();

// A new provider of the class, set up for the component's city; none when the family holds no
// row of that class.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse);
// A provider of the row, made by its factory and set up; the provider keeps a reference to the
// row, which must outlive it (a row of a static table does).
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

}  // namespace tarvo::nfse
