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
// geNFe: each request element declaring ns1 for the service's namespace, the message escaped
// in inputXML, the actions that namespace, "#" and the operation.
const TServicoWSNFSe& ServicogeNFe();
// GovBr: the operations of its two interfaces under tem, the message escaped in tem:xmlEnvio.
const TServicoWSNFSe& ServicoGovBr();
// ISSCuritiba: SOAP 1.2, the message as markup inside each operation element of the service's
// namespace, the answer under the operation's result element.
const TServicoWSNFSe& ServicoISSCuritiba();
// ISSNatal: the layout's request elements under wsn, the header and the message escaped, no
// SOAP action.
const TServicoWSNFSe& ServicoISSNatal();
// Kalana: the access key beside the content of the message's root inside a wsn element of the
// root's name; the NFS-e query and the cancellation in the layout's request wrapper.
const TServicoWSNFSe& ServicoKalana();
// ISSRecife and ISSRio: each request element in the service's namespace, the message escaped in
// inputXML, the generation among the operations.
const TServicoWSNFSe& ServicoInputXmlAbrasf1();
// FISSLex: an Execute method per operation with one lower-case argument element.
const TServicoWSNFSe& ServicoFISSLex();
// Horus: the message escaped in xml inside an element named after its root, the namespace and
// actions the city's service address (the provider puts it in place per call).
const TServicoWSNFSe& ServicoHorus();
// ISSSJP: the v03 operations as nfse_<operation> with arg0 and arg1.
const TServicoWSNFSe& ServicoISSSJP();

// Tiplan 1.00: each request element in the service namespace holding the message escaped in
// inputXML, no header; the answer under outputXML.
const TServicoWSNFSe& ServicoTiplan();
// SilTecnologia 1.00: the lower-case operations under ns2 with the message in a CDATA section of
// xml, no header, an empty SOAP action; the answer escaped under return.
const TServicoWSNFSe& ServicoSilTecnologia();
// DSF 1.00: the "…V3" operations under nfse with the header and the message in CDATA sections
// of arg0 and arg1, an empty SOAP action; the answer escaped under return.
const TServicoWSNFSe& ServicoDSF();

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
