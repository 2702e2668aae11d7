#pragma once

// How the family's systems with operations of their own around the layout's messages are
// called: each a row of the service table (TServicoWSNFSe). Where a system's namespace is
// neither in its published schema nor in the city's table, "{NameSpace}" stands for the family's
// service namespace until a city's table gives its own. An HTML page answered in place of any
// of them is read as one message with the page's text.

#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse {

// ISSSalvador: tem:<operation> with the message in CDATA in loteXML or consultaxml, each SOAP
// action the service namespace and the operation's contract path; the answer under
// <operation>Result, escaped or not. No cancellation.
const TServicoWSNFSe& ServicoISSSalvador();
// Lexsom: each operation element in the service namespace holding the message as markup in
// xml, the SOAP action the namespace and the element's name; the answer under <element>Result.
const TServicoWSNFSe& ServicoLexsom();
// MetropolisWeb: end:<operation> holding <operation>Request with the header and the message
// escaped in nfseCabecMsg and nfseDadosMsg, no SOAP action; the answer escaped in outputXML.
const TServicoWSNFSe& ServicoMetropolisWeb();
// SpeedGov: nfse:<operation> with the header escaped in header and the message in parameters,
// no SOAP action; the answer escaped in return.
const TServicoWSNFSe& ServicoSpeedGov();
// Thema: each lower-case operation element in the service namespace holding the message
// escaped in xml, the SOAP action "urn:" and the operation; the answer escaped in return. The
// "…Limitado" set sends a batch of up to ThemaMaxRpsLimitado RPS.
const TServicoWSNFSe& ServicoThema();
const TServicoWSNFSe& ServicoThemaLimitado();
inline constexpr int ThemaMaxRpsLimitado = 3;
// Publica: ns2:<operation> holding the message in CDATA inside XML (the cancellation's after a
// UTF-8 declaration), no SOAP action; the answer escaped in return.
const TServicoWSNFSe& ServicoPublica();
// Tinus: tin:<operation> holding the message as markup, tin bound to the system's namespace of
// the environment, the SOAP action on the production one (1.00 and 1.01) or on the ABRASF 2.x
// namespace (1.02); the answer is the operation's result element.
const TServicoWSNFSe& ServicoTinus();
const TServicoWSNFSe& ServicoTinus102();

}  // namespace tarvo::nfse
