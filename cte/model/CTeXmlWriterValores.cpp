// Service values, taxes and totals of the CT-e writer.

#include "cte/model/CTeXmlWriter.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/EscritaReformaTributaria.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

namespace {

using T = TZUReTipoCampo;
using TNoXml = TCTeXmlWriter::TNoXml;
using TNosXml = TCTeXmlWriter::TNosXml;

// Default-constructed amount that the tests below compare against. It has no initialiser, so the
// language accepts it as a const only because Currency's own default construction sets its value.
const Currency kZero;

}  // namespace

// Builds vPrest in the sequence the layout expects: total, net total, amount to receive, then the
// components. The append order is the element order in the XML, so a new field has to go in at its
// layout position and not simply at the end.
TNoXml TCTeXmlWriter::GerarVPrest() {
  const TVPrest& v = FCTe->vPrest;
  TNoXml no = CreateElement("vPrest");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#209", "vTPrest", 1, 15, 1, v.vTPrest, "Valor total da prestação do serviço"));
  // The net total belongs to layout 4.00. For earlier layouts the node is not even requested, and
  // vRec then follows vTPrest directly.
  if (Versao400())
    Anexar(e, AddNode(T::tcDe2, "#209a", "vTPrestLiq", 1, 15, 0, v.vTPrestLiq,
                      "Valor Total Líquido da Prestação do Serviço sem tributos"));
  Anexar(e, AddNode(T::tcDe2, "#210", "vRec", 1, 15, 1, v.vRec, "Valor a Receber"));
  Anexar(e, GerarComp(v.Comp));
  return no;
}

// Returns one Comp node for each usable entry, in model order, and the caller appends the whole
// list to vPrest. A blank name with 10.00 is skipped, and so is "FRETE" with 0.00. A negative
// value is kept, because the test is for equality with zero and not for a positive amount.
TNosXml TCTeXmlWriter::GerarComp(const TCompCollection& Comp) {
  TNosXml nos;
  for (int i = 0; i < Comp.Count(); ++i) {
    const TCompCollectionItem& c = *Comp.Items(i);
    // A component without a name or a value is an unused line of the entry form.
    if (Trim(c.xNome).empty() || c.vComp == kZero) continue;
    TNoXml no = CreateElement("Comp");
    Anexar(*no, AddNode(T::tcStr, "#212", "xNome", 1, 15, 1, c.xNome, "Nome do Componente"));
    Anexar(*no, AddNode(T::tcDe2, "#213", "vComp", 1, 15, 1, c.vComp, "Valor do Componente"));
    nos.push_back(std::move(no));
  }
  // Runs after the loop, so exceeding the limit does not shorten the list: the nodes already built
  // are returned whatever the count is.
  AlertaLimite(Comp.Count(), 990, "#211", "Comp", "");
  return nos;
}

// Assembles the taxes in layout order. GerarICMS, GerarICMSUFFim, GerarInfTribFed and GerarIBSCBS
// return null when their group does not apply, and this method relies on Anexar accepting a null
// node and adding nothing. The conditions for each group therefore live in its own builder, and
// only the model and version tests are made here.
TNoXml TCTeXmlWriter::GerarImp() {
  const TImp& imp = FCTe->imp;
  TNoXml no = CreateElement("imp");
  TZUReXmlNode& e = *no;
  Anexar(e, GerarICMS());
  Anexar(e, AddNode(T::tcDe2, "#250", "vTotTrib", 1, 15, 0, imp.vTotTrib, "Valor do Componente"));
  Anexar(e, AddNode(T::tcStr, "#251", "infAdFisco", 1, 2000, 0, imp.infAdFisco,
                    "Informações adicionais de interesse do Fisco"));
  Anexar(e, GerarICMSUFFim());
  // The federal taxes group needs both conditions: the CT-e OS model and layout 3.00 or later.
  // GerarInfTribFed can still decline when there is nothing to report.
  if (ModeloDF == TModeloCTe::moCTeOS && APartirDe300()) Anexar(e, GerarInfTribFed());
  // A simplified CT-e of the later layout gives its IBS and CBS by item (det) and their totals
  // in total; imp.IBSCBS is the earlier layout's place and is written only when it is filled.
  if (Versao400()) {
    // GerarIBSCBS returns null when the situation code or cClassTrib is empty, so an unfilled
    // imp.IBSCBS leaves no element behind.
    Anexar(e, GerarIBSCBS(imp.IBSCBS));
    // Models other than these two get no vTotDFe inside imp, even under layout 4.00.
    if (ModeloDF == TModeloCTe::moCTe || ModeloDF == TModeloCTe::moCTeOS)
      Anexar(e, AddNode(T::tcDe2, "#250", "vTotDFe", 1, 15, 0, imp.vTotDFe, "Valor total do documento fiscal"));
  }
  return no;
}

namespace {

// Shared by the CST nodes of the ICMS groups, the CST node of IBSCBS and the alert in GerarICMS,
// so a change of wording shows up in both tax families.
constexpr const char* kDescricaoCST = "Código da situação tributária";

}  // namespace

// Picks one group by SituTrib, lets the anticipated-payment group replace it, checks the CST that
// was written, and wraps the result in ICMS. SituTrib only selects the builder; the CST element
// comes from the chosen group's own CST field. The two can disagree, which is why the code is read
// back from the finished node and checked instead of being assumed from SituTrib.
TNoXml TCTeXmlWriter::GerarICMS() {
  const TICMS& icms = FCTe->imp.ICMS;
  TNoXml grupo;
  switch (icms.SituTrib) {
    case TCSTIcms::cst00: grupo = GerarCST00(); break;
    case TCSTIcms::cst20: grupo = GerarCST20(); break;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    // Situations 40, 41 and 51 share the ICMS45 group, which has no base, rate or tax value. The
    // CST inside it tells them apart.
    case TCSTIcms::cst51: grupo = GerarCST45(); break;
    case TCSTIcms::cst60: grupo = GerarCST60(); break;
    case TCSTIcms::cst90: grupo = GerarCST90(); break;
    case TCSTIcms::cstICMSOutraUF: grupo = GerarICMSOutraUF(); break;
    case TCSTIcms::cstICMSSN: grupo = GerarICMSSN(); break;
    default: break;
  }
  // The group of the ICMS expected at a future supply stands instead of a situation group.
  if (icms.gICMSPrevistoPagtoAntecip.Informado) {
    // This has to run after the switch: a non-null group at this point means a situation group was
    // built and is about to be dropped, which is the only case that needs the alert. With no
    // situation group the replacement is silent.
    if (grupo)
      wAlerta("#216a", "gICMSPrevistoPagtoAntecip", "Grupo do ICMS Previsto no Pagamento Antecipado",
              "Informado com a situação tributária " + CSTIcmsToStr(icms.SituTrib) +
                  ": o leiaute admite um só grupo, e o da situação não foi gerado");
    grupo = GerarGICMSPrevistoPagtoAntecip();
  }
  // The layout has a group for none of the other situations, and an ICMS element without one
  // is refused by the authority: the document is left without it and the alert says why.
  if (!grupo) {
    const std::string codigo = CSTIcmsToStr(icms.SituTrib);
    wAlerta("#216", "ICMS", "Informações relativas ao ICMS",
            "Situação tributária sem grupo no leiaute" + (codigo.empty() ? std::string() : " [" + codigo + "]"));
    // The alert has already been raised, and GerarImp goes on with the remaining taxes when it
    // receives null.
    return nullptr;
  }
  // A code the group does not allow is written as the model holds it, and the schema refuses
  // it: the alert says so before the authority does.
  const std::string nomeGrupo = grupo->LocalName();
  // The lookup finds nothing for gICMSPrevistoPagtoAntecip, and nothing for ICMSSN before layout
  // 3.00, since neither writes a CST. The code then stays empty and the check below is skipped.
  // The name and the code must be read before the group is moved into the ICMS node, because the
  // move empties grupo.
  const TZUReXmlNode* cst = grupo->Childrens().Find("CST");
  const std::string codigo = cst ? cst->Content() : std::string();
  if (!codigo.empty() && !CSTPermitidoNoGrupoICMS(nomeGrupo, codigo))
    wAlerta("#216", "CST", kDescricaoCST, TextoCSTForaDoGrupoICMS(nomeGrupo, nomeGrupo, codigo));
  TNoXml no = CreateElement("ICMS");
  Anexar(*no, std::move(grupo));
  return no;
}

// The desoneration rows close every situation group but ICMS00 and ICMSSN, only when there is
// a desonerated value.
void TCTeXmlWriter::AnexarDesoneracao(TZUReXmlNode& Grupo, double vICMSDeson, const std::string& cBenef) {
  // Zero and negative values add nothing, and a cBenef without a value is not written either. With
  // 12.50 both rows are added, vICMSDeson first. Callers invoke this last, so the two rows end the
  // group.
  if (!(vICMSDeson > 0)) return;
  Anexar(Grupo, AddNode(T::tcDe2, "#227", "vICMSDeson", 1, 15, 1, vICMSDeson, "Valor de ICMS de Desoneração"));
  Anexar(Grupo, AddNode(T::tcStr, "#228", "cBenef", 8, 10, 1, cBenef, "Código do Benefício Fiscal"));
}

// Full taxation: base, rate and tax are requested as required fields, so zeros are passed on as
// values. This group and ICMSSN are the ones that do not call AnexarDesoneracao.
TNoXml TCTeXmlWriter::GerarCST00() {
  const TCST00& g = FCTe->imp.ICMS.ICMS00;
  TNoXml no = CreateElement("ICMS00");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#217", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  Anexar(e, AddNode(T::tcDe2, "#218", "vBC", 1, 15, 1, g.vBC, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#219", "pICMS", 1, 5, 1, g.pICMS, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#220", "vICMS", 1, 15, 1, g.vICMS, "Valor do ICMS"));
  return no;
}

TNoXml TCTeXmlWriter::GerarCST20() {
  const TCST20& g = FCTe->imp.ICMS.ICMS20;
  TNoXml no = CreateElement("ICMS20");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#217", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  // The base reduction is required here, while GerarCST90 passes the same field as optional. It
  // comes before vBC in both groups.
  Anexar(e, AddNode(T::tcDe2, "#223", "pRedBC", 1, 5, 1, g.pRedBC, "Percentual da Redução de BC"));
  Anexar(e, AddNode(T::tcDe2, "#224", "vBC", 1, 15, 1, g.vBC, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#225", "pICMS", 1, 5, 1, g.pICMS, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#226", "vICMS", 1, 15, 1, g.vICMS, "Valor do ICMS"));
  AnexarDesoneracao(e, g.vICMSDeson, g.cBenef);
  return no;
}

// Serves situations 40, 41 and 51. Besides the code it can only carry the desoneration rows, so
// with no desonerated value the group holds just the CST.
TNoXml TCTeXmlWriter::GerarCST45() {
  const TCST45& g = FCTe->imp.ICMS.ICMS45;
  TNoXml no = CreateElement("ICMS45");
  Anexar(*no, AddNode(T::tcStr, "#228", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  AnexarDesoneracao(*no, g.vICMSDeson, g.cBenef);
  return no;
}

// Tax already withheld by substitution: the amounts are the retained ones, and the rate follows
// the value here, unlike the other groups where the rate comes before it. The order is part of the
// layout and should not be aligned with the neighbouring builders.
TNoXml TCTeXmlWriter::GerarCST60() {
  const TCST60& g = FCTe->imp.ICMS.ICMS60;
  TNoXml no = CreateElement("ICMS60");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#230", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  Anexar(e, AddNode(T::tcDe2, "#231", "vBCSTRet", 1, 15, 1, g.vBCSTRet, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#232", "vICMSSTRet", 1, 15, 1, g.vICMSSTRet, "Valor do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#233", "pICMSSTRet", 1, 5, 1, g.pICMSSTRet, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#234", "vCred", 1, 15, 0, g.vCred, "Valor do Crédito outorgado/presumido"));
  AnexarDesoneracao(e, g.vICMSDeson, g.cBenef);
  return no;
}

TNoXml TCTeXmlWriter::GerarCST90() {
  const TCST90& g = FCTe->imp.ICMS.ICMS90;
  TNoXml no = CreateElement("ICMS90");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#236", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  Anexar(e, AddNode(T::tcDe2, "#237", "pRedBC", 1, 5, 0, g.pRedBC, "Percentual da Redução de BC"));
  Anexar(e, AddNode(T::tcDe2, "#238", "vBC", 1, 15, 1, g.vBC, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#239", "pICMS", 1, 5, 1, g.pICMS, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#240", "vICMS", 1, 15, 1, g.vICMS, "Valor do ICMS"));
  // The credit is optional and sits between vICMS and the desoneration rows, as it does after the
  // rate in ICMS60.
  Anexar(e, AddNode(T::tcDe2, "#241", "vCred", 1, 15, 0, g.vCred, "Valor do Crédito outorgado/presumido"));
  AnexarDesoneracao(e, g.vICMSDeson, g.cBenef);
  return no;
}

// Follows the sequence of ICMS90 with tags of its own ending in OutraUF and without a vCred field.
// Reusing the tags of another group would produce elements this one does not have.
TNoXml TCTeXmlWriter::GerarICMSOutraUF() {
  const TICMSOutraUF& g = FCTe->imp.ICMS.ICMSOutraUF;
  TNoXml no = CreateElement("ICMSOutraUF");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#243", "CST", 2, 2, 1, CSTIcmsToStr(g.CST), kDescricaoCST));
  Anexar(e, AddNode(T::tcDe2, "#244", "pRedBCOutraUF", 1, 5, 0, g.pRedBCOutraUF, "Percentual da Redução de BC"));
  Anexar(e, AddNode(T::tcDe2, "#245", "vBCOutraUF", 1, 15, 1, g.vBCOutraUF, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#246", "pICMSOutraUF", 1, 5, 1, g.pICMSOutraUF, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#247", "vICMSOutraUF", 1, 15, 1, g.vICMSOutraUF, "Valor do ICMS"));
  AnexarDesoneracao(e, g.vICMSDeson, g.cBenef);
  return no;
}

TNoXml TCTeXmlWriter::GerarICMSSN() {
  const TICMSSN& g = FCTe->imp.ICMS.ICMSSN;
  TNoXml no = CreateElement("ICMSSN");
  // The group's one code, unless the model holds another: that one is kept (and alerted).
  const std::string cst = g.CST == TCSTIcms::cstVazio ? "90" : CSTIcmsToStr(g.CST);
  // Before layout 3.00 the group has only indSN. From 3.00 on an empty code in the model is
  // written as 90, so a caller need not fill it in for the usual case.
  if (APartirDe300()) Anexar(*no, AddNode(T::tcStr, "#248", "CST", 2, 2, 1, cst, kDescricaoCST));
  Anexar(*no, AddNode(T::tcInt, "#249", "indSN", 1, 1, 1, g.indSN, "Indicador de Simples Nacional"));
  return no;
}

// Holds a single value and no CST, so the CST check in GerarICMS passes over it. It is called only
// when the model marks the group as given.
TNoXml TCTeXmlWriter::GerarGICMSPrevistoPagtoAntecip() {
  const TgICMSPrevistoPagtoAntecip& g = FCTe->imp.ICMS.gICMSPrevistoPagtoAntecip;
  TNoXml no = CreateElement("gICMSPrevistoPagtoAntecip");
  Anexar(*no, AddNode(T::tcDe2, "#248a", "vICMSPrevisto", 1, 15, 1, g.vICMSPrevisto,
                      "Valor do ICMS a incidir no momento do fornecimento futuro"));
  return no;
}

TNoXml TCTeXmlWriter::GerarICMSUFFim() {
  const TICMSUFFim& g = FCTe->imp.ICMSUFFim;
  const TIde& ide = FCTe->ide;
  // Any non-zero value here, negative ones included, is enough to write the group. pICMSInter is
  // not among the tested fields, so that rate alone does not bring the group out.
  const bool comValor = g.vBCUFFim != kZero || g.pFCPUFFim != kZero || g.pICMSUFFim != kZero ||
                        g.vFCPUFFim != kZero || g.vICMSUFFim != kZero || g.vICMSUFIni != kZero;
  // An interstate service to a taker without a registration owes the destination's share,
  // even when it is zero.
  const bool interestadualNaoContribuinte = ide.UFIni != ide.UFFim && ide.indIEToma == TindIEDest::inNaoContribuinte;
  // The share owed is a rule of an issue: a document read has the group as it wrote it.
  const bool lido = DocumentoLido();
  // Values always win; without them the origin of the document decides. A new document from SP to
  // RJ for a non-contributing taker gets the group with zeros, while the same data in a document
  // that was read gets it only if the source had imp/ICMSUFFim. Applying the issue rule to a read
  // document would add an element that it never contained.
  if (!comValor && !(lido ? GrupoLido("imp/ICMSUFFim") : interestadualNaoContribuinte)) return nullptr;
  TNoXml no = CreateElement("ICMSUFFim");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#244", "vBCUFFim", 1, 15, 1, g.vBCUFFim, "Valor da BC do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#245", "pFCPUFFim", 1, 5, 1, g.pFCPUFFim, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#246", "pICMSUFFim", 1, 5, 1, g.pICMSUFFim, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#247", "pICMSInter", 1, 5, 1, g.pICMSInter, "Alíquota do imposto"));
  Anexar(e, AddNode(T::tcDe2, "#247", "vFCPUFFim", 1, 15, 1, g.vFCPUFFim, "Valor do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#247", "vICMSUFFim", 1, 15, 1, g.vICMSUFFim, "Valor do ICMS"));
  Anexar(e, AddNode(T::tcDe2, "#247", "vICMSUFIni", 1, 15, 1, g.vICMSUFIni, "Valor do ICMS"));
  return no;
}

// Returns the group if one of the five taxes is positive, if the INSS rule applies, or if the
// document was read with the group. The taker's tax number is reduced to digits first, so a
// punctuated CNPJ still counts as 14, while the 11 digits of a CPF do not qualify unless the taker
// is foreign.
TNoXml TCTeXmlWriter::GerarInfTribFed() {
  const TinfTribFed& t = FCTe->imp.infTribFed;
  const TToma& toma = FCTe->toma;
  const TcteTipoServico tpServ = FCTe->ide.tpServ;
  // Passenger and excess-baggage transport for a company or a foreign taker withholds INSS.
  const bool inss = (OnlyNumbers(Trim(toma.CNPJCPF)).size() == 14 || toma.enderToma.cPais != 1058) &&
                    (tpServ == TcteTipoServico::tsTranspPessoas || tpServ == TcteTipoServico::tsExcessoBagagem);
  // A document read with the group keeps it, zeros and all.
  if (!(t.vPIS > kZero || t.vCOFINS > kZero || t.vIR > kZero || t.vINSS > kZero || inss || t.vCSLL > kZero ||
        GrupoLido("imp/infTribFed")))
    return nullptr;
  TNoXml no = CreateElement("infTribFed");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#244", "vPIS", 1, 15, 0, t.vPIS, "Valor do PIS"));
  Anexar(e, AddNode(T::tcDe2, "#244", "vCOFINS", 1, 15, 0, t.vCOFINS, "Valor do COFINS"));
  Anexar(e, AddNode(T::tcDe2, "#244", "vIR", 1, 15, 0, t.vIR, "Valor do IR"));
  // When the withholding rule applies, vINSS is passed as required instead of optional. The rule
  // alone is enough to open the group, and this keeps the tax that opened it stated even at zero.
  Anexar(e, AddNode(T::tcDe2, "#244", "vINSS", 1, 15, inss ? 1 : 0, t.vINSS, "Valor do INSS"));
  Anexar(e, AddNode(T::tcDe2, "#244", "vCSLL", 1, 15, 0, t.vCSLL, "Valor do CSLL"));
  return no;
}

namespace {

// The situation's code: the table's, or the code as read when the table lacks it (the layout
// allows any three digits, and a document read must be written back with its own).
std::string CodigoCSTIBSCBS(TCSTIBSCBS cst, const std::string& lido) {
  // The table value takes precedence over the text. The result is empty only when neither gives a
  // code, and callers treat an empty result as a group that was not filled.
  return cst != TCSTIBSCBS::cstNenhum ? CSTIBSCBSToStr(cst) : lido;
}

}  // namespace

// Returns null unless both a situation code and a classification are present, since each is
// required inside the group. Otherwise it writes the identification, then the values, the Simples
// Nacional taxes and the credit reversal, each under its own condition.
TNoXml TCTeXmlWriter::GerarIBSCBS(const TIBSCBS& IBSCBS) {
  const std::string codigo = CodigoCSTIBSCBS(IBSCBS.CST, IBSCBS.CSTTexto);
  if (codigo.empty() || IBSCBS.cClassTrib.empty()) return nullptr;
  TNoXml no = CreateElement("IBSCBS");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#1", "CST", 3, 3, 1, codigo, kDescricaoCST));
  Anexar(e, AddNode(T::tcStr, "#2", "cClassTrib", 6, 6, 1, IBSCBS.cClassTrib,
                    "Código de Classificação Tributária do IBS e CBS"));
  Anexar(e, AddNode(T::tcStr, "#3", "indDoacao", 1, 1, 0, IndicadorExToStr(IBSCBS.indDoacao), "Informar quando doação"));

  using enum TCSTIBSCBS;
  // The enum value is used here and not the text written above, because unknown codes need a
  // branch of their own. Situation 200 carries values in a moCTe document but not in moCTeOS, and
  // 222 the reverse. With cstNenhum the values count only if gIBSCBS differs from a
  // default-constructed one.
  const TCSTIBSCBS cst = IBSCBS.CST;
  // The situations that carry the taxed values differ between the CT-e OS and the others.
  // A code the table lacks says nothing of its group: the values are written as they were read.
  const bool comValores = cst == cstNenhum ? !(IBSCBS.gIBSCBS == TgIBSCBS{})
                          : ModeloDF == TModeloCTe::moCTeOS ? (cst == cst000 || cst == cst222 || cst == cst410)
                                                            : (cst == cst000 || cst == cst200 || cst == cst400);
  // A Simples issuer outside the regular regime gives its taxes in gTribSN alone: its
  // situation's values are not written as zeros beside them.
  const bool soSimples = IBSCBS.gTribSN.Informado() && IBSCBS.gIBSCBS == TgIBSCBS{};
  // Both gIBSCBS and gTribSN are written when gTribSN is given and gIBSCBS holds something other
  // than its defaults. If gIBSCBS is all defaults, only gTribSN appears.
  if (comValores && !soSimples) Anexar(e, GerarGIBSCBS(IBSCBS.gIBSCBS, IBSCBS.CSTRegTexto));
  if (IBSCBS.gTribSN.Informado()) Anexar(e, GerarGTribSN(IBSCBS.gTribSN));
  const TgEstornoCred& estorno = IBSCBS.gEstornoCred;
  // Either of the two reversal values is enough, and the group is then built from the whole
  // structure.
  if (estorno.vIBSEstCred > 0 || estorno.vCBSEstCred > 0) Anexar(e, GerarGEstornoCred(estorno));
  return no;
}

// Writes the base, the state share, the municipal share, the IBS total and the CBS, in that order,
// followed by the optional groups. CSTRegLido is the regular-taxation code as text, used when the
// enum has no entry for it.
TNoXml TCTeXmlWriter::GerarGIBSCBS(const TgIBSCBS& gIBSCBS, const std::string& CSTRegLido) {
  TNoXml no = CreateElement("gIBSCBS");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#4", "vBC", 1, 15, 1, gIBSCBS.vBC, "Valor da BC do ICMS"));
  Anexar(e, GerarGIBSUF(gIBSCBS.gIBSUF));
  Anexar(e, GerarGIBSMun(gIBSCBS.gIBSMun));
  Anexar(e, AddNode(T::tcDe2, "#26a", "vIBS", 1, 15, 1, gIBSCBS.vIBS, "Valor da IBS"));
  Anexar(e, GerarGCBS(gIBSCBS.gCBS));
  const std::string cstReg = CodigoCSTIBSCBS(gIBSCBS.gTribRegular.CSTReg, CSTRegLido);
  // The resolved code is handed on, so GerarGTribRegular does not have to choose between enum and
  // text again. No code means no group.
  if (!cstReg.empty()) Anexar(e, GerarGTribRegular(gIBSCBS.gTribRegular, cstReg));
  // Two conditions are needed: a positive state rate in the group and a purchasing entity declared
  // in ide. Rates left in the model of a document without such an entity are not written.
  if (gIBSCBS.gTribCompraGov.pAliqIBSUF > 0 && FCTe->ide.gCompraGov.tpEnteGov != TtpEnteGov::tcgNenhum)
    Anexar(e, GerarGTribCompraGov(gIBSCBS.gTribCompraGov));
  return no;
}

namespace {

// The element IDs of the CT-e layout for the IBS/CBS groups it shares with the NF-e.
const TLeiauteReformaTributaria kLeiauteCTe = {
    "#6", "#23", "#44", "#61", "#10", "#11", "Percentual de diferimento", "#13", "#15", "#16"};

}  // namespace

// A government purchase reduces every share's rate, whatever the share's own reduction says.
TNoXml TCTeXmlWriter::GerarGIBSUF(const TgIBSUF& gIBSUF) {
  // The shared writer is a temporary that works through this object and the CT-e identifiers, and
  // nothing of it is kept between calls. The flag is computed in the same way for the state,
  // municipal and CBS shares; a change to the condition has to be made in the three methods
  // together, or the shares would treat the same purchase differently.
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGIBSUF(gIBSUF, FCTe->ide.gCompraGov.pRedutor > 0);
}

TNoXml TCTeXmlWriter::GerarGIBSMun(const TgIBSMun& gIBSMun) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGIBSMun(gIBSMun, FCTe->ide.gCompraGov.pRedutor > 0);
}

TNoXml TCTeXmlWriter::GerarGCBS(const TgCBS& gCBS) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGCBS(gCBS, FCTe->ide.gCompraGov.pRedutor > 0);
}

TNoXml TCTeXmlWriter::GerarGDif(const TgDif& gDif) {
  // The deferral builder takes no government purchase flag, and neither do the remaining delegates
  // to the shared writer.
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGDif(gDif);
}

TNoXml TCTeXmlWriter::GerarGDevTrib(const TgDevTrib& gDevTrib) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGDevTrib(gDevTrib);
}

TNoXml TCTeXmlWriter::GerarGRed(const TgRed& gRed) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGRed(gRed);
}

TNoXml TCTeXmlWriter::GerarGTribRegular(const TgTribRegular& g, const std::string& CSTReg) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGTribRegular(g, CSTReg);
}

TNoXml TCTeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov& g) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGTribCompraGov(g);
}

TNoXml TCTeXmlWriter::GerarGEstornoCred(const TgEstornoCred& g) {
  return TEscritaReformaTributaria(*this, kLeiauteCTe).GerarGEstornoCred(g);
}

// The IBS and CBS halves are independent, and each is written only if marked as given. The caller
// must have checked gTribSN.Informado() first, because this method returns the gTribSN element
// even when neither half is filled. The rates use four decimals and the values two.
TNoXml TCTeXmlWriter::GerarGTribSN(const TgTribSN& g) {
  TNoXml no = CreateElement("gTribSN");
  if (g.gIBSSN.Informado) {
    TNoXml ibs = CreateElement("gIBSSN");
    Anexar(*ibs, AddNode(T::tcDe4, "#30a", "pIBSSN", 1, 7, 1, g.gIBSSN.pIBSSN, "Alíquota efetiva do IBS do Simples Nacional"));
    Anexar(*ibs, AddNode(T::tcDe2, "#30b", "vIBSSN", 1, 15, 1, g.gIBSSN.vIBSSN, "Valor do IBS do Simples Nacional"));
    Anexar(*no, std::move(ibs));
  }
  if (g.gCBSSN.Informado) {
    TNoXml cbs = CreateElement("gCBSSN");
    Anexar(*cbs, AddNode(T::tcDe4, "#30c", "pCBSSN", 1, 7, 1, g.gCBSSN.pCBSSN, "Alíquota efetiva da CBS do Simples Nacional"));
    Anexar(*cbs, AddNode(T::tcDe2, "#30d", "vCBSSN", 1, 15, 1, g.gCBSSN.vCBSSN, "Valor da CBS do Simples Nacional"));
    Anexar(*no, std::move(cbs));
  }
  return no;
}

// A free function that receives the writer, so it creates nodes and raises alerts through it. The
// fields campo receives may be null, and those are left out.
TNoXml GerarPgto(TZUReXmlWriter& w, const TpgtoCollectionItem& p) {
  TNoXml pgto = w.CreateElement("pgto");
  auto campo = [&](TNoXml no) {
    if (no) pgto->AppendChild(std::move(no));
  };
  pgto->SetAttribute("nPag", std::to_string(p.nPag));
  pgto->SetAttribute("idTransacao", p.idTransacao);
  // The two attributes are set directly on the node and do not go through AddNode, so their limits
  // are checked by hand. An nPag of 990 is accepted and 991 raises the alert, but the attribute is
  // written either way.
  if (p.nPag < 1 || p.nPag > 990) w.wAlerta("#pg2", "nPag", "Número sequencial do pagamento", MsgConteudoInvalido);
  // The length is counted on the trimmed text in characters and not bytes, so an accented letter
  // counts once. From 2 to 35 is accepted.
  const std::size_t id = Utf8Length(Trim(p.idTransacao));
  if (id < 2 || id > 35)
    w.wAlerta("#pg3", "idTransacao", "ID específico da transação financeira", MsgConteudoInvalido);
  campo(w.AddNode(T::tcStr, "#pg4", "tpMeioPgto", 2, 2, 1, p.tpMeioPgto, "Código do meio de pagamento"));
  campo(w.AddNode(T::tcStr, "#pg5", "CNPJReceb", 14, 14, 1, p.CNPJReceb, "CNPJ do recebedor do pagamento"));
  campo(w.AddNode(T::tcStr, "#pg6", "CNPJBasePSP", 8, 8, 1, p.CNPJBasePSP,
                  "CNPJ base da instituição financeira ou de pagamento"));
  return pgto;
}

TNoXml TCTeXmlWriter::GerarPgtoVinc() {
  const TpgtoCollection& lista = FCTe->pgtoVinc.pgto;
  // An empty list returns null so that no empty pgtoVinc is produced, and layouts before 4.00 do
  // not get the group at all.
  if (!Versao400() || lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("pgtoVinc");
  for (int i = 0; i < lista.Count(); ++i) {
    Anexar(*no, GerarPgto(*this, *lista.Items(i)));
  }
  AlertaLimite(lista.Count(), 99, "#pg1", "pgto", "Dados de cada pagamento previsto");
  return no;
}

// The totals counterpart of vPrest, filled from FCTe->total. It makes no version or model test of
// its own, so the decision to call it rests with the caller.
TNoXml TCTeXmlWriter::GerarTotal() {
  const Ttotal& t = FCTe->total;
  TNoXml no = CreateElement("total");
  Anexar(*no, AddNode(T::tcDe2, "#209", "vTPrest", 1, 15, 1, t.vTPrest, "Valor total da prestação do serviço"));
  Anexar(*no, AddNode(T::tcDe2, "#209a", "vTPrestLiq", 1, 15, 0, t.vTPrestLiq,
                      "Valor Total Líquido da Prestação do Serviço sem tributos"));
  Anexar(*no, AddNode(T::tcDe2, "#210", "vTRec", 1, 15, 1, t.vTRec, "Valor a Receber"));
  // The tax totals are written only when marked as given. Their position between vTRec and vTotDFe
  // is fixed by the append order.
  if (t.IBSCBSTot.Informado) Anexar(*no, GerarIBSCBSTot(t.IBSCBSTot));
  Anexar(*no, AddNode(T::tcDe2, "#250", "vTotDFe", 1, 15, 0, t.vTotDFe, "Valor total do documento fiscal"));
  return no;
}

// Builds the tree from the inside out: each child group receives its values and is then moved into
// its parent. After the move the local pointer is empty, so a new field must be added before that
// line.
TNoXml TCTeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot& t) {
  auto valor = [this](TZUReXmlNode& pai, const char* tag, double v, const char* descricao) {
    Anexar(pai, AddNode(T::tcDe2, "#T", tag, 1, 15, 1, v, descricao));
  };
  TNoXml no = CreateElement("IBSCBSTot");
  valor(*no, "vBCIBSCBS", t.vBCIBSCBS, "Valor total da BC do IBS e da CBS");
  TNoXml ibs = CreateElement("gIBS");
  TNoXml uf = CreateElement("gIBSUF");
  valor(*uf, "vDif", t.gIBS.gIBSUF.vDif, "Valor total do diferimento");
  valor(*uf, "vDevTrib", t.gIBS.gIBSUF.vDevTrib, "Valor total de devoluções de tributos");
  valor(*uf, "vIBSUF", t.gIBS.gIBSUF.vIBSUF, "Valor total do IBS da UF");
  Anexar(*ibs, std::move(uf));
  TNoXml mun = CreateElement("gIBSMun");
  valor(*mun, "vDif", t.gIBS.gIBSMun.vDif, "Valor total do diferimento");
  valor(*mun, "vDevTrib", t.gIBS.gIBSMun.vDevTrib, "Valor total de devoluções de tributos");
  valor(*mun, "vIBSMun", t.gIBS.gIBSMun.vIBSMun, "Valor total do IBS do Município");
  Anexar(*ibs, std::move(mun));
  // The overall IBS total closes gIBS, after the state and municipal groups. It is taken from the
  // model and not summed here, so the writer does not reconcile it with the two shares.
  valor(*ibs, "vIBS", t.gIBS.vIBS, "Valor total do IBS");
  Anexar(*no, std::move(ibs));
  TNoXml cbs = CreateElement("gCBS");
  valor(*cbs, "vDif", t.gCBS.vDif, "Valor total do diferimento");
  valor(*cbs, "vDevTrib", t.gCBS.vDevTrib, "Valor total de devoluções de tributos");
  valor(*cbs, "vCBS", t.gCBS.vCBS, "Valor total da CBS");
  Anexar(*no, std::move(cbs));
  if (t.gTribSN.Informado) {
    TNoXml sn = CreateElement("gTribSN");
    valor(*sn, "vIBSSN", t.gTribSN.vIBSSN, "Valor total do IBS do Simples Nacional");
    valor(*sn, "vCBSSN", t.gTribSN.vCBSSN, "Valor total da CBS do Simples Nacional");
    Anexar(*no, std::move(sn));
  }
  const TgEstornoCred& estorno = t.gEstornoCred;
  // A positive reversal writes the group. At zero it is written only if the document was read with
  // it, so reading and writing back does not lose the element.
  if (estorno.vIBSEstCred > 0 || estorno.vCBSEstCred > 0 || GrupoLido("total/IBSCBSTot/gEstornoCred"))
    Anexar(*no, GerarGEstornoCred(estorno));
  return no;
}

}  // namespace tarvo::cte
