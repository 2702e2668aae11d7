/*
 * Writes the XML groups of an item's taxes other than ICMS, along with its returned goods,
 * observations and presumed credits. Several methods return null when the model gives their group
 * nothing to say; the others build it whenever they are called and leave that decision to the
 * caller. PIS, COFINS and their substitution forms funnel into two shared functions, fed with a
 * table of names and ids and a set of values. Where a tax can be charged by percentage or by
 * quantity, filled quantity fields win and an alert records the clash. Amounts are copied from the
 * model, and an alert doesn't stop the writing.
 */
#include "nfe/model/NFeXmlWriter.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlEscrita.h"

// The item taxes other than ICMS (IPI, II, PIS, COFINS and their substitution groups, ISSQN,
// the destination state's share), the returned-goods tax, the item observations and the
// presumed credits of the product.
namespace tarvo::nfe {

using escrita::AcimaDeZero;
using escrita::MsgLimite;

namespace {

using enum TZUReTipoCampo;

// These four codes carry values and lead to IPITrib. The others lead to IPINT, which holds just
// the CST.
bool IpiTributado(TdfeCstIpi cst) {
  return cst == TdfeCstIpi::ipi00 || cst == TdfeCstIpi::ipi49 || cst == TdfeCstIpi::ipi50 ||
         cst == TdfeCstIpi::ipi99;
}

}  // namespace

// The order of the steps matters: an empty cEnq is part of the test for an unstated tax, so its
// default must be filled in after that test. Filled earlier, an item without IPI data would get a
// group. The item is taken by non-const reference for that one assignment.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIPI(int Index) {
  TIPI& ipi = NFe().Det.Items(Index)->Imposto.IPI;
  if (NFe().Ide.modelo != 55) return nullptr;
  const bool tributado = IpiTributado(ipi.CST);
  // With the option off, a non-taxed item has no IPI element at all; with it on, it gets one with
  // IPINT inside.
  if (!tributado && !Opcoes().GerarTagIPIparaNaoTributado) return nullptr;
  // ipi00 with no cEnq and no amounts counts as IPI not stated. A single filled value, even cEnq
  // alone, keeps the group.
  if (ipi.cEnq.empty() && ipi.CST == TdfeCstIpi::ipi00 && ipi.vBC.IsZero() && ipi.qUnid.IsZero() &&
      ipi.vUnid.IsZero() && ipi.pIPI.IsZero() && ipi.vIPI.IsZero())
    return nullptr;

  auto grupo = Document().CreateElement("IPI");
  // Points at IPI for the common fields and later at IPINT or IPITrib. campo captures it by
  // reference, so it follows the move.
  TZUReXmlNode* no = grupo.get();
  auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int min, int max, int ocorrencias,
                   const Variant& valor, const char* descricao) {
    no->AppendChild(AddNode(tipo, id, tag, min, max, ocorrencias, valor, descricao));
  };

  if (NFe().infNFe.Versao < 4.00)
    campo(tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq, "Classe de enquadramento do IPI para Cigarros e Bebidas");
  campo(tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd,
        "CNPJ do produtor da mercadoria, quando diferente do emitente");
  campo(tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo");
  campo(tcInt, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
  // 999 is the layout's code for "no legal framework"; the model keeps what was written.
  if (ipi.cEnq.empty()) ipi.cEnq = "999";
  campo(tcStr, "O06", "cEnq", 1, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI");

  if (!tributado) {
    no = grupo->AppendChild(Document().CreateElement("IPINT"));
    campo(tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), "Código da situação tributária ");
    return grupo;
  }

  // The sum asks whether either field is filled: vUnid 0.50 with qUnid 0 selects the unit form,
  // and qUnid then goes out as zero.
  const bool porUnidade = AcimaDeZero(ipi.vUnid + ipi.qUnid);
  // With vBC 100.00, pIPI 10 and qUnid 5 the alert is raised and the unit form is still written,
  // so vBC and pIPI don't reach the XML.
  if (AcimaDeZero(ipi.pIPI + ipi.vBC) && porUnidade)
    wAlerta("O07", "IPITrib", "IPI Tributável",
            "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
  no = grupo->AppendChild(Document().CreateElement("IPITrib"));
  campo(tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), "Código da situação tributária ");
  if (porUnidade) {
    campo(tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
          "Quantidade total na unidade padrão para tributação (somente para os produtos tributados por unidade)");
    campo(tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável");
  } else {
    campo(tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS");
    campo(FormatoValor4ou2, "O13", "pIPI", 1, FpUsar_tcDe4 ? 7 : 5, 1, ipi.pIPI, "Alíquota do IPI");
  }
  // Closes both forms with the value as held: for a base of 200.00 at 10% the model must already
  // bring 20.00.
  campo(tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI, "Valor do Imposto sobre Produtos Industrializados");
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarII(int Index) {
  const TDetCollectionItem& det = *NFe().Det.Items(Index);
  const TII& ii = det.Imposto.II;
  // A CFOP that begins with 3, such as 3102, marks goods from abroad and brings the group out even
  // with its four amounts at zero; otherwise one of them must be above zero. The empty test must
  // come first, because front() on an empty string is undefined.
  const bool importacao = !det.Prod.CFOP.empty() && det.Prod.CFOP.front() == '3';
  if (!importacao && !AcimaDeZero(ii.vBc) && !AcimaDeZero(ii.vDespAdu) && !AcimaDeZero(ii.vII) &&
      !AcimaDeZero(ii.vIOF))
    return nullptr;

  auto grupo = Document().CreateElement("II");
  grupo->AppendChild(AddNode(tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS"));
  grupo->AppendChild(AddNode(tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor das despesas aduaneiras"));
  grupo->AppendChild(AddNode(tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação"));
  grupo->AppendChild(
      AddNode(tcDe2, "P04", "vIOF", 1, 15, 1, ii.vIOF, "Valor do Imposto sobre operações Financeiras"));
  return grupo;
}

namespace {

// What PIS and COFINS differ in: names, ids and texts. The CST comes as its two-digit code.
struct TLayoutContribuicao {
  // The tables below fill this struct by position and its members share one type, so a swapped
  // pair still compiles and puts an id or text under the wrong field.
  const char* Grupo;  // "PIS" / "COFINS"
  const char* TagAliquota;
  const char* TagValor;
  const char* DescAliquota;
  const char* DescValor;
  const char* IdCST;
  const char* IdBC;
  const char* IdAliquota;
  const char* IdValor;
  const char* IdQtde;
  const char* IdAliqProd;
  // The alert id and tag name the Outr element, the one form in which percentage and quantity can
  // clash.
  const char* IdAlerta;
  const char* TagAlerta;
  const char* MsgAlerta;
};

const TLayoutContribuicao LayoutPIS = {
    "PIS", "pPIS", "vPIS", "Alíquota do PIS (em percentual)", "Valor do PIS", "Q06", "Q07", "Q08", "Q09", "Q10",
    "Q11", "Q05", "PISOutr",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// The value id is S11, after the quantity ids S09 and S10, whereas in PIS the value is Q09 and
// comes before them. The ids can't be filled in as a plain running sequence.
const TLayoutContribuicao LayoutCOFINS = {
    "COFINS", "pCOFINS", "vCOFINS", "Alíquota da COFINS (em percentual)", "Valor do COFINS", "S06", "S07", "S08",
    "S11", "S09", "S10", "S05", "COFINSOutr",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

struct TValoresContribuicao {
  std::string CST;  // code
  // Chooses the form, while CST keeps the text with its leading zero for the XML: "01" goes with
  // 1.
  int Codigo;       // the CST as a number
  // One type for the five amounts, filled by position, so the compiler doesn't notice an exchange.
  Currency vBC, pAliq, vValor, qBCProd, vAliqProd;
};

// Has no id for a CST, since these groups carry none, and adds the names for indSoma. Its quantity
// ids stand before the value id, the opposite of TLayoutContribuicao.
struct TLayoutContribuicaoST {
  const char* Grupo;
  const char* TagAliquota;
  const char* TagValor;
  const char* TagIndSoma;
  const char* DescAliquota;
  const char* DescValor;
  const char* DescIndSoma;
  const char* IdBC;
  const char* IdAliquota;
  const char* IdQtde;
  const char* IdAliqProd;
  const char* IdValor;
  const char* IdIndSoma;
  const char* IdAlerta;
  const char* DescAlerta;
  const char* MsgAlerta;
};

const TLayoutContribuicaoST LayoutPISST = {
    "PISST", "pPIS", "vPIS", "indSomaPISST", "Alíquota do PIS (em percentual)", "Valor do PIS",
    "Indica se o valor do PIS ST compõe o valor total da NF-e", "R02", "R03", "R04", "R05", "R06", "R07", "R01",
    "Grupo PIS outras operações",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

const TLayoutContribuicaoST LayoutCOFINSST = {
    "COFINSST", "pCOFINS", "vCOFINS", "indSomaCOFINSST", "Alíquota da COFINS (em percentual)", "Valor do COFINS",
    "Indica se o valor da COFINS ST compõe o valor total da NF-e", "T02", "T03", "T04", "T05", "T06", "T07", "T01",
    "Grupo de COFINS Substituição Tributária",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

struct TValoresContribuicaoST {
  Currency vBC, pAliq, qBCProd, vAliqProd, vValor;
  std::string IndSoma;  // empty when not stated
};

}  // namespace

namespace {

// PIS and COFINS share one shape; this writes either from its layout row and values.
std::unique_ptr<TZUReXmlNode> GerarContribuicao(TZUReXmlWriter& w, const TLayoutContribuicao& l,
                                                const TValoresContribuicao& v, int modelo, TZUReTipoCampo tipoPct,
                                                int maxPct) {
  // The number picks the child element: 1 and 2 give Aliq, 3 gives Qtde, 4 to 9 give NT, and the
  // rest give Outr. For PIS with CST "06" the result is a PIS element with PISNT inside, holding
  // just the CST.
  const int cst = v.Codigo;
  const bool naoTributado = cst >= 4 && cst <= 9;
  // Matters for documents other than modelo 55: CST 01 with zeros gives no group there, while a 55
  // writes the Aliq form with zeros. Codes 4 to 9, 49 and 99 keep their group in both.
  const bool semValores = v.vBC.IsZero() && v.pAliq.IsZero() && v.vValor.IsZero() && v.qBCProd.IsZero() &&
                          v.vAliqProd.IsZero();
  // An NFC-e leaves out a taxed contribution without amounts.
  if (modelo != 55 && semValores && !naoTributado && cst != 49 && cst != 99) return nullptr;

  auto grupo = w.Document().CreateElement(l.Grupo);
  // The branches below set this before they call a form. The lambdas capture it by reference and
  // would dereference null if called sooner.
  TZUReXmlNode* no = nullptr;
  auto campoCST = [&]() {
    no->AppendChild(w.AddNode(tcStr, l.IdCST, "CST", 2, 2, 1, v.CST, "Código da situação tributária "));
  };
  auto formaAliquota = [&]() {
    campoCST();
    no->AppendChild(w.AddNode(tcDe2, l.IdBC, "vBC", 1, 15, 1, v.vBC, "Valor da BC do ICMS"));
    no->AppendChild(w.AddNode(tipoPct, l.IdAliquota, l.TagAliquota, 1, maxPct, 1, v.pAliq, l.DescAliquota));
    no->AppendChild(w.AddNode(tcDe2, l.IdValor, l.TagValor, 1, 15, 1, v.vValor, l.DescValor));
  };
  // Quantity and rate per unit have 4 decimals in every layout; the tipoPct and maxPct parameters
  // affect the percentage form alone.
  auto formaQuantidade = [&]() {
    campoCST();
    no->AppendChild(w.AddNode(tcDe4, l.IdQtde, "qBCProd", 1, 16, 1, v.qBCProd, "BC da CIDE"));
    no->AppendChild(
        w.AddNode(tcDe4, l.IdAliqProd, "vAliqProd", 1, 15, 1, v.vAliqProd, "Valor da alíquota (em reais)"));
    no->AppendChild(w.AddNode(tcDe2, l.IdValor, l.TagValor, 1, 15, 1, v.vValor, l.DescValor));
  };

  const std::string grupoNome = l.Grupo;
  // For codes 1 to 3 the CST alone fixes the form, so amounts of the other form are neither
  // written nor reported.
  if (cst == 1 || cst == 2) {
    no = grupo->AppendChild(w.Document().CreateElement(grupoNome + "Aliq"));
    formaAliquota();
  } else if (cst == 3) {
    no = grupo->AppendChild(w.Document().CreateElement(grupoNome + "Qtde"));
    formaQuantidade();
  } else if (naoTributado) {
    no = grupo->AppendChild(w.Document().CreateElement(grupoNome + "NT"));
    campoCST();
  } else {
    no = grupo->AppendChild(w.Document().CreateElement(grupoNome + "Outr"));
    // In Outr the amounts choose the form. With vBC 100.00, pAliq 1.65 and qBCProd 10 the alert is
    // raised and the quantity form written; with both quantity fields at zero the percentage form
    // is written, even if it is all zeros.
    const bool porQuantidade = AcimaDeZero(v.vAliqProd + v.qBCProd);
    if (AcimaDeZero(v.pAliq + v.vBC) && porQuantidade)
      w.wAlerta(l.IdAlerta, l.TagAlerta, "Grupo PIS outras operações", l.MsgAlerta);
    if (porQuantidade) formaQuantidade();
    else formaAliquota();
  }
  return grupo;
}

// There is no CST to go by, so the amounts alone choose the form. The fields sit directly in the
// group, without the intermediate child that GerarContribuicao adds.
std::unique_ptr<TZUReXmlNode> GerarContribuicaoST(TZUReXmlWriter& w, const TLayoutContribuicaoST& l,
                                                  const TValoresContribuicaoST& v, double versao,
                                                  TZUReTipoCampo tipoPct, int maxPct) {
  if (!AcimaDeZero(v.vBC) && !AcimaDeZero(v.pAliq) && !AcimaDeZero(v.qBCProd) && !AcimaDeZero(v.vAliqProd) &&
      !AcimaDeZero(v.vValor))
    return nullptr;
  // Each sum asks whether either of its two fields is filled, so pAliq 1.65 with vBC at zero
  // counts as the percentage form.
  const bool porAliquota = AcimaDeZero(v.pAliq + v.vBC);
  const bool porQuantidade = AcimaDeZero(v.vAliqProd + v.qBCProd);
  if (porAliquota && porQuantidade) w.wAlerta(l.IdAlerta, l.Grupo, l.DescAlerta, l.MsgAlerta);
  // Both forms at once is a broken note; the quantity form is the one kept.
  if (!porAliquota && !porQuantidade) return nullptr;

  auto grupo = w.Document().CreateElement(l.Grupo);
  if (porQuantidade) {
    grupo->AppendChild(w.AddNode(tcDe4, l.IdQtde, "qBCProd", 1, 16, 1, v.qBCProd, "BC da CIDE"));
    grupo->AppendChild(
        w.AddNode(tcDe4, l.IdAliqProd, "vAliqProd", 1, 15, 1, v.vAliqProd, "Valor da alíquota (em reais)"));
  } else {
    grupo->AppendChild(w.AddNode(tcDe2, l.IdBC, "vBC", 1, 15, 1, v.vBC, "Valor da BC do ICMS"));
    grupo->AppendChild(w.AddNode(tipoPct, l.IdAliquota, l.TagAliquota, 1, maxPct, 1, v.pAliq, l.DescAliquota));
  }
  grupo->AppendChild(w.AddNode(tcDe2, l.IdValor, l.TagValor, 1, 15, 1, v.vValor, l.DescValor));
  // An indicator that was not stated leaves the tag out instead of writing it empty.
  if (versao >= 4.00 && !v.IndSoma.empty())
    grupo->AppendChild(w.AddNode(tcStr, l.IdIndSoma, l.TagIndSoma, 1, 1, 1, v.IndSoma, l.DescIndSoma));
  return grupo;
}

}  // namespace

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarPIS(int Index) {
  const TPIS& pis = NFe().Det.Items(Index)->Imposto.PIS;
  // Converted once and used twice: as text for the CST field and as a number for the choice of
  // form. Text that is not a number becomes 0, which belongs to the Outr branch.
  const std::string cst = CSTPisToStr(pis.CST);
  TValoresContribuicao v{cst, StrToIntDef(cst, 0), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd, pis.vAliqProd};
  // Passing *this lets the shared function create its nodes and raise its alerts through this same
  // writer.
  return GerarContribuicao(*this, LayoutPIS, v, NFe().Ide.modelo, FormatoValor4ou2, FpUsar_tcDe4 ? 7 : 5);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCOFINS(int Index) {
  const TCOFINS& cofins = NFe().Det.Items(Index)->Imposto.COFINS;
  const std::string cst = CSTCofinsToStr(cofins.CST);
  TValoresContribuicao v{cst,           StrToIntDef(cst, 0), cofins.vBC, cofins.pCOFINS, cofins.vCOFINS,
                         cofins.qBCProd, cofins.vAliqProd};
  return GerarContribuicao(*this, LayoutCOFINS, v, NFe().Ide.modelo, FormatoValor4ou2, FpUsar_tcDe4 ? 7 : 5);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarPISST(int Index) {
  const TPISST& st = NFe().Det.Items(Index)->Imposto.PISST;
  // ispNenhum becomes an empty string, the mark by which GerarContribuicaoST leaves indSomaPISST
  // out.
  std::string indSoma = st.indSomaPISST == TIndSomaPISST::ispNenhum ? "" : IndSomaPISSTToStr(st.indSomaPISST);
  TValoresContribuicaoST v{st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS, indSoma};
  return GerarContribuicaoST(*this, LayoutPISST, v, NFe().infNFe.Versao, FormatoValor4ou2, FpUsar_tcDe4 ? 7 : 5);
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCOFINSST(int Index) {
  const TCOFINSST& st = NFe().Det.Items(Index)->Imposto.COFINSST;
  std::string indSoma =
      st.indSomaCOFINSST == TIndSomaCOFINSST::iscNenhum ? "" : IndSomaCOFINSSTToStr(st.indSomaCOFINSST);
  // The value goes last here, not third as in GerarCOFINS. The amounts share one type, so copying
  // the other order would compile and exchange them.
  TValoresContribuicaoST v{st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS, indSoma};
  return GerarContribuicaoST(*this, LayoutCOFINSST, v, NFe().infNFe.Versao, FormatoValor4ou2,
                             FpUsar_tcDe4 ? 7 : 5);
}

// A base, rate, value, municipality or service code is enough to bring out the group. The fields
// then come in three stretches: common ones, one for the 2.x layouts, and those from 3.10 on.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISSQN(int Index) {
  const TISSQN& iss = NFe().Det.Items(Index)->Imposto.ISSQN;
  if (!AcimaDeZero(iss.vBC) && !AcimaDeZero(iss.vAliq) && !AcimaDeZero(iss.vISSQN) && iss.cMunFG <= 0 &&
      iss.cListServ.empty())
    return nullptr;
  const double versao = NFe().infNFe.Versao;
  const bool de310 = versao >= 3.10;

  auto grupo = Document().CreateElement("ISSQN");
  auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int min, int max, int ocorrencias,
                   const Variant& valor, const char* descricao) {
    grupo->AppendChild(AddNode(tipo, id, tag, min, max, ocorrencias, valor, descricao));
  };
  campo(tcDe2, "U02", "vBC", 1, 15, 1, iss.vBC, "Valor da Base de Cálculo do ISSQN");
  campo(FormatoValor4ou2, "U03", "vAliq", 1, FpUsar_tcDe4 ? 7 : 5, 1, iss.vAliq, "Alíquota");
  campo(tcDe2, "U04", "vISSQN", 1, 15, 1, iss.vISSQN, "Valor do Imposto sobre Serviço de Qualquer Natureza");
  campo(tcInt, "U05", "cMunFG", 7, 7, 1, iss.cMunFG, "Código do Município FG");
  // Checked after the field is appended, so an unknown municipality raises an alert and its code
  // still stands in the XML.
  if (!ValidarMunicipio(iss.cMunFG)) wAlerta("U05", "cMunFG", "Código do Município FG", MsgConteudoInvalido);
  // The dot explains the sizes: "01.07" has five characters, while the older form is "107" or
  // "0107".
  if (de310) campo(tcStr, "U06", "cListServ", 5, 5, 1, iss.cListServ, "Lista Prestação de Serviços");
  else campo(tcStr, "U06", "cListServ", 3, 4, 1, iss.cListServ, "Lista Prestação de Serviços");
  // Runs only when the option is on and a code is present. The two substrings skip the dot at
  // position 2, and text that is not a number is looked up as 0.
  if (Opcoes().ValidarListaServicos && !iss.cListServ.empty()) {
    // From layout 3.10 the item is written "01.07"; the list knows it as 107.
    std::string item = de310 ? Utf8Substr(iss.cListServ, 0, 2) + Utf8Substr(iss.cListServ, 3, 2) : iss.cListServ;
    if (!ValidarCListServ(StrToIntDef(item, 0)))
      wAlerta("U06", "cListServ", "Lista Prestação de Serviços", MsgConteudoInvalido);
  }
  // cSitTrib shares the id U07 with vDeducao, but the two can't meet: this one needs a layout from
  // 2.00 up to below 3.00, and vDeducao needs 3.10.
  if (versao >= 2.00 && versao < 3.00)
    campo(tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib), "Código de Tributação do ISSQN");
  if (!de310) return grupo;

  campo(tcDe2, "U07", "vDeducao", 1, 15, 0, iss.vDeducao, "Valor da Dedução");
  campo(tcDe2, "U08", "vOutro", 1, 15, 0, iss.vOutro, "Valor Outras Deduções");
  campo(tcDe2, "U09", "vDescIncond", 1, 15, 0, iss.vDescIncond, "Valor Desconto Incondicionado");
  campo(tcDe2, "U10", "vDescCond", 1, 15, 0, iss.vDescCond, "Valor Desconto Condicionado");
  campo(tcDe2, "U12", "vISSRet", 1, 15, 0, iss.vISSRet, "Valor Retenção ISS");
  // indISS and indIncentivo are the two demanded fields in this last stretch; the ones around them
  // are optional.
  campo(tcStr, "U13", "indISS", 1, 1, 1, IndISSToStr(iss.indISS), "Indicador da Exigibilidade do ISS");
  campo(tcStr, "U14", "cServico", 1, 20, 0, iss.cServico, "Código do Serviço");
  campo(tcInt, "U15", "cMun", 1, 7, 0, iss.cMun, "Código IBGE do município");
  campo(tcInt, "U16", "cPais", 1, 4, 0, iss.cPais, "Código do País");
  campo(tcStr, "U17", "nProcesso", 1, 30, 0, iss.nProcesso, "Número do Processo");
  campo(tcStr, "U18", "indIncentivo", 1, 1, 1, indIncentivoToStr(iss.indIncentivo), "Indicador de Incentivo Fiscal");
  return grupo;
}

// Amounts are not tested: a call yields the whole group with its fields demanded, zeros included.
// The caller must settle beforehand whether the item needs it.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarICMSUFDest(int Index) {
  const TICMSUFDest& uf = NFe().Det.Items(Index)->Imposto.ICMSUFDest;
  auto grupo = Document().CreateElement("ICMSUFDest");
  const int maxPct = FpUsar_tcDe4 ? 7 : 5;
  auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int max, Currency valor,
                   const char* descricao) {
    grupo->AppendChild(AddNode(tipo, id, tag, 1, max, 1, valor, descricao));
  };
  campo(tcDe2, "NA03", "vBCUFDest", 15, uf.vBCUFDest, "Valor da BC do ICMS na UF do destinatário");
  if (NFe().infNFe.Versao >= 4.00)
    campo(tcDe2, "NA04", "vBCFCPUFDest", 15, uf.vBCFCPUFDest, "Valor da BC do ICMS na UF do destinatário");
  campo(FormatoValor4ou2, "NA05", "pFCPUFDest", maxPct, uf.pFCPUFDest,
        "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza");
  campo(FormatoValor4ou2, "NA07", "pICMSUFDest", maxPct, uf.pICMSUFDest, "Alíquota interna da UF do destinatário");
  // Fixed at 2 decimals and five characters, as in 12.00, while the other percentages here follow
  // FpUsar_tcDe4.
  campo(tcDe2, "NA09", "pICMSInter", 5, uf.pICMSInter, "Alíquota interestadual das UF envolvidas");
  campo(FormatoValor4ou2, "NA11", "pICMSInterPart", maxPct, uf.pICMSInterPart,
        "Percentual provisório de partilha entre os Estados");
  campo(tcDe2, "NA13", "vFCPUFDest", 15, uf.vFCPUFDest, "Valor do ICMS realtivo ao Fundo de Combate à Pobreza");
  // The split must come ready from the model. On a base of 1000.00 at 18% internal and 12%
  // interstate, the difference is 60.00; with pICMSInterPart at 80, 48.00 goes here and 12.00 to
  // vICMSUFRemet.
  campo(tcDe2, "NA15", "vICMSUFDest", 15, uf.vICMSUFDest, "Valor do ICMS de partilha para a UF do destinatário");
  campo(tcDe2, "NA17", "vICMSUFRemet", 15, uf.vICMSUFRemet, "Valor do ICMS de partilha para a UF do remetente");
  return grupo;
}

// Written on every call, even with zeros, so the caller decides when it applies. The IPI element
// nested here holds the returned tax and is separate from the one GerarIPI builds.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarImpostoDevol(int Index) {
  const TDetCollectionItem& det = *NFe().Det.Items(Index);
  auto grupo = Document().CreateElement("impostoDevol");
  grupo->AppendChild(AddNode(tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol, "Percentual da Mercadoria Devolvida"));
  TZUReXmlNode* ipi = grupo->AppendChild(Document().CreateElement("IPI"));
  ipi->AppendChild(AddNode(tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI Devolvido"));
  return grupo;
}

namespace {

// obsCont and obsFisco of an item: the xCampo attribute as held, its length checked on the
// trimmed text, and the text itself.
std::unique_ptr<TZUReXmlNode> GerarObservacaoItem(TZUReXmlWriter& w, const char* tag, const TobsItem& obs,
                                                  const char* idCampo, const char* idTexto) {
  auto no = w.Document().CreateElement(tag);
  no->SetAttribute("xCampo", obs.xCampo);
  const std::string campo = Trim(obs.xCampo);
  // At most one of the two alerts is raised, and neither holds the node back. A name of 20
  // characters passes and one of 21 is reported.
  if (Utf8Length(campo) > 20) w.wAlerta(idCampo, "xCampo", "Identificação do Campo", MsgTamanhoMaior);
  else if (campo.empty()) w.wAlerta(idCampo, "xCampo", "Identificação do Campo", MsgNenhumValorInformado);
  no->AppendChild(w.AddNode(tcStr, idTexto, "xTexto", 1, 60, 1, obs.xTexto, "Conteúdo do Campo"));
  return no;
}

}  // namespace

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsItem(int Index) {
  const TDetCollectionItem& det = *NFe().Det.Items(Index);
  // The text decides, not the name: an observation with xCampo but no xTexto is left out. Testing
  // both texts first avoids an empty obsItem.
  if (det.obsCont.xTexto.empty() && det.obsFisco.xTexto.empty()) return nullptr;
  auto grupo = Document().CreateElement("obsItem");
  if (!det.obsCont.xTexto.empty()) grupo->AppendChild(GerarObsContItem(Index));
  if (!det.obsFisco.xTexto.empty()) grupo->AppendChild(GerarObsFiscoItem(Index));
  return grupo;
}

// Builds the node without asking whether there is a text; GerarObsItem asks that before calling.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsContItem(int Index) {
  return GerarObservacaoItem(*this, "obsCont", NFe().Det.Items(Index)->obsCont, "VA03", "VA04");
}

// Under the same condition as GerarObsContItem: called directly for an item without text, it still
// returns a node.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsFiscoItem(int Index) {
  return GerarObservacaoItem(*this, "obsFisco", NFe().Det.Items(Index)->obsFisco, "VA06", "VA07");
}

// Fills a list instead of returning a node, with one gCred per credit in the model's order.
// Clearing it first means that a reused list keeps nothing from an earlier item, and that an item
// without credits leaves it empty.
void TNFeXmlWriter::GerarCredPresumido(int Index, TNosXml& Lista) {
  Lista.clear();
  const TCredPresumidoCollection& creditos = NFe().Det.Items(Index)->Prod.CredPresumido;
  for (int i = 0; i < creditos.Count(); ++i) {
    const TCredPresumidoCollectionItem& c = *creditos.Items(i);
    auto no = CreateElement("gCred");
    no->AppendChild(AddNode(tcStr, "I05h", "cCredPresumido", 8, 10, 1, c.cCredPresumido,
                            "Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item"));
    no->AppendChild(AddNode(FormatoValor4ou2, "I05i", "pCredPresumido", 1, FpUsar_tcDe4 ? 7 : 5, 1,
                            c.pCredPresumido, "Percentual do Crédito Presumido"));
    no->AppendChild(
        AddNode(tcDe2, "I05j", "vCredPresumido", 1, 15, 1, c.vCredPresumido, "Valor do Crédito Presumido"));
    // The list takes over ownership and leaves the local pointer empty, so the fields must be
    // appended before this.
    Lista.push_back(std::move(no));
  }
  // Removes nothing: five credits give five gCred elements and one alert, while four pass without
  // it.
  if (creditos.Count() > 4)
    wAlerta("I05g", "gCred", "Quantidade de Documento Fiscal", MsgLimite(4));
}

}  // namespace tarvo::nfe
