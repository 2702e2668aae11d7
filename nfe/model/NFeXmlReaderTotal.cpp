// The groups after the items: totals, transport, billing and payment, the other document groups
// and the tax-reform groups of the items and of the totals.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCamposMonofasicos.h"
#include "nfe/model/NFeXmlLeitura.h"
#include "nfe/model/NFeXmlReader.h"

namespace tarvo::nfe {

using namespace leitura;

namespace {

// A group of decimals read from a table: each element's tag, the model's field and the decimals
// the layout gives it, in the layout's order. An absent group leaves the fields as they are.
template <class T>
struct TDecimalDoGrupo {
  const char* Tag;
  // A pointer to member ties the row to the type and not to one object, so the same table works on
  // whichever g LerDecimais is given.
  double T::*Valor;
  int Casas;
};

// Walks the table and writes through the member pointers, so reading one more field means adding a
// row. The node given is the group itself, not its parent: callers pass the result of Filho, or
// their own node when the values sit directly in it.
template <class T>
void LerDecimais(N no, T& g, std::initializer_list<TDecimalDoGrupo<T>> campos) {
  // The test covers the group as a whole. Once the node exists, the listed fields are assigned
  // from Decimal even where an element is missing, so earlier values survive only when the whole
  // group is absent.
  if (!no) return;
  for (const auto& c : campos) g.*c.Valor = Decimal(no, c.Tag, c.Casas);
}

// The same for amounts; an element the layout requires, present but empty, says so
// (MoedaObrigatoria).
enum TExigencia : bool { Opcional = false, Obrigatoria = true };

// Same shape as TDecimalDoGrupo, for Currency fields, plus the flag that picks between two amount
// readers. The type of a member pointer must match exactly, so a row cannot quietly send a value
// to a field of another type.
template <class T>
struct TMoedaDoGrupo {
  const char* Tag;
  Currency T::*Valor;
  int Casas;
  // Changes which reader is called, not whether the value is stored: an Opcional row is assigned
  // as well, through Moeda.
  TExigencia Exigencia;
};

// The reader is chosen row by row, so a group may mix required and optional amounts, as ICMSTot
// does. An absent group returns before the loop, and MoedaObrigatoria is then not called for its
// required rows.
template <class T>
void LerMoedas(N no, T& g, std::initializer_list<TMoedaDoGrupo<T>> campos) {
  if (!no) return;
  for (const auto& c : campos)
    g.*c.Valor = c.Exigencia == Obrigatoria ? MoedaObrigatoria(no, c.Tag, c.Casas) : Moeda(no, c.Tag, c.Casas);
}

// --- Item tax-reform subgroups (every value a double) -------------------------------------

void LerGDif(N no, TgDif& g) {
  if (!no) return;
  // Sets the precision the item groups below follow: rates, whose names start with p, are read at
  // 4 decimals, as in 12.3456, and amounts, which start with v, at 2, as in 12.35.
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

// The nested groups need no test here: the result of Filho goes straight to readers that return at
// once on a null node and leave their structure as it was. LerGIBSMun and LerGCBS rely on the same
// arrangement.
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
  // Belongs to CBS alone, with no counterpart in the two IBS readers, so it is read in place.
  // nProcSuframa is kept as text, which preserves leading zeros.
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
  // Goes through the same converter that LerIBSCBS uses for the item's CST, so both hold the same
  // enumeration; the classification code beside it stays as text.
  g.CSTReg = StrToCSTIBSCBS(Texto(no, "CSTReg"));
  g.cClassTribReg = Texto(no, "cClassTribReg");
  g.pAliqEfetRegIBSUF = Decimal(no, "pAliqEfetRegIBSUF", 4);
  g.vTribRegIBSUF = Decimal(no, "vTribRegIBSUF", 2);
  g.pAliqEfetRegIBSMun = Decimal(no, "pAliqEfetRegIBSMun", 4);
  g.vTribRegIBSMun = Decimal(no, "vTribRegIBSMun", 2);
  g.pAliqEfetRegCBS = Decimal(no, "pAliqEfetRegCBS", 4);
  g.vTribRegCBS = Decimal(no, "vTribRegCBS", 2);
}

// Three pairs of rate and amount stored flat in one structure, unlike LerGIBSCBS, where the same
// three shares have groups of their own.
void LerGTribCompraGov(N no, TgTribCompraGov& g) {
  if (!no) return;
  g.pAliqIBSUF = Decimal(no, "pAliqIBSUF", 4);
  g.vTribIBSUF = Decimal(no, "vTribIBSUF", 2);
  g.pAliqIBSMun = Decimal(no, "pAliqIBSMun", 4);
  g.vTribIBSMun = Decimal(no, "vTribIBSMun", 2);
  g.pAliqCBS = Decimal(no, "pAliqCBS", 4);
  g.vTribCBS = Decimal(no, "vTribCBS", 2);
}

// vIBS is taken as the XML states it and is not computed from its two shares: with vIBSUF 1.00,
// vIBSMun 0.50 and vIBS 1.49, the model keeps 1.49.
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

// A single-phase sub-group, from its table of fields; an absent one leaves the fields as they are.
template <class TSubgrupo>
void LerSubgrupoMono(N no, TSubgrupo& sub, const TCamposSubgrupoMonofasico<TSubgrupo>& campos) {
  if (!no) return;
  // The table gives the kind of field and CasasMonofasico turns it into a number of decimals, so
  // precision is decided in one place for the sub-groups of both layouts.
  for (const auto& c : campos) sub.*c.Valor = Decimal(no, c.Tag, CasasMonofasico(c.Tipo));
}

// A single-phase group of the current layout.
template <class TGrupo>
void LerGrupoMono(N pai, TGrupo& g, const TCamposMonofasicos<TGrupo>& campos) {
  // The group's tag comes from the table too. The sub-groups are then looked up under this node,
  // not under pai, where LerGIBSCBSMono looks for those of the earlier layouts.
  N no = Filho(pai, campos.Grupo);
  if (!no) return;
  // The generic lambda lets one body serve sub-groups of different types, each paired with its own
  // table. One missing from the XML reaches LerSubgrupoMono as a null node and is skipped without
  // stopping the others.
  ParaCadaSubgrupoMonofasico(campos, g, [&](const char* nome, auto& sub, const auto& lista) {
    LerSubgrupoMono(Filho(no, nome), sub, lista);
  });
}

// No version is tested: the four current groups and the four earlier sub-groups are looked for in
// turn, and the ones the note lacks change nothing. The two item totals at the end are read for
// either form.
void LerGIBSCBSMono(N no, TgIBSCBSMono& g) {
  if (!no) return;
  LerGrupoMono(no, g.gIBSMonoAdRem, CamposIBSMonoAdRem);
  LerGrupoMono(no, g.gIBSMonoAdValorem, CamposIBSMonoAdValorem);
  LerGrupoMono(no, g.gCBSMonoAdRem, CamposCBSMonoAdRem);
  LerGrupoMono(no, g.gCBSMonoAdValorem, CamposCBSMonoAdValorem);
  // The earlier layouts' sub-groups.
  LerSubgrupoMono(Filho(no, "gMonoPadrao"), g.gMonoPadrao, CamposMonoPadrao);
  LerSubgrupoMono(Filho(no, "gMonoReten"), g.gMonoReten, CamposMonoReten);
  LerSubgrupoMono(Filho(no, "gMonoRet"), g.gMonoRet, CamposMonoRet);
  LerSubgrupoMono(Filho(no, "gMonoDif"), g.gMonoDif, CamposMonoDif);
  g.vTotIBSMonoItem = Decimal(no, "vTotIBSMonoItem", 2);
  g.vTotCBSMonoItem = Decimal(no, "vTotCBSMonoItem", 2);
}

// The IBS and CBS halves are tested separately, so a group holding just one of them fills that one
// and leaves the other as it was.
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
  // A year and month with no day, hence AnoMes and not the Data used for full dates such as dVenc.
  g.competApur = AnoMes(no, "competApur");
  g.vIBS = Decimal(no, "vIBS", 2);
  g.vCBS = Decimal(no, "vCBS", 2);
}

// Serves two levels: LerIBSCBS calls it for an item and LerIBSCBSTot for the note's totals, so a
// change here affects both.
void LerGEstornoCred(N no, TgEstornoCred& g) {
  if (!no) return;
  g.vIBSEstCred = Decimal(no, "vIBSEstCred", 2);
  g.vCBSEstCred = Decimal(no, "vCBSEstCred", 2);
}

// One reader for both taxes: LerGCredPresOper calls it for gIBSCredPres and again for
// gCBSCredPres, whose elements have the same names.
void LerGIBSCBSCredPres(N no, TgIBSCBSCredPres& g) {
  if (!no) return;
  g.pCredPres = Decimal(no, "pCredPres", 4);
  g.vCredPres = Decimal(no, "vCredPres", 2);
  g.vCredPresCondSus = Decimal(no, "vCredPresCondSus", 2);
}

// The base and the credit code are common to the two taxes and are read once here; rates and
// amounts come from the nested groups.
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
  // The tag is gIBSUF, as in the items, but the target is gIBSUFTot. In the totals vDif and
  // vDevTrib lie directly in this node, with no gDif or gDevTrib around them, so LerGIBSUF would
  // not find them.
  LerDecimais<TgIBSUFTot>(Filho(no, "gIBSUF"), g.gIBSUFTot,
                          {{"vDif", &TgIBSUFTot::vDif, 2},
                           {"vDevTrib", &TgIBSUFTot::vDevTrib, 2},
                           {"vIBSUF", &TgIBSUFTot::vIBSUF, 2}});
  LerDecimais<TgIBSMunTot>(Filho(no, "gIBSMun"), g.gIBSMunTot,
                           {{"vDif", &TgIBSMunTot::vDif, 2},
                            {"vDevTrib", &TgIBSMunTot::vDevTrib, 2},
                            {"vIBSMun", &TgIBSMunTot::vIBSMun, 2}});
  // These three lie in the gIBS node itself, so the table is applied to no and not to a child.
  LerDecimais<TgIBSTot>(no, g,
                        {{"vIBS", &TgIBSTot::vIBS, 2},
                         {"vCredPres", &TgIBSTot::vCredPres, 2},
                         {"vCredPresCondSus", &TgIBSTot::vCredPresCondSus, 2}});
}

// CBS has no split between state and municipality, so one flat table is enough where LerGIBSTot
// needs three.
void LerGCBSTot(N no, TgCBSTot& g) {
  using T = TgCBSTot;
  LerDecimais<T>(no, g,
                 {{"vDif", &T::vDif, 2},
                  {"vDevTrib", &T::vDevTrib, 2},
                  {"vCBS", &T::vCBS, 2},
                  {"vCredPres", &T::vCredPres, 2},
                  {"vCredPresCondSus", &T::vCredPresCondSus, 2}});
}

void LerGMonoTot(N no, TgMono& g) {
  using T = TgMono;
  LerDecimais<T>(no, g,
                 {{"vIBSMono", &T::vIBSMono, 2},
                  {"vCBSMono", &T::vCBSMono, 2},
                  {"vIBSMonoReten", &T::vIBSMonoReten, 2},
                  {"vCBSMonoReten", &T::vCBSMonoReten, 2},
                  {"vIBSMonoRet", &T::vIBSMonoRet, 2},
                  {"vCBSMonoRet", &T::vCBSMonoRet, 2}});
}

}  // namespace

// Fills the structure it is given instead of reaching into FNFe as LerISTot does, so the caller
// decides which item receives the values.
void TNFeXmlReader::LerIS(TgIS& IS, N ANode) {
  if (!ANode) return;
  IS.CSTIS = StrToCSTIS(Texto(ANode, "CSTIS"));
  IS.cClassTribIS = Texto(ANode, "cClassTribIS");
  IS.vBCIS = Decimal(ANode, "vBCIS", 2);
  IS.pIS = Decimal(ANode, "pIS", 4);
  // The percentage and the specific rate are both read, with no choice made between them here;
  // uTrib and qTrib carry the unit and quantity.
  IS.adRemIS = Decimal(ANode, "adRemIS", 4);
  IS.uTrib = Texto(ANode, "uTrib");
  IS.qTrib = Decimal(ANode, "qTrib", 4);
  IS.vIS = Decimal(ANode, "vIS", 2);
}

// Like LerIS, writes to the caller's structure. The subgroups are tried one after another, with no
// check that they exclude each other: an item with gIBSCBS alone fills that member and the
// remaining calls return on a null node.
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

// Called by LerTotal with a child of the total group. gEstornoCred reuses the item reader; the
// other groups have tables of their own because their elements are laid out differently from the
// items'.
void TNFeXmlReader::LerIBSCBSTot(N ANode) {
  if (!ANode) return;
  TIBSCBSTot& t = FNFe->Total.IBSCBSTot;
  t.vBCIBSCBS = Decimal(ANode, "vBCIBSCBS", 2);
  LerGIBSTot(Filho(ANode, "gIBS"), t.gIBS);
  LerGCBSTot(Filho(ANode, "gCBS"), t.gCBS);
  LerGMonoTot(Filho(ANode, "gMono"), t.gMono);
  LerGEstornoCred(Filho(ANode, "gEstornoCred"), t.gEstornoCred);
  LerDecimais<TgTribSNTot>(Filho(ANode, "gTribSN"), t.gTribSN,
                           {{"vIBSSN", &TgTribSNTot::vIBSSN, 2}, {"vCBSSN", &TgTribSNTot::vCBSSN, 2}});
}

void TNFeXmlReader::LerTotal(N ANode) {
  if (!ANode) return;
  TTotal& total = FNFe->Total;
  total.vProdLiqTot = Moeda(ANode, "vProdLiqTot", 2);

  {
    using T = TICMSTot;
    // The Opcional rows are the interstate shares, the single-phase values and vTotTrib; the rest
    // go through MoedaObrigatoria. The three qBC rows are quantities and take 4 decimals, while
    // the amounts take 2.
    LerMoedas<T>(Filho(ANode, "ICMSTot"), total.ICMSTot,
                 {{"vBC", &T::vBC, 2, Obrigatoria},
                  {"vICMS", &T::vICMS, 2, Obrigatoria},
                  {"vICMSDeson", &T::vICMSDeson, 2, Obrigatoria},
                  {"vFCPUFDest", &T::vFCPUFDest, 2, Opcional},
                  {"vICMSUFDest", &T::vICMSUFDest, 2, Opcional},
                  {"vICMSUFRemet", &T::vICMSUFRemet, 2, Opcional},
                  {"vFCP", &T::vFCP, 2, Obrigatoria},
                  {"vBCST", &T::vBCST, 2, Obrigatoria},
                  {"vST", &T::vST, 2, Obrigatoria},
                  {"vFCPST", &T::vFCPST, 2, Obrigatoria},
                  {"vFCPSTRet", &T::vFCPSTRet, 2, Obrigatoria},
                  {"qBCMono", &T::qBCMono, 4, Opcional},
                  {"vICMSMono", &T::vICMSMono, 2, Opcional},
                  {"qBCMonoReten", &T::qBCMonoReten, 4, Opcional},
                  {"vICMSMonoReten", &T::vICMSMonoReten, 2, Opcional},
                  {"qBCMonoRet", &T::qBCMonoRet, 4, Opcional},
                  {"vICMSMonoRet", &T::vICMSMonoRet, 2, Opcional},
                  {"vProd", &T::vProd, 2, Obrigatoria},
                  {"vFrete", &T::vFrete, 2, Obrigatoria},
                  {"vSeg", &T::vSeg, 2, Obrigatoria},
                  {"vDesc", &T::vDesc, 2, Obrigatoria},
                  {"vII", &T::vII, 2, Obrigatoria},
                  {"vIPI", &T::vIPI, 2, Obrigatoria},
                  {"vIPIDevol", &T::vIPIDevol, 2, Obrigatoria},
                  {"vPIS", &T::vPIS, 2, Obrigatoria},
                  {"vCOFINS", &T::vCOFINS, 2, Obrigatoria},
                  {"vOutro", &T::vOutro, 2, Obrigatoria},
                  {"vNF", &T::vNF, 2, Obrigatoria},
                  {"vTotTrib", &T::vTotTrib, 2, Opcional}});
  }

  if (N iss = Filho(ANode, "ISSQNtot")) {
    using T = TISSQNtot;
    T& t = total.ISSQNtot;
    LerMoedas<T>(iss, t,
                 {{"vServ", &T::vServ, 2, Opcional},
                  {"vBC", &T::vBC, 2, Opcional},
                  {"vISS", &T::vISS, 2, Opcional},
                  {"vPIS", &T::vPIS, 2, Opcional},
                  {"vCOFINS", &T::vCOFINS, 2, Opcional}});
    // Layout 2.00 stops at the five amounts above; 3.10 and 4.00 pass this test and go on to the
    // date, the deductions, the discounts and the regime. Below 3 those members keep what they
    // held.
    if (FNFe->infNFe.Versao >= 3) {
      t.dCompet = Data(iss, "dCompet");
      LerMoedas<T>(iss, t,
                   {{"vDeducao", &T::vDeducao, 2, Opcional},
                    {"vOutro", &T::vOutro, 2, Opcional},
                    {"vDescIncond", &T::vDescIncond, 2, Opcional},
                    {"vDescCond", &T::vDescCond, 2, Opcional},
                    {"vISSRet", &T::vISSRet, 2, Opcional}});
      // No regime is the code 0.
      const std::string regime = Texto(iss, "cRegTrib");
      bool ok = false;
      // Both sides are made string_view so that the conditional has one type and copies nothing;
      // the view points into regime, which outlives the call.
      t.cRegTrib = StrToRegTribISSQN(ok, regime.empty() ? std::string_view("0") : std::string_view(regime));
    }
  }

  {
    using T = TretTrib;
    LerMoedas<T>(Filho(ANode, "retTrib"), total.retTrib,
                 {{"vRetPIS", &T::vRetPIS, 2, Opcional},
                  {"vRetCOFINS", &T::vRetCOFINS, 2, Opcional},
                  {"vRetCSLL", &T::vRetCSLL, 2, Opcional},
                  {"vBCIRRF", &T::vBCIRRF, 2, Opcional},
                  {"vIRRF", &T::vIRRF, 2, Opcional},
                  {"vBCRetPrev", &T::vBCRetPrev, 2, Opcional},
                  {"vRetPrev", &T::vRetPrev, 2, Opcional}});
  }

  // Both readers return on a null node, so a note without the tax-reform totals passes through
  // here with no version test.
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
    // The layout identifies the carrier by either of two elements, CNPJ or CPF, so the helper gets
    // the node and not a tag.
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
    // A rate among amounts: it goes through Moeda as they do, but at 4 decimals instead of 2.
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
  // New appends, so the list is emptied first; otherwise reading into a note that already holds
  // trailers would add to them.
  t.Reboque.Clear();
  for (N reb : Filhos(ANode, "reboque")) {
    TReboqueCollectionItem& r = *t.Reboque.New();
    r.placa = Texto(reb, "placa");
    r.UF = Texto(reb, "UF");
    r.RNTC = Texto(reb, "RNTC");
  }
  // The clearing belongs here and not in LerVol, which runs once per volume and would otherwise
  // leave just the last one.
  t.Vol.Clear();
  for (N vol : Filhos(ANode, "vol")) LerVol(vol);
}

// Appends one volume per call and does not test the node, so it must be given an existing vol
// element, as the loop in LerTransp does.
void TNFeXmlReader::LerVol(N ANode) {
  TVolCollectionItem& v = *FNFe->Transp.Vol.New();
  v.qVol = Inteiro(ANode, "qVol");
  v.esp = Texto(ANode, "esp");
  v.marca = Texto(ANode, "marca");
  v.nVol = Texto(ANode, "nVol");
  // Weights go to the gram, so they are read at 3 decimals: 1.250 is one kilogram and 250 grams.
  v.pesoL = Moeda(ANode, "pesoL", 3);
  v.pesoB = Moeda(ANode, "pesoB", 3);
  v.Lacres.Clear();
  // The lacres element repeats, with one nLacre inside: a volume with three seals has three lacres
  // elements and ends with three entries.
  for (N lacre : Filhos(ANode, "lacres")) v.Lacres.New()->nLacre = Texto(lacre, "nLacre");
}

// Takes the infNFe node and not a group, because cobr and pag are siblings in it and pag itself
// may repeat. The billing part runs for any version; the payment part depends on Versao, which
// must already be set.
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
  // With 4.00, one pag holding two detPag gives two payments and one vTroco. With 3.10, two pag
  // elements give two payments and vTroco is not read. Both paths add through LerPagamento, so the
  // list is cleared once, before the split.
  if (versao >= 4) {
    if (N pag = FilhoNs(AInfNFe, "pag")) {
      FNFe->pag.vTroco = Moeda(pag, "vTroco", 2);
      for (N det : FilhosNs(pag, "detPag")) LerPagamento(det);
    }
  } else {
    for (N pag : FilhosNs(AInfNFe, "pag")) LerPagamento(pag);
  }
}

// The node is a detPag in 4.00 and a pag in 3.10; the same names are looked up in either. It must
// exist, since it is not tested here, and a new payment is appended per call.
void TNFeXmlReader::LerPagamento(N ANode) {
  TpagCollectionItem& p = *FNFe->pag.New();
  p.indPag = StrToIndicadorPagamento(Texto(ANode, "indPag"));
  p.tPag = Codigo(ANode, "tPag", StrToFormaPagamento);
  p.xPag = Texto(ANode, "xPag");
  p.vPag = Moeda(ANode, "vPag", 2);
  p.dPag = Data(ANode, "dPag");
  p.CNPJPag = Texto(ANode, "CNPJPag");
  p.UFPag = Texto(ANode, "UFPag");
  // The card's data is stored flat in the payment, so p.CNPJ comes from inside card and is
  // distinct from CNPJPag, read from the payment itself. Without a card group these members keep
  // the new item's initial values.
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
    // nPag and idTransacao are attributes of gPgto, so they come from the attribute list; the
    // other three are child elements and go through Texto.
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

  // Shared by the obsCont and obsFisco loops: in both, xCampo is an attribute of the element while
  // xTexto is a child, so Texto would not find the former.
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
  // The member is spelled UFembarq and the tag UFEmbarq. XML names are case-sensitive, so the tag
  // must keep its capital E.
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
  // The sugar-cane quantities are read at 10 decimals, here and in the daily qtde below, while the
  // money values take 2.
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
    // The attribute is kept as a pointer beside its text, because the alert below has to tell a
    // missing attribute from one with unusable content.
    const std::string texto = ObterConteudoAtributo(atributo);
    const std::optional<int> numero = TryStrToInt(texto);
    // Tests whether the conversion gave a number at all, not whether it is zero: the optional is
    // empty on failure, so a 0 passes.
    if (!numero) {
      std::string alerta = "forDia sem o atributo dia; fornecimento ignorado";
      if (atributo) {
        // For dia="abc" the alert reads "forDia com o atributo dia inválido (abc); fornecimento
        // ignorado", so the user can find the entry in the XML.
        alerta = "forDia com o atributo dia inválido (";
        alerta += texto;
        alerta += "); fornecimento ignorado";
      }
      ListaDeAlertas.push_back(std::move(alerta));
      continue;
    }
    // Created only after the day has been converted, so a skipped supply leaves no blank item in
    // the list.
    TForDiaCollectionItem& f = *c.fordia.New();
    f.dia = *numero;
    f.qtde = Decimal(dia, "qtde", 10);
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
  // Read as a number, so an identifier written 01 is held as 1 and its leading zero has to be
  // restored wherever the text form is needed.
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
  // Looked for whether or not defensivo entries were found: the code does not treat the two as
  // alternatives. Without the permit, guiaTransito stays as it was.
  if (N guia = FilhoNs(ANode, "guiaTransito")) {
    a.guiaTransito.UFGuia = TextoNs(guia, "UFGuia");
    a.guiaTransito.tpGuia = StrToTpGuia(TextoNs(guia, "tpGuia"));
    a.guiaTransito.serieGuia = TextoNs(guia, "serieGuia");
    // The permit's number is an identifier: its leading zeros belong to it.
    a.guiaTransito.nGuia = TextoNs(guia, "nGuia");
  }
}

}  // namespace tarvo::nfe
