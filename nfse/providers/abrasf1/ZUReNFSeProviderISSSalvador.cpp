/*
 * Adjusts the family's writer and provider by setting options around the inherited steps rather
 * than by building messages of its own. Cancellation is closed twice: Configuracao marks the
 * service as not offered, and the preparation step ends with an error.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSSalvador.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlWriter.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

TNFSeW_ISSSalvador::~TNFSeW_ISSSalvador() = default;

bool TNFSeW_ISSSalvador::GerarXml() {
  // Set before the inherited generation, which writes the values under this option.
  Opcoes().SuprimirDecimais = true;
  return TNFSeW_ABRASFv1::GerarXml();
}

void TNFSeW_ISSSalvador::DefinirIDRps() { NFSe->InfID.ID = IdRps("rps", TComposicaoIdRps::cirDigitos); }

TZUReNFSeProviderISSSalvador::~TZUReNFSeProviderISSSalvador() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSSalvador::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderISSSalvador>(AOwner, ALinha);
}

void TZUReNFSeProviderISSSalvador::Configuracao() {
  // The inherited setup runs first so that the settings below have the last word.
  TZUReNFSeProviderABRASFv1::Configuracao();
  FpFormatoDataRecebimento = TZUReTipoCampo::tcDatVcto;
  ConfigGeral().ServicosDisponibilizados.CancelarNfse = false;
}

void TZUReNFSeProviderISSSalvador::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  AdicionarMensagem(R.Erros, X001);
}

}  // namespace tarvo::nfse
