#pragma once

// ISSSJP: the v03 schema set in the default namespace of each message, its types under the
// prefix tipos. The batch query and the NFS-e query carry an Id on their root (the protocol, and
// the issuer's CNPJ digits), which their signatures reference.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderISSSJP : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderISSSJP() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

protected:
  void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace tarvo::nfse
