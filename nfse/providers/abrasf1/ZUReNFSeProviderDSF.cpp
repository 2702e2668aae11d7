/*
 * Runs the schema check on a message whose namespace is swapped for the published one, and leaves
 * the text to send unchanged.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderDSF.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

TZUReNFSeProviderDSF::~TZUReNFSeProviderDSF() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDSF::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderDSF>(AOwner, ALinha);
}

void TZUReNFSeProviderDSF::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // A full copy, so the text is put back exactly rather than by a reverse replacement.
  const std::string enviado = R.ArquivoEnvio;
  R.ArquivoEnvio = StringReplace(enviado, NameSpace, NameSpaceAbrasf1);
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
  R.ArquivoEnvio = enviado;
}

}  // namespace tarvo::nfse
