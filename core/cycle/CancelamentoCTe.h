#pragma once

// The cancellation event of a CT-e, apart from Qt (the CT-e model has a member named like one
// of Qt's macros): CancelarCTe stores what it brings.

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// What the authority said of a CT-e's cancellation event.
struct TRespostaCancelamentoCTe {
  // True when the event was registered (101, 135, 151, 155) with its protocol.
  bool Registrado = false;
  int cStat = 0;
  std::string xMotivo;
  // The cancellation's own protocol and when the authority registered it.
  std::string nProt;
  TDateTime dhRegEvento = 0;
  // The processed cancellation event (procEventoCTe) with its UTF-8 declaration.
  std::string XML;
};

// The CT-e authority's clock from its status service; 0 when the service is not in operation.
// A failed call raises.
TDateTime HoraServicoCTe();

// Sends the cancellation event of the CT-e loaded in DMCTe's component (key, its authorisation
// protocol, the justification, the event time) as lot 1. An answer that judges the event (a
// refusal among them) comes back; a call that got no such answer raises.
TRespostaCancelamentoCTe CancelarCTeCarregado(const std::string& chave, const std::string& protocolo,
                                              const std::string& justificativa, TDateTime momento);

}  // namespace tarvo
