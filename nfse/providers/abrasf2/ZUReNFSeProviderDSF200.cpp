/*
 * Sends the family's messages without the namespace declaration on their root, yet still checks
 * them against a schema that needs it. Each signing override strips the declaration and then hands
 * over to the family's signing, so the stripping must stay the first step. ValidarSchema works on
 * a temporary copy and puts the sent text back afterwards.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderDSF200.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

TZUReNFSeProviderDSF200::~TZUReNFSeProviderDSF200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDSF200::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderDSF200>(AOwner, Linha);
}

std::string TZUReNFSeProviderDSF200::DeclaracaoNameSpace() const {
  // The batch's namespace stands for that of all the messages here.
  const std::string& ns = ConfigMsgDados().LoteRps.xmlns;
  return ns.empty() ? std::string() : AtributoXml("xmlns", ns);
}

void TZUReNFSeProviderDSF200::RetirarNameSpaceDaRaiz(TNFSeWebserviceResponse& R) const {
  const std::string declaracao = DeclaracaoNameSpace();
  if (!declaracao.empty()) R.ArquivoEnvio = StringReplace(R.ArquivoEnvio, declaracao, "", false);
}

void TZUReNFSeProviderDSF200::AssinarEmitir(TNFSeEmiteResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarEmitir(R);
}

void TZUReNFSeProviderDSF200::AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarConsultarLoteRps(R);
}

void TZUReNFSeProviderDSF200::AssinarConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarConsultarNFSeporRps(R);
}

void TZUReNFSeProviderDSF200::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarConsultarNFSe(R);
}

void TZUReNFSeProviderDSF200::AssinarCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarCancelarNFSe(R);
}

void TZUReNFSeProviderDSF200::AssinarSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  RetirarNameSpaceDaRaiz(R);
  TZUReNFSeProviderAbrasf2Linha::AssinarSubstituirNFSe(R);
}

void TZUReNFSeProviderDSF200::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  const std::string declaracao = DeclaracaoNameSpace();
  const std::string enviado = R.ArquivoEnvio;
  // Searching from the end of an XML prolog makes the first "<" that of the root.
  const std::size_t inicio = enviado.find('<', enviado.starts_with("<?") ? enviado.find("?>") : 0);
  // The root's name ends at a space, a slash or ">". In "<Raiz><x/></Raiz>" inicio is 0 and fim is
  // 5, which gives "<Raiz xmlns=...><x/></Raiz>"; the declaration brings its own leading space.
  const std::size_t fim = inicio == std::string::npos ? inicio : enviado.find_first_of(" />", inicio + 1);
  if (!declaracao.empty() && fim != std::string::npos) {
    std::string conferido = enviado;
    conferido.insert(fim, declaracao);
    R.ArquivoEnvio = conferido;
  }
  TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo);
  // Restores the signed text, so nothing the check wrote into ArquivoEnvio is kept.
  R.ArquivoEnvio = enviado;
}

TZUReNFSeProviderDSF203::~TZUReNFSeProviderDSF203() = default;

// With no namespace in its row the declaration is empty, so the inherited stripping and lending
// change nothing.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDSF203::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderDSF203>(AOwner, Linha);
}

}  // namespace tarvo::nfse
