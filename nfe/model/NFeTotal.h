#pragma once

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/NFeReformaTributaria.h"

// The document totals (total). The model does not add up the items: the totals are what the
// caller or the reader put there.
namespace tarvo::nfe {

// Totals of the ICMS-based note.
struct TICMSTot {
  Currency vBC;
  Currency vICMS;
  Currency vICMSDeson;
  Currency vFCPUFDest;
  Currency vICMSUFDest;
  Currency vICMSUFRemet;
  Currency vFCP;
  Currency vBCST;
  Currency vST;
  Currency vFCPST;
  Currency vFCPSTRet;
  Currency vProd;
  Currency vFrete;
  Currency vSeg;
  Currency vDesc;
  Currency vII;
  Currency vIPI;
  Currency vIPIDevol;
  Currency vPIS;
  Currency vCOFINS;
  Currency vOutro;
  Currency vNF;
  Currency vTotTrib;
  Currency vICMSMono;
  Currency vICMSMonoReten;
  Currency vICMSMonoRet;
  Currency qBCMono;
  Currency qBCMonoReten;
  Currency qBCMonoRet;

  bool operator==(const TICMSTot&) const = default;
};

// Service totals.
struct TISSQNtot {
  Currency vServ;
  Currency vBC;
  Currency vISS;
  Currency vPIS;
  Currency vCOFINS;
  TDateTime dCompet = 0;
  Currency vDeducao;
  Currency vOutro;
  Currency vDescIncond;
  Currency vDescCond;
  Currency vISSRet;
  TRegTribISSQN cRegTrib = TRegTribISSQN::RTISSMicroempresaMunicipal;

  bool operator==(const TISSQNtot&) const = default;
};

// Withheld taxes.
struct TretTrib {
  Currency vRetPIS;
  Currency vRetCOFINS;
  Currency vRetCSLL;
  Currency vBCIRRF;
  Currency vIRRF;
  Currency vBCRetPrev;
  Currency vRetPrev;

  bool operator==(const TretTrib&) const = default;
};

struct TTotal {
  Currency vProdLiqTot;  // the sum of the items' net values
  TICMSTot ICMSTot;
  TISSQNtot ISSQNtot;
  TretTrib retTrib;
  // Tax reform.
  TISTot ISTot;
  TIBSCBSTot IBSCBSTot;
  double vNFTot = 0;  // the document total including the tax-reform taxes

  bool operator==(const TTotal&) const = default;
};

}  // namespace tarvo::nfe
