#pragma once

// The Simple "Nota" read back, as the queries return it (the RPS layout with the service's
// "sRetorno", number and verification code filled). Every text of the layout holds "Nota", so an
// RPS is read as the note it also is.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Simple : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Simple(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Simple() override;

  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerTomador(const TZUReXmlNode* ARaiz);
  void LerItens(const TZUReXmlNode* ARaiz);
};

}  // namespace tarvo::nfse
