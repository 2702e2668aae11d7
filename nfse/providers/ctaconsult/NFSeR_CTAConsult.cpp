#include "nfse/providers/ctaconsult/NFSeR_CTAConsult.h"

#include <string>

#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

TNFSeR_CTAConsult::TNFSeR_CTAConsult(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_CTAConsult::~TNFSeR_CTAConsult() = default;

bool TNFSeR_CTAConsult::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("NOTA") != std::string::npos;
}

bool TNFSeR_CTAConsult::LerXmlNfse(const TZUReXmlNode*) {
  LerCampoLink();
  return true;
}

bool TNFSeR_CTAConsult::LerXmlRps(const TZUReXmlNode*) { return true; }

}  // namespace tarvo::nfse
