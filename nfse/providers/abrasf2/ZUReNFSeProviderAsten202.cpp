/*
 * Describes the Asten 2.02 service and builds its request messages, adding the issuer's token to
 * the ABRASF layout. The message builders share Identificacao and Token, and the searches by range
 * and by services provided also share Busca. Each builder reads the prepared fragments, prefixes
 * and namespaces in the Params object and leaves the finished XML in ArquivoEnvio. The position of
 * the token varies: beside the issuer's identification in a batch, inside Prestador in a
 * consultation, inside IdentificacaoNfse in a cancellation.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderAsten202.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoAsten202() {
  static const TServicoWSNFSe s = [] {
    // The ABRASF service namespace with its trailing slash, as the system declares it.
    const std::string ns = std::string(TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2) + "/";
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Acao = ns,
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto},
                                      OperacoesAbrasf2(),
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    // With the service-wide list emptied, the nfse prefix is declared by each operation element in
    // the loop below, using the same slash-ended namespace as the action.
    r.NameSpaces.clear();
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      o.Elemento += " xmlns:nfse=\"" + ns + "\"";
      o.ElementoInterno = "parameters";
      // Inserted at the front because return encloses the tags already listed, such as outputXML.
      o.TagsRetorno.insert(o.TagsRetorno.begin(), "return");
    }
    return r;
  }();
  return s;
}

TZUReNFSeProviderAsten202::~TZUReNFSeProviderAsten202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAsten202::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderAsten202>(AOwner, Linha);
}

using E = TElementoXml;

// GetCpfCnpj supplies the inner document element, which is wrapped here in CpfCnpj; the municipal
// registration follows as a sibling. The result has no enclosing element, so each caller chooses
// its own: Prestador, Consulente, or none.
std::string TZUReNFSeProviderAsten202::Identificacao(const TNFSeParamsResponse& P) const {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  return E(P.Prefixo2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, P.Prefixo2)) + GetInscMunic(e.InscMun, P.Prefixo2);
}

std::string TZUReNFSeProviderAsten202::Token(const TNFSeParamsResponse& P) const {
  return E(P.Prefixo2, "Token").Texto(FAOwner->Configuracoes().Geral().Emitente().WSChaveAutoriz);
}

// Only the two batch modes get a LoteRps. In any other mode P.Xml goes directly under the root,
// and no token is added at this point.
void TZUReNFSeProviderAsten202::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const E raiz = E(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace);
  if (R.ModoEnvio != TmodoEnvio::meLoteAssincrono && R.ModoEnvio != TmodoEnvio::meLoteSincrono) {
    R.ArquivoEnvio = raiz.Xml(P.Xml);
    return;
  }
  const std::string& p2 = P.Prefixo2;
  std::string prestador = Identificacao(P);
  // The setting decides only whether CpfCnpj and the registration stand inside Prestador or
  // directly in LoteRps; the token follows them, outside Prestador, in both cases.
  if (ConfigMsgDados().GerarPrestadorLoteRps) prestador = E(p2, "Prestador").Xml(prestador);
  // QuantidadeRps is the count of all the notes loaded in the component while ListaRps is the
  // ready text in P.Xml, so the two must cover the same notes. The attribute fragments are joined
  // with no separator, so each must bring its own leading space.
  R.ArquivoEnvio =
      raiz.Xml(E(P.Prefixo, "LoteRps")
                   .AtributosProntos(P.NameSpace2 + P.IdAttr + P.Versao)
                   .Xml(E(p2, "NumeroLote").Texto(R.NumeroLote) + prestador + Token(P) +
                        E(p2, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
                        E(p2, "ListaRps").Xml(P.Xml)));
}

void TZUReNFSeProviderAsten202::GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R,
                                                              TNFSeParamsResponse& P) {
  std::string corpo = E(P.Prefixo, "Prestador").Xml(Identificacao(P) + Token(P)) +
                      E(P.Prefixo, "Protocolo").Texto(R.Protocolo);
  // The batch number is optional and, when the setting asks for it, comes after the protocol.
  if (ConfigMsgDados().UsarNumLoteConsLote) corpo += E(P.Prefixo, "NumeroLote").Texto(R.NumeroLote);
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(corpo);
}

void TZUReNFSeProviderAsten202::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                 TNFSeParamsResponse& P) {
  // The container takes the message prefix, but its three children take the types prefix,
  // Prefixo2.
  const std::string rps = E(P.Prefixo, "IdentificacaoRps")
                              .Xml(E(P.Prefixo2, "Numero").Texto(R.NumeroRps) + E(P.Prefixo2, "Serie").Texto(R.SerieRps) +
                                   E(P.Prefixo2, "Tipo").Texto(R.TipoRps));
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(rps + E(P.Prefixo, "Prestador").Xml(Identificacao(P) + Token(P)));
}

// The root comes from the caller rather than from P.TagEnvio. The ready filters in P.Xml sit
// between Prestador and Pagina, and the page is written even when it is the first.
std::string TZUReNFSeProviderAsten202::Busca(const std::string& Raiz, const TNFSeConsultaNFSeResponse& R,
                                             const TNFSeParamsResponse& P) const {
  return E(P.Prefixo, Raiz)
      .AtributosProntos(P.NameSpace)
      .Xml(E(P.Prefixo, "Prestador").Xml(Identificacao(P) + Token(P)) + P.Xml +
           E(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina)));
}

void TZUReNFSeProviderAsten202::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                   TNFSeParamsResponse& P) {
  R.ArquivoEnvio = Busca("ConsultarNfseFaixaEnvio", R, P);
}

void TZUReNFSeProviderAsten202::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                          TNFSeParamsResponse& P) {
  R.ArquivoEnvio = Busca("ConsultarNfseServicoPrestadoEnvio", R, P);
}

void TZUReNFSeProviderAsten202::GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R,
                                                                        TNFSeParamsResponse& P) {
  // The issuer as a provider among the filters carries the token; as the consulting party it
  // does not.
  std::string filtros = P.Xml;
  // The prefix is part of the searched text: with a prefix of "ns1:" the marker is
  // "</ns1:Prestador>". Inserting at its position makes the token the last child of the first
  // Prestador; filters without a Prestador stay unchanged.
  const std::string fim = "</" + P.Prefixo + "Prestador>";
  if (const std::size_t p = filtros.find(fim); p != std::string::npos) filtros.insert(p, Token(P));
  R.ArquivoEnvio = E(P.Prefixo, "ConsultarNfseServicoTomadoEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(E(P.Prefixo, "Consulente").Xml(Identificacao(P)) + filtros +
                            E(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina)));
}

// P.Serie, P.CodigoVerificacao and P.Motivo are inserted without a wrapper, so they must arrive as
// complete elements or empty. The token comes right after the issuer's identification and before
// CodigoMunicipio.
void TZUReNFSeProviderAsten202::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const std::string& p2 = P.Prefixo2;
  const std::string identificacao =
      E(p2, "IdentificacaoNfse")
          .Xml(E(p2, "Numero").Texto(i.NumeroNFSe) + P.Serie + Identificacao(P) + Token(P) +
               E(p2, "CodigoMunicipio").Texto(std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio())) +
               P.CodigoVerificacao);
  // The Id attribute goes on this element, and the code and reason of the cancellation stay
  // outside IdentificacaoNfse.
  const std::string inf = E(p2, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr)
                              .Xml(identificacao + E(p2, "CodigoCancelamento").Texto(i.CodCancelamento) + P.Motivo);
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio").AtributosProntos(P.NameSpace).Xml(E(p2, "Pedido").Xml(inf));
}

}  // namespace tarvo::nfse
