#pragma once

// Libre: the family's 2.04 messages without Ids or the batch's version, whose answers may give an
// error as a CodigoErro/MensagemErro pair beside an empty message list, and whose NFS-e name the
// provider's identification in a Prestador beside the PrestadorServico of its name and address.

#include <memory>

#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TNFSeR_Libre204 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

protected:
  void LerPrestadorServico(const TZUReXmlNode* ANode) override;
};

class TZUReNFSeProviderLibre204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderLibre204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // An answer whose message list is empty and that holds a CodigoErro is read as the one ABRASF
  // message of that code and its MensagemErro.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace tarvo::nfse
