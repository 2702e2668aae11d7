/*
 * Describes ISSNet's SOAP service, renames some elements of the family's RPS and builds the
 * cancellation request in ISSNet's own namespaces. ServicoISSNet supplies the operations and the
 * treatment of answers; the writer's overrides replace single nodes of the note. Configuracao
 * prepares the namespace declarations that GerarMsgDadosCancelarNFSe later places on the root of
 * the request, so it has to run first.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSNet.h"

#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using T = TZUReTipoCampo;

std::string NameSpaceISSNet(const char* arquivo) { return std::string(TZUReNFSeProviderISSNet::NameSpaceBase) + arquivo; }

}  // namespace

// Built on the first call and shared afterwards. The spelling of each operation matters, since
// ConsultaSituacaoLoteRPS and ConsultarNFSePorRPS differ from the usual pattern and the name goes
// into the action, the element and the result tag.
const TServicoWSNFSe& ServicoISSNet() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultaSituacaoLoteRPS", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNFSePorRPS", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    // The service namespace where the city's table gives none: the family's.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
    // Decoded once: an "&" the answer still holds is the escape of a text. The prefixes of the
    // returned notes stay, so each keeps the namespaces it was signed in.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1,  &ExtrairBodyNFSe,  &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,   &RemoverIdentacao, &TextoComoMensagemNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/") + o.Operacao;
      op.Elemento = std::string(o.Operacao) + " xmlns=\"{NameSpace}\"";
      op.Parametros = {{"xml", ValorDeNFSe(TFonteValorNFSe::fvMensagemDeclarada), TDadosMsgNFSe::dmTexto, {}}};
      // For ConsultarNfse the answer's tags are ConsultarNfseResult, the wrapper named after the
      // operation, and ConsultarNfseResposta, the message's root.
      op.TagsRetorno = {std::string(o.Operacao) + "Result", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_ISSNet::~TNFSeW_ISSNet() = default;

// The municipal registration is optional here, with a minimum occurrence of 0.
TNFSeWClass::TNoXml TNFSeW_ISSNet::GerarPrestador() {
  const TIdentificacao& id = NFSe->Prestador.IdentificacaoPrestador;
  TNoXml no = CreateElement("Prestador");
  no->AppendChild(GerarCPFCNPJ(id.CpfCnpj, "Prestador"));
  no->AppendChild(AddNode(T::tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
  return no;
}

// Writes the service's municipality under ISSNet's element name, as digits only and always asked
// for.
TNFSeWClass::TNoXml TNFSeW_ISSNet::GerarCodigoMunicipioServico() {
  return AddNode(T::tcStr, "#33", "MunicipioPrestacaoServico", 1, 7, 1, OnlyNumbers(NFSe->Servico.CodigoMunicipio),
                 "Código IBGE do município");
}

std::array<TNFSeWClass::TNoXml, 3> TNFSeW_ISSNet::GerarCodigoMunicipioTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  // Only the first two places are filled, with Cidade and Estado; the third stays empty because
  // this layout has two elements here.
  std::array<TNoXml, 3> nos;
  nos[0] = AddNode(T::tcStr, "#43", "Cidade", 7, 7, 0, OnlyNumbers(e.CodigoMunicipio), "Código IBGE do município");
  nos[1] = AddNode(T::tcStr, "#44", "Estado", 2, 2, 0, e.UF, "Sigla da UF");
  return nos;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderISSNet::~TZUReNFSeProviderISSNet() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSNet::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderISSNet>(AOwner, ALinha);
}

void TZUReNFSeProviderISSNet::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  // Binds the prefixes ts, tc and p1. The cancellation writes tc: and p1: as literals, so renaming
  // a prefix here means renaming it there too. The family's Configuracao runs first, as p1 takes
  // its address from the message settings.
  FpNameSpaceCanc = AtributoXml("xmlns:ts", NameSpaceISSNet("tipos_simples.xsd")) +
                    AtributoXml("xmlns:tc", NameSpaceISSNet("tipos_complexos.xsd")) +
                    AtributoXml("xmlns:p1", ConfigMsgDados().CancelarNFSe.xmlns);
}

// Builds the request from the inside out: the note's identification, then InfPedidoCancelamento
// with the code and the reason, then Pedido and the root. Texto receives plain values and Xml
// finished markup, so P.IdAttr and P.Motivo must arrive ready to insert.
void TZUReNFSeProviderISSNet::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  const std::string tc = "tc:";
  P.NameSpace = FpNameSpaceCanc;
  const std::string identificacao =
      E(tc, "IdentificacaoNfse")
          .Xml(E(tc, "Numero").Texto(R.InfCancelamento.NumeroNFSe) + E(tc, "Cnpj").Texto(OnlyNumbers(e.CNPJ)) +
               GetInscMunic(e.InscMun, tc) + E(tc, "CodigoMunicipio").Texto(ConfigGeral().CodIBGE));
  const std::string inf = E(tc, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr)
                              .Xml(identificacao + E(tc, "CodigoCancelamento").Texto(R.InfCancelamento.CodCancelamento) +
                                   P.Motivo);
  // Pedido lies in no namespace, as the message's schema leaves its local elements.
  R.ArquivoEnvio = E("p1:", "CancelarNfseEnvio").AtributosProntos(P.NameSpace).Xml(E("Pedido").Xml(inf));
}

}  // namespace tarvo::nfse
