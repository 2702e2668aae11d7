/*
 * Describes the Futurize service on top of the family's shared table and adjusts the synchronous
 * batch on both sides: the service table changes the root expected in its answer, and the
 * provider's set-up changes the root of its request. The two changes belong together.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderFuturize202.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoFuturize202() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "Request",
                                       .Acao = "{NameSpace}/",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                                      OperacoesAbrasf2(),
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCDATA,
                                       &RemoverCaracteresDesnecessarios, &TextoComoMensagemNFSe});
    // The answer's root is the last of the operation's return tags, so only that one is replaced
    // and the tags before it stay; back() needs the list not to be empty.
    for (TOperacaoWSNFSe& o : r.Operacoes)
      if (o.Metodo == TMetodo::tmRecepcionarSincrono) o.TagsRetorno.back() = "EnviarLoteRpsResposta";
    return r;
  }();
  return s;
}

TZUReNFSeProviderFuturize202::~TZUReNFSeProviderFuturize202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderFuturize202::New(TZUReNFSeX* AOwner,
                                                                      const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderFuturize202>(AOwner, Linha);
}

void TZUReNFSeProviderFuturize202::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Set after the family's set-up, so that the set-up cannot overwrite it.
  ConfigMsgDados().LoteRpsSincrono.DocElemento = "EnviarLoteRpsEnvio";
}

}  // namespace tarvo::nfse
