/*
 * Builds the two query messages with an Id as the first attribute of the root, ahead of the
 * namespace declarations, and leaves the remaining operations to the family's provider.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSSJP.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

namespace tarvo::nfse {

TZUReNFSeProviderISSSJP::~TZUReNFSeProviderISSSJP() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSSJP::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return NovoAbrasf1<TZUReNFSeProviderISSSJP>(AOwner, ALinha);
}

void TZUReNFSeProviderISSSJP::GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = TElementoXml(P.Prefixo, "ConsultarLoteRpsEnvio")
                       .AtributosProntos(AtributoXml("Id", R.Protocolo) + P.NameSpace)
                       .Xml(GerarPrestador(P) + TElementoXml(P.Prefixo, "Protocolo").Texto(R.Protocolo));
}

// TagEnvio and Xml must be filled before this call: they name the root and supply what follows the
// issuer. The Id takes digits only, so 11.222.333/0001-44 becomes 11222333000144.
void TZUReNFSeProviderISSSJP::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  const std::string cnpj = OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(AtributoXml("Id", cnpj) + P.NameSpace)
                       .Xml(GerarPrestador(P) + P.Xml);
}

}  // namespace tarvo::nfse
