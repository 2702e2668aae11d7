/*
 * Describes the Adm 2.01 service and puts the issuer's credentials into the messages built for it.
 * The service description starts from the common ABRASF builder and is then adjusted, operation by
 * operation, in its namespace declaration and answer tags. The credentials go in by text search on
 * the finished message, which must therefore already carry the marker elements when
 * AjustarMensagemEnvio runs.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderAdm201.h"

#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoAdm201() {
  // The lambda runs once, on the first call; the reference returned stays valid for the rest of
  // the program.
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    const TOperacaoServicoAbrasf2 operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfsePorRpsResposta", {}, "ConsultarNfsePorRps"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    // The request namespace is the city's for the environment; without one, the family's.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "Request",
                                       .Acao = std::nullopt,
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                                      operacoes, {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &TextoComoMensagemNFSe});
    // The prefix is declared on each request element below instead of through the service-wide
    // list.
    r.NameSpaces.clear();
    // Operations are paired with the rows by index, so r.Operacoes must keep the order and number
    // of operacoes.
    for (std::size_t i = 0; i < r.Operacoes.size(); ++i) {
      TOperacaoWSNFSe& o = r.Operacoes[i];
      o.Elemento += " xmlns:nfse=\"{NameSpace}\"";
      // The result element is named after the action, the request after the message.
      const std::string acao(operacoes[i].Acao.empty() ? operacoes[i].Nome : operacoes[i].Acao);
      // Keeps only the last tag set by ServicoAbrasf2 and puts the Result element before it. The
      // query by RPS shows why the action matters: its request is named after ConsultarNfseRps,
      // but its result is ConsultarNfsePorRpsResult.
      o.TagsRetorno = {acao + "Result", o.TagsRetorno.back()};
    }
    return r;
  }();
  return s;
}

TZUReNFSeProviderAdm201::~TZUReNFSeProviderAdm201() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAdm201::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderAdm201>(AOwner, Linha);
}

namespace {

// The text with the insertion before the first occurrence of the marker; unchanged without it.
std::string InserirAntes(const std::string& texto, const std::string& marca, const std::string& insercao) {
  const std::size_t p = texto.find(marca);
  return p == std::string::npos ? texto : texto.substr(0, p) + insercao + texto.substr(p);
}

}  // namespace

void TZUReNFSeProviderAdm201::AjustarMensagemEnvio(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string credenciais = TElementoXml("Key").Texto(e.WSChaveAcesso) +
                                  TElementoXml("Auth").Texto(e.WSChaveAutoriz) +
                                  TElementoXml("RequestId").Texto(e.WSUser);
  using M = TMetodo;
  // The markers are bare element names, so they match only tags written without a namespace prefix
  // or attributes.
  switch (AMetodo) {
    case M::tmRecepcionar:
    case M::tmRecepcionarSincrono:
      // The inner call places the credentials and the outer one the flag, giving Key, Auth,
      // RequestId, QuantidadeRps, Resposta, ListaRps.
      R.ArquivoEnvio = InserirAntes(InserirAntes(R.ArquivoEnvio, "<QuantidadeRps>", credenciais), "<ListaRps>",
                                    TElementoXml("Resposta").Texto("1"));
      break;
    case M::tmConsultarLote:
    case M::tmConsultarNFSePorRps:
    case M::tmConsultarNFSePorFaixa:
    case M::tmConsultarNFSeServicoPrestado:
    case M::tmConsultarNFSeServicoTomado:
      // Searching for the closing tag makes the credentials the last children of the first
      // Prestador.
      R.ArquivoEnvio = InserirAntes(R.ArquivoEnvio, "</Prestador>", credenciais);
      break;
    case M::tmCancelarNFSe:
      R.ArquivoEnvio = InserirAntes(R.ArquivoEnvio, "<CodigoMunicipio>", credenciais);
      break;
    // Other methods leave ArquivoEnvio as it was built.
    default: break;
  }
}

}  // namespace tarvo::nfse
