#pragma once

// The service table: how each municipal system is called (TServicoWSNFSe), one row a web-service
// client of the providers, keyed by that client's class name ("TZUReNFSeXWebserviceEL"), so that
// the name leads to the row and a provider's service to its name. A client that calls exactly as
// another (Intertec as Giap, Contass as DBSeller) is a row of its own naming that one's service.
// Where one client is called in two forms (the address of one version, the message as text or as
// CDATA), each form is a row, its key the class name followed by the form. The families' services
// that no client names (the ABRASF 1.x service, the ABRASF 2.x WSDL) are keyed by what they are.

#include <span>
#include <string_view>

#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse {

struct TLinhaServicoWSNFSe {
  std::string_view Nome;
  const TServicoWSNFSe& (*Servico)();
};

std::span<const TLinhaServicoWSNFSe> ServicosWSNFSe();
// The row of the name; none for a name of no row.
const TLinhaServicoWSNFSe* LinhaServicoWSNFSe(std::string_view ANome);
// The first row of the service, in the table's order; none for a service of no row.
const TLinhaServicoWSNFSe* LinhaServicoWSNFSe(const TServicoWSNFSe* AServico);

}  // namespace tarvo::nfse
