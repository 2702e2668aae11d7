#pragma once

// What the tests of São Paulo's layout share: its RPS inside the request that carries one, as
// its schemas have it (their only roots are the requests).

#include <string>

#include "nfse/NFSeTestSupport.h"

namespace tarvo::nfse::teste {

// The RPS (its element with no namespace) inside the request of that version of the layout,
// with a signature of the schema's form.
inline std::string PedidoEnvioRPSSaoPaulo(const std::string& Rps, const std::string& Versao) {
  return "<PedidoEnvioRPS xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"" + Versao +
         "\"><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente></Cabecalho>" +
         TrechoDoElemento(Rps, "RPS") + kAssinaturaDeForma + "</PedidoEnvioRPS>";
}

}  // namespace tarvo::nfse::teste
