/*
 * Takes the family's row configuration and makes Rps the RPS element name.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProvider4R200.h"

namespace tarvo::nfse {

TZUReNFSeProvider4R200::~TZUReNFSeProvider4R200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProvider4R200::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProvider4R200>(AOwner, Linha);
}

void TZUReNFSeProvider4R200::Configuracao() {
  // Runs first, so nothing the base sets can replace the name below.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigMsgDados().XmlRps.InfElemento = "Rps";
}

}  // namespace tarvo::nfse
