#pragma once

// SigISSWeb's "notafiscal" read back: an NFS-e (it carries "numero_nf", the provider's data, the
// verification code and the cancelled flag) or the RPS the program wrote. Amounts have a comma
// as decimal mark; "|" in the texts stands for a line break.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_SigISSWeb : public TNFSeRPorTipo {
public:
  explicit TNFSeR_SigISSWeb(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_SigISSWeb() override;

protected:
  void Configuracao() override;
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  // What both documents hold alike: the provider's number, the taker, the note's numbers and
  // date, the service, the withholding and the taxes.
  void LerComum(const TZUReXmlNode* ANode);
};

}  // namespace tarvo::nfse
