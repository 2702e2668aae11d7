#pragma once

#include <string>

#include "cte/model/CTeCollection.h"
#include "dfe/base/Currency.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/model/ReformaTributaria.h"

// Value of the transport service and the taxes: the ICMS with one group per situation, the
// share of the destination state, the federal taxes of the CT-e OS and the IBS/CBS of the tax
// reform (whose amounts and rates are reals, not currency).
namespace tarvo::cte {

// The IBS/CBS groups the NF-e layout shares (dfe/model/ReformaTributaria.h).
using tarvo::TgCBS;
using tarvo::TgDevTrib;
using tarvo::TgDif;
using tarvo::TgEstornoCred;
using tarvo::TgIBSCBS;
using tarvo::TgIBSMun;
using tarvo::TgIBSUF;
using tarvo::TgRed;
using tarvo::TgTribCompraGov;
using tarvo::TgTribRegular;

struct TCompCollectionItem {
  std::string xNome;
  Currency vComp;

  bool operator==(const TCompCollectionItem&) const = default;
};
class TCompCollection final : public TCTeCollection<TCompCollectionItem> {};

struct TVPrest {
  Currency vTPrest;
  Currency vTPrestLiq;  // the service without any tax
  Currency vRec;
  TCompCollection Comp;

  bool operator==(const TVPrest&) const = default;
};

struct TCST00 {
  TCSTIcms CST = TCSTIcms::cstVazio;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;

  bool operator==(const TCST00&) const = default;
};

struct TCST20 {
  TCSTIcms CST = TCSTIcms::cstVazio;
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  double vICMSDeson = 0;
  std::string cBenef;

  bool operator==(const TCST20&) const = default;
};

// Exempt, not taxed or deferred: CST cst40, cst41 or cst51.
struct TCST45 {
  TCSTIcms CST = TCSTIcms::cstVazio;
  double vICMSDeson = 0;
  std::string cBenef;

  bool operator==(const TCST45&) const = default;
};

struct TCST60 {
  TCSTIcms CST = TCSTIcms::cstVazio;
  Currency vBCSTRet;
  Currency vICMSSTRet;
  Currency pICMSSTRet;
  Currency vCred;
  double vICMSDeson = 0;
  std::string cBenef;

  bool operator==(const TCST60&) const = default;
};

struct TCST90 {
  TCSTIcms CST = TCSTIcms::cstVazio;
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  Currency vCred;
  double vICMSDeson = 0;
  std::string cBenef;

  bool operator==(const TCST90&) const = default;
};

struct TICMSOutraUF {
  TCSTIcms CST = TCSTIcms::cstVazio;
  Currency pRedBCOutraUF;
  Currency vBCOutraUF;
  Currency pICMSOutraUF;
  Currency vICMSOutraUF;
  double vICMSDeson = 0;
  std::string cBenef;

  bool operator==(const TICMSOutraUF&) const = default;
};

struct TICMSSN {
  TCSTIcms CST = TCSTIcms::cstVazio;
  int indSN = 0;

  bool operator==(const TICMSSN&) const = default;
};

// The ICMS due at the future supply of a service paid in advance (tpPagAnt 1) or of a
// government purchase paid before the supply (tpOperGov 4): it enters the IBS/CBS base only.
// Informado says the group is given, as its value may well be zero.
struct TgICMSPrevistoPagtoAntecip {
  bool Informado = false;
  Currency vICMSPrevisto;

  bool operator==(const TgICMSPrevistoPagtoAntecip&) const = default;
};

// All seven situation groups exist; SituTrib names the one the document uses (cst00, cst20,
// cst40/cst41/cst51 for ICMS45, cst60, cst90, cstICMSOutraUF or cstICMSSN). The layout's
// alternative to them all is gICMSPrevistoPagtoAntecip, when given.
struct TICMS {
  TCSTIcms SituTrib = TCSTIcms::cstVazio;
  TCST00 ICMS00;
  TCST20 ICMS20;
  TCST45 ICMS45;
  TCST60 ICMS60;
  TCST90 ICMS90;
  TICMSOutraUF ICMSOutraUF;
  TICMSSN ICMSSN;
  TgICMSPrevistoPagtoAntecip gICMSPrevistoPagtoAntecip;

  bool operator==(const TICMS&) const = default;
};

// ICMS share of the destination state (interstate service to a final consumer).
struct TICMSUFFim {
  Currency vBCUFFim;
  Currency pFCPUFFim;
  Currency pICMSUFFim;
  Currency pICMSInter;
  Currency pICMSInterPart;
  Currency vFCPUFFim;
  Currency vICMSUFFim;
  Currency vICMSUFIni;

  bool operator==(const TICMSUFFim&) const = default;
};

struct TinfTribFed {
  Currency vPIS;
  Currency vCOFINS;
  Currency vIR;
  Currency vINSS;
  Currency vCSLL;

  bool operator==(const TinfTribFed&) const = default;
};

// IBS and CBS due inside the Simples Nacional (gTribSN). Each share is given apart, and a given
// share may carry zeros (a purchase by the Union in 2027 and 2028 has pIBSSN 0): Informado says
// the group is in the document.
struct TgIBSSN {
  bool Informado = false;
  double pIBSSN = 0;
  double vIBSSN = 0;

  bool operator==(const TgIBSSN&) const = default;
};

struct TgCBSSN {
  bool Informado = false;
  double pCBSSN = 0;
  double vCBSSN = 0;

  bool operator==(const TgCBSSN&) const = default;
};

struct TgTribSN {
  TgIBSSN gIBSSN;
  TgCBSSN gCBSSN;

  bool Informado() const { return gIBSSN.Informado || gCBSSN.Informado; }
  bool operator==(const TgTribSN&) const = default;
};

struct TIBSCBS {
  TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
  // The code as read: the layout allows any three digits, and one the table lacks (CST
  // cstNenhum then) is kept here; CSTRegTexto the same for gIBSCBS/gTribRegular/CSTReg.
  std::string CSTTexto;
  std::string CSTRegTexto;
  std::string cClassTrib;
  TIndicadorEx indDoacao = TIndicadorEx::tieNenhum;
  TgIBSCBS gIBSCBS;
  TgTribSN gTribSN;
  TgEstornoCred gEstornoCred;

  bool operator==(const TIBSCBS&) const = default;
};

struct TImp {
  TICMS ICMS;
  Currency vTotTrib;
  std::string infAdFisco;
  TICMSUFFim ICMSUFFim;
  TinfTribFed infTribFed;  // CT-e OS
  TIBSCBS IBSCBS;
  double vTotDFe = 0;

  bool operator==(const TImp&) const = default;
};

// The totals of IBS and CBS of a simplified CT-e (total/IBSCBSTot), sums of its items.
struct TIBSCBSTotUF {
  double vDif = 0;
  double vDevTrib = 0;
  double vIBSUF = 0;

  bool operator==(const TIBSCBSTotUF&) const = default;
};

struct TIBSCBSTotMun {
  double vDif = 0;
  double vDevTrib = 0;
  double vIBSMun = 0;

  bool operator==(const TIBSCBSTotMun&) const = default;
};

struct TIBSCBSTotIBS {
  TIBSCBSTotUF gIBSUF;
  TIBSCBSTotMun gIBSMun;
  double vIBS = 0;

  bool operator==(const TIBSCBSTotIBS&) const = default;
};

struct TIBSCBSTotCBS {
  double vDif = 0;
  double vDevTrib = 0;
  double vCBS = 0;

  bool operator==(const TIBSCBSTotCBS&) const = default;
};

struct TIBSCBSTotSN {
  bool Informado = false;
  double vIBSSN = 0;
  double vCBSSN = 0;

  bool operator==(const TIBSCBSTotSN&) const = default;
};

struct TIBSCBSTot {
  bool Informado = false;  // the group is in the document (its totals may all be zero)
  double vBCIBSCBS = 0;
  TIBSCBSTotIBS gIBS;
  TIBSCBSTotCBS gCBS;
  TIBSCBSTotSN gTribSN;
  TgEstornoCred gEstornoCred;

  bool operator==(const TIBSCBSTot&) const = default;
};

// One payment foreseen for the document, linked to its financial transaction.
struct TpgtoCollectionItem {
  int nPag = 0;             // 1 to 990
  std::string idTransacao;  // 2 to 35 characters
  std::string tpMeioPgto;   // two digits
  std::string CNPJReceb;
  std::string CNPJBasePSP;  // eight positions

  bool operator==(const TpgtoCollectionItem&) const = default;
};
class TpgtoCollection final : public TCTeCollection<TpgtoCollectionItem> {};

struct TpgtoVinc {
  TpgtoCollection pgto;  // up to 99

  bool operator==(const TpgtoVinc&) const = default;
};

}  // namespace tarvo::cte
