/*
 * Adapts the ABRASF 2.04 family to DBSeller: a service description built once and shared, a
 * differently nested query of services rendered, and an extra form of error answer. The
 * description comes from the builder common to the DBSeller layouts and is then adjusted, while
 * the two overrides change what is written and what is read around it.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderDBSeller204.h"

#include <utility>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/ZUReNFSeProviderDBSeller.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoDBSeller204() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s = ServicoDBSellerDe(OperacoesAbrasf2(), TDadosMsgNFSe::dmTexto);
    s.NameSpaces = {"xmlns:e=\"{NameSpace}\""};
    // Where the city's table gives no namespace: the family's service namespace.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    // The body is taken out before its escaped content is decoded, and the XML declaration is
    // dropped after that, since it is not markup while still escaped.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

TZUReNFSeProviderDBSeller204::~TZUReNFSeProviderDBSeller204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDBSeller204::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderDBSeller204>(AOwner, Linha);
}

void TZUReNFSeProviderDBSeller204::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                            TNFSeParamsResponse& P) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string prestador =
      TElementoXml(P.Prefixo, "Prestador")
          .Xml(TElementoXml(P.Prefixo2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, P.Prefixo2)) + GetInscMunic(e.InscMun, P.Prefixo2));
  // The outer element takes the prefix and the namespace, while the inner ConsultarNfseEnvio is
  // written without a prefix and holds the issuer followed by the filters already built in P.Xml.
  R.ArquivoEnvio = TElementoXml(P.Prefixo, "ConsultarNfseServicoPrestadoEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(TElementoXml("ConsultarNfseEnvio").Xml(prestador + P.Xml));
}

void TZUReNFSeProviderDBSeller204::LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& R,
                                                       const std::string& ListTag, const std::string& MessageTag) {
  // The system's own error element is tried when the root has no message list. If it is read, its
  // error is already in R.Erros and the family's reader is skipped; otherwise that reader runs as
  // usual.
  if (!ObterFilho(RootNode, ListTag) && LerErroWebServiceResposta(RootNode, R.Erros)) return;
  TZUReNFSeProviderAbrasf2Linha::LerMensagensRetorno(RootNode, R, ListTag, MessageTag);
}

}  // namespace tarvo::nfse
