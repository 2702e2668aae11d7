#pragma once

// The documents of the WebFisco family read into one note: an "EnvNfe" as TNFSeW_WebFisco
// writes it, or the "item" of a query's answer with its nfe* and destinatario* fields.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_WebFisco : public TNFSeRPorTipo {
public:
  explicit TNFSeR_WebFisco(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_WebFisco() override;

protected:
  // The system's own RPS is an "EnvNfe"; whatever else it sends is an NFS-e.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
};

}  // namespace tarvo::nfse
