#pragma once

// ISSLencois's documents read into one note: the issuing "Nota" (an RPS, told by its "PASNF")
// or the NFS-e "Nota" the service returns, with its PAS, its cancellation and its retentions
// read as the amounts they are.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ISSLencois : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ISSLencois(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSLencois() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  // A text naming "PASNF" is an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerEnderecoTomador(const TZUReXmlNode* ANode);
};

}  // namespace tarvo::nfse
