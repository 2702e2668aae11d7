#pragma once

// The CTAConsult documents read back: the system returns no note to read, so an NFS-e (a text
// holding "NOTA") only has its link completed and an RPS leaves the note as it is.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_CTAConsult : public TNFSeRClass {
public:
  explicit TNFSeR_CTAConsult(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_CTAConsult() override;

  bool LerXml() override;
  bool LerXmlNfse(const TZUReXmlNode* ARaiz);
  bool LerXmlRps(const TZUReXmlNode* ARaiz);
};

}  // namespace tarvo::nfse
