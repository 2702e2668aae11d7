// The groups after the items: totals, transport, billing and payment, the other document groups
// and the tax-reform groups of the items and of the totals.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeXmlLeitura.h"
#include "nfe/model/NFeXmlReader.h"

namespace tarvo::nfe {

using namespace leitura;

namespace {

// --- Item tax-reform subgroups (every value a double) -------------------------------------

void LerGDif(N no, TgDif& g) {
  if (!no) return;
  g.pDif = Decimal(no, "pDif", 4);
  g.vDif = Decimal(no, "vDif", 2);
}

void LerGDevTrib(N no, TgDevTrib& g) {
  if (!no) return;
  g.vDevTrib = Decimal(no, "vDevTrib", 2);
}

void LerGRed(N no, TgRed& g) {
  if (!no) return;
  g.pRedAliq = Decimal(no, "pRedAliq", 4);
  g.pAliqEfet = Decimal(no, "pAliqEfet", 4);
}

void LerGIBSUF(N no, TgIBSUF& g) {
  if (!no) return;
  g.pIBSUF = Decimal(no, "pIBSUF", 4);
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  g.vIBSUF = Decimal(no, "vIBSUF", 2);
}

void LerGIBSMun(N no, TgIBSMun& g) {
  if (!no) return;
  g.pIBSMun = Decimal(no, "pIBSMun", 4);
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  g.vIBSMun = Decimal(no, "vIBSMun", 2);
}

void LerGCBS(N no, TgCBS& g) {
  if (!no) return;
  g.pCBS = Decimal(no, "pCBS", 4);
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  if (N zfm = Filho(no, "gALCZFMCBS")) {
    g.gALCZFMCBS.tpALCZFMCBS = Inteiro(zfm, "tpALCZFMCBS");
    g.gALCZFMCBS.nProcSuframa = Texto(zfm, "nProcSuframa");
    g.gALCZFMCBS.pAliqEfetRegCBS = Decimal(zfm, "pAliqEfetRegCBS", 4);
    g.gALCZFMCBS.vTribRegCBS = Decimal(zfm, "vTribRegCBS", 2);
  }
  g.vCBS = Decimal(no, "vCBS", 2);
}

void LerGTribRegular(N no, TgTribRegular& g) {
  if (!no) return;
  g.CSTReg = StrToCSTIBSCBS(Texto(no, "CSTReg"));
  g.cClassTribReg = Texto(no, "cClassTribReg");
  g.pAliqEfetRegIBSUF = Decimal(no, "pAliqEfetRegIBSUF", 4);
  g.vTribRegIBSUF = Decimal(no, "vTribRegIBSUF", 2);
  g.pAliqEfetRegIBSMun = Decimal(no, "pAliqEfetRegIBSMun", 4);
  g.vTribRegIBSMun = Decimal(no, "vTribRegIBSMun", 2);
  g.pAliqEfetRegCBS = Decimal(no, "pAliqEfetRegCBS", 4);
  g.vTribRegCBS = Decimal(no, "vTribRegCBS", 2);
}

void LerGTribCompraGov(N no, TgTribCompraGov& g) {
  if (!no) return;
  g.pAliqIBSUF = Decimal(no, "pAliqIBSUF", 4);
  g.vTribIBSUF = Decimal(no, "vTribIBSUF", 2);
  g.pAliqIBSMun = Decimal(no, "pAliqIBSMun", 4);
  g.vTribIBSMun = Decimal(no, "vTribIBSMun", 2);
  g.pAliqCBS = Decimal(no, "pAliqCBS", 4);
  g.vTribCBS = Decimal(no, "vTribCBS", 2);
}

void LerGIBSCBS(N no, TgIBSCBS& g) {
  if (!no) return;
  g.vBC = Decimal(no, "vBC", 2);
  LerGIBSUF(Filho(no, "gIBSUF"), g.gIBSUF);
  LerGIBSMun(Filho(no, "gIBSMun"), g.gIBSMun);
  g.vIBS = Decimal(no, "vIBS", 2);
  LerGCBS(Filho(no, "gCBS"), g.gCBS);
  LerGTribRegular(Filho(no, "gTribRegular"), g.gTribRegular);
  LerGTribCompraGov(Filho(no, "gTribCompraGov"), g.gTribCompraGov);
}

void LerGIBSMonoAdRem(N no, TgIBSMonoAdRem& g) {
  if (!no) return;
  if (N p = Filho(no, "gMonoPadrao")) {
    g.gMonoPadrao.qBCMono = Decimal(p, "qBCMono", 4);
    g.gMonoPadrao.adRemIBS = Decimal(p, "adRemIBS", 4);
    g.gMonoPadrao.vIBSMono = Decimal(p, "vIBSMono", 2);
  }
  if (N r = Filho(no, "gMonoReten")) {
    g.gMonoReten.qBCMonoReten = Decimal(r, "qBCMonoReten", 4);
    g.gMonoReten.adRemIBSReten = Decimal(r, "adRemIBSReten", 4);
    g.gMonoReten.vIBSMonoReten = Decimal(r, "vIBSMonoReten", 2);
  }
  if (N r = Filho(no, "gMonoRet")) g.gMonoRet.vIBSMonoRet = Decimal(r, "vIBSMonoRet", 2);
  if (N b = Filho(no, "gpBioDiferenca")) {
    g.gpBioDiferenca.qBCBioComb = Decimal(b, "qBCBioComb", 4);
    g.gpBioDiferenca.vIBSDiferenca = Decimal(b, "vIBSDiferenca", 2);
  }
}

void LerGIBSMonoAdValorem(N no, TgIBSMonoAdValorem& g) {
  if (!no) return;
  if (N p = Filho(no, "gMonoPadrao")) {
    g.gMonoPadrao.vBCMono = Decimal(p, "vBCMono", 2);
    g.gMonoPadrao.pAliqMonoUF = Decimal(p, "pAliqMonoUF", 4);
    g.gMonoPadrao.vIBSMonoUF = Decimal(p, "vIBSMonoUF", 2);
    g.gMonoPadrao.pAliqMonoMun = Decimal(p, "pAliqMonoMun", 4);
    g.gMonoPadrao.vIBSMonoMun = Decimal(p, "vIBSMonoMun", 2);
    g.gMonoPadrao.vIBSMono = Decimal(p, "vIBSMono", 2);
  }
  if (N r = Filho(no, "gMonoReten")) {
    g.gMonoReten.vBCMonoReten = Decimal(r, "vBCMonoReten", 2);
    g.gMonoReten.pAliqMonoReten = Decimal(r, "pAliqMonoReten", 4);
    g.gMonoReten.vIBSMonoReten = Decimal(r, "vIBSMonoReten", 2);
  }
  if (N r = Filho(no, "gMonoRet")) g.gMonoRet.vIBSMonoRet = Decimal(r, "vIBSMonoRet", 2);
  if (N b = Filho(no, "gpBioDiferenca")) {
    g.gpBioDiferenca.qBCBioComb = Decimal(b, "qBCBioComb", 4);
    g.gpBioDiferenca.vIBSDiferenca = Decimal(b, "vIBSDiferenca", 2);
  }
}

void LerGCBSMonoAdRem(N no, TgCBSMonoAdRem& g) {
  if (!no) return;
  if (N p = Filho(no, "gMonoPadrao")) {
    g.gMonoPadrao.qBCMono = Decimal(p, "qBCMono", 4);
    g.gMonoPadrao.adRemCBS = Decimal(p, "adRemCBS", 4);
    g.gMonoPadrao.vCBSMono = Decimal(p, "vCBSMono", 2);
  }
  if (N r = Filho(no, "gMonoReten")) {
    g.gMonoReten.qBCMonoReten = Decimal(r, "qBCMonoReten", 4);
    g.gMonoReten.adRemCBSReten = Decimal(r, "adRemCBSReten", 4);
    g.gMonoReten.vCBSMonoReten = Decimal(r, "vCBSMonoReten", 2);
  }
  if (N r = Filho(no, "gMonoRet")) g.gMonoRet.vCBSMonoRet = Decimal(r, "vCBSMonoRet", 2);
  if (N b = Filho(no, "gpBioDiferenca")) {
    g.gpBioDiferenca.qBCBioComb = Decimal(b, "qBCBioComb", 4);
    g.gpBioDiferenca.vCBSDiferenca = Decimal(b, "vCBSDiferenca", 2);
  }
}

void LerGCBSMonoAdValorem(N no, TgCBSMonoAdValorem& g) {
  if (!no) return;
  if (N p = Filho(no, "gMonoPadrao")) {
    g.gMonoPadrao.vBCMono = Decimal(p, "vBCMono", 2);
    g.gMonoPadrao.pAliqMonoCBS = Decimal(p, "pAliqMonoCBS", 4);
    g.gMonoPadrao.vCBSMono = Decimal(p, "vCBSMono", 2);
  }
  if (N r = Filho(no, "gMonoReten")) {
    g.gMonoReten.vBCMonoReten = Decimal(r, "vBCMonoReten", 2);
    g.gMonoReten.pAliqMonoReten = Decimal(r, "pAliqMonoReten", 4);
    g.gMonoReten.vCBSMonoReten = Decimal(r, "vCBSMonoReten", 2);
  }
  if (N r = Filho(no, "gMonoRet")) g.gMonoRet.vCBSMonoRet = Decimal(r, "vCBSMonoRet", 2);
  if (N b = Filho(no, "gpBioDiferenca")) {
    g.gpBioDiferenca.qBCBioComb = Decimal(b, "qBCBioComb", 4);
    g.gpBioDiferenca.vCBSDiferenca = Decimal(b, "vCBSDiferenca", 2);
  }
}

void LerGMonoPadrao(N no, TgMonoPadrao& g) {
  if (!no) return;
  g.qBCMono = Decimal(no, "qBCMono", 4);
  g.adRemIBS = Decimal(no, "adRemIBS", 4);
  g.adRemCBS = Decimal(no, "adRemCBS", 4);
  g.vIBSMono = Decimal(no, "vIBSMono", 2);
  g.vCBSMono = Decimal(no, "vCBSMono", 2);
}

void LerGMonoReten(N no, TgMonoReten& g) {
  if (!no) return;
  g.qBCMonoReten = Decimal(no, "qBCMonoReten", 4);
  g.adRemIBSReten = Decimal(no, "adRemIBSReten", 4);
  g.vIBSMonoReten = Decimal(no, "vIBSMonoReten", 2);
  g.adRemCBSReten = Decimal(no, "adRemCBSReten", 4);
  g.vCBSMonoReten = Decimal(no, "vCBSMonoReten", 2);
}

void LerGMonoRet(N no, TgMonoRet& g) {
  if (!no) return;
  g.qBCMonoRet = Decimal(no, "qBCMonoRet", 4);
  g.adRemIBSRet = Decimal(no, "adRemIBSRet", 4);
  g.vIBSMonoRet = Decimal(no, "vIBSMonoRet", 2);
  g.adRemCBSRet = Decimal(no, "adRemCBSRet", 4);
  g.vCBSMonoRet = Decimal(no, "vCBSMonoRet", 2);
}

void LerGMonoDif(N no, TgMonoDif& g) {
  if (!no) return;
  g.pDifIBS = Decimal(no, "pDifIBS", 4);
  g.vIBSMonoDif = Decimal(no, "vIBSMonoDif", 2);
  g.pDifCBS = Decimal(no, "pDifCBS", 4);
  g.vCBSMonoDif = Decimal(no, "vCBSMonoDif", 2);
}

void LerGIBSCBSMono(N no, TgIBSCBSMono& g) {
  if (!no) return;
  LerGIBSMonoAdRem(Filho(no, "gIBSMonoAdRem"), g.gIBSMonoAdRem);
  LerGIBSMonoAdValorem(Filho(no, "gIBSMonoAdValorem"), g.gIBSMonoAdValorem);
  LerGCBSMonoAdRem(Filho(no, "gCBSMonoAdRem"), g.gCBSMonoAdRem);
  LerGCBSMonoAdValorem(Filho(no, "gCBSMonoAdValorem"), g.gCBSMonoAdValorem);
  LerGMonoPadrao(Filho(no, "gMonoPadrao"), g.gMonoPadrao);
  LerGMonoReten(Filho(no, "gMonoReten"), g.gMonoReten);
  LerGMonoRet(Filho(no, "gMonoRet"), g.gMonoRet);
  LerGMonoDif(Filho(no, "gMonoDif"), g.gMonoDif);
  g.vTotIBSMonoItem = Decimal(no, "vTotIBSMonoItem", 2);
  g.vTotCBSMonoItem = Decimal(no, "vTotCBSMonoItem", 2);
}

void LerGTribSN(N no, TgTribSN& g) {
  if (!no) return;
  if (N ibs = Filho(no, "gIBSSN")) {
    g.gIBSSN.pIBSSN = Decimal(ibs, "pIBSSN", 4);
    g.gIBSSN.vIBSSN = Decimal(ibs, "vIBSSN", 2);
  }
  if (N cbs = Filho(no, "gCBSSN")) {
    g.gCBSSN.pCBSSN = Decimal(cbs, "pCBSSN", 4);
    g.gCBSSN.vCBSSN = Decimal(cbs, "vCBSSN", 2);
  }
}

void LerGTransfCred(N no, TgTransfCred& g) {
  if (!no) return;
  g.vIBS = Decimal(no, "vIBS", 2);
  g.vCBS = Decimal(no, "vCBS", 2);
}

void LerGAjusteCompet(N no, TgAjusteCompet& g) {
  if (!no) return;
  g.competApur = AnoMes(no, "competApur");
  g.vIBS = Decimal(no, "vIBS", 2);
  g.vCBS = Decimal(no, "vCBS", 2);
}

void LerGEstornoCred(N no, TgEstornoCred& g) {
  if (!no) return;
  g.vIBSEstCred = Decimal(no, "vIBSEstCred", 2);
  g.vCBSEstCred = Decimal(no, "vCBSEstCred", 2);
}

void LerGIBSCBSCredPres(N no, TgIBSCBSCredPres& g) {
  if (!no) return;
  g.pCredPres = Decimal(no, "pCredPres", 4);
  g.vCredPres = Decimal(no, "vCredPres", 2);
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus", 2);
}

void LerGCredPresOper(N no, TgCredPresOper& g) {
  if (!no) return;
  g.vBCCredPres = Decimal(no, "vBCCredPres", 2);
  g.cCredPres = StrTocCredPres(Texto(no, "cCredPres"));
  LerGIBSCBSCredPres(Filho(no, "gIBSCredPres"), g.gIBSCredPres);
  LerGIBSCBSCredPres(Filho(no, "gCBSCredPres"), g.gCBSCredPres);
}

void LerGCredPresIBSZFM(N no, TCredPresIBSZFM& g) {
  if (!no) return;
  g.competApur = AnoMes(no, "competApur");
  g.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(no, "tpCredPresIBSZFM"));
  g.vCredPresIBSZFM = Decimal(no, "vCredPresIBSZFM", 2);
}

// --- Totals of the tax reform --------------------------------------------------------------

void LerGIBSTot(N no, TgIBSTot& g) {
  if (!no) return;
  if (N uf = Filho(no, "gIBSUF")) {
    g.gIBSUFTot.vDif = Decimal(uf, "vDif", 2);
    g.gIBSUFTot.vDevTrib = Decimal(uf, "vDevTrib", 2);
    g.gIBSUFTot.vIBSUF = Decimal(uf, "vIBSUF", 2);
  }
  if (N mun = Filho(no, "gIBSMun")) {
    g.gIBSMunTot.vDif = Decimal(mun, "vDif", 2);
    g.gIBSMunTot.vDevTrib = Decimal(mun, "vDevTrib", 2);
    g.gIBSMunTot.vIBSMun = Decimal(mun, "vIBSMun", 2);
  }
  g.vIBS = Decimal(no, "vIBS", 2);
  g.vCredPres = Decimal(no, "vCredPres", 2);
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus", 2);
}

void LerGCBSTot(N no, TgCBSTot& g) {
  if (!no) return;
  g.vDif = Decimal(no, "vDif", 2);
  g.vDevTrib = Decimal(no, "vDevTrib", 2);
  g.vCBS = Decimal(no, "vCBS", 2);
  g.vCredPres = Decimal(no, "vCredPres", 2);
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus", 2);
}

void LerGMonoTot(N no, TgMono& g) {
  if (!no) return;
  g.vIBSMono = Decimal(no, "vIBSMono", 2);
  g.vCBSMono = Decimal(no, "vCBSMono", 2);
  g.vIBSMonoReten = Decimal(no, "vIBSMonoReten", 2);
  g.vCBSMonoReten = Decimal(no, "vCBSMonoReten", 2);
  g.vIBSMonoRet = Decimal(no, "vIBSMonoRet", 2);
  g.vCBSMonoRet = Decimal(no, "vCBSMonoRet", 2);
}

}  // namespace

void TNFeXmlReader::LerIS(TgIS& IS, N ANode) {
  if (!ANode) return;
  IS.CSTIS = StrToCSTIS(Texto(ANode, "CSTIS"));
  IS.cClassTribIS = Texto(ANode, "cClassTribIS");
  IS.vBCIS = Decimal(ANode, "vBCIS", 2);
  IS.pIS = Decimal(ANode, "pIS", 4);
  IS.adRemIS = Decimal(ANode, "adRemIS", 4);
  IS.uTrib = Texto(ANode, "uTrib");
  IS.qTrib = Decimal(ANode, "qTrib", 4);
  IS.vIS = Decimal(ANode, "vIS", 2);
}

void TNFeXmlReader::LerIBSCBS(TIBSCBS& IBSCBS, N ANode) {
  if (!ANode) return;
  IBSCBS.CST = StrToCSTIBSCBS(Texto(ANode, "CST"));
  IBSCBS.cClassTrib = Texto(ANode, "cClassTrib");
  IBSCBS.indDoacao = Codigo(ANode, "indDoacao", StrToIndicadorEx);
  LerGIBSCBS(Filho(ANode, "gIBSCBS"), IBSCBS.gIBSCBS);
  LerGIBSCBSMono(Filho(ANode, "gIBSCBSMono"), IBSCBS.gIBSCBSMono);
  LerGTransfCred(Filho(ANode, "gTransfCred"), IBSCBS.gTransfCred);
  LerGAjusteCompet(Filho(ANode, "gAjusteCompet"), IBSCBS.gAjusteCompet);
  LerGTribSN(Filho(ANode, "gTribSN"), IBSCBS.gTribSN);
  LerGEstornoCred(Filho(ANode, "gEstornoCred"), IBSCBS.gEstornoCred);
  LerGCredPresOper(Filho(ANode, "gCredPresOper"), IBSCBS.gCredPresOper);
  LerGCredPresIBSZFM(Filho(ANode, "gCredPresIBSZFM"), IBSCBS.gCredPresIBSZFM);
}

void TNFeXmlReader::LerISTot(N ANode) {
  if (!ANode) return;
  FNFe->Total.ISTot.vIS = Decimal(ANode, "vIS", 2);
}

void TNFeXmlReader::LerIBSCBSTot(N ANode) {
  if (!ANode) return;
  TIBSCBSTot& t = FNFe->Total.IBSCBSTot;
  t.vBCIBSCBS = Decimal(ANode, "vBCIBSCBS", 2);
  LerGIBSTot(Filho(ANode, "gIBS"), t.gIBS);
  LerGCBSTot(Filho(ANode, "gCBS"), t.gCBS);
  LerGMonoTot(Filho(ANode, "gMono"), t.gMono);
  LerGEstornoCred(Filho(ANode, "gEstornoCred"), t.gEstornoCred);
  if (N sn = Filho(ANode, "gTribSN")) {
    t.gTribSN.vIBSSN = Decimal(sn, "vIBSSN", 2);
    t.gTribSN.vCBSSN = Decimal(sn, "vCBSSN", 2);
  }
}

void TNFeXmlReader::LerTotal(N ANode) {
  if (!ANode) return;
  TTotal& total = FNFe->Total;
  total.vProdLiqTot = Moeda(ANode, "vProdLiqTot", 2);

  if (N icms = Filho(ANode, "ICMSTot")) {
    TICMSTot& t = total.ICMSTot;
    t.vBC = MoedaObrigatoria(icms, "vBC", 2);
    t.vICMS = MoedaObrigatoria(icms, "vICMS", 2);
    t.vICMSDeson = MoedaObrigatoria(icms, "vICMSDeson", 2);
    t.vFCPUFDest = Moeda(icms, "vFCPUFDest", 2);
    t.vICMSUFDest = Moeda(icms, "vICMSUFDest", 2);
    t.vICMSUFRemet = Moeda(icms, "vICMSUFRemet", 2);
    t.vFCP = MoedaObrigatoria(icms, "vFCP", 2);
    t.vBCST = MoedaObrigatoria(icms, "vBCST", 2);
    t.vST = MoedaObrigatoria(icms, "vST", 2);
    t.vFCPST = MoedaObrigatoria(icms, "vFCPST", 2);
    t.vFCPSTRet = MoedaObrigatoria(icms, "vFCPSTRet", 2);
    t.qBCMono = Moeda(icms, "qBCMono", 4);
    t.vICMSMono = Moeda(icms, "vICMSMono", 2);
    t.qBCMonoReten = Moeda(icms, "qBCMonoReten", 4);
    t.vICMSMonoReten = Moeda(icms, "vICMSMonoReten", 2);
    t.qBCMonoRet = Moeda(icms, "qBCMonoRet", 4);
    t.vICMSMonoRet = Moeda(icms, "vICMSMonoRet", 2);
    t.vProd = MoedaObrigatoria(icms, "vProd", 2);
    t.vFrete = MoedaObrigatoria(icms, "vFrete", 2);
    t.vSeg = MoedaObrigatoria(icms, "vSeg", 2);
    t.vDesc = MoedaObrigatoria(icms, "vDesc", 2);
    t.vII = MoedaObrigatoria(icms, "vII", 2);
    t.vIPI = MoedaObrigatoria(icms, "vIPI", 2);
    t.vIPIDevol = MoedaObrigatoria(icms, "vIPIDevol", 2);
    t.vPIS = MoedaObrigatoria(icms, "vPIS", 2);
    t.vCOFINS = MoedaObrigatoria(icms, "vCOFINS", 2);
    t.vOutro = MoedaObrigatoria(icms, "vOutro", 2);
    t.vNF = MoedaObrigatoria(icms, "vNF", 2);
    t.vTotTrib = Moeda(icms, "vTotTrib", 2);
  }

  if (N iss = Filho(ANode, "ISSQNtot")) {
    TISSQNtot& t = total.ISSQNtot;
    t.vServ = Moeda(iss, "vServ", 2);
    t.vBC = Moeda(iss, "vBC", 2);
    t.vISS = Moeda(iss, "vISS", 2);
    t.vPIS = Moeda(iss, "vPIS", 2);
    t.vCOFINS = Moeda(iss, "vCOFINS", 2);
    if (FNFe->infNFe.Versao >= 3) {
      t.dCompet = Data(iss, "dCompet");
      t.vDeducao = Moeda(iss, "vDeducao", 2);
      t.vOutro = Moeda(iss, "vOutro", 2);
      t.vDescIncond = Moeda(iss, "vDescIncond", 2);
      t.vDescCond = Moeda(iss, "vDescCond", 2);
      t.vISSRet = Moeda(iss, "vISSRet", 2);
      // No regime is the code 0.
      const std::string regime = Texto(iss, "cRegTrib");
      bool ok = false;
      t.cRegTrib = StrToRegTribISSQN(ok, regime.empty() ? std::string_view("0") : std::string_view(regime));
    }
  }

  if (N ret = Filho(ANode, "retTrib")) {
    TretTrib& t = total.retTrib;
    t.vRetPIS = Moeda(ret, "vRetPIS", 2);
    t.vRetCOFINS = Moeda(ret, "vRetCOFINS", 2);
    t.vRetCSLL = Moeda(ret, "vRetCSLL", 2);
    t.vBCIRRF = Moeda(ret, "vBCIRRF", 2);
    t.vIRRF = Moeda(ret, "vIRRF", 2);
    t.vBCRetPrev = Moeda(ret, "vBCRetPrev", 2);
    t.vRetPrev = Moeda(ret, "vRetPrev", 2);
  }

  LerISTot(Filho(ANode, "ISTot"));
  LerIBSCBSTot(Filho(ANode, "IBSCBSTot"));
  total.vNFTot = Decimal(ANode, "vNFTot", 2);
}

void TNFeXmlReader::LerTransp(N ANode) {
  if (!ANode) return;
  TTransp& t = FNFe->Transp;
  t.modFrete = Codigo(ANode, "modFrete", StrToModalidadeFrete);
  t.vagao = Texto(ANode, "vagao");
  t.balsa = Texto(ANode, "balsa");

  if (N tr = Filho(ANode, "transporta")) {
    t.Transporta.CNPJCPF = CNPJCPF(tr);
    t.Transporta.xNome = Texto(tr, "xNome");
    t.Transporta.IE = Texto(tr, "IE");
    t.Transporta.xEnder = Texto(tr, "xEnder");
    t.Transporta.xMun = Texto(tr, "xMun");
    t.Transporta.UF = Texto(tr, "UF");
  }
  if (N ret = Filho(ANode, "retTransp")) {
    t.retTransp.vServ = Moeda(ret, "vServ", 2);
    t.retTransp.vBCRet = Moeda(ret, "vBCRet", 2);
    t.retTransp.pICMSRet = Moeda(ret, "pICMSRet", 4);
    t.retTransp.vICMSRet = Moeda(ret, "vICMSRet", 2);
    t.retTransp.CFOP = Texto(ret, "CFOP");
    t.retTransp.cMunFG = Inteiro(ret, "cMunFG");
  }
  if (N veic = Filho(ANode, "veicTransp")) {
    t.veicTransp.placa = Texto(veic, "placa");
    t.veicTransp.UF = Texto(veic, "UF");
    t.veicTransp.RNTC = Texto(veic, "RNTC");
  }
  t.Reboque.Clear();
  for (N reb : Filhos(ANode, "reboque")) {
    TReboqueCollectionItem& r = *t.Reboque.New();
    r.placa = Texto(reb, "placa");
    r.UF = Texto(reb, "UF");
    r.RNTC = Texto(reb, "RNTC");
  }
  t.Vol.Clear();
  for (N vol : Filhos(ANode, "vol")) LerVol(vol);
}

void TNFeXmlReader::LerVol(N ANode) {
  TVolCollectionItem& v = *FNFe->Transp.Vol.New();
  v.qVol = Inteiro(ANode, "qVol");
  v.esp = Texto(ANode, "esp");
  v.marca = Texto(ANode, "marca");
  v.nVol = Texto(ANode, "nVol");
  v.pesoL = Moeda(ANode, "pesoL", 3);
  v.pesoB = Moeda(ANode, "pesoB", 3);
  v.Lacres.Clear();
  for (N lacre : Filhos(ANode, "lacres")) v.Lacres.New()->nLacre = Texto(lacre, "nLacre");
}

void TNFeXmlReader::LerCobrPag(N AInfNFe) {
  if (N cobr = FilhoNs(AInfNFe, "cobr")) {
    TCobr& c = FNFe->Cobr;
    if (N fat = FilhoNs(cobr, "fat")) {
      c.Fat.nFat = Texto(fat, "nFat");
      c.Fat.vOrig = Moeda(fat, "vOrig", 2);
      c.Fat.vDesc = Moeda(fat, "vDesc", 2);
      c.Fat.vLiq = Moeda(fat, "vLiq", 2);
    }
    c.Dup.Clear();
    for (N dup : Filhos(cobr, "dup")) {
      TDupCollectionItem& d = *c.Dup.New();
      d.nDup = Texto(dup, "nDup");
      d.dVenc = Data(dup, "dVenc");
      d.vDup = Moeda(dup, "vDup", 2);
    }
  }

  // Layout 2.00 has no payment group; 3.10 repeats pag, 4.00 has one pag with detPag entries.
  const double versao = FNFe->infNFe.Versao;
  if (versao < 3) return;
  FNFe->pag.Clear();
  if (versao >= 4) {
    if (N pag = FilhoNs(AInfNFe, "pag")) {
      FNFe->pag.vTroco = Moeda(pag, "vTroco", 2);
      for (N det : FilhosNs(pag, "detPag")) LerPagamento(det);
    }
  } else {
    for (N pag : FilhosNs(AInfNFe, "pag")) LerPagamento(pag);
  }
}

void TNFeXmlReader::LerPagamento(N ANode) {
  TpagCollectionItem& p = *FNFe->pag.New();
  p.indPag = StrToIndicadorPagamento(Texto(ANode, "indPag"));
  p.tPag = Codigo(ANode, "tPag", StrToFormaPagamento);
  p.xPag = Texto(ANode, "xPag");
  p.vPag = Moeda(ANode, "vPag", 2);
  p.dPag = Data(ANode, "dPag");
  p.CNPJPag = Texto(ANode, "CNPJPag");
  p.UFPag = Texto(ANode, "UFPag");
  if (N card = Filho(ANode, "card")) {
    p.tpIntegra = Codigo(card, "tpIntegra", StrTotpIntegra);
    p.CNPJ = Texto(card, "CNPJ");
    p.tBand = Codigo(card, "tBand", StrToBandeiraCartao);
    p.cAut = Texto(card, "cAut");
    p.CNPJReceb = Texto(card, "CNPJReceb");
    p.idTermPag = Texto(card, "idTermPag");
  }
}

void TNFeXmlReader::LerGPgtoVinc(N ANode) {
  if (!ANode) return;
  for (N no : Filhos(ANode, "gPgto")) {
    TgPgtoCollectionItem& p = *FNFe->gPgtoVinc.gPgto.New();
    p.nPag = InteiroDoTexto(ObterConteudoAtributo(no->Attributes().GetItem("nPag")), "nPag");
    p.idTransacao = ObterConteudoAtributo(no->Attributes().GetItem("idTransacao"));
    p.tpMeioPgto = Texto(no, "tpMeioPgto");
    p.CNPJReceb = Texto(no, "CNPJReceb");
    p.CNPJBasePSP = Texto(no, "CNPJBasePSP");
  }
}

void TNFeXmlReader::LerInfIntermed(N ANode) {
  if (!ANode) return;
  FNFe->infIntermed.CNPJ = Texto(ANode, "CNPJ");
  FNFe->infIntermed.idCadIntTran = Texto(ANode, "idCadIntTran");
}

void TNFeXmlReader::LerInfAdic(N ANode) {
  if (!ANode) return;
  TInfAdic& a = FNFe->InfAdic;
  a.infAdFisco = Texto(ANode, "infAdFisco");
  a.infCpl = Texto(ANode, "infCpl");

  auto campo = [](N obs) { return ObterConteudoAtributo(obs->Attributes().GetItem("xCampo")); };
  a.obsCont.Clear();
  for (N obs : Filhos(ANode, "obsCont")) {
    TobsContCollectionItem& o = *a.obsCont.New();
    o.xCampo = campo(obs);
    o.xTexto = Texto(obs, "xTexto");
  }
  a.obsFisco.Clear();
  for (N obs : Filhos(ANode, "obsFisco")) {
    TobsFiscoCollectionItem& o = *a.obsFisco.New();
    o.xCampo = campo(obs);
    o.xTexto = Texto(obs, "xTexto");
  }
  a.procRef.Clear();
  for (N proc : Filhos(ANode, "procRef")) {
    TprocRefCollectionItem& p = *a.procRef.New();
    p.nProc = Texto(proc, "nProc");
    p.indProc = Codigo(proc, "indProc", StrToIndicadorProcesso);
    p.tpAto = Codigo(proc, "tpAto", StrToTpAto);
  }
}

void TNFeXmlReader::LerExporta(N ANode) {
  if (!ANode) return;
  // Both layouts' names, whatever the version: 3.10 wrote the first two, 4.00 the others.
  TExporta& e = FNFe->exporta;
  e.UFembarq = Texto(ANode, "UFEmbarq");
  e.xLocEmbarq = Texto(ANode, "xLocEmbarq");
  e.UFSaidaPais = Texto(ANode, "UFSaidaPais");
  e.xLocExporta = Texto(ANode, "xLocExporta");
  e.xLocDespacho = Texto(ANode, "xLocDespacho");
}

void TNFeXmlReader::LerCompra(N ANode) {
  if (!ANode) return;
  FNFe->compra.xNEmp = Texto(ANode, "xNEmp");
  FNFe->compra.xPed = Texto(ANode, "xPed");
  FNFe->compra.xCont = Texto(ANode, "xCont");
}

void TNFeXmlReader::LerCana(N ANode) {
  if (!ANode) return;
  Tcana& c = FNFe->cana;
  c.safra = Texto(ANode, "safra");
  c.ref = Texto(ANode, "ref");
  c.qTotMes = Decimal(ANode, "qTotMes", 10);
  c.qTotAnt = Decimal(ANode, "qTotAnt", 10);
  c.qTotGer = Decimal(ANode, "qTotGer", 10);
  c.vFor = Moeda(ANode, "vFor", 2);
  c.vTotDed = Moeda(ANode, "vTotDed", 2);
  c.vLiqFor = Moeda(ANode, "vLiqFor", 2);

  c.fordia.Clear();
  for (N dia : Filhos(ANode, "forDia")) {
    // A supply without its day cannot be placed in the month; it is left out and said so,
    // and the rest of the note is still read.
    const TZUReXmlAttribute* atributo = dia->Attributes().GetItem("dia");
    const std::string texto = ObterConteudoAtributo(atributo);
    const std::optional<int> numero = TryStrToInt(texto);
    if (!numero) {
      std::string alerta = "forDia sem o atributo dia; fornecimento ignorado";
      if (atributo) {
        alerta = "forDia com o atributo dia inválido (";
        alerta += texto;
        alerta += "); fornecimento ignorado";
      }
      ListaDeAlertas.push_back(std::move(alerta));
      continue;
    }
    TForDiaCollectionItem& f = *c.fordia.New();
    f.dia = *numero;
    f.qtde = Moeda(dia, "qtde", 10);
  }
  c.deduc.Clear();
  for (N ded : Filhos(ANode, "deduc")) {
    TDeducCollectionItem& d = *c.deduc.New();
    d.xDed = Texto(ded, "xDed");
    d.vDed = Moeda(ded, "vDed", 2);
  }
}

void TNFeXmlReader::LerInfRespTec(N ANode) {
  if (!ANode) return;
  TinfRespTec& r = FNFe->infRespTec;
  r.CNPJ = Texto(ANode, "CNPJ");
  r.xContato = Texto(ANode, "xContato");
  r.email = Texto(ANode, "email");
  r.fone = Texto(ANode, "fone");
  r.idCSRT = Inteiro(ANode, "idCSRT");
  r.hashCSRT = Texto(ANode, "hashCSRT");
}

void TNFeXmlReader::LerAgropecuario(N ANode) {
  if (!ANode) return;
  Tagropecuario& a = FNFe->agropecuario;
  for (N def : Filhos(ANode, "defensivo")) {
    TdefensivoCollectionItem& d = *a.defensivo.New();
    d.nReceituario = TextoNs(def, "nReceituario");
    d.CPFRespTec = TextoNs(def, "CPFRespTec");
  }
  if (N guia = FilhoNs(ANode, "guiaTransito")) {
    a.guiaTransito.UFGuia = TextoNs(guia, "UFGuia");
    a.guiaTransito.tpGuia = StrToTpGuia(TextoNs(guia, "tpGuia"));
    a.guiaTransito.serieGuia = TextoNs(guia, "serieGuia");
    // The permit's number is an identifier: its leading zeros belong to it.
    a.guiaTransito.nGuia = TextoNs(guia, "nGuia");
  }
}

}  // namespace tarvo::nfe
