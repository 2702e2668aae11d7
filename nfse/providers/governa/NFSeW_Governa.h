#pragma once

// Governa's RPS: "tcRps" in the provider's namespace around "tcInfRps", every field always
// written (empty ones too), amounts with two decimals after a comma. The regime group depends on
// whether the note states its collection regime: with one, the regime, the form and (by the
// layout version, 1.00 or 1.01) the emission date and the competence, and later the place of
// service; without one, the fixed tax form "11" and the collection type.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Governa : public TNFSeWClass {
public:
  explicit TNFSeW_Governa(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Governa() override;

  bool GerarXml() override;

  // The most items the layout takes; more are written, with an alert.
  static constexpr int kMaxItensGoverna = 20;

private:
  TNoXml GerarInfRps();
  void GerarRegime(TZUReXmlNode& Inf);
  void GerarLocal(TZUReXmlNode& Inf);
  TNoXml GerarItens();
};

}  // namespace tarvo::nfse
