/*
 * Calls the system over REST with XML messages. A table of routes becomes the service description,
 * and the provider writes the batch message, refuses the query by range and reads the access
 * token. The token comes first in the order of calls, because the other operations send it in a
 * header. An answer without a usable token ends as an error, either the system's own or a general
 * one.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderPublicSoft203.h"

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoPublicSoft203() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    using F = TFonteValorNFSe;
    // The route is the only part that differs freely from row to row; the loop below derives the
    // rest from the method. The query by range has no row, which is why
    // PrepararConsultarNFSeporFaixa refuses it.
    const struct {
      M Metodo;
      const char* Rota;
    } rotas[] = {
        {M::tmRecepcionar, "/api/enviar-lote-rps-envio"},
        {M::tmRecepcionarSincrono, "/api/enviar-lote-rps-sincrono-envio"},
        {M::tmGerar, "/api/gerar-nfse-envio"},
        {M::tmConsultarLote, "/api/consultar-lote-rps-envio"},
        {M::tmConsultarNFSePorRps, "/api/consultar-nfse-rps-envio"},
        {M::tmConsultarNFSeServicoPrestado, "/api/consultar-nfse-servico-prestado-envio"},
        {M::tmConsultarNFSeServicoTomado, "/api/consultar-nfse-servico-tomado-envio"},
        {M::tmCancelarNFSe, "/api/cancelar-nfse-envio"},
        {M::tmSubstituirNFSe, "/api/substituir-nfse-envio"},
        {M::tmGerarToken, "/api/gerar-token"},
    };
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enRest;
    s.MimeType = "application/xml";
    // The batch declares UTF-8: its bytes are that.
    s.CorpoUtf8 = true;
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &JsonComoMensagemNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,     &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios, &TextoComoMensagemNFSe};
    for (const auto& r : rotas) {
      const bool token = r.Metodo == M::tmGerarToken;
      TOperacaoWSNFSe op;
      op.Metodo = r.Metodo;
      op.Rota = {ValorTextoNFSe(r.Rota)};
      // Only the asynchronous batch asks for the XML declaration; the synchronous batch and the
      // unit message go without it.
      op.ComDeclaracaoXml = r.Metodo == M::tmRecepcionar;
      // The token operation is named by the issuer's access key, the others by the token it gave.
      op.CabecalhosHttp = {{"codigoCidade", {ValorDeNFSe(F::fvWSSenha)}},
                           {"token", {ValorDeNFSe(token ? F::fvWSChaveAcesso : F::fvToken)}},
                           {"producao", {ValorTextoNFSe("true")}, true}};
      // In this operation's answer Mensagem carries the token itself, so it is listed as secret.
      // In the other operations it is not marked.
      if (token) op.ElementosSecretos = {"Mensagem"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

TZUReNFSeProviderPublicSoft203::~TZUReNFSeProviderPublicSoft203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderPublicSoft203::New(TZUReNFSeX* AOwner,
                                                                       const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderPublicSoft203>(AOwner, Linha);
}

void TZUReNFSeProviderPublicSoft203::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  // The test mode counts as a batch and gets the same message as the two batch modes; any other
  // mode takes the unit path.
  const bool lote = R.ModoEnvio == TmodoEnvio::meLoteAssincrono || R.ModoEnvio == TmodoEnvio::meLoteSincrono ||
                    R.ModoEnvio == TmodoEnvio::meTeste;
  // The unit message keeps the namespace its RPS was signed in: without it the RPS's elements
  // would stand in no namespace and its signature could not verify.
  if (!lote) {
    TZUReNFSeProviderAbrasf2Linha::GerarMsgDadosEmitir(R, P);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& p2 = P.Prefixo2;
  std::string prestador = TElementoXml(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) + GetInscMunic(e.InscMun, p2);
  // The issuer's CpfCnpj and registration stand either inside Prestador or directly in LoteRps, as
  // the setting says. In both cases they fall between NumeroLote and QuantidadeRps.
  if (ConfigMsgDados().GerarPrestadorLoteRps) prestador = TElementoXml(p2, "Prestador").Xml(prestador);
  // The system reads its root as it writes it, with a blank before the namespace's own.
  const std::string raiz = P.Prefixo + P.TagEnvio;
  // The root is joined as text to control that blank, so its opening and closing tags must both
  // use raiz. QuantidadeRps counts the notes loaded in FAOwner while ListaRps takes P.Xml, so
  // P.Xml must hold exactly those notes for the two to agree.
  R.ArquivoEnvio = "<" + raiz + " " + P.NameSpace + ">" +
                   TElementoXml(P.Prefixo, "LoteRps")
                       .AtributosProntos(P.Versao)
                       .Xml(TElementoXml(p2, "NumeroLote").Texto(R.NumeroLote) + prestador +
                            TElementoXml(p2, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
                            TElementoXml(p2, "ListaRps").Xml(P.Xml)) +
                   "</" + raiz + ">";
}

void TZUReNFSeProviderPublicSoft203::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  // Refused while preparing, before a message is built for an operation that has no route.
  RecusarOperacao(R, TMetodo::tmConsultarNFSePorFaixa);
}

void TZUReNFSeProviderPublicSoft203::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  // Clears what an earlier call left in the response, so that a failed request cannot show an old
  // token as its result. No message is built: the issuer is identified by the HTTP headers of the
  // service description.
  R.Token.clear();
  R.DataExpiracao = 0;
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderPublicSoft203::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  LerRetorno(R, [&] {
    const std::string mensagem = Trim(ExtrairConteudoTag(R.ArquivoRetorno, "Mensagem", false, true, true));
    // Both tests are needed because the system uses Mensagem for the token and for error texts
    // alike. A text such as "erro ao gerar" fails the first and goes on to the reading of
    // messages.
    if (mensagem.find("erro") == std::string::npos && TextoDeTokenNFSe(mensagem)) {
      R.Token = mensagem;
      // Leaves only the lambda; LerRetorno still finishes its own work.
      return;
    }
    TZUReXmlDocument doc;
    // raiz points into doc, so doc must live until the messages have been read.
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    // An answer that names no error yet gives no token (a page, a text with blanks) is no token.
    if (R.Erros.Count() == 0) {
      TNFSeEventoCollectionItem* e = AdicionarMensagem(R.Erros, X213);
      // The system's own words go into Correcao so that the user sees what it answered; with an
      // empty Mensagem the item stays as AdicionarMensagem made it.
      if (!mensagem.empty()) e->Correcao = mensagem;
    }
  });
}

}  // namespace tarvo::nfse
