/*
 * Adapts the ABRASF version 2 family to a service whose operations are split between two
 * contracts. A table of operations becomes the service description; the writer sets its options
 * and occurrence counts and then lets the family write the RPS; the provider builds the header
 * from the configured versions and wraps the schema check so that it sees a namespace.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderPronim202.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/ZUReNFSeProviderPronim.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoPronim202() {
  using M = TMetodo;
  // INFSEConsultas takes the queries, and INFSEGeracao the operations that create, cancel or
  // replace. The result element is spelled out because it does not always follow the operation's
  // name: GerarNfse answers in GerarNfseResponseResult, and ConsultarNfsePorFaixa in
  // ConsultarNfseResult.
  static const TOperacaoPronim operacoes[] = {
      {M::tmRecepcionar, "RecepcionarLoteRps", "INFSEGeracao", "RecepcionarLoteRpsResult", "EnviarLoteRpsResposta"},
      {M::tmRecepcionarSincrono, "EnviarLoteRpsSincrono", "INFSEGeracao", "EnviarLoteRpsSincronoResult",
       "EnviarLoteRpsSincronoResposta"},
      {M::tmGerar, "GerarNfse", "INFSEGeracao", "GerarNfseResponseResult", "GerarNfseResposta"},
      {M::tmConsultarLote, "ConsultarLoteRps", "INFSEConsultas", "ConsultarLoteRpsResult", "ConsultarLoteRpsResposta"},
      {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "INFSEConsultas", "ConsultarNfseResult",
       "ConsultarNfseFaixaResposta"},
      {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "INFSEConsultas", "ConsultarNfsePorRpsResult",
       "ConsultarNfseRpsResposta"},
      {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "INFSEConsultas",
       "ConsultarNfseServicoPrestadoResult", "ConsultarNfseServicoPrestadoResposta"},
      {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "INFSEConsultas",
       "ConsultarNfseServicoTomadoResult", "ConsultarNfseServicoTomadoResposta"},
      {M::tmCancelarNFSe, "CancelarNfse", "INFSEGeracao", "CancelarNfseResult", "CancelarNfseResposta"},
      {M::tmSubstituirNFSe, "SubstituirNfse", "INFSEGeracao", "SubstituirNfseResult", "SubstituirNfseResposta"},
  };
  static const TServicoWSNFSe servico = ServicoPronim(
      std::span<const TOperacaoPronim>(operacoes), TDadosMsgNFSe::dmCDATA,
      {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios, &DecodificarRetornoEscapadoNFSe,
       &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &TextoComoMensagemNFSe});
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_Pronim202::~TNFSeW_Pronim202() = default;

bool TNFSeW_Pronim202::GerarXml() {
  // The mere presence of the parameter counts. Without it an amount of 100.00 is written as 100;
  // with it the decimals stay.
  Opcoes().SuprimirDecimais = !Provider().ConfigGeral().Params().TemParametro("NaoSuprimirDecimais");
  const bool retido = NFSe->Servico.Valores.IssRetido == TnfseSituacaoTributaria::stRetencao;
  // Here 1 asks for the rate and -1 leaves a group out. A Simples issuer without withholding gets
  // the rate and no withholding party; another issuer with a withheld ISS gets the rate too, and
  // NrOcorrRespRetencao keeps the value it had.
  if (NFSe->OptanteSimplesNacional == TnfseSimNao::snSim || retido) NrOcorrAliquota = 1;
  if (!retido) NrOcorrRespRetencao = -1;
  // The code 9999999 marks a taker abroad; with another code, or an empty one, the country is left
  // out.
  if (NFSe->Tomador.Endereco.CodigoMunicipio != "9999999") NrOcorrCodigoPaisTomador = -1;
  // Comes last because the base writes the XML from the options and counts set above.
  return TNFSeW_ABRASFv2::GerarXml();
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderPronim202::~TZUReNFSeProviderPronim202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderPronim202::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderPronim202>(AOwner, Linha);
}

void TZUReNFSeProviderPronim202::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Follows the base's configuration, since the header is built from the versions as they stand at
  // this moment.
  ConfigMsgDados().DadosCabecalho = CabecalhoPronim(ConfigWebServices().VersaoAtrib, ConfigWebServices().VersaoDados);
}

void TZUReNFSeProviderPronim202::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // The base's check is handed over as a callback, to run while the message has its namespace. The
  // lambda holds R and AMetodo by reference, so it must not be kept after this call returns.
  ValidarComNameSpaceNaRaiz(R, NameSpaceAbrasf2, [&] { TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo); });
}

}  // namespace tarvo::nfse
