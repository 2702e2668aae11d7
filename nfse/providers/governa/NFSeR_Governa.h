#pragma once

// Governa's documents read into one note: an RPS as TNFSeW_Governa writes it ("tcRps", or a
// "tcInfRps" of its own) or an NFS-e ("Nfse"). Amounts are read as the layout writes them, with
// a decimal comma; the service value of an RPS is the sum of its items.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Governa : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Governa(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Governa() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  void Configuracao() override;
  // A text naming "tcRps" anywhere is an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
};

}  // namespace tarvo::nfse
