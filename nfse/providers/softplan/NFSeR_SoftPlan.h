#pragma once

// SoftPlan's documents read into the note: the NFS-e the system returns ("xmlNfpse": the RPS's
// elements with the number, the verification code, the provider's data, the cancellation and
// the environment) and the RPS sent ("xmlProcessamentoNfpse"). The item rates come back as
// percentages, as the note holds them; the CNAE the system names before an item's
// description is put there once, so a note read, written and read again keeps one.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

// The group under which a note read keeps the texts of its item of that index (from 0).
std::string GrupoItemSoftPlan(int AIndice);

class TNFSeR_SoftPlan : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_SoftPlan() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  // What both documents hold: the taker, the RPS number and date, the remarks, the values, the
  // CFPS and the items.
  void LerComum(const TZUReXmlNode* ANode);
  void LerItens(const TZUReXmlNode* ANode);
  std::string ComQuebrasSoftPlan(const std::string& ATexto) const;
};

}  // namespace tarvo::nfse
