/*
 * Narrows the ABRASF family to a service with two operations. The service description is the
 * family's operation list, filtered and given this system's wrapper names; the writer drops two
 * groups from the RPS; and the provider builds a query made of the RPS number and the issuer.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderMegaSoft200.h"

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoMegaSoft200() {
  static const TServicoWSNFSe s = [] {
    std::vector<TOperacaoServicoAbrasf2> operacoes;
    // Copying the entries from the shared list keeps their names and tags equal to the family's. A
    // method not let through here has no entry in the service description.
    for (const TOperacaoServicoAbrasf2& o : OperacoesAbrasf2())
      if (o.Metodo == TMetodo::tmGerar || o.Metodo == TMetodo::tmConsultarNFSePorRps) operacoes.push_back(o);
    return ServicoAbrasf2({.Prefixo = "ws",
                           .Sufixo = "Request",
                           .Acao = "{NameSpace}/",
                           .Resposta = "outputXML",
                           .Dados = TDadosMsgNFSe::dmTexto,
                           .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                          operacoes,
                          {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverCaracteresDesnecessarios, &RemoverIdentacao,
                           &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  }();
  return s;
}

// Null leaves the group out altogether, instead of writing an empty element.
TNFSeWClass::TNoXml TNFSeW_MegaSoft200::GerarContato() { return nullptr; }

TNFSeWClass::TNoXml TNFSeW_MegaSoft200::GerarStatus() { return nullptr; }

TZUReNFSeProviderMegaSoft200::~TZUReNFSeProviderMegaSoft200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderMegaSoft200::New(TZUReNFSeX* AOwner,
                                                                      const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderMegaSoft200>(AOwner, Linha);
}

void TZUReNFSeProviderMegaSoft200::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                    TNFSeParamsResponse& P) {
  // The RPS by its number alone: the system knows no series or type in this query.
  const std::string rps =
      TElementoXml(P.Prefixo, "IdentificacaoRps").Xml(TElementoXml(P.Prefixo2, "Numero").Texto(R.NumeroRps));
  // For RPS 15 the root holds IdentificacaoRps with Numero 15, followed by the Prestador block.
  // NumeroRps goes in as given, without a check here for an empty one.
  R.ArquivoEnvio =
      TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(rps + BlocoEmitente("Prestador", P));
}

}  // namespace tarvo::nfse
