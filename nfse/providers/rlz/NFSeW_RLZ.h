#pragma once

// RLZ's own layout: one note as a flat "nota" document (no namespace, lower-case names), its
// provider's registration and access key, the date, the federal values, the service items in
// "servicos" and the taker in "tomador".

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_RLZ : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_RLZ() override;

  bool GerarXml() override;

  // The most service items the system takes in one note; more are written with an alert.
  static constexpr int MaxItensServico = 10;

protected:
  TNoXml GerarServicos();
  void GerarItensServico(TZUReXmlNode& Servicos);
  TNoXml GerarTomador();
};

}  // namespace tarvo::nfse
