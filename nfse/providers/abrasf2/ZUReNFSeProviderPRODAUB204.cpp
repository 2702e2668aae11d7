/*
 * Gives the declaration, the cancellation and the signatures identifiers in the system's own form.
 * They depend on each other: a signature's Id is derived from the Id of the element it signs.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderPRODAUB204.h"

#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/base/StrUtils.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

void TNFSeW_PRODAUB204::DefinirIDDeclaracao() {
  // RPS 15 of series A and type code 1 gives "ID_15A1".
  NFSe->InfID.ID = IdRps("ID_", TComposicaoIdRps::cirDigitosSerieTipo);
}

TZUReNFSeProviderPRODAUB204::~TZUReNFSeProviderPRODAUB204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderPRODAUB204::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderPRODAUB204>(AOwner, Linha);
}

void TZUReNFSeProviderPRODAUB204::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Set after the base's configuration so that the base cannot overwrite it; an empty value would
  // switch GetIdSignatureValue off.
  ConfigAssinar().IdSignatureValue = PrefixoIdAssinatura;
}

std::string TZUReNFSeProviderPRODAUB204::GerarIdCancelamento(const std::string&, const std::string&,
                                                             const std::string& NumeroNfse) {
  if (ConfigGeral().Identificador.empty()) return {};
  return " " + ConfigGeral().Identificador + "=\"ID_PEDIDO_CANCELAMENTO_" + NumeroNfse + "\"";
}

std::string TZUReNFSeProviderPRODAUB204::GetIdSignatureValue(const std::string& xml, const std::string& elemento,
                                                             const std::string& idAttr) {
  if (ConfigAssinar().IdSignatureValue.empty()) return {};
  std::string id = ExtrairURI(xml, elemento, idAttr);
  // Only the part up to the first "_" goes: "ID_15A1" gives "ID_ASSINATURA_15A1", and
  // "ID_PEDIDO_CANCELAMENTO_123" gives "ID_ASSINATURA_PEDIDO_CANCELAMENTO_123". An Id without "_"
  // is kept whole.
  if (const std::size_t traco = id.find('_'); traco != std::string::npos) id.erase(0, traco + 1);
  return " Id=\"" + ConfigAssinar().IdSignatureValue + id + "\"";
}

}  // namespace tarvo::nfse
