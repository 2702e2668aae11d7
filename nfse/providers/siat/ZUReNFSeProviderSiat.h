#pragma once

// Siat: the DSF layout with an asynchronous lot and four operations (the lot, its query, the
// NFS-e query and the cancellation), the request escaped as the text of mensagemXml.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"

namespace tarvo::nfse {

class TZUReNFSeProviderSiat : public TZUReNFSeProviderISSDSF {
public:
  using TZUReNFSeProviderISSDSF::TZUReNFSeProviderISSDSF;
  ~TZUReNFSeProviderSiat() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;
};

}  // namespace tarvo::nfse
