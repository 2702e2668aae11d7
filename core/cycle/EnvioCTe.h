#pragma once

// The sending of a CT-e (or CT-e OS) of the ERP through DMCTe's component, apart from Qt (the
// CT-e model has a member named like one of Qt's macros): EmissaoCTe stores what it brings.

#include <cstdint>
#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// What the checks before storing need of the CT-e loaded.
struct TCTeCarregado {
  std::string Chave;
  int Modelo = 57;  // 57 CT-e, 67 CT-e OS
  int tpAmb = 2;    // 1 production, 2 homologation
  int Numero = 0;
  std::string CNPJEmitente;
  // "CT-e 123" or "CT-e OS 123", for the messages.
  std::string Nome;
};

// The text loaded as DMCTe's only CT-e, the component set to its model (a CT-e OS goes to its own
// service and schema). A text without a CT-e, or with more than one, raises.
TCTeCarregado CarregarCTeDoERP(const std::string& texto);

// The loaded CT-e signed with the settings' certificate, validated against the package of its
// issue date's row and checked by the authority's business rules of that row; raises with the
// reason (the rules broken with their codes and texts). A device error of the certificate is
// raised as it came.
void ConferirCTeCarregado();

// What the authority said of the CT-e sent.
struct TRespostaEnvioCTe {
  bool Autorizado = false;
  int cStat = 0;  // 0 when no answer came
  std::string xMotivo;
  TDateTime dhRecbto = 0;
  std::string nProt;
  std::string Erro;  // why no answer came
};

// The loaded, checked CT-e sent synchronously (as lot lote); an authorised one stays loaded in
// its processed form (cteProc, cteOSProc).
TRespostaEnvioCTe EnviarCTeCarregado(std::int64_t lote);

}  // namespace tarvo
