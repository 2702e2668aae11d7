#pragma once

// The RPS record of the Conam layout: a "Reg20Item" with the taker, the place of the service and
// the federal withholdings as "Reg30Item" records. Decimals are written with a comma.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Conam : public TNFSeWClass {
public:
  explicit TNFSeW_Conam(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Conam() override;

  bool GerarXml() override;

private:
  TNoXml GerarReg30();
  TNoXml GerarReg30Item(const std::string& Sigla, double Aliquota, double Valor);
};

}  // namespace tarvo::nfse
