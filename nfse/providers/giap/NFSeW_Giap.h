#pragma once

// Giap's own layout: one RPS as a "notaFiscal" element of four groups, the provider's
// ("dadosPrestador"), the place of service ("dadosServico"), the taker ("dadosTomador") and the
// values with the one service item ("detalheServico"). Intertec writes it unchanged.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Giap : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_Giap() override;

  bool GerarXml() override;

protected:
  void Configuracao() override;

private:
  TNoXml GerarDadosPrestador();
  TNoXml GerarDadosServico();
  TNoXml GerarDadosTomador();
  TNoXml GerarDetalheServico();
};

class TNFSeW_Intertec : public TNFSeW_Giap {
public:
  using TNFSeW_Giap::TNFSeW_Giap;
  ~TNFSeW_Intertec() override;
};

}  // namespace tarvo::nfse
