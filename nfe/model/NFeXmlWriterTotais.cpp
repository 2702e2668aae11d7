/*
 * Builds the note's total element out of sub-groups that GerarTotal appends in a fixed order.
 * GerarISSQNTot and GerarRetTrib return null when their deciding figures are all zero, and
 * GerarTotal passes their results to AppendChild without testing them. The layout version in
 * infNFe.Versao decides which fields of the ICMS and ISSQN totals appear. GerarTotal has to run
 * after the items, because the IBS/CBS totals depend on what was generated for them.
 */
#include "nfe/model/NFeXmlWriter.h"

#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/NFeXmlEscrita.h"

// The document totals (total). The writer adds nothing up: every total is written as the
// model holds it.
namespace tarvo::nfe {

using escrita::AlgumAcimaDeZero;

namespace {

using enum TZUReTipoCampo;

}  // namespace

// The calls below fix the order of the children of total; moving one moves its element in the XML.
// vNFTot stands last, after the tax reform totals.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTotal() {
  auto total = Document().CreateElement("total");
  // The net total goes with the items' net values: a note whose items carry none has none.
  const TDetCollection& itens = NFe().Det;
  // The search ends at the first item with a net unit price or net product value. With three items
  // of which only the second has vProdLiq 90.00, the third is not examined and vProdLiqTot is
  // written even if it is zero. A total above zero also suffices without such an item.
  bool valoresLiquidos = false;
  for (int i = 0; i < itens.Count() && !valoresLiquidos; ++i)
    valoresLiquidos = itens.Items(i)->Prod.vUnComLiq > 0 || itens.Items(i)->Prod.vProdLiq > 0;
  if (valoresLiquidos || NFe().Total.vProdLiqTot > 0)
    total->AppendChild(AddNode(tcDe2, "W01a", "vProdLiqTot", 1, 15, 1, NFe().Total.vProdLiqTot,
                               "Valor Total Líquido dos Produtos ou Serviços (sem tributos)"));
  total->AppendChild(GerarICMSTot());
  total->AppendChild(GerarISSQNTot());
  total->AppendChild(GerarRetTrib());
  total->AppendChild(GerarISTot(NFe().Total.ISTot));
  // Decided by the items written before: only a note with an IBSCBS item carries these totals.
  total->AppendChild(GerarIBSCBSTot(NFe().Total.IBSCBSTot));
  total->AppendChild(AddNode(tcDe2, "W60", "vNFTot", 1, 15, 0, NFe().Total.vNFTot,
                             "Valor Total da NF considerando os impostos por fora IBS, CBS e IS"));
  return total;
}

// Always returns a group, so every note has ICMSTot. Mandatory amounts are passed with occurrence
// 1 and the others with 0.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarICMSTot() {
  const TICMSTot& t = NFe().Total.ICMSTot;
  const double versao = NFe().infNFe.Versao;
  // The two flags build on each other: 3.10 adds the W04a to W04g fields, and 4.00 keeps those and
  // adds the FCP, single-phase and returned IPI fields. A version below 3.10 gets neither set.
  const bool de310 = versao >= 3.10;
  const bool de400 = versao >= 4.00;

  auto grupo = Document().CreateElement("ICMSTot");
  auto valor = [&](const char* id, const char* tag, int ocorrencias, Currency v, const char* descricao) {
    grupo->AppendChild(AddNode(tcDe2, id, tag, 1, 15, ocorrencias, v, descricao));
  };

  valor("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
  valor("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
  if (de310) {
    valor("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
    valor("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
    valor("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
    valor("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
  }
  if (de400) valor("W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
  valor("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
  valor("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
  // These fields sit between vST and vProd because elements come out in call order. Gathering all
  // the version 4.00 fields into one block would break the layout's sequence, hence the repeated
  // tests of de400.
  if (de400) {
    valor("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
    valor("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
    valor("W06b1", "qBCMono", 0, t.qBCMono, "Quantidade tributada");
    valor("W06c", "vICMSMono", 0, t.vICMSMono, "Valor do ICMS próprio");
    valor("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Quantidade tributada sujeita a retenção");
    valor("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor do ICMS com retenção");
    valor("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Quantidade tributada retida anteriormente");
    valor("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor do ICMS retido anteriormente");
  }
  valor("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
  valor("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
  valor("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
  valor("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
  valor("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
  valor("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
  if (de400) valor("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
  valor("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
  valor("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
  valor("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
  valor("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
  valor("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISSQNTot() {
  const TISSQNtot& t = NFe().Total.ISSQNtot;
  // Five amounts decide whether the group exists. Deductions, discounts and the retained ISS are
  // not among them, so a note with only vISSRet filled gets no ISSQNtot.
  if (!AlgumAcimaDeZero({t.vServ, t.vBC, t.vISS, t.vPIS, t.vCOFINS})) return nullptr;

  auto grupo = Document().CreateElement("ISSQNtot");
  auto valor = [&](const char* id, const char* tag, Currency v, const char* descricao) {
    grupo->AppendChild(AddNode(tcDe2, id, tag, 1, 15, 0, v, descricao));
  };
  valor("W18", "vServ", t.vServ,
        "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
  valor("W19", "vBC", t.vBC, "Valor da BC do ICMS");
  valor("W20", "vISS", t.vISS, "Valor do Imposto sobre Serviço");
  valor("W21", "vPIS", t.vPIS, "Valor do PIS");
  valor("W22", "vCOFINS", t.vCOFINS, "Valor do COFINS");
  // Layouts before 3.10 end with the five amounts above; the service date, the deductions and the
  // tax regime code come after this return.
  if (NFe().infNFe.Versao < 3.10) return grupo;

  grupo->AppendChild(AddNode(tcDat, "W22a", "dCompet", 10, 10, 1, Variant::FromDateTime(t.dCompet),
                             "Data da Prestação do Serviço"));
  valor("W22b", "vDeducao", t.vDeducao, "Valor da Dedução");
  valor("W22c", "vOutro", t.vOutro, "Valor Outras Deduções");
  valor("W22d", "vDescIncond", t.vDescIncond, "Valor Desconto Incondicionado");
  valor("W22e", "vDescCond", t.vDescCond, "Valor Desconto Condicionado");
  valor("W22f", "vISSRet", t.vISSRet, "Valor Retenção ISS");
  // The enum's "none" value has to be kept out here, before the conversion to text, so that an
  // unset regime adds no element.
  if (t.cRegTrib != TRegTribISSQN::RTISSNenhum)
    grupo->AppendChild(AddNode(tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
                               "Código do Regime Especial de Tributação"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarRetTrib() {
  const TretTrib& t = NFe().Total.retTrib;
  // The list in this test matches the fields written below. A new retained tax has to be added in
  // both places, or a note that holds only that tax would lose the whole group.
  if (!AlgumAcimaDeZero({t.vRetPIS, t.vRetCOFINS, t.vRetCSLL, t.vBCIRRF, t.vIRRF, t.vBCRetPrev, t.vRetPrev}))
    return nullptr;

  auto grupo = Document().CreateElement("retTrib");
  // Occurrence is fixed at 0 for all these fields, since a retention of one tax says nothing about
  // the others.
  auto valor = [&](const char* id, const char* tag, Currency v, const char* descricao) {
    grupo->AppendChild(AddNode(tcDe2, id, tag, 1, 15, 0, v, descricao));
  };
  valor("W24", "vRetPIS", t.vRetPIS, "Valor Retido do PIS");
  valor("W25", "vRetCOFINS", t.vRetCOFINS, "Valor Retido do COFINS");
  valor("W26", "vRetCSLL", t.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
  valor("W27", "vBCIRRF", t.vBCIRRF, "Base de Cálculo do IRRF");
  valor("W28", "vIRRF", t.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
  valor("W29", "vBCRetPrev", t.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
  valor("W30", "vRetPrev", t.vRetPrev, "Valor da Retenção da Previdência Social");
  return grupo;
}

}  // namespace tarvo::nfe
