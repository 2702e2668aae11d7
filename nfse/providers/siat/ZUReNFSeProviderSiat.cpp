#include "nfse/providers/siat/ZUReNFSeProviderSiat.h"

namespace tarvo::nfse {

TZUReNFSeProviderSiat::~TZUReNFSeProviderSiat() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSiat::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSiat>(AOwner);
}

void TZUReNFSeProviderSiat::Configuracao() {
  TZUReNFSeProviderISSDSF::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  // What the system's service has, and nothing more: a settings window offers no operation
  // that could only fail.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarLote = d.ConsultarNfse = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarLote, M::tmConsultarNFSe, M::tmCancelarNFSe};
}

}  // namespace tarvo::nfse
