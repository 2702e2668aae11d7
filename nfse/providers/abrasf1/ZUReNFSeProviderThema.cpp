#include "nfse/providers/abrasf1/ZUReNFSeProviderThema.h"

#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/abrasf1/ServicosSoapAbrasf1.h"

namespace tarvo::nfse {

TZUReNFSeProviderThema::~TZUReNFSeProviderThema() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderThema::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderThema>(AOwner, ALinha);
}

void TZUReNFSeProviderThema::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  ConfigMsgDados().LoteRpsSincrono.DocElemento = ConfigMsgDados().LoteRps.DocElemento;
  // Its schema has the cancellation's signature after the Pedido, in the message's root.
  ConfigMsgDados().CancelarNFSe.DocElemento = "CancelarNfseEnvio";
}

std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderThema::CriarServiceClient(TMetodo AMetodo) {
  const bool lote = AMetodo == TMetodo::tmRecepcionar || AMetodo == TMetodo::tmRecepcionarSincrono;
  if (!lote || FAOwner->NotasFiscais().Count() > ThemaMaxRpsLimitado)
    return TZUReNFSeProviderABRASFv1::CriarServiceClient(AMetodo);
  // This one client is made from the limited set; every other call keeps the row's.
  const TServicoWSNFSe* servico = ServicoWS();
  SetServicoWS(&ServicoThemaLimitado());
  try {
    auto ws = TZUReNFSeProviderABRASFv1::CriarServiceClient(AMetodo);
    SetServicoWS(servico);
    return ws;
  } catch (...) {
    SetServicoWS(servico);
    throw;
  }
}

}  // namespace tarvo::nfse
