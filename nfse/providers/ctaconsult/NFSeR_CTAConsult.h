#pragma once

// The CTAConsult documents read back: the RPS ("nfse") as the writer writes it; the system
// returns no note to read, so an NFS-e (a text holding "NOTA") only has its link completed.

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

private:
  void LerEndereco(const TZUReXmlNode* ANo, TEndereco& AEndereco);
  void LerParte(const TZUReXmlNode* ANo, TIdentificacao& AId, std::string& ARazao, TEndereco& AEndereco,
                TContato& AContato);
};

}  // namespace tarvo::nfse
