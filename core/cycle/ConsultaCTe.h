#pragma once

// The query of the CT-e consultation, apart from Qt (the CT-e model has a member named like one
// of Qt's macros): ConsultaCTe stores what it brings.

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

class TWebServicesConf;

// A component's state switched to a received document's issuer (the key's first two digits)
// only for its query, and set back to [WebService] UF when it ends, also after a failure.
class TEstadoDaConsulta {
public:
  TEstadoDaConsulta(TWebServicesConf& webServices, bool recebida, const std::string& chave);
  ~TEstadoDaConsulta();
  TEstadoDaConsulta(const TEstadoDaConsulta&) = delete;
  TEstadoDaConsulta& operator=(const TEstadoDaConsulta&) = delete;

private:
  TWebServicesConf& FWebServices;
  bool FTrocado = false;
};

// What the authority said of a CT-e.
struct TRespostaConsultaCTe {
  // False when the query did not judge the answer a success (not authorised nor cancelled).
  bool Sucesso = false;
  int cStat = 0;
  std::string xMotivo;
  TDateTime dhRecbto = 0;
  // The authorisation's protocol.
  std::string nProt;
  // The cancellation's own protocol and the processed cancellation event as received; empty
  // when the answer carries none.
  std::string nProtCancelamento;
  std::string Cancelamento;
  // The loaded CT-e as the component now holds it (processed once the answer brought its
  // protocol).
  std::string XML;
};

// Consults the CT-e loaded in DMCTe's component by the key given; a received one (recebida)
// at its issuer's state. The query's own errors pass through.
TRespostaConsultaCTe ConsultarCTeCarregado(const std::string& chave, bool recebida);

}  // namespace tarvo
