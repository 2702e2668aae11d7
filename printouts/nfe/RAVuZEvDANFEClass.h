/*
 * Holds the choices for the A4 print-out and the steps that turn parts of a note into text. The
 * options are public fields with working defaults, read by the data module while it fills its data
 * sets, so they have to be set before a print-out is prepared. The tax percentage is kept private
 * behind setters, because its value depends on the chosen mode. The builders are const and receive
 * the note as an argument, so no note is stored here.
 */
#pragma once

// The base of the DANFE (the A4 print-out of model 55): the options of the receipt stub, the
// invoice and instalment blocks, the referenced documents, the specific product details, the
// approximate-tax percentage and the payments, and the builders that turn those parts of a
// note into text.

#include <set>
#include <string>

#include "dfe/base/Currency.h"
#include "printouts/nfe/ZUReDFeDANFeReport.h"

namespace tarvo::printouts {

// CarregaDadosProdutos starts from the commercial unit. The joined form is used when the item's
// two units differ; with equal units it prints the commercial values once.
enum class TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };
// The number of the value goes to the template as ImprimeDescAcrescItem (idaiSempre 0, idaiNunca
// 1, idaiComValor 2), so a new order here changes what a template reads.
enum class TdfeImprimeDescAcrescItem { idaiSempre, idaiNunca, idaiComValor };
enum class TdfePercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };
// In the TRAVuZEvDANFEFR print-out eipQuadro fills the Pagamento data set; the other two values
// leave it without rows.
enum class TdfeInformacoesDePagamento { eipNunca, eipAdicionais, eipQuadro };

enum class TDetVeiculo {
  dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor, dv_CMT,
  dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod, dv_cCorDENATRAN,
  dv_lota, dv_tpRest,
};
enum class TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum class TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };
using TDetVeiculos = std::set<TDetVeiculo>;
using TDetMedicamentos = std::set<TDetMedicamento>;
using TDetArmamentos = std::set<TDetArmamento>;
using TDetCombustiveis = std::set<TDetCombustivel>;
using TDetRastros = std::set<TDetRastro>;

class TRAVuZEvDANFEClass : public TZUReDFeDANFeReport {
public:
  std::string ClassName() const override { return "TRAVuZEvDANFEClass"; }

  TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
  // Also switches the Desconto parameter, from VALOR to the percent sign.
  bool ImprimeDescPorPercentual = false;
  bool ImprimeDetalhamentoEspecifico = true;
  TdfeImprimeDescAcrescItem ImprimeDescAcrescItem = TdfeImprimeDescAcrescItem::idaiSempre;
  // The template draws the stub at the top; prRodape makes AjustarBandasDaNota move it to the foot
  // of the sheet.
  TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
  TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
  bool ExibeResumoCanhoto = true;
  // While this is empty, the stub summary is made from the issue date, the recipient and the
  // total.
  std::string TextoResumoCanhoto;
  // When false, the Fatura data set keeps its fields but gets no row; ExibeCampoDuplicata does the
  // same for Duplicatas.
  bool ExibeCampoFatura = true;
  bool ExibeDadosISSQN = false;
  bool ExibeDadosDocReferenciados = true;
  bool ExibeDadosInscricaoSuframa = true;
  // These are sets, so a detail named twice counts once and the order of insertion is lost.
  TDetVeiculos DetVeiculos{TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor,  TDetVeiculo::dv_nSerie, TDetVeiculo::dv_tpComb,
                           TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod, TDetVeiculo::dv_anoFab};
  TDetMedicamentos DetMedicamentos{TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote, TDetMedicamento::dm_dFab,
                                   TDetMedicamento::dm_dVal, TDetMedicamento::dm_vPMC};
  TDetArmamentos DetArmamentos{TDetArmamento::da_tpArma, TDetArmamento::da_nSerie, TDetArmamento::da_nCano,
                               TDetArmamento::da_descr};
  TDetCombustiveis DetCombustiveis{TDetCombustivel::dc_cProdANP, TDetCombustivel::dc_CODIF,    TDetCombustivel::dc_qTemp,
                                   TDetCombustivel::dc_UFCons,   TDetCombustivel::dc_CIDE,     TDetCombustivel::dc_qBCProd,
                                   TDetCombustivel::dc_vAliqProd, TDetCombustivel::dc_vCIDE};
  TDetRastros DetRastros{TDetRastro::dr_nLote, TDetRastro::dr_qLote, TDetRastro::dr_dFab, TDetRastro::dr_dVal,
                         TDetRastro::dr_cAgreg};
  bool ExpandirDadosAdicionaisAuto = false;
  TdfeInformacoesDePagamento ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipNunca;
  bool Etiqueta = false;
  bool FormatarNumeroDocumento = true;
  bool ExibeCampoDuplicata = true;

  TdfePercentualTributos TributosPercentual() const { return FTributosPercentual; }
  // Anything but ptPersonalizado also clears the fixed percentage.
  void SetTributosPercentual(TdfePercentualTributos v);
  double TributosPercentualPersonalizado() const { return FTributosPercentualPersonalizado; }
  // Stored only while TributosPercentual is ptPersonalizado, else 0.
  void SetTributosPercentualPersonalizado(double v);

  // The base's additional information, the approximate taxes and, with
  // ImprimeDetalhamentoEspecifico, the vehicle, medicine, batch, weapon and fuel lines.
  std::string ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const override;
  // The item builders share the signature of ManterinfAdProd, which the loader calls with the
  // item's zero-based position in Det.
  virtual std::string ManterVeiculos(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterMedicamentos(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterArma(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterCombustivel(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterRastro(const nfe::TNFe& aNFE, int inItem) const;
  virtual double ManterVDesc(Currency dvDesc, double dVUnCom, double dQCom) const;
  // The loader joins this text with the other pieces and adds no separator, so a piece that needs
  // its own line must bring the break.
  virtual std::string ManterDocreferenciados(const nfe::TNFe& aNFE) const;
  virtual std::string ManterContingencia(const nfe::TNFe& aNFE) const;
  // Takes the note's totals in the order approximate taxes, products, note; the result becomes
  // VTribPerc.
  virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
  virtual std::string ManterValAprox(const nfe::TNFe& aNFE, int inItem) const;
  bool ManterColunaDesconto(double Value) const;
  std::string ManterProtocolo(const nfe::TNFe& aNFE) const;
  std::string ManterSuframa(const nfe::TNFe& aNFE) const;
  std::string ManterPagamentos(const nfe::TNFe& aNFE) const;
  // Every piece of the additional information, with each line-break character made CR LF.
  std::string ManterInformacoesDadosAdicionais(const nfe::TNFe& aNFE) const;

private:
  // The mode has to be set before the percentage: a percentage given under another mode is stored
  // as 0.
  TdfePercentualTributos FTributosPercentual = TdfePercentualTributos::ptValorProdutos;
  double FTributosPercentualPersonalizado = 0;
};

}  // namespace tarvo::printouts
