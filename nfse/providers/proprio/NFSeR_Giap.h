#pragma once

// Giap's "notaFiscal" document read into the note, the RPS sent and the NFS-e returned alike.
// Intertec reads it unchanged.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

class TNFSeR_Giap : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
  ~TNFSeR_Giap() override;

  bool LerXml() override;
  bool LerXmlNfse(const TZUReXmlNode* ANode);
  bool LerXmlRps(const TZUReXmlNode* ANode) { return LerXmlNfse(ANode); }

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  std::string ComQuebrasGiap(const std::string& Texto) const;
};

class TNFSeR_Intertec : public TNFSeR_Giap {
public:
  using TNFSeR_Giap::TNFSeR_Giap;
  ~TNFSeR_Intertec() override;
};

}  // namespace tarvo::nfse
