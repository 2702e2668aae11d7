#pragma once

#include "cte/model/CTeComplementos.h"
#include "cte/model/CTeIde.h"
#include "cte/model/CTeNormal.h"
#include "cte/model/CTePartes.h"
#include "cte/model/CTeValores.h"
#include "cte/model/ProcCTe.h"
#include "dfe/xml/Signature.h"

namespace tarvo::cte {

// One transport document of the CT-e family: a CT-e (model 57), a CT-e OS (67), a GTV-e (64) or
// a simplified CT-e (57 with tpCTe tcCTeSimp or tcSubstCTeSimpl). One tree serves all four;
// each document fills the groups of its layout and leaves the others empty.
//
// Every document uses infCTe, ide, Compl, emit, autXML, infRespTec, infCTeSupl, signature and
// procCTe. A CT-e adds rem, exped, receb, dest, vPrest, imp and one of infCTeNorm, infCteComp or
// infCteComp10, or infCteAnu; a CT-e OS adds toma, vPrest, imp and infCTeNorm or the complemented
// CT-e; a simplified CT-e adds toma, infCarga, det, infModal, cobr, infCteSub, imp and total; a
// GTV-e adds rem, dest, origem, destino and detGTV.
//
// A copy (or Assign) is deep: the two documents share nothing and live and die apart.
class TCTe {
public:
  TCTe();
  TCTe(const TCTe& Source);
  TCTe& operator=(const TCTe& Source);
  ~TCTe();

  // Makes this document a copy of the source, every group and list item included.
  void Assign(const TCTe& Source);

  TInfCTe infCTe;
  TIde ide;
  TCompl Compl;  // the layout's compl: "compl" is an operator token in C++
  TEmit emit;
  TToma toma;  // CT-e OS and simplified CT-e
  TRem rem;
  TExped exped;
  TReceb receb;
  TDest dest;
  TVPrest vPrest;
  TImp imp;
  TpgtoVinc pgtoVinc;  // CT-e, CT-e OS and simplified CT-e
  TInfCTeNorm infCTeNorm;
  TInfCteComp infCteComp;               // layouts 2.00 and 3.00: one key
  TInfCteCompCollection infCteComp10;   // layout 4.00
  TInfCteAnu infCteAnu;
  TautXMLCollection autXML;
  TinfRespTec infRespTec;
  TinfCTeSupl infCTeSupl;
  TEnderEmit origem;   // GTV-e
  TEnderEmit destino;  // GTV-e
  TdetGTV detGTV;      // GTV-e
  TProcCTe procCTe;
  TSignature signature;
  TInfCarga infCarga;   // simplified CT-e
  TdetCollection det;   // simplified CT-e
  TinfModal infModal;   // simplified CT-e
  TCobr cobr;           // simplified CT-e
  TInfCteSub infCteSub; // simplified CT-e
  Ttotal total;         // simplified CT-e
};

}  // namespace tarvo::cte
