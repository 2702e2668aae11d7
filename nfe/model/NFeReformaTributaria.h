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

// Purchase by a government body (ide).
struct TgCompraGov {
  TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
  double pRedutor = 0;
  TtpOperGov tpOperGov = TtpOperGov::togNenhum;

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
  double pISEspec = 0;
  std::string uTrib;
  double qTrib = 0;
  double vIS = 0;

  bool operator==(const TgIS&) const = default;
};

// Single-phase taxation of fuels.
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

struct TgIBSCBSMono {
  TgMonoPadrao gMonoPadrao;
  TgMonoReten gMonoReten;
  TgMonoRet gMonoRet;
  TgMonoDif gMonoDif;
  double vTotIBSMonoItem = 0;
  double vTotCBSMonoItem = 0;

  bool operator==(const TgIBSCBSMono&) const = default;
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

  bool operator==(const TIBSCBSTot&) const = default;
};

}  // namespace tarvo::nfe
