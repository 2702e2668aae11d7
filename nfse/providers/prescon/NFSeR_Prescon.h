#pragma once

// Prescon's NFS-e as the service returns it to the query by RPS: an XML document whose root holds
// the header ("NfeCabecario", or "NfeCabecalho"), the provider's, the taker's and the service's
// data and the totals. A document without the header reads as a note with nothing in it. The
// invoice its writer writes (a JSON array of one object) is read as the RPS.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Prescon : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Prescon(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Prescon() override;

  bool LerXml() override;
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  // The layout has one document: whatever the text is, it is read as the note.
  bool LerXmlRps(const TZUReXmlNode* ANode) override { return LerXmlNfse(ANode); }

protected:
  // Every document of this provider is an NFS-e.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerRpsJson(const std::string& ATexto);
};

}  // namespace tarvo::nfse
