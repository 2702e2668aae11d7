#pragma once

// ISSCambe's RPS: "declaracaoPrestacaoServico" without namespace, with the RPS group only for a
// numbered RPS, then the provider's, the taker's and the service's data; person types and tax
// situations in the provider's own codes, amounts after a point.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSCambe : public TNFSeWClass {
public:
  explicit TNFSeW_ISSCambe(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSCambe() override;

  bool GerarXml() override;

protected:
  void Configuracao() override;

private:
  TNoXml GerarRPS();
  TNoXml GerarPrestador();
  TNoXml GerarTomador();
  TNoXml GerarDemaisDados();
};

}  // namespace tarvo::nfse
