#pragma once

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/model/ReformaTributaria.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"

// The groups the tax reform added to the note: the goods-and-services taxes IBS (state and
// municipal shares) and CBS (federal), the selective tax IS, their item details and document
// totals, and the government purchase and advance payments of the identification. Every value
// here is a double. The IBS/CBS groups the CT-e layout shares are defined once, in
// dfe/model/ReformaTributaria.h.
//
// As everywhere in the NF-e model, a group is a plain object with public members named after
// the layout elements, held by value by its owner: it exists as long as the owner, an absent
// group is one whose members are all empty, and copying an object copies everything it holds,
// so two notes never share a group. No group here is shared between holders: an item's
// gEstornoCred and the totals' gEstornoCred are two objects.
namespace tarvo::nfe {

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

// The earlier document of a government purchase (refDFeAnt): the supply paid before, or the
// payment received before the supply.
struct TrefDFeAntCollectionItem {
  std::string refDFeAnt;

  bool operator==(const TrefDFeAntCollectionItem&) const = default;
};
class TrefDFeAntCollection final : public TNFeCollection<TrefDFeAntCollectionItem> {};

// Purchase by a government body (ide).
struct TgCompraGov {
  TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
  double pRedutor = 0;
  TtpOperGov tpOperGov = TtpOperGov::togNenhum;
  TrefDFeAntCollection refDFeAnt;

  bool operator==(const TgCompraGov&) const = default;
};

// One NF-e of an advance payment (ide).
struct TgPagAntecipadoCollectionItem {
  std::string refNFe;

  bool operator==(const TgPagAntecipadoCollectionItem&) const = default;
};
class TgPagAntecipadoCollection final : public TNFeCollection<TgPagAntecipadoCollectionItem> {};

// The document an item refers to.
struct TDFeReferenciado {
  std::string chaveAcesso;
  int nItem = 0;

  bool operator==(const TDFeReferenciado&) const = default;
};

// The selective tax IS of an item.
struct TgIS {
  TCSTIS CSTIS = TCSTIS::cstisNenhum;
  std::string cClassTribIS;
  double vBCIS = 0;
  double pIS = 0;
  double adRemIS = 0;
  std::string uTrib;
  double qTrib = 0;
  double vIS = 0;

  bool operator==(const TgIS&) const = default;
};

// Single-phase taxation of fuels (gIBSCBSMono). Each tax is charged either by quantity (ad rem:
// a rate per unit) or by value (ad valorem); each way has the standard charge (gMonoPadrao), the
// charge subject to retention (gMonoReten), the one retained before (gMonoRet) and the
// difference on the biofuel blend (gpBioDiferenca).
struct TgMonoPadraoIBSAdRem {
  double qBCMono = 0;
  double adRemIBS = 0;
  double vIBSMono = 0;

  bool operator==(const TgMonoPadraoIBSAdRem&) const = default;
};

struct TgMonoRetenIBSAdRem {
  double qBCMonoReten = 0;
  double adRemIBSReten = 0;
  double vIBSMonoReten = 0;

  bool operator==(const TgMonoRetenIBSAdRem&) const = default;
};

struct TgMonoPadraoIBSAdValorem {
  double vBCMono = 0;
  double pAliqMonoUF = 0;
  double vIBSMonoUF = 0;
  double pAliqMonoMun = 0;
  double vIBSMonoMun = 0;
  double vIBSMono = 0;

  bool operator==(const TgMonoPadraoIBSAdValorem&) const = default;
};

struct TgMonoRetenIBSAdValorem {
  double vBCMonoReten = 0;
  double pAliqMonoReten = 0;
  double vIBSMonoReten = 0;

  bool operator==(const TgMonoRetenIBSAdValorem&) const = default;
};

struct TgMonoRetIBS {
  double vIBSMonoRet = 0;

  bool operator==(const TgMonoRetIBS&) const = default;
};

struct TgpBioDiferencaIBS {
  double qBCBioComb = 0;
  double vIBSDiferenca = 0;

  bool operator==(const TgpBioDiferencaIBS&) const = default;
};

struct TgIBSMonoAdRem {
  TgMonoPadraoIBSAdRem gMonoPadrao;
  TgMonoRetenIBSAdRem gMonoReten;
  TgMonoRetIBS gMonoRet;
  TgpBioDiferencaIBS gpBioDiferenca;

  bool operator==(const TgIBSMonoAdRem&) const = default;
};

struct TgIBSMonoAdValorem {
  TgMonoPadraoIBSAdValorem gMonoPadrao;
  TgMonoRetenIBSAdValorem gMonoReten;
  TgMonoRetIBS gMonoRet;
  TgpBioDiferencaIBS gpBioDiferenca;

  bool operator==(const TgIBSMonoAdValorem&) const = default;
};

struct TgMonoPadraoCBSAdRem {
  double qBCMono = 0;
  double adRemCBS = 0;
  double vCBSMono = 0;

  bool operator==(const TgMonoPadraoCBSAdRem&) const = default;
};

struct TgMonoRetenCBSAdRem {
  double qBCMonoReten = 0;
  double adRemCBSReten = 0;
  double vCBSMonoReten = 0;

  bool operator==(const TgMonoRetenCBSAdRem&) const = default;
};

struct TgMonoPadraoCBSAdValorem {
  double vBCMono = 0;
  double pAliqMonoCBS = 0;
  double vCBSMono = 0;

  bool operator==(const TgMonoPadraoCBSAdValorem&) const = default;
};

struct TgMonoRetenCBSAdValorem {
  double vBCMonoReten = 0;
  double pAliqMonoReten = 0;
  double vCBSMonoReten = 0;

  bool operator==(const TgMonoRetenCBSAdValorem&) const = default;
};

struct TgMonoRetCBS {
  double vCBSMonoRet = 0;

  bool operator==(const TgMonoRetCBS&) const = default;
};

struct TgpBioDiferencaCBS {
  double qBCBioComb = 0;
  double vCBSDiferenca = 0;

  bool operator==(const TgpBioDiferencaCBS&) const = default;
};

struct TgCBSMonoAdRem {
  TgMonoPadraoCBSAdRem gMonoPadrao;
  TgMonoRetenCBSAdRem gMonoReten;
  TgMonoRetCBS gMonoRet;
  TgpBioDiferencaCBS gpBioDiferenca;

  bool operator==(const TgCBSMonoAdRem&) const = default;
};

struct TgCBSMonoAdValorem {
  TgMonoPadraoCBSAdValorem gMonoPadrao;
  TgMonoRetenCBSAdValorem gMonoReten;
  TgMonoRetCBS gMonoRet;
  TgpBioDiferencaCBS gpBioDiferenca;

  bool operator==(const TgCBSMonoAdValorem&) const = default;
};

// The single-phase groups as the layouts until PL_010e had them, both taxes side by side, with
// the deferral; kept so that a note issued then is read and written back as it was.
struct TgMonoPadrao {
  double qBCMono = 0;
  double adRemIBS = 0;
  double adRemCBS = 0;
  double vIBSMono = 0;
  double vCBSMono = 0;

  bool operator==(const TgMonoPadrao&) const = default;
};

struct TgMonoReten {
  double qBCMonoReten = 0;
  double adRemIBSReten = 0;
  double vIBSMonoReten = 0;
  double adRemCBSReten = 0;
  double vCBSMonoReten = 0;

  bool operator==(const TgMonoReten&) const = default;
};

struct TgMonoRet {
  double qBCMonoRet = 0;
  double adRemIBSRet = 0;
  double vIBSMonoRet = 0;
  double adRemCBSRet = 0;
  double vCBSMonoRet = 0;

  bool operator==(const TgMonoRet&) const = default;
};

struct TgMonoDif {
  double pDifIBS = 0;
  double vIBSMonoDif = 0;
  double pDifCBS = 0;
  double vCBSMonoDif = 0;

  bool operator==(const TgMonoDif&) const = default;
};

// Of each tax one way is written: ad rem when it holds a value, ad valorem otherwise. A note
// that holds only the earlier groups is written in the earlier form.
struct TgIBSCBSMono {
  TgIBSMonoAdRem gIBSMonoAdRem;
  TgIBSMonoAdValorem gIBSMonoAdValorem;
  TgCBSMonoAdRem gCBSMonoAdRem;
  TgCBSMonoAdValorem gCBSMonoAdValorem;
  TgMonoPadrao gMonoPadrao;
  TgMonoReten gMonoReten;
  TgMonoRet gMonoRet;
  TgMonoDif gMonoDif;
  double vTotIBSMonoItem = 0;
  double vTotCBSMonoItem = 0;

  bool operator==(const TgIBSCBSMono&) const = default;
};

// IBS and CBS due inside the Simples Nacional (gTribSN): the IBS part is absent when the IBS is
// charged under the regular regime (an issuer over the sub-limit).
struct TgIBSSN {
  double pIBSSN = 0;
  double vIBSSN = 0;

  bool operator==(const TgIBSSN&) const = default;
};

struct TgCBSSN {
  double pCBSSN = 0;
  double vCBSSN = 0;

  bool operator==(const TgCBSSN&) const = default;
};

struct TgTribSN {
  TgIBSSN gIBSSN;
  TgCBSSN gCBSSN;

  bool operator==(const TgTribSN&) const = default;
};

// One payment foreseen for the note (gPgto of gPgtoVinc): the financial transaction that will
// settle it, so that the payment institution can split the IBS and CBS off it.
struct TgPgtoCollectionItem {
  int nPag = 0;
  std::string idTransacao;
  std::string tpMeioPgto;  // two digits, of the payment-means table
  std::string CNPJReceb;
  std::string CNPJBasePSP;  // the eight-character root of the payment institution's CNPJ

  bool operator==(const TgPgtoCollectionItem&) const = default;
};
class TgPgtoCollection final : public TNFeCollection<TgPgtoCollectionItem> {};

// The payment linkage of the note (gPgtoVinc).
struct TgPgtoVinc {
  TgPgtoCollection gPgto;

  bool operator==(const TgPgtoVinc&) const = default;
};

// Credit transfer.
struct TgTransfCred {
  double vIBS = 0;
  double vCBS = 0;

  bool operator==(const TgTransfCred&) const = default;
};

// Competence adjustment.
struct TgAjusteCompet {
  TDateTime competApur = 0;
  double vIBS = 0;
  double vCBS = 0;

  bool operator==(const TgAjusteCompet&) const = default;
};

// One presumed credit, of the IBS or of the CBS.
struct TgIBSCBSCredPres {
  double pCredPres = 0;
  double vCredPres = 0;
  double vCredPresCondSus = 0;

  bool operator==(const TgIBSCBSCredPres&) const = default;
};

// Presumed credit of the operation.
struct TgCredPresOper {
  double vBCCredPres = 0;
  TcCredPres cCredPres = TcCredPres::cpNenhum;
  TgIBSCBSCredPres gIBSCredPres;
  TgIBSCBSCredPres gCBSCredPres;

  bool operator==(const TgCredPresOper&) const = default;
};

// Presumed IBS credit of the Manaus free-trade zone.
struct TCredPresIBSZFM {
  TDateTime competApur = 0;
  TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;
  double vCredPresIBSZFM = 0;

  bool operator==(const TCredPresIBSZFM&) const = default;
};

// The item group IBSCBS.
struct TIBSCBS {
  TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
  std::string cClassTrib;
  TIndicadorEx indDoacao = TIndicadorEx::tieNenhum;
  TgIBSCBS gIBSCBS;
  TgIBSCBSMono gIBSCBSMono;
  TgTransfCred gTransfCred;
  TgAjusteCompet gAjusteCompet;
  TgTribSN gTribSN;
  TgEstornoCred gEstornoCred;
  TgCredPresOper gCredPresOper;
  TCredPresIBSZFM gCredPresIBSZFM;

  bool operator==(const TIBSCBS&) const = default;
};

// --- Document totals

struct TISTot {
  double vIS = 0;

  bool operator==(const TISTot&) const = default;
};

struct TgIBSUFTot {
  double vDif = 0;
  double vDevTrib = 0;
  double vIBSUF = 0;

  bool operator==(const TgIBSUFTot&) const = default;
};

struct TgIBSMunTot {
  double vDif = 0;
  double vDevTrib = 0;
  double vIBSMun = 0;

  bool operator==(const TgIBSMunTot&) const = default;
};

struct TgIBSTot {
  TgIBSUFTot gIBSUFTot;
  TgIBSMunTot gIBSMunTot;
  double vIBS = 0;
  double vCredPres = 0;
  double vCredPresCondSus = 0;

  bool operator==(const TgIBSTot&) const = default;
};

struct TgCBSTot {
  double vDif = 0;
  double vDevTrib = 0;
  double vCBS = 0;
  double vCredPres = 0;
  double vCredPresCondSus = 0;

  bool operator==(const TgCBSTot&) const = default;
};

// The totals of the Simples Nacional's IBS and CBS.
struct TgTribSNTot {
  double vIBSSN = 0;
  double vCBSSN = 0;

  bool operator==(const TgTribSNTot&) const = default;
};

struct TgMono {
  double vIBSMono = 0;
  double vCBSMono = 0;
  double vIBSMonoReten = 0;
  double vCBSMonoReten = 0;
  double vIBSMonoRet = 0;
  double vCBSMonoRet = 0;

  bool operator==(const TgMono&) const = default;
};

// The document totals IBSCBSTot.
struct TIBSCBSTot {
  double vBCIBSCBS = 0;
  TgIBSTot gIBS;
  TgCBSTot gCBS;
  TgMono gMono;
  TgEstornoCred gEstornoCred;
  TgTribSNTot gTribSN;

  bool operator==(const TIBSCBSTot&) const = default;
};

}  // namespace tarvo::nfe
