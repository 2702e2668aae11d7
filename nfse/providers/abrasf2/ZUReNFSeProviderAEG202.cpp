/*
 * Describes the service operation by operation, without the shared ABRASF helper, and adapts both
 * directions of the exchange. On the way out, the message already in ArquivoEnvio is unwrapped and
 * put under a new root with the issuer's keys and the version data. On the way back, outcomes are
 * turned into entries of the error list. Two tables keyed by method drive this, one for the
 * message roots and one for the operation names, and they cover the same ten methods.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderAEG202.h"

#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// The element whose content is taken and the root the system names for it, which is also the
// method of MetodoInfo.
struct TRaizAEG {
  M Metodo;
  const char* Origem;
  const char* Raiz;
};
// Origem and Raiz differ in one row: the range query is taken out of ConsultarNfseFaixaEnvio and
// sent as ConsultarNfsePorFaixaEnvio. A method needs a row here for its message to be rebuilt.
constexpr TRaizAEG kRaizesAEG[] = {
    {M::tmRecepcionar, "EnviarLoteRpsEnvio", "EnviarLoteRpsEnvio"},
    {M::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoEnvio"},
    {M::tmGerar, "GerarNfseEnvio", "GerarNfseEnvio"},
    {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsEnvio"},
    {M::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "ConsultarNfseRpsEnvio"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", "ConsultarNfsePorFaixaEnvio"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestadoEnvio"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoTomadoEnvio"},
    {M::tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseEnvio"},
    {M::tmSubstituirNFSe, "SubstituirNfseEnvio", "SubstituirNfseEnvio"},
};

struct TOperacaoAEG {
  M Metodo;
  const char* Nome;
};
// Names used for both the action and the operation element. A method added here also needs its row
// in kRaizesAEG, or its message goes out without MetodoInfo.
constexpr TOperacaoAEG kOperacoesAEG[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
    {M::tmGerar, "GerarNfse"},
    {M::tmConsultarLote, "ConsultarLoteRps"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado"},
    {M::tmCancelarNFSe, "CancelarNfse"},
    {M::tmSubstituirNFSe, "SubstituirNfse"},
};

}  // namespace

const TServicoWSNFSe& ServicoAEG202() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.UseOuterXml = true;
    // No service namespace of its own is published: the city's, else the family's.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    for (const TOperacaoAEG& o : kOperacoesAEG) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      // For GerarNfse this gives "{NameSpace}#GerarNfse", and the element below is urn:GerarNfse
      // with the urn prefix declared on itself.
      op.SoapAction = std::string("{NameSpace}#") + o.Nome;
      op.Elemento = std::string("urn:") + o.Nome + " xmlns:urn=\"{NameSpace}\"";
      op.ElementoDados = "nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      op.TagsRetorno = {"return", "DocumentElement"};
      r.Operacoes.push_back(std::move(op));
    }
    // Unlike the ABase and ADPM services, this list has no DecodificarRetornoNFSe step.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderAEG202::~TZUReNFSeProviderAEG202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAEG202::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderAEG202>(AOwner, Linha);
}

void TZUReNFSeProviderAEG202::AjustarMensagemEnvio(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  const TRaizAEG* raiz = nullptr;
  for (const TRaizAEG& r : kRaizesAEG)
    if (r.Metodo == AMetodo) raiz = &r;
  // A method without a row keeps its message as it was.
  if (!raiz) return;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  // Texto takes the plain values, while Xml takes elements already built.
  const std::string seguranca =
      E("Seguranca").Xml(E("ChaveAcesso").Texto(e.WSChaveAcesso) + E("ChaveAutorizacao").Texto(e.WSChaveAutoriz));
  const std::string versao =
      E("Versao").Xml(E("VersaoNumero").Texto(ConfigWebServices().VersaoDados) + E("VersaoMetodo").Texto(raiz->Raiz));
  // The content without the start tag's own attributes: the new root declares the namespace.
  const std::string conteudo = ExtrairConteudoTag(R.ArquivoEnvio, raiz->Origem, false, true, true);
  // The old message is replaced only now, after its content was copied out. VersaoMetodo and the
  // root both come from Raiz, so they can't disagree.
  R.ArquivoEnvio = E(raiz->Raiz)
                       .Atributo("xmlns", NameSpaceAbrasf2)
                       .Xml(conteudo + E("MetodoInfo").Xml(seguranca + versao));
}

void TZUReNFSeProviderAEG202::LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& R,
                                                  const std::string& ListTag, const std::string& MessageTag) {
  // Without a root nothing is added to the errors.
  if (!RootNode) return;
  // A root with the local name "a" goes to the base reader with the same tags, and no Resultado is
  // looked for.
  if (RootNode->LocalName() == "a") {
    TZUReNFSeProviderAbrasf2Linha::LerMensagensRetorno(RootNode, R, ListTag, MessageTag);
    return;
  }
  // ListTag and MessageTag play no part in this branch. ResultadoCodigo is copied without being
  // tested, so no value of it keeps an entry out of the errors.
  for (const TZUReXmlNode* n : RootNode->Childrens().FindAllAnyNs("Resultado")) {
    TNFSeEventoCollectionItem* i = R.Erros.New();
    i->Codigo = ObterTextoFilho(n, "ResultadoCodigo");
    i->Descricao = ObterTextoFilho(n, "ResultadoErro");
  }
}

}  // namespace tarvo::nfse
