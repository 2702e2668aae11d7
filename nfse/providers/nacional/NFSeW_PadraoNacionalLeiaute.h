#pragma once

// What sets the DPS layout versions apart, as the writer's data.

#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

struct TLeiauteDPS {
  // cMotivoEmisTI and the IBS/CBS group exist from 1.01 on.
  bool MotivoEmissaoTI;
  bool IBSCBS;
  // 1.00 orders tribMun as tribISSQN, cPaisResult, BM (with tpBM), exigSusp, tpImunidade,
  // pAliq, tpRetISSQN; 1.01 as tribISSQN, cPaisResult, tpImunidade, exigSusp, BM, tpRetISSQN,
  // pAliq.
  bool TribMunicipal100;
  // The names of the event's description and identifier.
  const char* NomeEvento;
  const char* IdEvento;
};

// The layout of the version; versions after 1.01 write the 1.01 layout.
const TLeiauteDPS& LeiauteDPS(TVersaoNFSe Versao);

}  // namespace tarvo::nfse
