#pragma once

// Giap's "notaFiscal" document read into the note, the RPS sent and the NFS-e returned alike.
// Intertec reads it unchanged.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

class TNFSeR_Giap : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_Giap() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  // The layout has one document: whatever the text is, it is read as the note.
  bool LerXmlRps(const TZUReXmlNode* ANode) override { return LerXmlNfse(ANode); }

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
};

class TNFSeR_Intertec : public TNFSeR_Giap {
public:
  using TNFSeR_Giap::TNFSeR_Giap;
  ~TNFSeR_Intertec() override;
};

}  // namespace tarvo::nfse
