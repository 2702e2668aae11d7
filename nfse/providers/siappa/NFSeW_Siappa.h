#pragma once

// The Siappa RPS: one "Sdt_ws_001_in_gera_nfse_token" element of the service's send procedure,
// opening with the issuer's sequential registration, password and service token and closing
// with the execution option ("T" in homologation, "D" in production). Line breaks of the
// description as ";".

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Siappa : public TNFSeWClass {
public:
  explicit TNFSeW_Siappa(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Siappa() override;

  bool GerarXml() override;

private:
  void Texto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia, const std::string& AValor);
  void Decimal(TZUReXmlNode& APai, const char* ATag, int AMax, int AOcorrencia, double AValor);
};

}  // namespace tarvo::nfse
