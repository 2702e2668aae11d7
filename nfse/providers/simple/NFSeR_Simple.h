#pragma once

// The Simple "Nota": the RPS as the writer sends it, and the note as the queries return it (the
// RPS layout with the service's "sRetorno", number and verification code filled).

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
  TtpXML TipoDoDocumento(const TZUReXmlNode* ARaiz) const override;

private:
  // What the RPS and the note both say.
  void LerNota(const TZUReXmlNode* ARaiz);
  void LerTomador(const TZUReXmlNode* ARaiz);
  void LerItens(const TZUReXmlNode* ARaiz);
};

}  // namespace tarvo::nfse
