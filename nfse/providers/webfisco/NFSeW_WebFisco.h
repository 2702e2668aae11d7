#pragma once

// The RPS of the WebFisco family: the "EnvNfe" operation element itself, its flat parameters
// each typed xsd:string, as the system's RPC service takes them.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_WebFisco : public TNFSeWClass {
public:
  explicit TNFSeW_WebFisco(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_WebFisco() override;

  bool GerarXml() override;
};

}  // namespace tarvo::nfse
