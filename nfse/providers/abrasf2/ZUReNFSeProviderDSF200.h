#pragma once

// DSF on the ABRASF 2.00 and 2.03 layouts: the family's messages as markup inside each
// operation element. The 2.00 system takes the message root without the ABRASF namespace
// declaration the family writes on it; the root loses it before anything is signed, so every
// signature holds over the text that leaves (the RPS, written without a namespace, is signed
// as it stands in the batch), and the check against the schema reads the message as sent, with
// that declaration lent back, since the schema knows the messages only in their namespace. The
// 2.03 system takes messages in no namespace at all (its row writes none), and so is checked as
// it is sent.

#include <memory>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderDSF200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderDSF200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void AssinarEmitir(TNFSeEmiteResponse& Response) override;
  void AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void AssinarConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void AssinarCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void AssinarSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

private:
  // The declaration " xmlns=\"<namespace>\"" of the messages' namespace; empty without one.
  std::string DeclaracaoNameSpace() const;
  // The message without its first declaration of the messages' namespace; later ones stay.
  void RetirarNameSpaceDaRaiz(TNFSeWebserviceResponse& Response) const;
};

// DSF 2.03: the 2.00 class with its own row (no namespace, almost every message signed).
class TZUReNFSeProviderDSF203 : public TZUReNFSeProviderDSF200 {
public:
  using TZUReNFSeProviderDSF200::TZUReNFSeProviderDSF200;
  ~TZUReNFSeProviderDSF203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);
};

}  // namespace tarvo::nfse
