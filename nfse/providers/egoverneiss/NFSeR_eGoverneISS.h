#pragma once

// eGoverneISS's documents read into one note: a note as TNFSeW_eGoverneISS writes it (read by
// the elements' local names), or an NFS-e, of which the service returns only the number, the
// authenticator and the link, so that only the link is completed.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_eGoverneISS : public TNFSeRPorTipo {
public:
  explicit TNFSeR_eGoverneISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_eGoverneISS() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  // A text naming "eis:NotaFiscal" is a note; any other an NFS-e.
  bool VerificarXmlNFSe(const std::string& AXml) const override;
};

}  // namespace tarvo::nfse
