#pragma once

// The RPS of São Paulo's layout, versions 1 and 2: an "RPS" element in the layout's namespace
// whose first child, "Assinatura", carries the note's signed string (made by the provider before
// the RPS is written), then the RPS key, the values, the taker, the intermediary and the
// description; version 2 trades the service value for the charged value and adds the IPI, the
// suspended collection, the NBS code, the place of service and the tax-reform group.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSSaoPaulo : public TNFSeWClass {
public:
  explicit TNFSeW_ISSSaoPaulo(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSSaoPaulo() override;

  bool GerarXml() override;

  // The rate as the layout writes it: the percentage as a fraction with two to four decimals
  // ("0.05" for 5, "0.025" for 2.5); "0" for none.
  static std::string AliquotaFracao(double Aliquota);

protected:
  void Configuracao() override;

private:
  TNoXml GerarChaveRPS();
  TNoXml GerarGrupoCPFCNPJ(const std::string& Nome, const std::string& Documento);
  TNoXml GerarEnderecoTomador();

  bool Versao2() const;
  // Whether the five federal values are written when zero (version 2).
  int FNrOcorr = 0;
};

}  // namespace tarvo::nfse
