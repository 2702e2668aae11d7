// The items of the note: product, product specifics and item taxes.
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeXmlLeitura.h"
#include "nfe/model/NFeXmlReader.h"

namespace tarvo::nfe {

using namespace leitura;

namespace {

// The ICMS variants, in the order they are read; the element name alone tells them apart.
constexpr const char* kVariantesICMS[] = {
    "ICMS00",    "ICMS02",    "ICMS10",    "ICMS15",    "ICMS20",    "ICMS30",    "ICMS40",
    "ICMS51",    "ICMS53",    "ICMS60",    "ICMS61",    "ICMS70",    "ICMS90",    "ICMSSN101",
    "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "ICMSPart",  "ICMSST",
};

// A code written as a number (01 or 1) through a converter that knows it without zeros.
template <class F>
auto CodigoNumerico(N no, const std::string& nome, F conversor) {
  // The detour through an integer drops leading zeros: 01 and 1 both reach the converter as 1. An
  // absent or empty element reaches it as 0, and a text with anything but digits raises an error
  // before the converter is called.
  bool ok = false;
  return conversor(ok, std::to_string(Inteiro(no, nome)));
}

}  // namespace

// Adds the item to the note first and then fills it in place, so an error halfway leaves a partly
// read item in the list.
void TNFeXmlReader::LerDet(N ANode) {
  TDetCollectionItem& item = *FNFe->Det.New();
  // The new item is already counted, so the first det gets 1 and the third gets 3. The number is
  // the position in the list, which matches the note as long as the list was empty before reading.
  item.Prod.nItem = FNFe->Det.Count();
  item.infAdProd = Texto(ANode, "infAdProd");
  LerProd(item, Filho(ANode, "prod"));
  LerImposto(item, Filho(ANode, "imposto"));
  // Two levels are optional here: the percentage comes from impostoDevol itself and the amount
  // from the IPI group inside it, so the first can be filled without the second.
  if (N devol = Filho(ANode, "impostoDevol")) {
    item.pDevol = Moeda(devol, "pDevol", 2);
    if (N ipi = Filho(devol, "IPI")) item.vIPIDevol = Moeda(ipi, "vIPIDevol", 2);
  }
  LerObsItem(item, Filho(ANode, "obsItem"));
  item.vItem = Moeda(ANode, "vItem", 2);
  LerDFeReferenciado(item, Filho(ANode, "DFeReferenciado"));
}

// Takes the whole item and not just its product, because the methods for the groups below prod
// expect the item.
void TNFeXmlReader::LerProd(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  TProd& p = Item.Prod;
  const bool de4 = FNFe->infNFe.Versao >= 4;

  p.cProd = Texto(ANode, "cProd");
  p.cEAN = Texto(ANode, "cEAN");
  p.cBarra = Texto(ANode, "cBarra");
  p.xProd = Texto(ANode, "xProd");
  p.NCM = Texto(ANode, "NCM");
  p.CEST = Texto(ANode, "CEST");
  // Below 4.00 these elements are not looked up and the model keeps its values. The elements after
  // this block are read in every version.
  if (de4) {
    p.indEscala = Codigo(ANode, "indEscala", StrToIndEscala);
    p.CNPJFab = Texto(ANode, "CNPJFab");
    p.cBenef = Texto(ANode, "cBenef");
    for (N cred : Filhos(ANode, "gCred")) {
      TCredPresumidoCollectionItem& c = *p.CredPresumido.New();
      // The children of gCred are matched by local name, with any prefix, while gCred itself is
      // looked up by the name the parser gives it.
      c.cCredPresumido = TextoNs(cred, "cCredPresumido");
      c.pCredPresumido = DecimalNs(cred, "pCredPresumido", 4);
      c.vCredPresumido = DecimalNs(cred, "vCredPresumido", 2);
    }
  }
  p.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(ANode, "tpCredPresIBSZFM"));
  p.EXTIPI = Texto(ANode, "EXTIPI");
  p.CFOP = Texto(ANode, "CFOP");
  p.uCom = Texto(ANode, "uCom");
  // Quantities fit a Currency, which keeps four decimals.
  p.qCom = Moeda(ANode, "qCom", 4);
  // Unit prices may have ten decimals, more than a Currency keeps, so they are read as double:
  // 1.2345678901 would become 1.2346 as a Currency.
  p.vUnCom = Decimal(ANode, "vUnCom", 10);
  // The last argument is the largest number of decimals accepted, not a rounding: 10.5 and 10.55
  // pass, while 10.555 raises an error that names vProd.
  p.vProd = Moeda(ANode, "vProd", 2);
  p.vUnComLiq = Decimal(ANode, "vUnComLiq", 10);
  p.vProdLiq = Moeda(ANode, "vProdLiq", 2);
  p.cEANTrib = Texto(ANode, "cEANTrib");
  p.cBarraTrib = Texto(ANode, "cBarraTrib");
  p.uTrib = Texto(ANode, "uTrib");
  p.qTrib = Moeda(ANode, "qTrib", 4);
  p.vUnTrib = Decimal(ANode, "vUnTrib", 10);
  p.vFrete = Moeda(ANode, "vFrete", 2);
  p.vSeg = Moeda(ANode, "vSeg", 2);
  p.vDesc = Moeda(ANode, "vDesc", 2);
  p.vOutro = Moeda(ANode, "vOutro", 2);
  p.IndTot = Codigo(ANode, "indTot", StrToIndicadorTotal);
  p.xPed = Texto(ANode, "xPed");
  p.nItemPed = Texto(ANode, "nItemPed");
  p.nRECOPI = Texto(ANode, "nRECOPI");
  p.nFCI = Texto(ANode, "nFCI");
  p.indBemMovelUsado = Codigo(ANode, "indBemMovelUsado", StrToIndicadorEx);
  p.cAtivSN = StrToCAtivSN(Texto(ANode, "cAtivSN"));

  // The node found is the one that carries the text, so TextoNo is applied to it directly instead
  // of looking up a child.
  for (N nve : Filhos(ANode, "NVE")) p.NVE.New()->NVE = TextoNo(nve);
  // LerDI appends one entry per call, so emptying the list first makes it hold just the DI
  // elements of this prod, in document order. The lists for detExport, rastro, med and arma are
  // filled the same way.
  p.DI.Clear();
  for (N di : Filhos(ANode, "DI")) LerDI(Item, di);
  p.detExport.Clear();
  for (N exp : Filhos(ANode, "detExport")) LerDetExport(Item, exp);
  p.rastro.Clear();
  for (N r : Filhos(ANode, "rastro")) LerRastro(Item, r);
  // A group that occurs once is passed on even when absent; LerVeicProd and LerComb return at once
  // on a null node.
  LerVeicProd(Item, Filho(ANode, "veicProd"));
  p.med.Clear();
  for (N m : Filhos(ANode, "med")) LerMed(Item, m);
  p.arma.Clear();
  for (N a : Filhos(ANode, "arma")) LerArma(Item, a);
  LerComb(Item, Filho(ANode, "comb"));
}

void TNFeXmlReader::LerDI(TDetCollectionItem& Item, N ANode) {
  TDICollectionItem& di = *Item.Prod.DI.New();
  di.nDi = Texto(ANode, "nDI");
  di.dDi = Data(ANode, "dDI");
  di.xLocDesemb = Texto(ANode, "xLocDesemb");
  di.UFDesemb = Texto(ANode, "UFDesemb");
  di.dDesemb = Data(ANode, "dDesemb");
  // The transport route may be written with a leading zero, which the plain Codigo would pass on
  // to the converter as it stands.
  di.tpViaTransp = CodigoNumerico(ANode, "tpViaTransp", StrToTipoViaTransp);
  di.vAFRMM = Moeda(ANode, "vAFRMM", 2);
  di.tpIntermedio = CodigoNumerico(ANode, "tpIntermedio", StrToTipoIntermedio);
  // Despite the field's name it can hold a CPF: the CPF is taken when the CNPJ is empty.
  di.CNPJ = CNPJCPF(ANode);
  di.UFTerceiro = Texto(ANode, "UFTerceiro");
  di.cExportador = Texto(ANode, "cExportador");

  di.adi.Clear();
  for (N adi : Filhos(ANode, "adi")) {
    TAdiCollectionItem& a = *di.adi.New();
    a.nAdicao = Inteiro(adi, "nAdicao");
    a.nSeqAdi = Inteiro(adi, "nSeqAdic");
    a.cFabricante = Texto(adi, "cFabricante");
    a.vDescDI = Moeda(adi, "vDescDI", 2);
    a.nDraw = Texto(adi, "nDraw");
  }
}

void TNFeXmlReader::LerDetExport(TDetCollectionItem& Item, N ANode) {
  TdetExportCollectionItem& e = *Item.Prod.detExport.New();
  e.nDraw = Texto(ANode, "nDraw");
  // Without exportInd the entry still exists with its nDraw, and the three fields of the indirect
  // export stay as New created them.
  if (N ind = Filho(ANode, "exportInd")) {
    e.nRE = Texto(ind, "nRE");
    e.chNFe = Texto(ind, "chNFe");
    e.qExport = Moeda(ind, "qExport", 4);
  }
}

void TNFeXmlReader::LerRastro(TDetCollectionItem& Item, N ANode) {
  TRastroCollectionItem& r = *Item.Prod.rastro.New();
  r.nLote = Texto(ANode, "nLote");
  // Batch quantities accept three decimals here and in LerMed, one fewer than the quantities of
  // the product.
  r.qLote = Moeda(ANode, "qLote", 3);
  r.dFab = Data(ANode, "dFab");
  r.dVal = Data(ANode, "dVal");
  r.cAgreg = Texto(ANode, "cAgreg");
}

void TNFeXmlReader::LerVeicProd(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  TveicProd& v = Item.Prod.veicProd;
  v.tpOP = Codigo(ANode, "tpOp", StrToTipoOperacao);
  v.chassi = Texto(ANode, "chassi");
  v.cCor = Texto(ANode, "cCor");
  v.xCor = Texto(ANode, "xCor");
  // Power, weights and the like are kept as text, so leading zeros and any wording survive. The
  // fields read with Inteiro below, such as anoMod, raise an error for anything but digits.
  v.pot = Texto(ANode, "pot");
  v.Cilin = Texto(ANode, "cilin");
  v.pesoL = Texto(ANode, "pesoL");
  v.pesoB = Texto(ANode, "pesoB");
  v.nSerie = Texto(ANode, "nSerie");
  v.tpComb = Texto(ANode, "tpComb");
  v.nMotor = Texto(ANode, "nMotor");
  v.CMT = Texto(ANode, "CMT");
  v.dist = Texto(ANode, "dist");
  v.anoMod = Inteiro(ANode, "anoMod");
  v.anoFab = Inteiro(ANode, "anoFab");
  v.tpPint = Texto(ANode, "tpPint");
  v.tpVeic = Inteiro(ANode, "tpVeic");
  v.espVeic = Inteiro(ANode, "espVeic");
  v.VIN = Texto(ANode, "VIN");
  v.condVeic = Codigo(ANode, "condVeic", StrToCondicaoVeiculo);
  v.cMod = Texto(ANode, "cMod");
  v.cCorDENATRAN = Texto(ANode, "cCorDENATRAN");
  v.lota = Inteiro(ANode, "lota");
  v.tpRest = Inteiro(ANode, "tpRest");
}

void TNFeXmlReader::LerMed(TDetCollectionItem& Item, N ANode) {
  TMedCollectionItem& m = *Item.Prod.med.New();
  m.cProdANVISA = Texto(ANode, "cProdANVISA");
  m.xMotivoIsencao = Texto(ANode, "xMotivoIsencao");
  m.nLote = Texto(ANode, "nLote");
  m.qLote = Moeda(ANode, "qLote", 3);
  m.dFab = Data(ANode, "dFab");
  m.dVal = Data(ANode, "dVal");
  m.vPMC = Moeda(ANode, "vPMC", 2);
}

void TNFeXmlReader::LerArma(TDetCollectionItem& Item, N ANode) {
  TArmaCollectionItem& a = *Item.Prod.arma.New();
  a.tpArma = Codigo(ANode, "tpArma", StrToTipoArma);
  a.nSerie = Texto(ANode, "nSerie");
  a.nCano = Texto(ANode, "nCano");
  a.descr = Texto(ANode, "descr");
}

void TNFeXmlReader::LerComb(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  TComb& c = Item.Prod.comb;
  c.cProdANP = Inteiro(ANode, "cProdANP");
  c.pMixGN = Moeda(ANode, "pMixGN", 4);
  c.descANP = Texto(ANode, "descANP");
  c.pGLP = Moeda(ANode, "pGLP", 4);
  c.pGNn = Moeda(ANode, "pGNn", 4);
  c.pGNi = Moeda(ANode, "pGNi", 4);
  c.vPart = Moeda(ANode, "vPart", 2);
  c.CODIF = Texto(ANode, "CODIF");
  c.qTemp = Moeda(ANode, "qTemp", 4);
  c.UFcons = Texto(ANode, "UFCons");
  // A UFcons (small c) straight under comb is the state of the ICMSCons group; the group's
  // own UFCons, read below, wins over it.
  c.ICMSCons.UFcons = Texto(ANode, "UFcons");

  // The groups from here on are optional and independent of each other. One that is absent leaves
  // its part of comb as it was, whereas an absent element inside a present group stores zero.
  if (N cide = Filho(ANode, "CIDE")) {
    c.CIDE.qBCProd = Moeda(cide, "qBCProd", 4);
    c.CIDE.vAliqProd = Moeda(cide, "vAliqProd", 4);
    c.CIDE.vCIDE = Moeda(cide, "vCIDE", 2);
  }
  if (N enc = Filho(ANode, "encerrante")) {
    c.encerrante.nBico = Inteiro(enc, "nBico");
    c.encerrante.nBomba = Inteiro(enc, "nBomba");
    c.encerrante.nTanque = Inteiro(enc, "nTanque");
    // Pump readings accept three decimals, so 1500.123 is kept in full and 1500.1234 raises an
    // error.
    c.encerrante.vEncIni = Moeda(enc, "vEncIni", 3);
    c.encerrante.vEncFin = Moeda(enc, "vEncFin", 3);
  }
  c.pBio = Moeda(ANode, "pBio", 4);
  // Each origComb becomes an entry of its own, so fuel from several states keeps the share of each
  // one apart.
  for (N orig : Filhos(ANode, "origComb")) {
    TorigCombCollectionItem& o = *c.origComb.New();
    o.indImport = Codigo(orig, "indImport", StrToIndImport);
    o.cUFOrig = Inteiro(orig, "cUFOrig");
    o.pOrig = Moeda(orig, "pOrig", 4);
  }
  if (N icms = Filho(ANode, "ICMSComb")) {
    c.ICMS.vBCICMS = Moeda(icms, "vBCICMS", 2);
    c.ICMS.vICMS = Moeda(icms, "vICMS", 2);
    c.ICMS.vBCICMSST = Moeda(icms, "vBCICMSST", 2);
    c.ICMS.vICMSST = Moeda(icms, "vICMSST", 2);
  }
  if (N inter = Filho(ANode, "ICMSInter")) {
    c.ICMSInter.vBCICMSSTDest = Moeda(inter, "vBCICMSSTDest", 2);
    c.ICMSInter.vICMSSTDest = Moeda(inter, "vICMSSTDest", 2);
  }
  if (N cons = Filho(ANode, "ICMSCons")) {
    c.ICMSCons.vBCICMSSTCons = Moeda(cons, "vBCICMSSTCons", 2);
    c.ICMSCons.vICMSSTCons = Moeda(cons, "vICMSSTCons", 2);
    c.ICMSCons.UFcons = Texto(cons, "UFCons");
  }
}

// Fills the taxes of one item. The tax groups are looked up independently, and an absent one
// leaves its part of the model untouched. The amounts are taken as written; nothing is calculated
// or compared.
void TNFeXmlReader::LerImposto(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  TImposto& imp = Item.Imposto;
  imp.vTotTrib = Moeda(ANode, "vTotTrib", 2);

  if (N icms = Filho(ANode, "ICMS")) {
    // The variants are tried by name and LerGrupoICMS returns at once for the absent ones. A
    // variant that is present overwrites all but one of the fields it handles, so if there were
    // two, the later one in the table would decide.
    for (const char* variante : kVariantesICMS) LerGrupoICMS(Item, icms, variante);
    // The partition between states and the transfer of retained ST share their CSTs with
    // ordinary groups; only the group's name tells them apart.
    TCSTIcms& cst = imp.ICMS.CST;
    // This must come after the loop, which has just set the CST from the code alone. An ICMSPart
    // with code 90 arrives as cst90 and leaves as cstPart90; an ICMSST with code 41 becomes
    // cstRep41. Codes other than the two tested in a branch stay as read. Since cst is a
    // reference, the change goes straight into the model.
    if (FilhoNs(icms, "ICMSPart")) {
      if (cst == TCSTIcms::cst10) cst = TCSTIcms::cstPart10;
      else if (cst == TCSTIcms::cst90) cst = TCSTIcms::cstPart90;
    } else if (FilhoNs(icms, "ICMSST")) {
      if (cst == TCSTIcms::cst41) cst = TCSTIcms::cstRep41;
      else if (cst == TCSTIcms::cst60) cst = TCSTIcms::cstRep60;
    }
    if (N previsto = Filho(icms, "ICMSPrevistoPagtoAntecip")) {
      // The flag records that the group was there, so a present group with no amount differs from
      // an absent one although vICMSPrevisto is zero in both.
      imp.ICMS.PrevistoPagtoAntecip = true;
      imp.ICMS.vICMSPrevisto = Moeda(previsto, "vICMSPrevisto", 2);
    }
  }

  if (N uf = Filho(ANode, "ICMSUFDest")) {
    TICMSUFDest& d = imp.ICMSUFDest;
    d.vBCUFDest = Moeda(uf, "vBCUFDest", 2);
    d.vBCFCPUFDest = Moeda(uf, "vBCFCPUFDest", 2);
    d.pFCPUFDest = Moeda(uf, "pFCPUFDest", 4);
    d.pICMSUFDest = Moeda(uf, "pICMSUFDest", 4);
    // The interstate rate accepts two decimals while the other percentages here accept four: 12.00
    // is read, 12.0000 raises an error.
    d.pICMSInter = Moeda(uf, "pICMSInter", 2);
    d.pICMSInterPart = Moeda(uf, "pICMSInterPart", 4);
    d.vFCPUFDest = Moeda(uf, "vFCPUFDest", 2);
    d.vICMSUFDest = Moeda(uf, "vICMSUFDest", 2);
    d.vICMSUFRemet = Moeda(uf, "vICMSUFRemet", 2);
  }

  if (N ipi = Filho(ANode, "IPI")) {
    TIPI& i = imp.IPI;
    i.clEnq = Texto(ipi, "clEnq");
    i.CNPJProd = Texto(ipi, "CNPJProd");
    i.cSelo = Texto(ipi, "cSelo");
    i.qSelo = Inteiro(ipi, "qSelo");
    i.cEnq = Texto(ipi, "cEnq");
    // Without a subgroup the situation follows the direction of the note.
    i.CST = FNFe->Ide.tpNF == TTipoNFe::tnEntrada ? TdfeCstIpi::ipi53 : TdfeCstIpi::ipi03;
    // A subgroup replaces the default situation just set. Both ways of charging are read, base
    // with rate and quantity with amount per unit; the one the XML does not use stays zero.
    if (N trib = Filho(ipi, "IPITrib")) {
      i.CST = Codigo(trib, "CST", StrToCstIpi);
      i.vBC = Moeda(trib, "vBC", 2);
      i.qUnid = Moeda(trib, "qUnid", 4);
      i.vUnid = Moeda(trib, "vUnid", 4);
      i.pIPI = Moeda(trib, "pIPI", 4);
      i.vIPI = Moeda(trib, "vIPI", 2);
    }
    // The untaxed subgroup carries a situation and no amounts. It is read after IPITrib, so its
    // CST would win if both were there.
    if (N nt = Filho(ipi, "IPINT")) i.CST = Codigo(nt, "CST", StrToCstIpi);
  }

  if (N ii = Filho(ANode, "II")) {
    imp.II.vBc = Moeda(ii, "vBC", 2);
    imp.II.vDespAdu = Moeda(ii, "vDespAdu", 2);
    imp.II.vII = Moeda(ii, "vII", 2);
    imp.II.vIOF = Moeda(ii, "vIOF", 2);
  }

  if (N pis = Filho(ANode, "PIS")) {
    TPIS& p = imp.PIS;
    // The subgroups differ in how the tax is charged: PISAliq has a base and a percentage, PISQtde
    // a quantity and an amount per unit. They write to the same fields, so the last one found sets
    // the CST.
    if (N g = Filho(pis, "PISAliq")) {
      p.CST = Codigo(g, "CST", StrToCSTPis);
      p.vBC = Moeda(g, "vBC", 2);
      p.pPIS = Moeda(g, "pPIS", 4);
      p.vPIS = Moeda(g, "vPIS", 2);
    }
    if (N g = Filho(pis, "PISQtde")) {
      p.CST = Codigo(g, "CST", StrToCSTPis);
      p.qBCProd = Moeda(g, "qBCProd", 4);
      p.vAliqProd = Moeda(g, "vAliqProd", 4);
      p.vPIS = Moeda(g, "vPIS", 2);
    }
    // With PISNT just the CST is stored; the base, rate and amount stay as the model had them.
    if (N g = Filho(pis, "PISNT")) p.CST = Codigo(g, "CST", StrToCSTPis);
    // PISOutr may be charged either way, so the elements of both are read and the absent ones give
    // zero.
    if (N g = Filho(pis, "PISOutr")) {
      p.CST = Codigo(g, "CST", StrToCSTPis);
      p.vBC = Moeda(g, "vBC", 2);
      p.pPIS = Moeda(g, "pPIS", 4);
      p.qBCProd = Moeda(g, "qBCProd", 4);
      p.vAliqProd = Moeda(g, "vAliqProd", 4);
      p.vPIS = Moeda(g, "vPIS", 2);
    }
  }

  // PISST stands beside PIS and not inside it, and has no CST. It fills its own part of the model,
  // so an item can have both.
  if (N st = Filho(ANode, "PISST")) {
    TPISST& p = imp.PISST;
    p.vBc = Moeda(st, "vBC", 2);
    p.pPis = Moeda(st, "pPIS", 4);
    p.qBCProd = Moeda(st, "qBCProd", 4);
    p.vAliqProd = Moeda(st, "vAliqProd", 4);
    p.vPIS = Moeda(st, "vPIS", 2);
    p.indSomaPISST = Codigo(st, "indSomaPISST", StrToIndSomaPISST);
  }

  // Follows the same scheme as PIS, subgroup by subgroup and with the same decimals. A change in
  // the way one is read usually belongs in the other as well.
  if (N cofins = Filho(ANode, "COFINS")) {
    TCOFINS& c = imp.COFINS;
    if (N g = Filho(cofins, "COFINSAliq")) {
      c.CST = Codigo(g, "CST", StrToCSTCofins);
      c.vBC = Moeda(g, "vBC", 2);
      c.pCOFINS = Moeda(g, "pCOFINS", 4);
      c.vCOFINS = Moeda(g, "vCOFINS", 2);
    }
    if (N g = Filho(cofins, "COFINSQtde")) {
      c.CST = Codigo(g, "CST", StrToCSTCofins);
      c.qBCProd = Moeda(g, "qBCProd", 4);
      c.vAliqProd = Moeda(g, "vAliqProd", 4);
      c.vCOFINS = Moeda(g, "vCOFINS", 2);
    }
    if (N g = Filho(cofins, "COFINSNT")) c.CST = Codigo(g, "CST", StrToCSTCofins);
    // As with PISOutr, the elements of both ways of charging are read: with a base of 100.00 and a
    // rate of 7.6000, qBCProd and vAliqProd simply come out as zero.
    if (N g = Filho(cofins, "COFINSOutr")) {
      c.CST = Codigo(g, "CST", StrToCSTCofins);
      c.vBC = Moeda(g, "vBC", 2);
      c.pCOFINS = Moeda(g, "pCOFINS", 4);
      c.qBCProd = Moeda(g, "qBCProd", 4);
      c.vAliqProd = Moeda(g, "vAliqProd", 4);
      c.vCOFINS = Moeda(g, "vCOFINS", 2);
    }
  }

  // The counterpart of PISST, read from its own element beside COFINS.
  if (N st = Filho(ANode, "COFINSST")) {
    TCOFINSST& c = imp.COFINSST;
    c.vBC = Moeda(st, "vBC", 2);
    c.pCOFINS = Moeda(st, "pCOFINS", 4);
    c.qBCProd = Moeda(st, "qBCProd", 4);
    c.vAliqProd = Moeda(st, "vAliqProd", 4);
    c.vCOFINS = Moeda(st, "vCOFINS", 2);
    c.indSomaCOFINSST = Codigo(st, "indSomaCOFINSST", StrToIndSomaCOFINSST);
  }

  if (N iss = Filho(ANode, "ISSQN")) {
    TISSQN& s = imp.ISSQN;
    s.vBC = Moeda(iss, "vBC", 2);
    // The service tax rate accepts four decimals like the other percentages, although its name
    // begins with v as the amounts do.
    s.vAliq = Moeda(iss, "vAliq", 4);
    s.vISSQN = Moeda(iss, "vISSQN", 2);
    s.cMunFG = Inteiro(iss, "cMunFG");
    s.cListServ = Texto(iss, "cListServ");
    s.cSitTrib = Codigo(iss, "cSitTrib", StrToISSQNcSitTrib);
    s.vDeducao = Moeda(iss, "vDeducao", 2);
    s.vOutro = Moeda(iss, "vOutro", 2);
    s.vDescIncond = Moeda(iss, "vDescIncond", 2);
    s.vDescCond = Moeda(iss, "vDescCond", 2);
    s.vISSRet = Moeda(iss, "vISSRet", 2);
    s.indISS = Codigo(iss, "indISS", StrToIndISS);
    s.cServico = Texto(iss, "cServico");
    s.cMun = Inteiro(iss, "cMun");
    // No country is assumed here: an absent cPais stays 0, unlike in LerEndereco, which puts
    // Brazil in its place.
    s.cPais = Inteiro(iss, "cPais");
    s.nProcesso = Texto(iss, "nProcesso");
    s.indIncentivo = Codigo(iss, "indIncentivo", StrToindIncentivo);
  }

  // These two are called even when their group is missing, so they must accept a null node.
  LerIS(imp.ISel, Filho(ANode, "IS"));
  LerIBSCBS(imp.IBSCBS, Filho(ANode, "IBSCBS"));
}

// Reads any of the variants with one list of fields that covers them all. Elements the variant
// does not have are absent and give their empty value: an ICMS00 with a base of 100.00, a rate of
// 18.00 and a tax of 18.00 leaves the substitution and single-phase amounts at zero. A field added
// for one variant therefore needs no condition on the variant.
void TNFeXmlReader::LerGrupoICMS(TDetCollectionItem& Item, N AICMS, const char* AVariante) {
  N g = Filho(AICMS, AVariante);
  if (!g) return;
  TICMS& i = Item.Imposto.ICMS;

  i.orig = Codigo(g, "orig", StrToOrig);
  // The normal regime uses CST and the Simples Nacional CSOSN, so normally one of the two
  // converters is given an empty text and stores its fallback.
  i.CST = Codigo(g, "CST", StrToCSTIcms);
  i.CSOSN = Codigo(g, "CSOSN", StrToCSOSNIcms);
  i.modBC = Codigo(g, "modBC", StrToDeterminacaoBaseIcms);
  i.modBCST = Codigo(g, "modBCST", StrToDeterminacaoBaseIcmsST);
  i.motDesICMS = Codigo(g, "motDesICMS", StrToMotivoDesoneracaoICMS);
  i.motDesICMSST = Codigo(g, "motDesICMSST", StrToMotivoDesoneracaoICMS);
  i.UFST = Texto(g, "UFST");
  i.cBenefRBC = Texto(g, "cBenefRBC");
  // Unlike the percentages further down, this one accepts two decimals.
  i.pRedAdRem = Moeda(g, "pRedAdRem", 2);
  // The reason of a reduction means nothing without the reduction.
  if (!i.pRedAdRem.IsZero()) i.motRedAdRem = Codigo(g, "motRedAdRem", StrToMotRedAdRem);
  // Compared by hand to keep three states apart: 1 is yes, 0 is no, and an absent element or any
  // other text is tieNenhum, so that not informed does not turn into no.
  const std::string deduz = Texto(g, "indDeduzDeson");
  i.indDeduzDeson = deduz == "1"   ? TIndicadorEx::tieSim
                    : deduz == "0" ? TIndicadorEx::tieNao
                                   : TIndicadorEx::tieNenhum;

  // From here on percentages accept four decimals and amounts two, so 18, 18.00 and 18.0000 are
  // all read as the same rate. The quantities and the adRem rates near the end accept four as
  // well.
  i.pRedBC = Moeda(g, "pRedBC", 4);
  i.vBC = Moeda(g, "vBC", 2);
  i.pICMS = Moeda(g, "pICMS", 4);
  i.vICMSOp = Moeda(g, "vICMSOp", 2);
  i.pDif = Moeda(g, "pDif", 4);
  i.vICMSDif = Moeda(g, "vICMSDif", 2);
  i.vICMS = Moeda(g, "vICMS", 2);
  i.vBCFCP = Moeda(g, "vBCFCP", 2);
  i.pFCP = Moeda(g, "pFCP", 4);
  i.vFCP = Moeda(g, "vFCP", 2);
  i.pMVAST = Moeda(g, "pMVAST", 4);
  i.pRedBCST = Moeda(g, "pRedBCST", 4);
  i.vBCST = Moeda(g, "vBCST", 2);
  i.pICMSST = Moeda(g, "pICMSST", 4);
  i.vICMSST = Moeda(g, "vICMSST", 2);
  i.vBCFCPST = Moeda(g, "vBCFCPST", 2);
  i.pFCPST = Moeda(g, "pFCPST", 4);
  i.vFCPST = Moeda(g, "vFCPST", 2);
  i.pBCOp = Moeda(g, "pBCOp", 4);
  i.vBCSTRet = Moeda(g, "vBCSTRet", 2);
  i.vICMSSTRet = Moeda(g, "vICMSSTRet", 2);
  i.vICMSDeson = Moeda(g, "vICMSDeson", 2);
  i.vBCFCPSTRet = Moeda(g, "vBCFCPSTRet", 2);
  i.pFCPSTRet = Moeda(g, "pFCPSTRet", 4);
  i.vFCPSTRet = Moeda(g, "vFCPSTRet", 2);
  i.pST = Moeda(g, "pST", 4);
  i.pCredSN = Moeda(g, "pCredSN", 4);
  i.vCredICMSSN = Moeda(g, "vCredICMSSN", 2);
  i.vBCSTDest = Moeda(g, "vBCSTDest", 2);
  i.vICMSSTDest = Moeda(g, "vICMSSTDest", 2);
  i.pRedBCEfet = Moeda(g, "pRedBCEfet", 4);
  i.vBCEfet = Moeda(g, "vBCEfet", 2);
  i.pICMSEfet = Moeda(g, "pICMSEfet", 4);
  i.vICMSEfet = Moeda(g, "vICMSEfet", 2);
  i.vICMSSubstituto = Moeda(g, "vICMSSubstituto", 2);
  i.vICMSSTDeson = Moeda(g, "vICMSSTDeson", 2);
  i.pFCPDif = Moeda(g, "pFCPDif", 4);
  i.vFCPDif = Moeda(g, "vFCPDif", 2);
  i.vFCPEfet = Moeda(g, "vFCPEfet", 2);
  // An adRem rate is an amount of money per unit and not a percentage. With a quantity of 100.0000
  // and a rate of 1.2571 the tax is 125.71, but vICMSMono is what the XML says and is not checked
  // against that product.
  i.adRemICMS = Moeda(g, "adRemICMS", 4);
  i.vICMSMono = Moeda(g, "vICMSMono", 2);
  i.adRemICMSReten = Moeda(g, "adRemICMSReten", 4);
  i.vICMSMonoReten = Moeda(g, "vICMSMonoReten", 2);
  i.vICMSMonoDif = Moeda(g, "vICMSMonoDif", 2);
  i.adRemICMSRet = Moeda(g, "adRemICMSRet", 4);
  i.vICMSMonoRet = Moeda(g, "vICMSMonoRet", 2);
  i.qBCMono = Moeda(g, "qBCMono", 4);
  i.qBCMonoReten = Moeda(g, "qBCMonoReten", 4);
  i.qBCMonoRet = Moeda(g, "qBCMonoRet", 4);
  i.vICMSMonoOp = Moeda(g, "vICMSMonoOp", 2);
}

void TNFeXmlReader::LerObsItem(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  // Both kinds of remark have the same shape, so one function fills either; a missing one leaves
  // its fields untouched.
  auto ler = [](N obs, TobsItem& o) {
    if (!obs) return;
    // The field's name is an attribute, which Texto does not read, so it is fetched and trimmed
    // here. Without the attribute xCampo keeps its value and the text is still read.
    if (const TZUReXmlAttribute* campo = obs->Attributes().GetItem("xCampo"))
      o.xCampo = Trim(campo->Content());
    o.xTexto = Texto(obs, "xTexto");
  };
  ler(Filho(ANode, "obsCont"), Item.obsCont);
  ler(Filho(ANode, "obsFisco"), Item.obsFisco);
}

void TNFeXmlReader::LerDFeReferenciado(TDetCollectionItem& Item, N ANode) {
  if (!ANode) return;
  Item.DFeReferenciado.chaveAcesso = Texto(ANode, "chaveAcesso");
  // An absent nItem is stored as 0, so a reference to a whole document can be told from one to an
  // item, which counts from 1.
  Item.DFeReferenciado.nItem = Inteiro(ANode, "nItem");
}

}  // namespace tarvo::nfe
