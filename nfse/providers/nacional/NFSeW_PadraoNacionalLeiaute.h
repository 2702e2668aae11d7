#pragma once

// What sets the DPS layout versions apart, as the writer's data.

#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

struct TLeiauteDPS {
  // cMotivoEmisTI with chNFSeRej, and the IBS/CBS group, exist from 1.01 on.
  bool MotivoEmissaoTI;
  bool IBSCBS;
  // 1.00 orders tribMun as tribISSQN, cPaisResult, BM (with tpBM), exigSusp, tpImunidade,
  // pAliq, tpRetISSQN; 1.01 as tribISSQN, cPaisResult, tpImunidade, exigSusp, BM, tpRetISSQN,
  // pAliq.
  bool TribMunicipal100;
  // The names of the event's description and identifier.
  const char* NomeEvento;
  const char* IdEvento;
  // The lease of public ways (lsadppu) and the road toll (explRod) in serv: 1.00 only, 1.01
  // has neither.
  bool LocacaoEPedagio;
};

// The layout of the version; versions after 1.01 write the 1.01 layout.
const TLeiauteDPS& LeiauteDPS(TVersaoNFSe Versao);

// What each release of the consolidated reform layout (layout 1.01) changes in the DPS, as the
// calendar's ReleaseDPS names it. A release keeps what the ones before it brought.
struct TReleaseDPS {
  int Numero = 0;
  // 1: finNFSe at the root right after tpEmit (no longer in IBSCBS); vAjusteBC in place of
  // vDedRed and of IBSCBS's gReeRepRes; CST and cClassTrib in IBSCBS/valores/trib before
  // gIBSCBS; xDescServ the last child of cServ.
  bool Raiz() const { return Numero >= 1; }
  // 2: indDest right after toma (after prest without a taker), dest after it, then interm and
  // serv (neither in IBSCBS any more); comExt with nFatura, vFatura, nDUIMP, nDUE and
  // nContCambio and without vServMoeda; the condominiums group; vAjusteBCIBSCBSComExt.
  bool Destinatario() const { return Numero >= 2; }
  // 4: opSimpNac 4 (pending), regApIBSCBSSN and cAtvSN of the Simples Nacional.
  bool Simples() const { return Numero >= 4; }
};

}  // namespace tarvo::nfse
