/*
 * Turns the data of an NF-e into the texts and percentages that a DANFE prints. Two methods gather
 * the others' results: ManterinfAdProd joins an item's additional information with its tax
 * estimate and its detail blocks, and ManterInformacoesDadosAdicionais joins the texts that
 * concern the whole note. A part built here returns an empty string when its data is absent, so
 * the two can concatenate without testing. The options and detail sets are read at each call and
 * have to be set before the texts are asked for.
 */
#include "printouts/nfe/RAVuZEvDANFEClass.h"

#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/model/DescricaoNFe.h"
#include "nfe/model/NFe.h"
#include "printouts/base/TextoNumero.h"

namespace tarvo::printouts {

using nfe::TNFe;

namespace {

std::string Decimais(Currency v, int n) { return FormatarNumeroBR(v.ToDouble(), MascaraDecimais(n)); }
// dd/mm/yyyy, written also for no date (0).
std::string DataDANFE(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// A detail block: the separator, then each line as label, value and separator.
class TBloco {
public:
  // The text opens with a separator, so a block to which no line was added is still one separator
  // and not empty. With ";" as separator and one line the result is ";CHASSI: X;".
  explicit TBloco(std::string sep) : FSep(std::move(sep)), FTexto(FSep) {}
  // The caller has already built valor when this runs; incluir decides only whether it is printed,
  // not whether it is computed.
  void Linha(bool incluir, const std::string& rotulo, const std::string& valor) {
    if (incluir) FTexto += rotulo + valor + FSep;
  }
  const std::string& Texto() const { return FTexto; }

private:
  // FSep has to stay declared before FTexto: members are initialised in this order, and FTexto is
  // copied from FSep because sep has been moved from by then.
  std::string FSep;
  std::string FTexto;
};

}  // namespace

void TRAVuZEvDANFEClass::SetTributosPercentual(TdfePercentualTributos v) {
  FTributosPercentual = v;
  // Leaving the custom mode drops the custom percentage, so coming back to it starts from 0.
  if (v != TdfePercentualTributos::ptPersonalizado) FTributosPercentualPersonalizado = 0;
}

void TRAVuZEvDANFEClass::SetTributosPercentualPersonalizado(double v) {
  // The mode must be set first: outside ptPersonalizado the value given is discarded and 0 is
  // kept.
  FTributosPercentualPersonalizado = FTributosPercentual == TdfePercentualTributos::ptPersonalizado ? v : 0;
}

std::string TRAVuZEvDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
  if (!ItemDaNota(aNFE, inItem)) return {};
  // The qualified call runs the base class's version; unqualified, the method would call itself
  // without end. The tax estimate does not depend on ImprimeDetalhamentoEspecifico, the five
  // detail blocks do.
  std::string r = TZUReDFeDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
  if (ImprimeDetalhamentoEspecifico)
    r += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem) +
         ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
  return r;
}

std::string TRAVuZEvDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (!it || !ExibeTotalTributosItem || it->Imposto.vTotTrib.IsZero()) return {};
  const auto& p = it->Prod;
  // With ptValorNF the base is the item's share of the note's total: goods, freight, other costs,
  // insurance, IPI and ICMS-ST. Each other mode, the custom one included, measures against the
  // goods' value alone.
  Currency base = FTributosPercentual == TdfePercentualTributos::ptValorNF
                      ? p.vProd + p.vFrete + p.vOutro + p.vSeg + it->Imposto.IPI.vIPI + it->Imposto.ICMS.vICMSST
                      : p.vProd;
  std::string r = SeparadorDetalhamentos() + "Val Aprox Tributos: " + FormatarDinheiro(it->Imposto.vTotTrib);
  // A zero base leaves out the percentage and so avoids the division, but the amount is still
  // printed. Taxes of 30 on a base of 200 give 30 * 100 / 200 = 15%.
  if (!base.IsZero()) r += " (" + FormatarDinheiro(it->Imposto.vTotTrib.ToDouble() * 100 / base.ToDouble()) + "%)";
  return r;
}

std::string TRAVuZEvDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  // The chassis number tells whether the item is a vehicle: without it there is no block, even if
  // other vehicle fields are filled.
  if (!it || it->Prod.veicProd.chassi.empty()) return {};
  const auto& v = it->Prod.veicProd;
  auto tem = [&](TDetVeiculo d) { return DetVeiculos.count(d) > 0; };
  using D = TDetVeiculo;
  // One line for each detail chosen in DetVeiculos, in the fixed order below. The set only
  // selects; it does not change the order. A chosen detail is printed even when its value is
  // empty.
  TBloco b(SeparadorDetalhamentos());
  b.Linha(tem(D::dv_tpOp), "TIPO DA OPERAÇÃO: ", nfe::TipoOperacaoToDescricao(v.tpOP));
  b.Linha(tem(D::dv_chassi), "CHASSI: ", v.chassi);
  b.Linha(tem(D::dv_cCor), "CÓDIGO DA COR: ", v.cCor);
  b.Linha(tem(D::dv_xCor), "NOME DA COR: ", v.xCor);
  b.Linha(tem(D::dv_pot), "POTÊNCIA DO MOTOR: ", v.pot);
  b.Linha(tem(D::dv_cilin), "CILINDRADAS: ", v.Cilin);
  b.Linha(tem(D::dv_pesoL), "PESO LÍQUIDO: ", v.pesoL);
  b.Linha(tem(D::dv_pesoB), "PESO BRUTO: ", v.pesoB);
  b.Linha(tem(D::dv_nSerie), "NÚMERO DE SÉRIE: ", v.nSerie);
  b.Linha(tem(D::dv_tpComb), "COMBUSTÍVEL: ", nfe::VeiculoCombustivelToDescricao(v.tpComb));
  b.Linha(tem(D::dv_nMotor), "NÚMERO DO MOTOR: ", v.nMotor);
  b.Linha(tem(D::dv_CMT), "CAP. MÁX. TRAÇÃO: ", v.CMT);
  b.Linha(tem(D::dv_dist), "DISTÂNCIA ENTRE EIXOS: ", v.dist);
  b.Linha(tem(D::dv_anoMod), "ANO DO MODELO: ", std::to_string(v.anoMod));
  b.Linha(tem(D::dv_anoFab), "ANO DE FABRICAÇÃO: ", std::to_string(v.anoFab));
  b.Linha(tem(D::dv_tpPint), "TIPO DE PINTURA: ", v.tpPint);
  b.Linha(tem(D::dv_tpVeic), "TIPO DE VEÍCULO: ", nfe::VeiculoTipoToDescricao(v.tpVeic));
  b.Linha(tem(D::dv_espVeic), "ESPÉCIE DO VEÍCULO: ", nfe::VeiculoEspecieToDescricao(v.espVeic));
  b.Linha(tem(D::dv_VIN), "VIN (CHASSI): ", nfe::VeiculoVINToDescricao(v.VIN));
  b.Linha(tem(D::dv_condVeic), "CONDIÇÃO DO VEÍCULO: ", nfe::CondicaoVeiculoToDescricao(v.condVeic));
  b.Linha(tem(D::dv_cMod), "CÓDIGO MARCA MODELO: ", v.cMod);
  b.Linha(tem(D::dv_cCorDENATRAN), "CÓDIGO COR DENATRAN: ", nfe::VeiculoCorDENATRANToDescricao(v.cCorDENATRAN));
  b.Linha(tem(D::dv_lota), "CAPACIDADE MÁXIMA DE LOTAÇÃO: ", std::to_string(v.lota));
  b.Linha(tem(D::dv_tpRest), "RESTRIÇÃO: ", nfe::VeiculoRestricaoToDescricao(v.tpRest));
  return b.Texto();
}

std::string TRAVuZEvDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (!it || it->Prod.med.Count() == 0) return {};
  auto tem = [&](TDetMedicamento d) { return DetMedicamentos.count(d) > 0; };
  using D = TDetMedicamento;
  TBloco b(SeparadorDetalhamentos());
  // All the medicines of the item share one block, their lines following each other with nothing
  // extra between two entries.
  for (int i = 0; i < it->Prod.med.Count(); ++i) {
    const auto& m = *it->Prod.med.Items(i);
    // From layout 4 on, the ANVISA registration replaces lot, quantity and dates, and is printed
    // whatever DetMedicamentos holds. Lots then come from the item's rastro group, which
    // ManterRastro prints.
    if (aNFE.infNFe.Versao >= 4) {
      b.Linha(true, "Registro ANVISA ", m.cProdANVISA);
    } else {
      b.Linha(tem(D::dm_nLote), "LOTE: ", m.nLote);
      b.Linha(tem(D::dm_qLote), "QTD: ", Decimais(m.qLote, 3));
      b.Linha(tem(D::dm_dFab), "FAB: ", DataDANFE(m.dFab));
      b.Linha(tem(D::dm_dVal), "VAL: ", DataDANFE(m.dVal));
    }
    // The maximum consumer price belongs to both layouts, so it stands outside the version test; a
    // price of zero is left out.
    b.Linha(tem(D::dm_vPMC) && m.vPMC > Currency(0), "PMC: R$", FormatarDinheiro(m.vPMC));
  }
  return b.Texto();
}

std::string TRAVuZEvDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (!it || it->Prod.arma.Count() == 0) return {};
  auto tem = [&](TDetArmamento d) { return DetArmamentos.count(d) > 0; };
  using D = TDetArmamento;
  TBloco b(SeparadorDetalhamentos());
  // An item can hold several weapons; the chosen lines are repeated for each one within the same
  // block.
  for (int i = 0; i < it->Prod.arma.Count(); ++i) {
    const auto& a = *it->Prod.arma.Items(i);
    b.Linha(tem(D::da_tpArma), "TIPO DE ARMA: ", nfe::TipoArmaToDescricao(a.tpArma));
    b.Linha(tem(D::da_nSerie), "No. SÉRIE ARMA: ", a.nSerie);
    b.Linha(tem(D::da_nCano), "No. SÉRIE CANO: ", a.nCano);
    b.Linha(tem(D::da_descr), "DESCRIÇÃO ARMA: ", a.descr);
  }
  return b.Texto();
}

std::string TRAVuZEvDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  // A positive ANP product code marks the item as fuel; zero or less means no block at all.
  if (!it || it->Prod.comb.cProdANP <= 0) return {};
  const auto& c = it->Prod.comb;
  auto tem = [&](TDetCombustivel d) { return DetCombustiveis.count(d) > 0; };
  using D = TDetCombustivel;
  TBloco b(SeparadorDetalhamentos());
  b.Linha(tem(D::dc_cProdANP), "CÓD. PRODUTO ANP: ", std::to_string(c.cProdANP));
  b.Linha(tem(D::dc_CODIF) && !c.CODIF.empty(), "AUTORIZAÇÃO/CODIF: ", c.CODIF);
  b.Linha(tem(D::dc_qTemp) && c.qTemp > Currency(0), "QTD. FATURADA TEMP. AMBIENTE: ", Decimais(c.qTemp, 4));
  b.Linha(tem(D::dc_UFCons), "UF DE CONSUMO: ", c.UFcons);
  // The CIDE lines go together: without a taxed quantity none is printed, even when all three are
  // chosen.
  if (c.CIDE.qBCProd > Currency(0)) {
    b.Linha(tem(D::dc_qBCProd), "BASE DE CÁLCULO CIDE: ", Decimais(c.CIDE.qBCProd, 4));
    b.Linha(tem(D::dc_vAliqProd), "ALÍQUOTA CIDE: ", Decimais(c.CIDE.vAliqProd, 4));
    b.Linha(tem(D::dc_vCIDE), "VALOR CIDE: ", FormatarDinheiro(c.CIDE.vCIDE));
  }
  const auto& e = c.encerrante;
  // The pump's closing readings depend on the nozzle number alone, not on DetCombustiveis. The
  // heading is a line with an empty value, and the pump number is left out when it is not
  // positive.
  if (e.nBico > 0) {
    b.Linha(true, "ENCERRANTE", "");
    b.Linha(true, "BICO: ", std::to_string(e.nBico));
    b.Linha(e.nBomba > 0, "BOMBA: ", std::to_string(e.nBomba));
    b.Linha(true, "TANQUE: ", std::to_string(e.nTanque));
    b.Linha(true, "NO INÍCIO: ", Decimais(e.vEncIni, 3));
    b.Linha(true, "NO FINAL: ", Decimais(e.vEncFin, 3));
  }
  return b.Texto();
}

std::string TRAVuZEvDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  // The test on DetRastros keeps an empty choice from producing a block made of one bare
  // separator.
  if (!it || DetRastros.empty() || it->Prod.rastro.Count() == 0) return {};
  auto tem = [&](TDetRastro d) { return DetRastros.count(d) > 0; };
  using D = TDetRastro;
  TBloco b(SeparadorDetalhamentos());
  for (int i = 0; i < it->Prod.rastro.Count(); ++i) {
    const auto& r = *it->Prod.rastro.Items(i);
    b.Linha(tem(D::dr_nLote), "LOTE: ", r.nLote);
    b.Linha(tem(D::dr_qLote), "QTD: ", Decimais(r.qLote, 3));
    b.Linha(tem(D::dr_dFab), "FAB: ", DataDANFE(r.dFab));
    b.Linha(tem(D::dr_dVal), "VAL: ", DataDANFE(r.dVal));
    // The aggregation code is the only lot line also dropped when its value is empty.
    b.Linha(tem(D::dr_cAgreg) && !r.cAgreg.empty(), "C.AGREGAÇÃO: ", r.cAgreg);
  }
  return b.Texto();
}

double TRAVuZEvDANFEClass::ManterVDesc(Currency dvDesc, double dVUnCom, double dQCom) const {
  // Returns an amount or a percentage depending on the option, so the caller has to label the
  // figure accordingly.
  if (!ImprimeDescPorPercentual) return dvDesc.ToDouble();
  // The discount is measured against unit price times quantity: 10 off 2 units at 50 gives 10 *
  // 100 / 100 = 10%. If any of the three is not positive the result is 0, which also avoids
  // dividing by zero.
  if (dvDesc > Currency(0) && dVUnCom > 0 && dQCom > 0) return dvDesc.ToDouble() * 100 / (dVUnCom * dQCom);
  return 0;
}

double TRAVuZEvDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const {
  // Only the parameter that the mode names is used as base, and a base that is not positive gives
  // 0. Taxes of 45 on goods of 300 give 15. The custom mode ignores all three parameters and
  // returns the stored percentage.
  switch (FTributosPercentual) {
    case TdfePercentualTributos::ptValorProdutos: return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case TdfePercentualTributos::ptValorNF: return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    case TdfePercentualTributos::ptPersonalizado: return FTributosPercentualPersonalizado;
  }
  return 0;
}

// Value matters only with idaiComValor, where zero or a negative value hides the column.
bool TRAVuZEvDANFEClass::ManterColunaDesconto(double Value) const {
  switch (ImprimeDescAcrescItem) {
    case TdfeImprimeDescAcrescItem::idaiSempre: return true;
    case TdfeImprimeDescAcrescItem::idaiNunca: return false;
    case TdfeImprimeDescAcrescItem::idaiComValor: return Value > 0;
  }
  return false;
}

namespace {

// One running text of labelled values: a label already present is not repeated.
void Acrescentar(std::string& texto, const std::string& rotulo, const std::string& valor) {
  // Two NF-e in a row give "NFe Ref.:(key1), (key2)"; a CT-e after them adds ", CTe Ref.:(key3)".
  // The first entry gets no comma.
  if (texto.empty()) texto = rotulo;
  else if (texto.find(rotulo) != std::string::npos) texto += ", ";
  else texto += ", " + rotulo;
  texto += "(" + valor + ")";
}

}  // namespace

std::string TRAVuZEvDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const {
  const auto& refs = aNFE.Ide.NFref;
  if (!ExibeDadosDocReferenciados || refs.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < refs.Count(); ++i) {
    const auto& ref = *refs.Items(i);
    // The tests are independent, not alternatives: an entry with several kinds of reference filled
    // adds a text for each. Each kind is recognised by its own field, such as the CNPJ for a paper
    // note and the number for a producer's note.
    if (!ref.refNFe.empty()) {
      // In an access key the model follows the state (2 digits), year and month (4) and CNPJ (14),
      // hence position 20. The size test keeps substr from throwing on a short key, which is then
      // labelled as an NF-e.
      std::string modelo = ref.refNFe.size() >= 22 ? ref.refNFe.substr(20, 2) : "";
      const char* rotulo = modelo == "59" ? "CFe-SAT Ref.:" : modelo == "65" ? "NFCe Ref.:" : "NFe Ref.:";
      Acrescentar(r, rotulo, FormatarChaveAcesso(ref.refNFe));
    }
    if (!ref.refCTe.empty()) Acrescentar(r, "CTe Ref.:", FormatarChaveAcesso(ref.refCTe));
    if (ref.RefECF.modelo != nfe::TdfeECFModRef::ECFModRefVazio)
      Acrescentar(r, "ECF Ref.:",
                  "modelo: " + nfe::ECFModRefToStr(ref.RefECF.modelo) + " ECF: " + ref.RefECF.nECF + " COO: " +
                      ref.RefECF.nCOO);
    if (!ref.RefNF.CNPJ.empty())
      Acrescentar(r, "NF Ref.:",
                  "série: " + std::to_string(ref.RefNF.serie) + " número: " + std::to_string(ref.RefNF.nNF) +
                      " emit: " + FormatarCNPJouCPF(ref.RefNF.CNPJ) + " modelo: " + std::to_string(ref.RefNF.modelo));
    if (ref.RefNFP.nNF > 0)
      Acrescentar(r, "NFP Ref.:",
                  "série: " + std::to_string(ref.RefNFP.serie) + " número: " + std::to_string(ref.RefNFP.nNF) +
                      " modelo: " + ref.RefNFP.modelo + " emit: " + FormatarCNPJouCPF(ref.RefNFP.CNPJCPF) +
                      " IE: " + ref.RefNFP.IE + " UF: " + CodigoParaUF(ref.RefNFP.cUF));
  }
  // The separator is added only after real text, since entries may exist without any reference
  // that is recognised here.
  if (!r.empty()) r += SeparadorDetalhamentos();
  return r;
}

std::string TRAVuZEvDANFEClass::ManterContingencia(const TNFe& aNFE) const {
  const std::string brk = CaractereQuebraDeLinha();
  switch (aNFE.Ide.tpEmis) {
    // Normal emission has no notice. DPEC has its own, with start and reason, and the default
    // covers every other type of emission with one general sentence.
    case TZUReTipoEmissao::teNormal: return {};
    case TZUReTipoEmissao::teDPEC:
      return "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL" + brk +
             "DATA/HORA INÍCIO: " +
             (aNFE.Ide.dhCont == 0 ? std::string(" ") : FormatDateTime("dd/mm/yyyy hh:nn:ss", aNFE.Ide.dhCont)) + brk +
             "MOTIVO CONTINGÊNCIA: " + (aNFE.Ide.xJust.empty() ? std::string(" ") : aNFE.Ide.xJust) + brk;
    default: return "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS" + brk;
  }
}

std::string TRAVuZEvDANFEClass::ManterProtocolo(const TNFe& aNFE) const {
  // The protocol line is meant for these two types of emission only, and only once the note's
  // protocol carries status 100; in other cases the result is empty.
  bool contingencia = aNFE.Ide.tpEmis == TZUReTipoEmissao::teContingencia || aNFE.Ide.tpEmis == TZUReTipoEmissao::teFSDA;
  if (!contingencia || aNFE.procNFe.cStat != 100) return {};
  return "PROTOCOLO DE AUTORIZAÇÃO DE USO: " + aNFE.procNFe.nProt + " " +
         FormatDateTime("dd/mm/yyyy hh:nn:ss", aNFE.procNFe.dhRecbto) + CaractereQuebraDeLinha();
}

std::string TRAVuZEvDANFEClass::ManterSuframa(const TNFe& aNFE) const {
  if (aNFE.Dest.ISUF.empty() || !ExibeDadosInscricaoSuframa) return {};
  return "INSCRIÇÃO SUFRAMA: " + aNFE.Dest.ISUF + CaractereQuebraDeLinha();
}

std::string TRAVuZEvDANFEClass::ManterPagamentos(const TNFe& aNFE) const {
  // Payments go into this text only when the option sends them to the additional information; with
  // its other values the result is empty.
  if (ExibeCampoDePagamento != TdfeInformacoesDePagamento::eipAdicionais || aNFE.pag.Count() == 0) return {};
  std::string r = "Pagamento(s): (";
  for (int i = 0; i < aNFE.pag.Count(); ++i) {
    const auto& p = *aNFE.pag.Items(i);
    // The comma goes before each payment but the first, so two of them read "Pagamento(s): (A R$x,
    // B R$y)".
    if (i > 0) r += ", ";
    r += nfe::FormaPagamentoToDescricao(p.tPag, p.xPag) + " R$" + FormatarDinheiro(p.vPag);
  }
  return r + ")" + SeparadorDetalhamentos();
}

std::string TRAVuZEvDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE) const {
  // The order here is the order on paper. The parts are joined without anything between them, so
  // each must bring its own ending, as those above do with a line break or a detail separator.
  std::string r = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE) + ManterDocreferenciados(aNFE) +
                  ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) + ManterProcreferenciado(aNFE) +
                  ManterInfContr(aNFE) + ManterInfCompl(aNFE) + ManterContingencia(aNFE);
  // The parts mark line breaks with CaractereQuebraDeLinha; turning it into CR LF comes last, so
  // that it acts on the joined text and not on each part separately.
  return StringReplace(r, CaractereQuebraDeLinha(), "\r\n");
}

}  // namespace tarvo::printouts
