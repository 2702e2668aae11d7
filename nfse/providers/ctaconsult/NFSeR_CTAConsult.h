#pragma once

// The CTAConsult documents read back: the system returns no note to read, so an NFS-e (a text
// holding "NOTA") only has its link completed and an RPS leaves the note as it is.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_CTAConsult : public TNFSeRPorTipo {
public:
  explicit TNFSeR_CTAConsult(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_CTAConsult() override;

  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;
};

}  // namespace tarvo::nfse
