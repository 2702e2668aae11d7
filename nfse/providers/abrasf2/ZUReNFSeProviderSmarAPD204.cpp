/*
 * Picks, from one city parameter, both the service description and the signing of each RPS.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSmarAPD204.h"

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

TZUReNFSeProviderSmarAPD204::~TZUReNFSeProviderSmarAPD204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSmarAPD204::New(TZUReNFSeX* AOwner,
                                                                   const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSmarAPD204>(AOwner, Linha);
}

int TZUReNFSeProviderSmarAPD204::SubVersao() const {
  return StrToIntDef(Trim(ConfigGeral().Params().ValorParametro("SubVersao")), 0);
}

void TZUReNFSeProviderSmarAPD204::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Read once so signing and call form agree: 0 signs and uses Requisicao, 1 does not sign and
  // uses CDATA, 2 does not sign but uses Requisicao.
  const int sub = SubVersao();
  ConfigAssinar().Rps = sub == 0;
  ConfigAssinar().IncluirURI = sub == 0;
  SetServicoWS(sub == 1 ? &ServicoSmarAPD204CDATA() : &ServicoSmarAPD204Requisicao());
}

}  // namespace tarvo::nfse
