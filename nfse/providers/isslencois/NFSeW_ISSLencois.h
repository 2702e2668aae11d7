#pragma once

// ISSLencois's note for issuing: "Nota" in the namespace "NotaFiscal-Geracao.xsd", naming the
// NFS-e by its PAS number and date, with the taker, the description, the values and retentions,
// and the collection elsewhere when the note states a city of incidence.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSLencois : public TNFSeWClass {
public:
  explicit TNFSeW_ISSLencois(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSLencois() override;

  bool GerarXml() override;

private:
  TNoXml GerarTomador();
};

}  // namespace tarvo::nfse
