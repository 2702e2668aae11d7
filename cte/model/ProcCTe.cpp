#include "cte/model/ProcCTe.h"

namespace tarvo::cte {

TProcCTe::~TProcCTe() = default;

void TProcCTe::Assign(const TProcCTe& Source) {
  if (&Source == this) return;
  PathCTe = Source.PathCTe;
  PathRetConsReciCTe = Source.PathRetConsReciCTe;
  PathRetConsSitCTe = Source.PathRetConsSitCTe;
  tpAmb = Source.tpAmb;
  verAplic = Source.verAplic;
  chCTe = Source.chCTe;
  dhRecbto = Source.dhRecbto;
  nProt = Source.nProt;
  digVal = Source.digVal;
  cStat = Source.cStat;
  xMotivo = Source.xMotivo;
  Id = Source.Id;
  Versao = Source.Versao;
  cMsg = Source.cMsg;
  xMsg = Source.xMsg;
  XML_CTe = Source.XML_CTe;
  XML_prot = Source.XML_prot;
}

}  // namespace tarvo::cte
