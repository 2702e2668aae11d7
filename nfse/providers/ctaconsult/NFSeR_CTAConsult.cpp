#include "nfse/providers/ctaconsult/NFSeR_CTAConsult.h"

#include <string>

#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

TNFSeR_CTAConsult::TNFSeR_CTAConsult(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_CTAConsult::~TNFSeR_CTAConsult() = default;

bool TNFSeR_CTAConsult::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  tpXML = Arquivo().find("NOTA") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  NFSe->tpXML = tpXML;
  if (tpXML == TtpXML::txmlNFSe)
    LerXmlNfse(raiz);
  else
    LerXmlRps(raiz);
  FDocument.reset();
  return true;
}

bool TNFSeR_CTAConsult::LerXmlNfse(const TZUReXmlNode*) {
  LerCampoLink();
  return true;
}

bool TNFSeR_CTAConsult::LerXmlRps(const TZUReXmlNode*) { return true; }

}  // namespace tarvo::nfse
