/*
 * Describes the SafeWeb service by turning a local table of operations into the framework's
 * operation records, on top of the family's SOAP 1.1 description. The description is built once,
 * on first use, and shared afterwards. The note writer takes the Id off the declaration, and the
 * provider adds only its factory.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSafeWeb200.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSafeWeb200() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    // One row for each operation offered. The names are spelled out because they don't follow from
    // one another: the query by RPS is ConsultarNfsePorRps, but its request is
    // consultarNfseRpsEnvio and its answer's root ConsultarNfseRpsResposta.
    const struct {
      TMetodo Metodo;
      const char* Operacao;
      const char* Pedido;
      const char* Resultado;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "enviarLoteRpsEnvio", "RecepcionarLoteRpsResult",
         "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "consultarLoteRpsEnvio", "ConsultarLoteRpsResult",
         "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "consultarNfseFaixaEnvio", "ConsultarNfseFaixaResult",
         "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "consultarNfseRpsEnvio", "ConsultarNfsePorRpsResult",
         "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "cancelarNfseEnvio", "CancelarNfseResult", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "substituirNfseEnvio", "SubstituirNfseResult",
         "SubstituirNfseResposta"},
    };
    // No service namespace of its own is published: the city's, else the family's; the action
    // is the namespace, a "/" and the operation.
    TServicoWSNFSe r = ServicoSoap11Abrasf2("", TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2);
    r.SoapActionPadrao = "{NameSpace}";
    // Supplies the "/" that the operations' actions leave out: a namespace of urn:x gives
    // "urn:x/CancelarNfse".
    r.SoapActionComBarraFinal = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Operacao;
      // The namespace is declared as the default one, so the unprefixed header and data elements
      // inside fall under it too.
      op.Elemento = std::string(o.Operacao) + " xmlns=\"{NameSpace}\"";
      op.ElementoCabecalho = "cabecalho";
      op.ElementoDados = o.Pedido;
      op.Dados = TDadosMsgNFSe::dmTexto;
      // The path to the answer, outermost first: the Result element, then the root of the document
      // it holds.
      op.TagsRetorno = {o.Resultado, o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    // The order matters: the inner document's XML declaration can be taken out only once the
    // decoding has turned the escaped text back into markup.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

TNFSeW_SafeWeb200::~TNFSeW_SafeWeb200() = default;

// Replaces the family's rule without calling it, so an Id already in the note is dropped as well.
void TNFSeW_SafeWeb200::DefinirIDDeclaracao() { NFSe->InfID.ID.clear(); }

TZUReNFSeProviderSafeWeb200::~TZUReNFSeProviderSafeWeb200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSafeWeb200::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSafeWeb200>(AOwner, Linha);
}

}  // namespace tarvo::nfse
