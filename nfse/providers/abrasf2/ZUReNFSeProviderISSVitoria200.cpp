/*
 * Describes how the service is called and sets one message code apart as an alert. A table of ten
 * operations becomes the SOAP 1.1 description, each with its action, request element, parameter
 * and answer tags. When an answer is read, the provider's two checks sort its messages into alerts
 * and errors, and they must agree on the special code.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSVitoria200.h"

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoISSVitoria200() {
  // The lambda runs once, on the first call, even when several threads make it together; later
  // calls get a reference to the same object.
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    // Raiz is spelled out because it does not always follow from Nome: RecepcionarLoteRps answers
    // with EnviarLoteRpsResposta, and ConsultarNfsePorRps with ConsultarNfseRpsResposta.
    const struct {
      TMetodo Metodo;
      const char* Nome;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    // The operations live in the namespace of the messages, which is also the base of the
    // actions.
    const std::string ns = TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2;
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap11;
    s.MimeType = "text/xml";
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = ns + "/" + o.Nome;
      op.Elemento = std::string(o.Nome) + AtributoXml("xmlns", ns);
      op.Parametros = {ParametroMensagemNFSe("mensagemXML")};
      // The wrapper comes first and the ABRASF root inside it second: for GerarNfse,
      // GerarNfseResult and then GerarNfseResposta.
      op.TagsRetorno = {std::string(o.Nome) + "Result", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,     &ExtrairBodyNFSe,   &RemoverCaracteresDesnecessarios,
                           &DecodificarRetornoNFSe,      &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,
                           &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

TZUReNFSeProviderISSVitoria200::~TZUReNFSeProviderISSVitoria200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSVitoria200::New(TZUReNFSeX* AOwner,
                                                                        const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSVitoria200>(AOwner, Linha);
}

bool TZUReNFSeProviderISSVitoria200::VerificarAlerta(const std::string& Codigo, const std::string& Mensagem,
                                                     const std::string& Correcao) {
  // The code is tested first, so it decides even when Mensagem and Correcao are empty; the base's
  // rule is asked for the other codes.
  return Codigo == CodigoAlerta || TZUReNFSeProviderAbrasf2Linha::VerificarAlerta(Codigo, Mensagem, Correcao);
}

bool TZUReNFSeProviderISSVitoria200::VerificarErro(const std::string& Codigo, const std::string& Mensagem,
                                                   const std::string& Correcao) {
  // The exact counterpart of VerificarAlerta: the code is ruled out before the base is asked, so
  // one message cannot be both alert and error. A change to one of the two tests needs the same
  // change in the other.
  return Codigo != CodigoAlerta && TZUReNFSeProviderAbrasf2Linha::VerificarErro(Codigo, Mensagem, Correcao);
}

}  // namespace tarvo::nfse
