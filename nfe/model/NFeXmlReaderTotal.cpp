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
  g.pDif = Decimal(no, "pDif");
  g.vDif = Decimal(no, "vDif");
}

void LerGDevTrib(N no, TgDevTrib& g) {
  if (!no) return;
  g.vDevTrib = Decimal(no, "vDevTrib");
}

void LerGRed(N no, TgRed& g) {
  if (!no) return;
  g.pRedAliq = Decimal(no, "pRedAliq");
  g.pAliqEfet = Decimal(no, "pAliqEfet");
}

void LerGIBSUF(N no, TgIBSUF& g) {
  if (!no) return;
  g.pIBSUF = Decimal(no, "pIBSUF");
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  g.vIBSUF = Decimal(no, "vIBSUF");
}

void LerGIBSMun(N no, TgIBSMun& g) {
  if (!no) return;
  g.pIBSMun = Decimal(no, "pIBSMun");
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  g.vIBSMun = Decimal(no, "vIBSMun");
}

void LerGCBS(N no, TgCBS& g) {
  if (!no) return;
  g.pCBS = Decimal(no, "pCBS");
  LerGDif(Filho(no, "gDif"), g.gDif);
  LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
  LerGRed(Filho(no, "gRed"), g.gRed);
  g.vCBS = Decimal(no, "vCBS");
}

void LerGTribRegular(N no, TgTribRegular& g) {
  if (!no) return;
  g.CSTReg = StrToCSTIBSCBS(Texto(no, "CSTReg"));
  g.cClassTribReg = Texto(no, "cClassTribReg");
  g.pAliqEfetRegIBSUF = Decimal(no, "pAliqEfetRegIBSUF");
  g.vTribRegIBSUF = Decimal(no, "vTribRegIBSUF");
  g.pAliqEfetRegIBSMun = Decimal(no, "pAliqEfetRegIBSMun");
  g.vTribRegIBSMun = Decimal(no, "vTribRegIBSMun");
  g.pAliqEfetRegCBS = Decimal(no, "pAliqEfetRegCBS");
  g.vTribRegCBS = Decimal(no, "vTribRegCBS");
}

void LerGTribCompraGov(N no, TgTribCompraGov& g) {
  if (!no) return;
  g.pAliqIBSUF = Decimal(no, "pAliqIBSUF");
  g.vTribIBSUF = Decimal(no, "vTribIBSUF");
  g.pAliqIBSMun = Decimal(no, "pAliqIBSMun");
  g.vTribIBSMun = Decimal(no, "vTribIBSMun");
  g.pAliqCBS = Decimal(no, "pAliqCBS");
  g.vTribCBS = Decimal(no, "vTribCBS");
}

void LerGIBSCBS(N no, TgIBSCBS& g) {
  if (!no) return;
  g.vBC = Decimal(no, "vBC");
  LerGIBSUF(Filho(no, "gIBSUF"), g.gIBSUF);
  LerGIBSMun(Filho(no, "gIBSMun"), g.gIBSMun);
  g.vIBS = Decimal(no, "vIBS");
  LerGCBS(Filho(no, "gCBS"), g.gCBS);
  LerGTribRegular(Filho(no, "gTribRegular"), g.gTribRegular);
  LerGTribCompraGov(Filho(no, "gTribCompraGov"), g.gTribCompraGov);
}

void LerGMonoPadrao(N no, TgMonoPadrao& g) {
  if (!no) return;
  g.qBCMono = Decimal(no, "qBCMono");
  g.adRemIBS = Decimal(no, "adRemIBS");
  g.adRemCBS = Decimal(no, "adRemCBS");
  g.vIBSMono = Decimal(no, "vIBSMono");
  g.vCBSMono = Decimal(no, "vCBSMono");
}

void LerGMonoReten(N no, TgMonoReten& g) {
  if (!no) return;
  g.qBCMonoReten = Decimal(no, "qBCMonoReten");
  g.adRemIBSReten = Decimal(no, "adRemIBSReten");
  g.vIBSMonoReten = Decimal(no, "vIBSMonoReten");
  g.adRemCBSReten = Decimal(no, "adRemCBSReten");
  g.vCBSMonoReten = Decimal(no, "vCBSMonoReten");
}

void LerGMonoRet(N no, TgMonoRet& g) {
  if (!no) return;
  g.qBCMonoRet = Decimal(no, "qBCMonoRet");
  g.adRemIBSRet = Decimal(no, "adRemIBSRet");
  g.vIBSMonoRet = Decimal(no, "vIBSMonoRet");
  g.adRemCBSRet = Decimal(no, "adRemCBSRet");
  g.vCBSMonoRet = Decimal(no, "vCBSMonoRet");
}

void LerGMonoDif(N no, TgMonoDif& g) {
  if (!no) return;
  g.pDifIBS = Decimal(no, "pDifIBS");
  g.vIBSMonoDif = Decimal(no, "vIBSMonoDif");
  g.pDifCBS = Decimal(no, "pDifCBS");
  g.vCBSMonoDif = Decimal(no, "vCBSMonoDif");
}

void LerGIBSCBSMono(N no, TgIBSCBSMono& g) {
  if (!no) return;
  LerGMonoPadrao(Filho(no, "gMonoPadrao"), g.gMonoPadrao);
  LerGMonoReten(Filho(no, "gMonoReten"), g.gMonoReten);
  LerGMonoRet(Filho(no, "gMonoRet"), g.gMonoRet);
  LerGMonoDif(Filho(no, "gMonoDif"), g.gMonoDif);
  g.vTotIBSMonoItem = Decimal(no, "vTotIBSMonoItem");
  g.vTotCBSMonoItem = Decimal(no, "vTotCBSMonoItem");
}

void LerGTransfCred(N no, TgTransfCred& g) {
  if (!no) return;
  g.vIBS = Decimal(no, "vIBS");
  g.vCBS = Decimal(no, "vCBS");
}

void LerGAjusteCompet(N no, TgAjusteCompet& g) {
  if (!no) return;
  g.competApur = AnoMes(no, "competApur");
  g.vIBS = Decimal(no, "vIBS");
  g.vCBS = Decimal(no, "vCBS");
}

void LerGEstornoCred(N no, TgEstornoCred& g) {
  if (!no) return;
  g.vIBSEstCred = Decimal(no, "vIBSEstCred");
  g.vCBSEstCred = Decimal(no, "vCBSEstCred");
}

void LerGIBSCBSCredPres(N no, TgIBSCBSCredPres& g) {
  if (!no) return;
  g.pCredPres = Decimal(no, "pCredPres");
  g.vCredPres = Decimal(no, "vCredPres");
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus");
}

void LerGCredPresOper(N no, TgCredPresOper& g) {
  if (!no) return;
  g.vBCCredPres = Decimal(no, "vBCCredPres");
  g.cCredPres = StrTocCredPres(Texto(no, "cCredPres"));
  LerGIBSCBSCredPres(Filho(no, "gIBSCredPres"), g.gIBSCredPres);
  LerGIBSCBSCredPres(Filho(no, "gCBSCredPres"), g.gCBSCredPres);
}

void LerGCredPresIBSZFM(N no, TCredPresIBSZFM& g) {
  if (!no) return;
  g.competApur = AnoMes(no, "competApur");
  g.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(no, "tpCredPresIBSZFM"));
  g.vCredPresIBSZFM = Decimal(no, "vCredPresIBSZFM");
}

// --- Totals of the tax reform --------------------------------------------------------------

void LerGIBSTot(N no, TgIBSTot& g) {
  if (!no) return;
  if (N uf = Filho(no, "gIBSUF")) {
    g.gIBSUFTot.vDif = Decimal(uf, "vDif");
    g.gIBSUFTot.vDevTrib = Decimal(uf, "vDevTrib");
    g.gIBSUFTot.vIBSUF = Decimal(uf, "vIBSUF");
  }
  if (N mun = Filho(no, "gIBSMun")) {
    g.gIBSMunTot.vDif = Decimal(mun, "vDif");
    g.gIBSMunTot.vDevTrib = Decimal(mun, "vDevTrib");
    g.gIBSMunTot.vIBSMun = Decimal(mun, "vIBSMun");
  }
  g.vIBS = Decimal(no, "vIBS");
  g.vCredPres = Decimal(no, "vCredPres");
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus");
}

void LerGCBSTot(N no, TgCBSTot& g) {
  if (!no) return;
  g.vDif = Decimal(no, "vDif");
  g.vDevTrib = Decimal(no, "vDevTrib");
  g.vCBS = Decimal(no, "vCBS");
  g.vCredPres = Decimal(no, "vCredPres");
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus");
}

void LerGMonoTot(N no, TgMono& g) {
  if (!no) return;
  g.vIBSMono = Decimal(no, "vIBSMono");
  g.vCBSMono = Decimal(no, "vCBSMono");
  g.vIBSMonoReten = Decimal(no, "vIBSMonoReten");
  g.vCBSMonoReten = Decimal(no, "vCBSMonoReten");
  g.vIBSMonoRet = Decimal(no, "vIBSMonoRet");
  g.vCBSMonoRet = Decimal(no, "vCBSMonoRet");
}

}  // namespace

void TNFeXmlReader::LerIS(TgIS& IS, N ANode) {
  if (!ANode) return;
  IS.CSTIS = StrToCSTIS(Texto(ANode, "CSTIS"));
  IS.cClassTribIS = Texto(ANode, "cClassTribIS");
  IS.vBCIS = Decimal(ANode, "vBCIS");
  IS.pIS = Decimal(ANode, "pIS");
  IS.pISEspec = Decimal(ANode, "pISEspec");
  IS.uTrib = Texto(ANode, "uTrib");
  IS.qTrib = Decimal(ANode, "qTrib");
  IS.vIS = Decimal(ANode, "vIS");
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
  LerGEstornoCred(Filho(ANode, "gEstornoCred"), IBSCBS.gEstornoCred);
  LerGCredPresOper(Filho(ANode, "gCredPresOper"), IBSCBS.gCredPresOper);
  LerGCredPresIBSZFM(Filho(ANode, "gCredPresIBSZFM"), IBSCBS.gCredPresIBSZFM);
}

void TNFeXmlReader::LerISTot(N ANode) {
  if (!ANode) return;
  FNFe->Total.ISTot.vIS = Decimal(ANode, "vIS");
}

void TNFeXmlReader::LerIBSCBSTot(N ANode) {
  if (!ANode) return;
  TIBSCBSTot& t = FNFe->Total.IBSCBSTot;
  t.vBCIBSCBS = Decimal(ANode, "vBCIBSCBS");
  LerGIBSTot(Filho(ANode, "gIBS"), t.gIBS);
  LerGCBSTot(Filho(ANode, "gCBS"), t.gCBS);
  LerGMonoTot(Filho(ANode, "gMono"), t.gMono);
  LerGEstornoCred(Filho(ANode, "gEstornoCred"), t.gEstornoCred);
}

void TNFeXmlReader::LerTotal(N ANode) {
  if (!ANode) return;
  TTotal& total = FNFe->Total;

  if (N icms = Filho(ANode, "ICMSTot")) {
    TICMSTot& t = total.ICMSTot;
    t.vBC = Moeda(icms, "vBC");
    t.vICMS = Moeda(icms, "vICMS");
    t.vICMSDeson = Moeda(icms, "vICMSDeson");
    t.vFCPUFDest = Moeda(icms, "vFCPUFDest");
    t.vICMSUFDest = Moeda(icms, "vICMSUFDest");
    t.vICMSUFRemet = Moeda(icms, "vICMSUFRemet");
    t.vFCP = Moeda(icms, "vFCP");
    t.vBCST = Moeda(icms, "vBCST");
    t.vST = Moeda(icms, "vST");
    t.vFCPST = Moeda(icms, "vFCPST");
    t.vFCPSTRet = Moeda(icms, "vFCPSTRet");
    t.qBCMono = Moeda(icms, "qBCMono");
    t.vICMSMono = Moeda(icms, "vICMSMono");
    t.qBCMonoReten = Moeda(icms, "qBCMonoReten");
    t.vICMSMonoReten = Moeda(icms, "vICMSMonoReten");
    t.qBCMonoRet = Moeda(icms, "qBCMonoRet");
    t.vICMSMonoRet = Moeda(icms, "vICMSMonoRet");
    t.vProd = Moeda(icms, "vProd");
    t.vFrete = Moeda(icms, "vFrete");
    t.vSeg = Moeda(icms, "vSeg");
    t.vDesc = Moeda(icms, "vDesc");
    t.vII = Moeda(icms, "vII");
    t.vIPI = Moeda(icms, "vIPI");
    t.vIPIDevol = Moeda(icms, "vIPIDevol");
    t.vPIS = Moeda(icms, "vPIS");
    t.vCOFINS = Moeda(icms, "vCOFINS");
    t.vOutro = Moeda(icms, "vOutro");
    t.vNF = Moeda(icms, "vNF");
    t.vTotTrib = Moeda(icms, "vTotTrib");
  }

  if (N iss = Filho(ANode, "ISSQNtot")) {
    TISSQNtot& t = total.ISSQNtot;
    t.vServ = Moeda(iss, "vServ");
    t.vBC = Moeda(iss, "vBC");
    t.vISS = Moeda(iss, "vISS");
    t.vPIS = Moeda(iss, "vPIS");
    t.vCOFINS = Moeda(iss, "vCOFINS");
    if (FNFe->infNFe.Versao >= 3) {
      t.dCompet = Data(iss, "dCompet");
      t.vDeducao = Moeda(iss, "vDeducao");
      t.vOutro = Moeda(iss, "vOutro");
      t.vDescIncond = Moeda(iss, "vDescIncond");
      t.vDescCond = Moeda(iss, "vDescCond");
      t.vISSRet = Moeda(iss, "vISSRet");
      // No regime is the code 0.
      const std::string regime = Texto(iss, "cRegTrib");
      bool ok = false;
      t.cRegTrib = StrToRegTribISSQN(ok, regime.empty() ? std::string_view("0") : std::string_view(regime));
    }
  }

  if (N ret = Filho(ANode, "retTrib")) {
    TretTrib& t = total.retTrib;
    t.vRetPIS = Moeda(ret, "vRetPIS");
    t.vRetCOFINS = Moeda(ret, "vRetCOFINS");
    t.vRetCSLL = Moeda(ret, "vRetCSLL");
    t.vBCIRRF = Moeda(ret, "vBCIRRF");
    t.vIRRF = Moeda(ret, "vIRRF");
    t.vBCRetPrev = Moeda(ret, "vBCRetPrev");
    t.vRetPrev = Moeda(ret, "vRetPrev");
  }

  LerISTot(Filho(ANode, "ISTot"));
  LerIBSCBSTot(Filho(ANode, "IBSCBSTot"));
  total.vNFTot = Decimal(ANode, "vNFTot");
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
    t.retTransp.vServ = Moeda(ret, "vServ");
    t.retTransp.vBCRet = Moeda(ret, "vBCRet");
    t.retTransp.pICMSRet = Moeda(ret, "pICMSRet");
    t.retTransp.vICMSRet = Moeda(ret, "vICMSRet");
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
  v.pesoL = Moeda(ANode, "pesoL");
  v.pesoB = Moeda(ANode, "pesoB");
  v.Lacres.Clear();
  for (N lacre : Filhos(ANode, "lacres")) v.Lacres.New()->nLacre = Texto(lacre, "nLacre");
}

void TNFeXmlReader::LerCobrPag(N AInfNFe) {
  if (N cobr = FilhoNs(AInfNFe, "cobr")) {
    TCobr& c = FNFe->Cobr;
    if (N fat = FilhoNs(cobr, "fat")) {
      c.Fat.nFat = Texto(fat, "nFat");
      c.Fat.vOrig = Moeda(fat, "vOrig");
      c.Fat.vDesc = Moeda(fat, "vDesc");
      c.Fat.vLiq = Moeda(fat, "vLiq");
    }
    c.Dup.Clear();
    for (N dup : Filhos(cobr, "dup")) {
      TDupCollectionItem& d = *c.Dup.New();
      d.nDup = Texto(dup, "nDup");
      d.dVenc = Data(dup, "dVenc");
      d.vDup = Moeda(dup, "vDup");
    }
  }

  // Layout 2.00 has no payment group; 3.10 repeats pag, 4.00 has one pag with detPag entries.
  const double versao = FNFe->infNFe.Versao;
  if (versao < 3) return;
  FNFe->pag.Clear();
  if (versao >= 4) {
    if (N pag = FilhoNs(AInfNFe, "pag")) {
      FNFe->pag.vTroco = Moeda(pag, "vTroco");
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
  p.vPag = Moeda(ANode, "vPag");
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
  c.qTotMes = Decimal(ANode, "qTotMes");
  c.qTotAnt = Decimal(ANode, "qTotAnt");
  c.qTotGer = Decimal(ANode, "qTotGer");
  c.vFor = Moeda(ANode, "vFor");
  c.vTotDed = Moeda(ANode, "vTotDed");
  c.vLiqFor = Moeda(ANode, "vLiqFor");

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
    f.qtde = Moeda(dia, "qtde");
  }
  c.deduc.Clear();
  for (N ded : Filhos(ANode, "deduc")) {
    TDeducCollectionItem& d = *c.deduc.New();
    d.xDed = Texto(ded, "xDed");
    d.vDed = Moeda(ded, "vDed");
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
