#pragma once

// The RPS record of the Conam layout: a "Reg20Item" with the taker, the place of the service and
// the federal withholdings as "Reg30Item" records, the note's additional fields (its Genericos:
// the field's acronym as the title, its content as the description) as "Reg40Item". Decimals are written with a comma. A note read
// from a record is written as the record stated it (its amounts, kind, series, codes, telephone).

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Conam : public TNFSeWClass {
public:
  explicit TNFSeW_Conam(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Conam() override;

  bool GerarXml() override;

  // The digits of the taker's telephone the layout takes.
  static constexpr std::size_t MaxDigitosTelefone = 8;

private:
  TNoXml GerarReg30();
  TNoXml GerarReg30Item(const std::string& Sigla, double Aliquota, double Valor);
  TNoXml GerarReg40();
};

}  // namespace tarvo::nfse
