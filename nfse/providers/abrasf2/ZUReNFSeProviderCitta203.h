#pragma once

// Citta: the ABRASF 2.03 message itself is the SOAP body, once validated in its ABRASF form: the
// ABRASF namespace declarations dropped, the root renamed after the service's operation (under
// the nfse prefix of the envelope) and, in a batch, each RPS's outer element written "rps". Its
// answers give the ISS withholding as 0 for not withheld.

#include <memory>
#include <string>

#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderCitta203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderCitta203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // "1" withheld, "0" not, "2" by substitution, empty none, letter case aside; any other text
  // clears ok and reads as withheld.
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;

  // The message as the system takes it from the message in its ABRASF form.
  static std::string MensagemDoServico(const std::string& AMensagem, TMetodo AMetodo, const std::string& ANameSpace);

protected:
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
