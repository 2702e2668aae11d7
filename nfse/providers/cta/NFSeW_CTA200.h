#pragma once

// CTA's RPS of layout 2.00: a bare root "Rps" (no namespace, no attributes) with the
// identification, always five service positions "Servico1" … "Servico5" (a missing item an
// empty description and zeros), the values, the tax indicators, the withholdings, the remarks
// and the taker with its address. The layout holds no more than five items: a note with more is
// refused by the provider before it is written; the writer, given one all the same, writes the
// first five and says so in an alert.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_CTA200 : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_CTA200() override;

  // The positions of service items the layout has.
  static constexpr int kMaxServicos = 5;

  bool GerarXml() override;

  // The tax burden in percent of the net value (zero without one), as an issued note states it.
  static double CargaTributaria(const TValores& AValores);

private:
  TNoXml GerarIdentificacaoRps();
  TNoXml GerarServico(int APosicao);
  TNoXml GerarValores();
  TNoXml GerarInformacoes();
  TNoXml GerarValoresRetencoes();
  TNoXml GerarTomador();
  TNoXml GerarEndereco();

  // The sum of the item totals of the positions written, which the values state.
  double FpValorTotalDosServicos = 0;
};

}  // namespace tarvo::nfse
