/*
 * Builds XML subtrees for the tax reform from the note's model; a generator returns a node the
 * caller appends, or null when its group does not apply. GerarIBSCBS picks an item's body by its
 * CST and hands over to the generators of the nested groups, several of which pass through
 * TEscritaReformaTributaria with the NF-e element IDs in kLeiauteNFe. Single-phase groups are
 * driven by field lists, so one set of templates both tests and writes them. Items and totals
 * share FpGerarGrupoIBSCBSTot: GerarIBSCBS sets it and GerarIBSCBSTot reads it, so the items must
 * be generated first.
 */
#include "nfe/model/NFeXmlWriter.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/EscritaReformaTributaria.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/NFeCamposMonofasicos.h"
#include "nfe/model/NFeXmlEscrita.h"

// The groups of the tax reform: the selective tax IS and the goods-and-services taxes IBS and
// CBS of each item, the item's referenced document, and the document's government purchase,
// advance payments and totals. Every value here is a double in the model.
namespace tarvo::nfe {

using escrita::AlgumAcimaDeZero;
using escrita::MsgLimite;

namespace {

using enum TZUReTipoCampo;

// A competence month, yyyy-mm; empty when no date is set.
std::string Competencia(TDateTime data) { return data == 0 ? std::string() : FormatDateTime("yyyy-mm", data); }

// Both the kind of government body and the kind of operation must be set; with only one of them
// the note counts as an ordinary sale. GerarGCompraGov and the item groups all ask this same
// question, so the document group and the item groups cannot disagree.
bool CompraGovernamental(const TgCompraGov& compra) {
  return compra.tpEnteGov != TtpEnteGov::tcgNenhum && compra.tpOperGov != TtpOperGov::togNenhum;
}

}  // namespace

// --- Item groups --------------------------------------------------------------------------------

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIS(const TgIS& IS) {
  // CSTIS and cClassTribIS are written for every call; the amounts follow only when the model
  // holds some figure or a unit. There is no null result here, so the caller decides whether the
  // item has an IS group at all.
  auto grupo = Document().CreateElement("IS");
  auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int min, int max, int ocorrencias,
                   const Variant& valor, const char* descricao) {
    grupo->AppendChild(AddNode(tipo, id, tag, min, max, ocorrencias, valor, descricao));
  };
  campo(tcStr, "UB03", "CSTIS", 3, 3, 1, CSTISToStr(IS.CSTIS), "Código da situação tributária ");
  campo(tcStr, "UB04", "cClassTribIS", 6, 6, 1, IS.cClassTribIS, "Código de Classificação Tributária do IBS e CBS");
  // A classification with no figures ends here with just the two codes. One nonzero value is
  // enough to go on: with vBCIS 100 and the rest zero, vBCIS, pIS and vIS are all passed on with
  // occurrence 1, the zero ones included.
  if (IS.vBCIS == 0 && IS.pIS == 0 && IS.adRemIS == 0 && IS.qTrib == 0 && IS.vIS == 0 && IS.uTrib.empty())
    return grupo;

  campo(tcDe2, "UB06", "vBCIS", 1, 15, 1, IS.vBCIS, "Valor da Base de Cálculo do Imposto Seletivo");
  // The layout takes these rates with up to 4 decimals; 2 would round away what the note holds.
  campo(tcDe4, "UB07", "pIS", 1, 7, 1, IS.pIS, "Alíquota do Imposto Seletivo");
  campo(tcDe4, "UB08", "adRemIS", 1, 7, 0, IS.adRemIS, "Alíquota ad rem do Imposto Seletivo");
  // Unit and quantity travel as a pair, so either one brings in both calls. A unit of "KG" with
  // qTrib 0 still reaches both AddNode lines, the quantity with occurrence 0.
  if (!IS.uTrib.empty() || IS.qTrib > 0) {
    campo(tcStr, "UB09", "uTrib", 1, 6, 1, IS.uTrib, "Unidade Tributável");
    campo(tcDe4, "UB10", "qTrib", 1, 15, 0, IS.qTrib, "Quantidade Tributável");
  }
  campo(tcDe2, "UB11", "vIS", 1, 15, 1, IS.vIS, "Valor do Imposto Seletivo");
  return grupo;
}

// Without a CST or a classification code the item has no group, and null is returned before the
// totals flag is touched. Otherwise the CST selects one main body, and the optional groups after
// the switch depend on their own values and not on the CST.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIBSCBS(const TIBSCBS& IBSCBS) {
  if (IBSCBS.CST == TCSTIBSCBS::cstNenhum || IBSCBS.cClassTrib.empty()) return nullptr;
  // Set only once the item is known to be written. GerarIBSCBSTot tests this flag and not the
  // totals, so one such item is enough for the note to carry IBSCBSTot, even with zero amounts.
  FpGerarGrupoIBSCBSTot = true;

  auto grupo = Document().CreateElement("IBSCBS");
  grupo->AppendChild(AddNode(tcStr, "UB12", "CST", 3, 3, 1, CSTIBSCBSToStr(IBSCBS.CST), "Código da situação tributária "));
  grupo->AppendChild(AddNode(tcStr, "UB13", "cClassTrib", 6, 6, 1, IBSCBS.cClassTrib,
                             "Código de Classificação Tributária do IBS e CBS"));
  grupo->AppendChild(
      AddNode(tcStr, "#3", "indDoacao", 1, 1, 0, IndicadorExToStr(IBSCBS.indDoacao), "Informar quando doação"));

  // Some bodies below belong to model 55 (NF-e) alone. For another model those CSTs still write
  // the codes and the optional groups, but no main body.
  const bool nfe = NFe().Ide.modelo == 55;
  // The case labels decide which member of the model is read: gIBSCBS, gIBSCBSMono, gTransfCred or
  // gAjusteCompet. Data left in a member that the CST does not select is ignored. A new CST
  // without a case falls to the default and gets no main body.
  switch (IBSCBS.CST) {
    case TCSTIBSCBS::cst000:
    case TCSTIBSCBS::cst200:
    case TCSTIBSCBS::cst220:
    case TCSTIBSCBS::cst510: grupo->AppendChild(GerarGIBSCBS(IBSCBS.gIBSCBS)); break;
    case TCSTIBSCBS::cst515:
    case TCSTIBSCBS::cst550:
    case TCSTIBSCBS::cst830:
      if (nfe) grupo->AppendChild(GerarGIBSCBS(IBSCBS.gIBSCBS));
      break;
    case TCSTIBSCBS::cst620: grupo->AppendChild(GerarGIBSCBSMono(IBSCBS.gIBSCBSMono)); break;
    case TCSTIBSCBS::cst800:
      if (nfe) grupo->AppendChild(GerarGTransfCred(IBSCBS.gTransfCred));
      break;
    case TCSTIBSCBS::cst811:
      if (nfe) grupo->AppendChild(GerarGAjusteCompet(IBSCBS.gAjusteCompet));
      break;
    default: break;
  }

  // From here on the order of the statements is the order of the elements in the output, so a new
  // group has to be inserted at its place in the layout and not simply added at the end.
  const TgTribSN& sn = IBSCBS.gTribSN;
  if (AlgumAcimaDeZero({sn.gIBSSN.pIBSSN, sn.gIBSSN.vIBSSN, sn.gCBSSN.pCBSSN, sn.gCBSSN.vCBSSN}))
    grupo->AppendChild(GerarGTribSN(sn));
  if (AlgumAcimaDeZero({IBSCBS.gEstornoCred.vIBSEstCred, IBSCBS.gEstornoCred.vCBSEstCred}))
    grupo->AppendChild(GerarGEstornoCred(IBSCBS.gEstornoCred));
  // The two presumed credits exclude each other through the else: when cCredPres is set,
  // gCredPresIBSZFM is not looked at, even if it is filled in.
  if (IBSCBS.gCredPresOper.cCredPres != TcCredPres::cpNenhum)
    grupo->AppendChild(GerarGCredPresOper(IBSCBS.gCredPresOper));
  else if (IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM != TTpCredPresIBSZFM::tcpNenhum)
    grupo->AppendChild(GerarGCredPresIBSZFM(IBSCBS.gCredPresIBSZFM));
  return grupo;
}

// Base, state part, municipal part, IBS total and CBS are always generated, in that order, with
// vIBS standing between the municipal part and the CBS. Only the regular-taxation and
// government-purchase groups at the end are conditional.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBS(const TgIBSCBS& gIBSCBS) {
  auto grupo = Document().CreateElement("gIBSCBS");
  grupo->AppendChild(AddNode(tcDe2, "UB16", "vBC", 1, 15, 1, gIBSCBS.vBC, "Valor da BC do ICMS"));
  grupo->AppendChild(GerarGIBSUF(gIBSCBS.gIBSUF));
  grupo->AppendChild(GerarGIBSMun(gIBSCBS.gIBSMun));
  grupo->AppendChild(AddNode(tcDe2, "UB35", "vIBS", 1, 15, 1, gIBSCBS.vIBS, "Valor da IBS"));
  grupo->AppendChild(GerarGCBS(gIBSCBS.gCBS));
  // CSTReg is the switch for this group: figures in gTribRegular without a CST are not written.
  if (gIBSCBS.gTribRegular.CSTReg != TCSTIBSCBS::cstNenhum)
    grupo->AppendChild(GerarGTribRegular(gIBSCBS.gTribRegular));
  const TgTribCompraGov& compra = gIBSCBS.gTribCompraGov;
  // Two conditions must hold: the document itself is a government purchase, and the item has at
  // least one figure above zero among its six rates and amounts. Item figures alone do not produce
  // the group when the header lacks either of its two types.
  if (CompraGovernamental(NFe().Ide.gCompraGov) &&
      AlgumAcimaDeZero({compra.pAliqIBSUF, compra.vTribIBSUF, compra.pAliqIBSMun, compra.vTribIBSMun,
                        compra.pAliqCBS, compra.vTribCBS}))
    grupo->AppendChild(GerarGTribCompraGov(compra));
  return grupo;
}

namespace {

// The element IDs of the NF-e layout for the IBS/CBS groups it shares with the CT-e.
const TLeiauteReformaTributaria kLeiauteNFe = {
    "UB18", "UB35", "UB61", "UB83", "UB22", "UB23", "Percentual do diferimento", "UB25", "UB27", "UB28"};

}  // namespace

// A government purchase carries the reduction group even without a reduction.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSUF(const TgIBSUF& gIBSUF) {
  // The government flag comes from the document header on each call, not from the item, so
  // Ide.gCompraGov must be filled before any item is generated. The municipal and CBS groups below
  // work the same way.
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGIBSUF(gIBSUF, CompraGovernamental(NFe().Ide.gCompraGov));
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMun(const TgIBSMun& gIBSMun) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGIBSMun(gIBSMun,
                                                                    CompraGovernamental(NFe().Ide.gCompraGov));
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBS(const TgCBS& gCBS) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGCBS(gCBS, CompraGovernamental(NFe().Ide.gCompraGov));
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGDif(const TgDif& gDif) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGDif(gDif);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGDevTrib(const TgDevTrib& gDevTrib) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGDevTrib(gDevTrib);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGRed(const TgRed& gRed) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGRed(gRed);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTribRegular(const TgTribRegular& g) {
  // The shared writer takes the CST as text, so the enum is converted here before the call.
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGTribRegular(g, CSTIBSCBSToStr(g.CSTReg));
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov& g) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGTribCompraGov(g);
}

namespace {

template <class TSubgrupo>
bool SubgrupoInformado(const TSubgrupo& sub, const TCamposSubgrupoMonofasico<TSubgrupo>& campos) {
  // The field list holds pointers to members, and sub.*c.Valor reads the listed field from this
  // sub-group. The first value above zero settles the answer; zero and negative values do not
  // count. A field missing from the list is neither tested here nor written by GerarSubgrupoMono.
  for (const auto& c : campos)
    if (sub.*c.Valor > 0) return true;
  return false;
}

// A sub-group with all of its elements, a zero one included, as the layout requires them.
template <class TSubgrupo>
std::unique_ptr<TZUReXmlNode> GerarSubgrupoMono(TZUReXmlWriter& w, const char* nome, const TSubgrupo& sub,
                                                const TCamposSubgrupoMonofasico<TSubgrupo>& campos) {
  // Elements come out in the order of the field list, so reordering a list in its header reorders
  // the XML. Each field goes out with occurrence 1; the test for a value belongs to the caller, as
  // GerarGIBSCBSMono and GerarGrupoMono do it.
  auto grupo = w.Document().CreateElement(nome);
  for (const auto& c : campos)
    grupo->AppendChild(w.AddNode(c.Tipo, c.Id, c.Tag, 1, c.Max, 1, sub.*c.Valor, c.Descricao));
  return grupo;
}

// A group of one way of charging holds a value when any of its sub-groups does.
template <class TGrupo>
bool GrupoMonoInformado(const TGrupo& g, const TCamposMonofasicos<TGrupo>& campos) {
  bool informado = false;
  // The visitor is called with the sub-group's element name, its data and its field list. The
  // lambda's parameters are generic because each sub-group has its own type. It cannot stop the
  // walk, so the || merely skips further tests once a value has been found.
  ParaCadaSubgrupoMonofasico(campos, g, [&](const char*, const auto& sub, const auto& lista) {
    informado = informado || SubgrupoInformado(sub, lista);
  });
  return informado;
}

// Inside each way a sub-group is written when it holds a value.
template <class TGrupo>
std::unique_ptr<TZUReXmlNode> GerarGrupoMono(TZUReXmlWriter& w, const TGrupo& g,
                                             const TCamposMonofasicos<TGrupo>& campos) {
  // The element is created before any sub-group is tested, so a group without values would come
  // back empty. GerarGIBSCBSMono avoids that by calling GrupoMonoInformado first; a new caller has
  // to do the same.
  auto grupo = w.Document().CreateElement(campos.Grupo);
  ParaCadaSubgrupoMonofasico(campos, g, [&](const char* nome, const auto& sub, const auto& lista) {
    if (SubgrupoInformado(sub, lista)) grupo->AppendChild(GerarSubgrupoMono(w, nome, sub, lista));
  });
  return grupo;
}

}  // namespace

// Of each tax one way of charging is written, ad rem (by quantity) before ad valorem (by value);
// a tax with neither is left out, as the layout allows.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBSMono(const TgIBSCBSMono& g) {
  // All four tests run before anything is written, because the choice between the earlier
  // sub-groups and the ad rem or ad valorem groups depends on all of them together.
  auto grupo = Document().CreateElement("gIBSCBSMono");
  const bool ibsAdRem = GrupoMonoInformado(g.gIBSMonoAdRem, CamposIBSMonoAdRem);
  const bool ibsAdValorem = GrupoMonoInformado(g.gIBSMonoAdValorem, CamposIBSMonoAdValorem);
  const bool cbsAdRem = GrupoMonoInformado(g.gCBSMonoAdRem, CamposCBSMonoAdRem);
  const bool cbsAdValorem = GrupoMonoInformado(g.gCBSMonoAdValorem, CamposCBSMonoAdValorem);
  // One filled ad rem or ad valorem group, of either tax, moves the whole item to the newer form.
  // With a value in gIBSMonoAdRem and another in gMonoPadrao, novo is true and gMonoPadrao is not
  // written, even though the CBS then has no group of its own.
  const bool novo = ibsAdRem || ibsAdValorem || cbsAdRem || cbsAdValorem;
  if (!novo) {
    // The earlier sub-groups do not exclude each other: each one that holds a value is written, so
    // an item can have all four.
    if (SubgrupoInformado(g.gMonoPadrao, CamposMonoPadrao)) grupo->AppendChild(GerarGMonoPadrao(g.gMonoPadrao));
    if (SubgrupoInformado(g.gMonoReten, CamposMonoReten)) grupo->AppendChild(GerarGMonoReten(g.gMonoReten));
    if (SubgrupoInformado(g.gMonoRet, CamposMonoRet)) grupo->AppendChild(GerarGMonoRet(g.gMonoRet));
    if (SubgrupoInformado(g.gMonoDif, CamposMonoDif)) grupo->AppendChild(GerarGMonoDif(g.gMonoDif));
  }
  // The taxes are chosen independently, so IBS may go out ad rem and CBS ad valorem in the same
  // item. IBS comes first.
  if (ibsAdRem) grupo->AppendChild(GerarGIBSMonoAdRem(g.gIBSMonoAdRem));
  else if (ibsAdValorem) grupo->AppendChild(GerarGIBSMonoAdValorem(g.gIBSMonoAdValorem));
  if (cbsAdRem) grupo->AppendChild(GerarGCBSMonoAdRem(g.gCBSMonoAdRem));
  else if (cbsAdValorem) grupo->AppendChild(GerarGCBSMonoAdValorem(g.gCBSMonoAdValorem));
  // The two item totals close the group whichever form was used, and also when no sub-group held a
  // value. They are taken from the model and not summed from the sub-groups above.
  grupo->AppendChild(AddNode(tcDe2, "UB104", "vTotIBSMonoItem", 1, 15, 1, g.vTotIBSMonoItem, "Total de IBS Monofásico."));
  grupo->AppendChild(AddNode(tcDe2, "UB105", "vTotCBSMonoItem", 1, 15, 1, g.vTotCBSMonoItem, "Total da CBS Monofásica"));
  return grupo;
}

// This and the three methods after it only bind a data type to its field list; the element name
// comes from campos.Grupo in that list.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMonoAdRem(const TgIBSMonoAdRem& g) {
  return GerarGrupoMono(*this, g, CamposIBSMonoAdRem);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMonoAdValorem(const TgIBSMonoAdValorem& g) {
  return GerarGrupoMono(*this, g, CamposIBSMonoAdValorem);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBSMonoAdRem(const TgCBSMonoAdRem& g) {
  return GerarGrupoMono(*this, g, CamposCBSMonoAdRem);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBSMonoAdValorem(const TgCBSMonoAdValorem& g) {
  return GerarGrupoMono(*this, g, CamposCBSMonoAdValorem);
}

// The earlier layouts' sub-groups.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoPadrao(const TgMonoPadrao& g) {
  // Unlike the lists for the newer groups, the earlier field lists carry no element name here, so
  // each of these four methods passes it in.
  return GerarSubgrupoMono(*this, "gMonoPadrao", g, CamposMonoPadrao);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoReten(const TgMonoReten& g) {
  return GerarSubgrupoMono(*this, "gMonoReten", g, CamposMonoReten);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoRet(const TgMonoRet& g) {
  return GerarSubgrupoMono(*this, "gMonoRet", g, CamposMonoRet);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoDif(const TgMonoDif& g) {
  return GerarSubgrupoMono(*this, "gMonoDif", g, CamposMonoDif);
}

// The IBS and CBS due inside the Simples Nacional; the IBS part only when it is so charged.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTribSN(const TgTribSN& g) {
  auto grupo = Document().CreateElement("gTribSN");
  // Rate or amount above zero is enough for the IBS part. With both at zero and a CBS amount of
  // 12.50, the result holds gCBSSN alone.
  if (AlgumAcimaDeZero({g.gIBSSN.pIBSSN, g.gIBSSN.vIBSSN})) {
    auto ibs = Document().CreateElement("gIBSSN");
    ibs->AppendChild(AddNode(tcDe4, "UB115c", "pIBSSN", 1, 7, 1, g.gIBSSN.pIBSSN, "Alíquota do IBS no Simples Nacional"));
    ibs->AppendChild(AddNode(tcDe2, "UB115d", "vIBSSN", 1, 15, 1, g.gIBSSN.vIBSSN, "Valor do IBS no Simples Nacional"));
    grupo->AppendChild(std::move(ibs));
  }
  // The CBS part has no test: if only the IBS has figures, gCBSSN is still written with its zero
  // rate and amount. GerarIBSCBS calls this method only when one of the four figures is above
  // zero, so the group is not written for nothing.
  auto cbs = Document().CreateElement("gCBSSN");
  cbs->AppendChild(AddNode(tcDe4, "UB115f", "pCBSSN", 1, 7, 1, g.gCBSSN.pCBSSN, "Alíquota da CBS no Simples Nacional"));
  cbs->AppendChild(AddNode(tcDe2, "UB115g", "vCBSSN", 1, 15, 1, g.gCBSSN.vCBSSN, "Valor da CBS no Simples Nacional"));
  // Ownership of the finished child moves to the group, so cbs must not be used after this line.
  // The same holds for ibs above.
  grupo->AppendChild(std::move(cbs));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTransfCred(const TgTransfCred& g) {
  auto grupo = Document().CreateElement("gTransfCred");
  grupo->AppendChild(AddNode(tcDe2, "UB85", "vIBS", 1, 15, 1, g.vIBS, "Valor da IBS"));
  grupo->AppendChild(AddNode(tcDe2, "UB86", "vCBS", 1, 15, 1, g.vCBS, "Valor da CBS"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGAjusteCompet(const TgAjusteCompet& g) {
  auto grupo = Document().CreateElement("gAjusteCompet");
  // The field is exactly seven characters long, which is what Competencia yields: 15 March 2026
  // becomes "2026-03". A date of zero gives an empty text, still passed with occurrence 1.
  grupo->AppendChild(AddNode(tcStr, "UB112", "competApur", 7, 7, 1, Competencia(g.competApur), ""));
  grupo->AppendChild(AddNode(tcDe2, "UB113", "vIBS", 1, 15, 1, g.vIBS, "Valor da IBS"));
  grupo->AppendChild(AddNode(tcDe2, "UB114", "vCBS", 1, 15, 1, g.vCBS, "Valor da CBS"));
  return grupo;
}

// The credit reversal of an item and of the totals.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGEstornoCred(const TgEstornoCred& g) {
  // GerarGEstornoCredTot makes the same call for the totals, so a change to the shared writer's
  // version shows in both places.
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGEstornoCred(g);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCredPresOper(const TgCredPresOper& g) {
  auto grupo = Document().CreateElement("gCredPresOper");
  grupo->AppendChild(AddNode(tcDe2, "#1", "vBCCredPres", 1, 15, 1, g.vBCCredPres,
                             "Valor da Base de Cálculo do Crédito Presumido da Operação "));
  grupo->AppendChild(AddNode(tcStr, "#1", "cCredPres", 2, 2, 1, cCredPresToStr(g.cCredPres),
                             "Código de Classificação do Crédito Presumido"));
  // The percentage decides, not the amount: a tax with pCredPres 0 gets no group. IBS and CBS are
  // tested separately, so one may appear without the other.
  if (g.gIBSCredPres.pCredPres > 0) grupo->AppendChild(GerarGIBSCBSCredPres(g.gIBSCredPres, "gIBSCredPres"));
  if (g.gCBSCredPres.pCredPres > 0) grupo->AppendChild(GerarGIBSCBSCredPres(g.gCBSCredPres, "gCBSCredPres"));
  return grupo;
}

// IBS and CBS have the same fields here, so one method serves both and the caller supplies the
// element name. With vCredPresCondSus 5.00 and vCredPres 8.00, only the 5.00 is written; with the
// first at zero, vCredPres is written even if it is zero as well.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBSCredPres(const TgIBSCBSCredPres& CredPres,
                                                          const std::string& Grupo) {
  auto grupo = Document().CreateElement(Grupo);
  grupo->AppendChild(AddNode(tcDe4, "UB57", "pCredPres", 1, 7, 1, CredPres.pCredPres, "Percentual do Crédito Presumido"));
  // The layout takes one of the two values: a credit under a suspensive condition wins.
  if (CredPres.vCredPresCondSus > 0)
    grupo->AppendChild(AddNode(tcDe2, "UB59", "vCredPresCondSus", 1, 15, 1, CredPres.vCredPresCondSus,
                               "Valor do Crédito Presumido em condição suspensiva."));
  else
    grupo->AppendChild(
        AddNode(tcDe2, "UB58", "vCredPres", 1, 15, 1, CredPres.vCredPres, "Valor do Crédito Presumido"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCredPresIBSZFM(const TCredPresIBSZFM& g) {
  auto grupo = Document().CreateElement("gCredPresIBSZFM");
  // The caller has already checked that tpCredPresIBSZFM is set; this method does not test it
  // again.
  grupo->AppendChild(AddNode(tcStr, "UB132", "competApur", 7, 7, 1, Competencia(g.competApur), ""));
  grupo->AppendChild(AddNode(tcStr, "UB133", "tpCredPresIBSZFM", 1, 15, 1, TpCredPresIBSZFMToStr(g.tpCredPresIBSZFM),
                             "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                             "presumido na ZFM"));
  grupo->AppendChild(AddNode(tcDe2, "UB134", "vCredPresIBSZFM", 1, 15, 1, g.vCredPresIBSZFM,
                             "Valor do crédito presumido calculado sobre o saldo devedor apurado"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarDFeReferenciado(const TDFeReferenciado& DFeReferenciado) {
  // Blanks around the key are removed before the test, so a key made only of spaces counts as
  // absent and the item gets no reference group.
  const std::string chave = Trim(DFeReferenciado.chaveAcesso);
  if (chave.empty()) return nullptr;
  auto grupo = Document().CreateElement("DFeReferenciado");
  grupo->AppendChild(AddNode(tcStr, "VB02", "chaveAcesso", 44, 44, 1, DFeReferenciado.chaveAcesso,
                             "Chave de acesso do DF-e referenciado"));
  // A key that fails the check raises an alert but does not stop the group: the node is already
  // appended, and nItem follows.
  if (!ValidarChave(chave))
    wAlerta("VB02", "chaveAcesso", "Chave de acesso do DF-e referenciado", MsgConteudoInvalido);
  grupo->AppendChild(AddNode(tcInt, "VB03", "nItem", 1, 3, 0, DFeReferenciado.nItem, "Numero do item"));
  return grupo;
}

// --- Document groups ------------------------------------------------------------------------------

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCompraGov() {
  // Reads the document header directly and takes no argument. It returns null unless both types
  // are set, under the same rule the item groups use.
  const TgCompraGov& compra = NFe().Ide.gCompraGov;
  if (!CompraGovernamental(compra)) return nullptr;
  auto grupo = Document().CreateElement("gCompraGov");
  grupo->AppendChild(AddNode(tcStr, "B32", "tpEnteGov", 1, 1, 1, tpEnteGovToStr(compra.tpEnteGov),
                             "Tipo de Ente governamental"));
  grupo->AppendChild(AddNode(tcDe4, "B33", "pRedutor", 1, 7, 1, compra.pRedutor,
                             "Percentual de redução de aliquota em compra governamental"));
  grupo->AppendChild(AddNode(tcStr, "B34", "tpOperGov", 1, 1, 1, tpOperGovToStr(compra.tpOperGov),
                             "Tipo de Operação com o ente governamental"));
  const char* descricaoRef = "Chave de acesso do DF-e anterior";
  // The limit is checked once, before the loop, and the loop still runs over the full count: 100
  // earlier documents give one alert and 100 refDFeAnt elements.
  if (compra.refDFeAnt.Count() > 99) wAlerta("BB05", "refDFeAnt", descricaoRef, MsgLimite(99));
  for (int i = 0; i < compra.refDFeAnt.Count(); ++i) {
    const std::string& chave = compra.refDFeAnt.Items(i)->refDFeAnt;
    grupo->AppendChild(AddNode(tcStr, "BB05", "refDFeAnt", 44, 44, 1, chave, descricaoRef));
    // Checked per key, so each invalid reference raises its own alert while staying in the output.
    if (!ValidarChave(chave)) wAlerta("BB05", "refDFeAnt", descricaoRef, MsgConteudoInvalido);
  }
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGPagAntecipado() {
  const TgPagAntecipadoCollection& refs = NFe().Ide.gPagAntecipado;
  if (refs.Count() > 99)
    wAlerta("BB02", "refNFe", "Chave de acesso das NF-e referenciadas", MsgLimite(99));
  // An empty list gives null, so no gPagAntecipado element without references is produced. Above
  // 99 entries the alert is raised and all of them are still written.
  if (refs.Count() == 0) return nullptr;
  auto grupo = Document().CreateElement("gPagAntecipado");
  for (int i = 0; i < refs.Count(); ++i)
    grupo->AppendChild(AddNode(tcStr, "BB02", "refNFe", 44, 44, 1, refs.Items(i)->refNFe,
                               "Chave de acesso das NF-e referenciadas"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISTot(const TISTot& ISTot) {
  // The negated comparison sends zero, negative and not-a-number values alike to the null result.
  // Written as vIS <= 0 it would let a not-a-number total through.
  if (!(ISTot.vIS > 0)) return nullptr;
  auto grupo = Document().CreateElement("ISTot");
  grupo->AppendChild(AddNode(tcDe2, "W35", "vIS", 1, 15, 1, ISTot.vIS, "Valor Total do Imposto Seletivo"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot& IBSCBSTot) {
  // The flag is the only condition: totals filled in the model are not written if no item produced
  // an IBSCBS group. Generating the totals before the items would lose the group for the same
  // reason.
  if (!FpGerarGrupoIBSCBSTot) return nullptr;
  auto grupo = Document().CreateElement("IBSCBSTot");
  grupo->AppendChild(
      AddNode(tcDe2, "W35", "vBCIBSCBS", 1, 15, 1, IBSCBSTot.vBCIBSCBS, "Valor total da BC do IBS e da CBS"));

  // The totals of the two taxes are written with the group, zero ones too: a zero total is
  // what the note says (and what an authorised note read back carries). The others follow
  // their values.
  grupo->AppendChild(GerarGIBSTot(IBSCBSTot.gIBS));
  grupo->AppendChild(GerarGCBSTot(IBSCBSTot.gCBS));
  const TgMono& mono = IBSCBSTot.gMono;
  // One figure above zero brings in the whole group: with vIBSMonoRet 3.00 and the others zero,
  // GerarGMonoTot passes on all six, five of them zero.
  if (AlgumAcimaDeZero({mono.vIBSMono, mono.vCBSMono, mono.vIBSMonoReten, mono.vCBSMonoReten, mono.vIBSMonoRet,
                        mono.vCBSMonoRet}))
    grupo->AppendChild(GerarGMonoTot(mono));
  const TgEstornoCred& estorno = IBSCBSTot.gEstornoCred;
  if (AlgumAcimaDeZero({estorno.vIBSEstCred, estorno.vCBSEstCred}))
    grupo->AppendChild(GerarGEstornoCredTot(estorno));
  const TgTribSNTot& sn = IBSCBSTot.gTribSN;
  // This gTribSN holds the two amounts directly, without the rates and the gIBSSN and gCBSSN
  // levels of the item's element of the same name. That is why GerarGTribSN cannot be reused here.
  if (AlgumAcimaDeZero({sn.vIBSSN, sn.vCBSSN})) {
    auto tot = Document().CreateElement("gTribSN");
    tot->AppendChild(AddNode(tcDe2, "W59i", "vIBSSN", 1, 15, 1, sn.vIBSSN, "Total do IBS no Simples Nacional"));
    tot->AppendChild(AddNode(tcDe2, "W59j", "vCBSSN", 1, 15, 1, sn.vCBSSN, "Total da CBS no Simples Nacional"));
    grupo->AppendChild(std::move(tot));
  }
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSTot(const TgIBSTot& gIBS) {
  auto grupo = Document().CreateElement("gIBS");
  // State and municipal totals come before the overall IBS amount. None of the three is computed
  // from the others; each is read from its own field in the model.
  grupo->AppendChild(GerarGIBSUFTot(gIBS.gIBSUFTot));
  grupo->AppendChild(GerarGIBSMunTot(gIBS.gIBSMunTot));
  grupo->AppendChild(AddNode(tcDe2, "W48", "vIBS", 1, 15, 1, gIBS.vIBS, "Valor da IBS"));
  grupo->AppendChild(AddNode(tcDe2, "W48", "vCredPres", 1, 15, 1, gIBS.vCredPres, "Valor do Crédito Presumido"));
  grupo->AppendChild(AddNode(tcDe2, "W49", "vCredPresCondSus", 1, 15, 1, gIBS.vCredPresCondSus,
                             "Valor do Crédito Presumido em condição suspensiva."));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSUFTot(const TgIBSUFTot& gIBSUF) {
  // Writes the element name gIBSUF, as the item group does, but with the totals' own type, IDs and
  // fields. A change to one of the two does not carry over to the other.
  auto grupo = Document().CreateElement("gIBSUF");
  grupo->AppendChild(AddNode(tcDe2, "W38", "vDif", 1, 15, 1, gIBSUF.vDif, "Valor do Diferimento"));
  grupo->AppendChild(AddNode(tcDe2, "W39", "vDevTrib", 1, 15, 1, gIBSUF.vDevTrib, "Valor do tributo devolvido"));
  grupo->AppendChild(AddNode(tcDe2, "W41", "vIBSUF", 1, 15, 1, gIBSUF.vIBSUF, "Valor do IBS de competência da UF"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMunTot(const TgIBSMunTot& gIBSMun) {
  auto grupo = Document().CreateElement("gIBSMun");
  grupo->AppendChild(AddNode(tcDe2, "W43", "vDif", 1, 15, 1, gIBSMun.vDif, "Valor do Diferimento"));
  grupo->AppendChild(AddNode(tcDe2, "W44", "vDevTrib", 1, 15, 1, gIBSMun.vDevTrib, "Valor do tributo devolvido"));
  grupo->AppendChild(
      AddNode(tcDe2, "W46", "vIBSMun", 1, 15, 1, gIBSMun.vIBSMun, "Valor do IBS de competência do Município"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBSTot(const TgCBSTot& gCBS) {
  // No field here is tested for a value: the caller has already decided that the totals group
  // exists, and all five elements are passed with occurrence 1.
  auto grupo = Document().CreateElement("gCBS");
  grupo->AppendChild(AddNode(tcDe2, "W53", "vDif", 1, 15, 1, gCBS.vDif, "Valor do Diferimento"));
  grupo->AppendChild(AddNode(tcDe2, "W54", "vDevTrib", 1, 15, 1, gCBS.vDevTrib, "Valor do tributo devolvido"));
  grupo->AppendChild(AddNode(tcDe2, "W56", "vCBS", 1, 15, 1, gCBS.vCBS, "Valor da CBS"));
  grupo->AppendChild(
      AddNode(tcDe2, "W56a", "vCredPres", 1, 15, 1, gCBS.vCredPres, "Valor total do crédito presumido"));
  grupo->AppendChild(AddNode(tcDe2, "W56b", "vCredPresCondSus", 1, 15, 1, gCBS.vCredPresCondSus,
                             "Valor do Crédito Presumido em condição suspensiva."));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoTot(const TgMono& g) {
  auto grupo = Document().CreateElement("gMono");
  // Captures grupo by reference and fixes type, lengths and occurrence, so the calls below differ
  // only in ID, tag, value and description. The order of the calls is the order of the elements.
  auto campo = [&](const char* id, const char* tag, double v, const char* descricao) {
    grupo->AppendChild(AddNode(tcDe2, id, tag, 1, 15, 1, v, descricao));
  };
  campo("W58", "vIBSMono", g.vIBSMono, "Valor do IBS monofásico");
  campo("W59", "vCBSMono", g.vCBSMono, "Valor da CBS monofásica");
  campo("W58", "vIBSMonoReten", g.vIBSMonoReten, "Valor do IBS monofásico sujeito a retenção");
  campo("W59", "vCBSMonoReten", g.vCBSMonoReten, "Valor total da CBS monofásica sujeita a retenção");
  campo("W58", "vIBSMonoRet", g.vIBSMonoRet, "Valor do IBS monofásico retido anteriormente");
  campo("W59", "vCBSMonoRet", g.vCBSMonoRet, "Valor da CBS monofásica retida anteriormente");
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGEstornoCredTot(const TgEstornoCred& g) {
  return TEscritaReformaTributaria(*this, kLeiauteNFe).GerarGEstornoCred(g);
}

}  // namespace tarvo::nfe
