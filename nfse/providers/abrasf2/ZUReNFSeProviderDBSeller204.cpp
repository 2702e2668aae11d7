#include "nfse/providers/abrasf2/ZUReNFSeProviderDBSeller204.h"

#include <utility>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderDBSeller.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/RetornoAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoDBSeller204() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:e=\"{NameSpace}\""};
    // Where the city's table gives no namespace: the family's service namespace.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("e:") + o.Operacao;
      op.Parametros = {ParametroMensagemNFSe("xml")};
      // The answer root where the system names it, else whatever return holds.
      op.TagsRetorno = {"return", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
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
  R.ArquivoEnvio = TElementoXml(P.Prefixo, "ConsultarNfseServicoPrestadoEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(TElementoXml("ConsultarNfseEnvio").Xml(prestador + P.Xml));
}

void TZUReNFSeProviderDBSeller204::LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& R,
                                                       const std::string& ListTag, const std::string& MessageTag) {
  if (!ObterFilho(RootNode, ListTag) && LerErroWebServiceResposta(RootNode, R.Erros)) return;
  TZUReNFSeProviderAbrasf2Linha::LerMensagensRetorno(RootNode, R, ListTag, MessageTag);
}

}  // namespace tarvo::nfse
