/*
 * Builds two service descriptions, ISSDigital 2.00 and ISSe 2.01, with one shared builder, and
 * adds the issuer's credentials to four of ISSDigital's consultations. The builder sets what both
 * services have in common: the envelope, the single message parameter and the answer steps. Each
 * service then gives its own operation names, answer roots, action base and namespace.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSDigital200.h"

#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// One operation of a service table; the builder turns each entry into a full operation
// description.
struct TOperacaoXml {
  M Metodo;
  const char* Nome;  // of the ws element, and of the action's suffix
  // The message root looked for inside return in the answer.
  const char* Raiz;
};

// The operation elements with the message escaped in xml; the answer under return and its root.
TServicoWSNFSe ServicoXml(std::initializer_list<TOperacaoXml> operacoes, const std::string& acao) {
  TServicoWSNFSe r;
  r.Envelope = TEnvelopeNFSe::enSoap11;
  r.MimeType = "text/xml";
  r.UseOuterXml = true;
  for (const TOperacaoXml& o : operacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    // An empty base leaves the action empty instead of sending the bare name. With the base
    // {SoapAction}#, GerarNfse gives {SoapAction}#GerarNfse.
    op.SoapAction = acao.empty() ? std::string() : acao + o.Nome;
    op.Elemento = std::string("ws:") + o.Nome;
    op.Parametros = {ParametroMensagemNFSe("xml")};
    op.TagsRetorno = {"return", o.Raiz};
    r.Operacoes.push_back(std::move(op));
  }
  // The message arrives escaped inside the body, so it is decoded after the extraction; only then
  // can the declaration it carries be found and dropped.
  r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,  &DecodificarRetornoNFSe,
                         &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &RemoverCaracteresDesnecessarios,
                         &TextoComoMensagemNFSe};
  return r;
}

}  // namespace

const TServicoWSNFSe& ServicoISSDigital200() {
  // Built once, on the first call, and kept for the life of the program, so callers may hold the
  // reference.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoXml(
        {{M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
         {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
         {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
         {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
         {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfsePorFaixaResposta"},
         {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
         {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestado"},
         {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
         {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
         {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"}},
        "");
    // No service namespace of its own is published: the city's, else the family's.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    // Declares the ws prefix that the builder puts on every operation element; without it the
    // envelope would not be well-formed to a namespace-aware parser.
    r.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoISSe201() {
  static const TServicoWSNFSe s = [] {
    // Some operation names differ from ISSDigital's, such as EnviarLoteRps for RecepcionarLoteRps,
    // and so do some answer roots; the two tables are not interchangeable.
    TServicoWSNFSe r = ServicoXml(
        {{M::tmRecepcionar, "EnviarLoteRps", "EnviarLoteRpsSincronoResposta"},
         {M::tmRecepcionarSincrono, "EnviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
         {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
         {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
         {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
         {M::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"},
         {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
         {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
         {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
         {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"}},
        "{SoapAction}#");
    // The operations' namespace is the city's action base of the environment; without one, the
    // family's service namespace.
    r.SoapActionPadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    // The ws prefix and the actions use the same base, so the default above serves both when the
    // city gives none.
    r.NameSpaces = {"xmlns:ws=\"{SoapAction}\""};
    return r;
  }();
  return s;
}

TZUReNFSeProviderISSDigital200::~TZUReNFSeProviderISSDigital200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSDigital200::New(TZUReNFSeX* AOwner,
                                                                        const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSDigital200>(AOwner, Linha);
}

void TZUReNFSeProviderISSDigital200::AjustarMensagemEnvio(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // Only these four consultations carry the credentials; for other methods the message stays as it
  // was built.
  if (AMetodo != M::tmConsultarLote && AMetodo != M::tmConsultarNFSePorRps && AMetodo != M::tmConsultarNFSePorFaixa &&
      AMetodo != M::tmConsultarNFSeServicoPrestado)
    return;
  const std::size_t p = R.ArquivoEnvio.find("</Prestador>");
  // A message without an unprefixed closing Prestador tag is also left as it is.
  if (p == std::string::npos) return;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // Inserting at the start of the first closing tag makes Senha and then FraseSecreta the last
  // children of Prestador. The message must already be in ArquivoEnvio when this runs, and a
  // second call on the same text would add the pair again.
  R.ArquivoEnvio.insert(p, TElementoXml("Senha").Texto(e.WSSenha) + TElementoXml("FraseSecreta").Texto(e.WSFraseSecr));
}

}  // namespace tarvo::nfse
