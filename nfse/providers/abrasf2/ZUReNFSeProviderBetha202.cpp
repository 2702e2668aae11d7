/*
 * Describes the Betha 2.02 service and adapts the ABRASF 2 writer to it. The service description
 * is filled field by field from a local table, with one treatment of its own that unifies the two
 * spellings of the substitution's answer root. The provider hands out a TNFSeW_Betha202 as its XML
 * writer, which sets a few occurrence switches and the declaration Id and leaves the rest to the
 * base writer.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderBetha202.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

// The substitution's answer under the schema's root name is brought to the name it is looked up
// by, so that either spelling is read.
std::string RaizSubstituicaoBetha202(const std::string& ARetorno) {
  return StringReplace(ARetorno, "SubstituirNfseResposta", "SubstutuirNfseResposta");
}

}  // namespace

const TServicoWSNFSe& ServicoBetha202() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    // Operation, action and answer root are separate columns because they do not follow from one
    // another: the query by RPS calls ConsultarNfsePorRps, with the action ConsultarNfseRpsEnvio,
    // and is answered by ConsultarNfseRpsResposta.
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Acao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "RecepcionarLoteRpsEnvio", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoEnvio",
         "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseEnvio", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio",
         "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio",
         "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio", "CancelarNfseResposta"},
        // The answer root under the name the provider's answers are looked up by (Libre's too);
        // nfse_v202.xsd names it SubstituirNfseResposta, which RaizSubstituicaoBetha202 brings
        // to this one.
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseEnvio", "SubstutuirNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    // Declares the tns prefix that each Elemento below relies on; the two must change together.
    s.NameSpaces = {AtributoXml("xmlns:tns", TZUReNFSeProviderBetha::NameSpace)};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = o.Acao;
      op.Elemento = std::string("tns:") + o.Operacao;
      op.ElementoCabecalho = "nfseCabecMsg";
      op.ElementoDados = "nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      op.TagsRetorno = {"return", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    // RaizSubstituicaoBetha202 has to stay in this list, since the substitution's row knows only
    // the Substutuir spelling.
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,       &ExtrairBodyNFSe,
                           &RemoverCaracteresDesnecessarios, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,    &RemoverIdentacao,
                           &RaizSubstituicaoBetha202,        &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

TNFSeW_Betha202::~TNFSeW_Betha202() = default;

// Both switches are set before the base call, which does the writing, and are recomputed for each
// note so that no value carries over from an earlier one.
bool TNFSeW_Betha202::GerarXml() {
  // -1 leaves the element out. Only stNormal gives it, so every other status, not just a
  // retention, gets 0.
  NrOcorrRespRetencao = NFSe->Servico.Valores.IssRetido == TnfseSituacaoTributaria::stNormal ? -1 : 0;
  // Municipality code 9999999 stands for a taker abroad and turns the country code on; any other
  // value, an empty one included, leaves it out.
  NrOcorrCodigoPaisTomador = NFSe->Tomador.Endereco.CodigoMunicipio == "9999999" ? 1 : -1;
  return TNFSeW_ABRASFv2::GerarXml();
}

// RPS number 123 gives the Id "rps123".
void TNFSeW_Betha202::DefinirIDDeclaracao() { NFSe->InfID.ID = IdRps("rps", TComposicaoIdRps::cirDigitos); }

TZUReNFSeProviderBetha202::~TZUReNFSeProviderBetha202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderBetha202::New(TZUReNFSeX* AOwner,
                                                                   const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderBetha202>(AOwner, Linha);
}

// The note argument is unused here: the writer is created from the provider and the row's
// TAjusteAbrasf2 adjustments.
std::unique_ptr<TNFSeWClass> TZUReNFSeProviderBetha202::CriarGeradorXml(TNFSe&) {
  return TNFSeW_ABRASFv2::CriarComAjustes<TNFSeW_Betha202>(this, Linha().Ajustes.De<TAjusteAbrasf2>());
}

}  // namespace tarvo::nfse
