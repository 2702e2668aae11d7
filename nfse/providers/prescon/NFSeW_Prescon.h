#pragma once

// Prescon's invoice: one note as a JSON array holding one object of 46 members, always all of
// them and in the layout's order, written in one line into ConteudoTxt. Texts go as JSON strings
// (escaped as JSON, whatever they hold), amounts as JSON numbers.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Prescon : public TNFSeWClass {
public:
  explicit TNFSeW_Prescon(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Prescon() override;

  bool GerarXml() override;

  // The invoice's JSON text.
  std::string GerarJson() const;

  // Where an invoice read keeps, for this writer, what it computes for an issued note: whether
  // the tax is due where the service was (beside the withholding it was stated with) and the
  // activity's code as written.
  static constexpr const char* kDevidoNoLocal = "Prescon/devidoNoLocal";
  static constexpr const char* kAtividade = "Prescon/atividade";

protected:
  void Configuracao() override;
};

}  // namespace tarvo::nfse
