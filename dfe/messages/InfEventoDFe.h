#pragma once

// The common part of one event of every family (the infEvento of the layouts): environment,
// author, time, type, sequence, version and the family's detail, with the authority taken from
// the event's key and the type's code. The family adds its key and Id under their own names
// (chNFe, chCTe) and its detail's fields.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// The state code a key opens with: its first two characters, when both are digits; else 0.
int OrgaoDaChave(const std::string& AChave);
// The six-digit code of an event type; empty for a type without one.
std::string CodigoDoTipoEvento(TZUReTipoEvento ATipo);

// TDetEvento: the family's detail (detEvento).
template <class TDetEvento>
class TInfEventoDFe {
public:
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  // CNPJ or CPF of the event's author.
  std::string CNPJ;
  TDateTime dhEvento = 0;
  TZUReTipoEvento tpEvento = TZUReTipoEvento::teNaoMapeado;
  int nSeqEvento = 0;
  // Read from the answers; the writer writes its own version.
  std::string versaoEvento;
  TDetEvento detEvento;

  void SetcOrgao(int AValue) { FcOrgao = AValue; }
  // The six-digit code of tpEvento; empty for a type without one.
  std::string TipoEvento() const { return CodigoDoTipoEvento(tpEvento); }

protected:
  // The authority set, or when none (0) the state code the event's key AChave opens with.
  int OrgaoDoEvento(const std::string& AChave) const { return FcOrgao != 0 ? FcOrgao : OrgaoDaChave(AChave); }

private:
  int FcOrgao = 0;
};

}  // namespace tarvo
