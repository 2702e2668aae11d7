#pragma once

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"

// The groups of the tax reform's goods-and-services taxes, IBS (state and municipal shares) and
// CBS (federal), as the NF-e and CT-e layouts both carry them: one definition for both models,
// their writers and readers. What a layout keeps of its own (the NF-e's single-phase, transfer
// and presumed-credit groups, the CT-e's codes kept as read) stays in its model beside these.
//
// A group is a plain object with public members named after the layout elements, held by value:
// an absent group is one whose members are all empty, and copying copies everything. Every
// value is a double.
namespace tarvo {

// Deferral.
struct TgDif {
  double pDif = 0;
  double vDif = 0;

  bool operator==(const TgDif&) const = default;
};

// Refunded tax.
struct TgDevTrib {
  double vDevTrib = 0;

  bool operator==(const TgDevTrib&) const = default;
};

// Rate reduction.
struct TgRed {
  double pRedAliq = 0;
  double pAliqEfet = 0;

  bool operator==(const TgRed&) const = default;
};

// State share of the IBS.
struct TgIBSUF {
  double pIBSUF = 0;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  double vIBSUF = 0;

  bool operator==(const TgIBSUF&) const = default;
};

// Municipal share of the IBS.
struct TgIBSMun {
  double pIBSMun = 0;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  double vIBSMun = 0;

  bool operator==(const TgIBSMun&) const = default;
};

// The CBS at zero rate in the free-trade areas (gALCZFMCBS): the effective rate and the CBS that
// would be due outside the area. The NF-e adds the case, tpALCZFMCBS 1 or 2 (0 when the layout
// has none), and the item's Suframa process.
struct TgALCZFMCBS {
  int tpALCZFMCBS = 0;
  std::string nProcSuframa;
  double pAliqEfetRegCBS = 0;
  double vTribRegCBS = 0;

  bool operator==(const TgALCZFMCBS&) const = default;
};

// The federal contribution CBS.
struct TgCBS {
  double pCBS = 0;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  TgALCZFMCBS gALCZFMCBS;
  double vCBS = 0;

  bool operator==(const TgCBS&) const = default;
};

// Regular taxation beside a special regime.
struct TgTribRegular {
  TCSTIBSCBS CSTReg = TCSTIBSCBS::cstNenhum;
  std::string cClassTribReg;
  double pAliqEfetRegIBSUF = 0;
  double vTribRegIBSUF = 0;
  double pAliqEfetRegIBSMun = 0;
  double vTribRegIBSMun = 0;
  double pAliqEfetRegCBS = 0;
  double vTribRegCBS = 0;

  bool operator==(const TgTribRegular&) const = default;
};

// Taxation of a government purchase.
struct TgTribCompraGov {
  double pAliqIBSUF = 0;
  double vTribIBSUF = 0;
  double pAliqIBSMun = 0;
  double vTribIBSMun = 0;
  double pAliqCBS = 0;
  double vTribCBS = 0;

  bool operator==(const TgTribCompraGov&) const = default;
};

// The regular computation of IBS and CBS.
struct TgIBSCBS {
  double vBC = 0;
  double vIBS = 0;  // state plus municipal
  TgIBSUF gIBSUF;
  TgIBSMun gIBSMun;
  TgCBS gCBS;
  TgTribRegular gTribRegular;
  TgTribCompraGov gTribCompraGov;

  bool operator==(const TgIBSCBS&) const = default;
};

// Credit reversal; in the NF-e also a group of the totals.
struct TgEstornoCred {
  double vIBSEstCred = 0;
  double vCBSEstCred = 0;

  bool operator==(const TgEstornoCred&) const = default;
};

}  // namespace tarvo
