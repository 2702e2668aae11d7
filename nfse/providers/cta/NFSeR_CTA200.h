#pragma once

// CTA's documents read back: an NFS-e (a text that names "NOTA") or an RPS. The reader tells
// the kind of document, keeps the numbers of a note the system returned (its NFS-e and RPS
// numbers, verification code and link) and, for an NFS-e, fills the link; an RPS of the layout
// (the writer's "Rps") is read whole.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_CTA200 : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_CTA200() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;
  // Both read the numbers; an NFS-e also has its link completed.
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

private:
  void LerNumeros(const TZUReXmlNode* ARaiz);
  void LerRps(const TZUReXmlNode* ARaiz);
};

}  // namespace tarvo::nfse
