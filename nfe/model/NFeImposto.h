#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeReformaTributaria.h"

// The taxes of an item (imposto): ICMS, IPI, II, PIS, COFINS, ISSQN, the interstate ICMS due to
// the destination state, and the tax-reform groups. Money, quantities and rates are Currency.
namespace tarvo::nfe {

// One class for every ICMS situation: the writer picks the group from CST or CSOSN.
struct TICMS {
  TOrigemMercadoria orig = TOrigemMercadoria::oeNacional;
  TCSTIcms CST = TCSTIcms::cstVazio;
  TCSOSNIcms CSOSN = TCSOSNIcms::csosnVazio;
  TdfeDeterminacaoBaseIcms modBC = TdfeDeterminacaoBaseIcms::dbiMargemValorAgregado;
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  TdfeDeterminacaoBaseIcmsST modBCST = TdfeDeterminacaoBaseIcmsST::dbisPrecoTabelado;
  Currency pMVAST;
  Currency pRedBCST;
  Currency vBCST;
  Currency pICMSST;
  Currency vICMSST;
  std::string UFST;
  Currency pBCOp;
  Currency vBCSTRet;
  Currency vICMSSTRet;
  TdfeMotivoDesoneracaoICMS motDesICMS = TdfeMotivoDesoneracaoICMS::mdiTaxi;
  Currency pCredSN;
  Currency vCredICMSSN;
  Currency vBCSTDest;
  Currency vICMSSTDest;
  Currency vICMSDeson;
  Currency vICMSOp;
  Currency pDif;
  Currency vICMSDif;
  Currency vBCFCP;
  Currency pFCP;
  Currency vFCP;
  Currency vBCFCPST;
  Currency pFCPST;
  Currency vFCPST;
  Currency vBCFCPSTRet;
  Currency pFCPSTRet;
  Currency vFCPSTRet;
  Currency pST;
  Currency pRedBCEfet;
  Currency vBCEfet;
  Currency pICMSEfet;
  Currency vICMSEfet;
  Currency vICMSSubstituto;
  Currency vICMSSTDeson;
  TdfeMotivoDesoneracaoICMS motDesICMSST = TdfeMotivoDesoneracaoICMS::mdiTaxi;
  Currency pFCPDif;
  Currency vFCPDif;
  Currency vFCPEfet;
  Currency adRemICMS;
  Currency vICMSMono;
  Currency qBCMono;
  Currency adRemICMSReten;
  Currency vICMSMonoReten;
  Currency qBCMonoReten;
  Currency pRedAdRem;
  TmotRedAdRem motRedAdRem = TmotRedAdRem::motTranspColetivo;
  Currency vICMSMonoOp;
  Currency vICMSMonoDif;
  Currency adRemICMSRet;
  Currency vICMSMonoRet;
  Currency qBCMonoRet;
  TIndicadorEx indDeduzDeson = TIndicadorEx::tieNenhum;  // not stated
  std::string cBenefRBC;
  // The ICMS expected at the supply an advance payment precedes: written in place of every
  // other group when set.
  bool PrevistoPagtoAntecip = false;
  Currency vICMSPrevisto;

  bool operator==(const TICMS&) const = default;
};

struct TIPI {
  std::string clEnq;
  std::string CNPJProd;
  std::string cSelo;
  int qSelo = 0;
  std::string cEnq;
  TdfeCstIpi CST = TdfeCstIpi::ipi00;
  Currency vBC;
  Currency qUnid;
  Currency vUnid;
  Currency pIPI;
  Currency vIPI;

  bool operator==(const TIPI&) const = default;
};

// Import tax.
struct TII {
  Currency vBc;  // vBC
  Currency vDespAdu;
  Currency vII;
  Currency vIOF;

  bool operator==(const TII&) const = default;
};

struct TPIS {
  TCSTPis CST = TCSTPis::pis01;
  Currency vBC;
  Currency pPIS;
  Currency vPIS;
  Currency qBCProd;
  Currency vAliqProd;

  bool operator==(const TPIS&) const = default;
};

struct TPISST {
  Currency vBc;   // vBC
  Currency pPis;  // pPIS
  Currency qBCProd;
  Currency vAliqProd;
  Currency vPIS;
  TIndSomaPISST indSomaPISST = TIndSomaPISST::ispNenhum;

  bool operator==(const TPISST&) const = default;
};

struct TCOFINS {
  TCSTCofins CST = TCSTCofins::cof01;
  Currency vBC;
  Currency pCOFINS;
  Currency vCOFINS;
  Currency vBCProd;
  Currency vAliqProd;
  Currency qBCProd;

  bool operator==(const TCOFINS&) const = default;
};

struct TCOFINSST {
  Currency vBC;
  Currency pCOFINS;
  Currency qBCProd;
  Currency vAliqProd;
  Currency vCOFINS;
  TIndSomaCOFINSST indSomaCOFINSST = TIndSomaCOFINSST::iscNenhum;

  bool operator==(const TCOFINSST&) const = default;
};

// Service tax of the item.
struct TISSQN {
  Currency vBC;
  Currency vAliq;
  Currency vISSQN;
  int cMunFG = 0;
  std::string cListServ;
  TdfeISSQNcSitTrib cSitTrib = TdfeISSQNcSitTrib::ISSQNcSitTribVazio;
  Currency vDeducao;
  Currency vOutro;
  Currency vDescIncond;
  Currency vDescCond;
  TdfeindISSRet indISSRet = TdfeindISSRet::iirSim;
  Currency vISSRet;
  TdfeindISS indISS = TdfeindISS::iiExigivel;
  std::string cServico;
  int cMun = 0;
  int cPais = 0;
  std::string nProcesso;
  TindIncentivo indIncentivo = TindIncentivo::iiSim;

  bool operator==(const TISSQN&) const = default;
};

// ICMS due to the destination state in interstate sales to final consumers.
struct TICMSUFDest {
  Currency vBCUFDest;
  Currency vBCFCPUFDest;
  Currency pFCPUFDest;
  Currency pICMSUFDest;
  Currency pICMSInter;
  Currency pICMSInterPart;
  Currency vFCPUFDest;
  Currency vICMSUFDest;
  Currency vICMSUFRemet;

  bool operator==(const TICMSUFDest&) const = default;
};

struct TImposto {
  Currency vTotTrib;  // approximate total of the taxes on the item
  TICMS ICMS;
  TIPI IPI;
  TII II;
  TPIS PIS;
  TPISST PISST;
  TCOFINS COFINS;
  TCOFINSST COFINSST;
  TISSQN ISSQN;
  TICMSUFDest ICMSUFDest;
  TgIS ISel;  // the selective tax IS
  TIBSCBS IBSCBS;

  bool operator==(const TImposto&) const = default;
};

}  // namespace tarvo::nfe
