#pragma once

// The RPS of the SmarAPD layout: a flat "nfd" element whose children are all in lower case,
// with the taker, the invoices ("tbfatura") and the service items ("tbservico"). Decimals are
// written with a comma. A note not yet numbered carries its RPS number, series and date; one
// already numbered carries its NFS-e number instead.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_SmarAPD : public TNFSeWClass {
public:
  explicit TNFSeW_SmarAPD(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_SmarAPD() override;

  bool GerarXml() override;

private:
  TNoXml GerarFaturas();
  TNoXml GerarServicos();
};

}  // namespace tarvo::nfse
