#pragma once

// FISSLex: the layout's messages through a service whose every operation is an Execute method
// with one lower-case argument element. The batch and the cancellation go escaped, each whole;
// the four queries go as markup without their root (the argument element stands for it). The
// answers of the three queries of notes wrap their notes in an element of the operation's own
// (Consultarloterpsresposta, Consultarnfserpsresposta, Consultarnfseresposta) beside the
// messages and the batch's situation at the root.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderFISSLex : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderFISSLex() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  void Configuracao() override;

protected:
  // The family's check, then a query's message cut down to what its root holds. A message whose
  // root is not the one the family writes is refused (X800): it is never sent empty.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The operation's wrapper under the root, else the root.
  const TZUReXmlNode* NoDasNotas(const TZUReXmlNode* ARaiz, TMetodo AMetodo) const override;
};

}  // namespace tarvo::nfse
