#pragma once

#include <string>

#include "cte/model/CTeDocumentos.h"
#include "cte/model/CTeModais.h"

namespace tarvo::cte {

// Data of a normal or substitute CT-e and of a CT-e OS (infCTeNorm). Every modal group exists,
// whatever ide.modal says.
//
// A CT-e uses infCarga, infDoc, docAnt, the modal ide.modal names, veicNovos, cobr, infCteSub,
// infGlobalizado and infServVinc (layout 2.00 also seg and peri). A CT-e OS uses infServico,
// infDocRef, seg, rodoOS, infCteSub, refCTeCanc, cobr and infGTVe.
struct TInfCTeNorm {
  TInfCarga infCarga;
  TInfDoc infDoc;
  TDocAnt docAnt;
  TSegCollection seg;
  TRodo rodo;
  TRodoOS rodoOS;
  TAereo aereo;
  TAquav aquav;
  TFerrov ferrov;
  TDuto duto;
  TMultimodal multimodal;
  TPeriCollection peri;
  TVeicNovosCollection veicNovos;
  TCobr cobr;
  TInfCteSub infCteSub;
  TInfGlobalizado infGlobalizado;
  TInfServVinc infServVinc;
  TInfServico infServico;
  TinfDocRefCollection infDocRef;
  std::string refCTeCanc;  // CT-e OS of valuables transport: the cancelled document
  TinfGTVeCollection infGTVe;

  bool operator==(const TInfCTeNorm&) const = default;
};

}  // namespace tarvo::cte
