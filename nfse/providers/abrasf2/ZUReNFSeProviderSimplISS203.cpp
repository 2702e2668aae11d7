/*
 * Describes the SimplISS 2.03 calls and adapts the family's reader and provider where the system
 * differs. The service description joins an operation table to a chain of functions that clean the
 * answer. The reader fills in a note's additional information from its service, and the provider
 * works out a cancellation from the confirmation's date. The codes of the special tax regimes are
 * delegated to functions shared with the other SimplISS layout.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSimplISS203.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/ZUReNFSeProviderSimplISS.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;
using RE = TnfseRegimeEspecialTributacao;

// The ABRASF operations but the synchronous batch, the range and RPS queries without "Por".
constexpr TOperacaoServicoAbrasf2 kOperacoesSimplISS203[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

}  // namespace

// The table has no row for tmRecepcionarSincrono, which agrees with EnviarLoteSincrono being
// switched off in Configuracao; offering the synchronous batch would need both changed.
const TServicoWSNFSe& ServicoSimplISS203() {
  // Decoded once; an "&" the system leaves bare (in a link) is escaped, an escape is kept.
  static const TServicoWSNFSe s =
      ServicoAbrasf2({.Prefixo = "nfse",
                      .Sufixo = "Request",
                      .Acao = "{NameSpace}/INfseService/",
                      .Resposta = "outputXML",
                      .Dados = TDadosMsgNFSe::dmTexto,
                      .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                     kOperacoesSimplISS203,
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                      &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &RemoverCaracteresDesnecessarios,
                      &RemoverPrefixosDesnecessarios, &EscaparEComercialSoltoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                      &TextoComoMensagemNFSe});
  return s;
}

// -- Reader -----------------------------------------------------------------------------------

TNFSeR_SimplISS203::~TNFSeR_SimplISS203() = default;

void TNFSeR_SimplISS203::LerServico(const TZUReXmlNode* ANode) {
  // The family reads first because the check below needs to know whether the note already has its
  // own OutrasInformacoes; a text already there is kept.
  TNFSeR_ABRASFv2::LerServico(ANode);
  const TZUReXmlNode* servico = ObterFilho(ANode, "Servico");
  if (!servico || !NFSe->OutrasInformacoes.empty()) return;
  std::string texto = ObterTextoFilho(servico, "OutrasInformacoes");
  // The mark comes escaped once more or, read by the parser, as the tag itself.
  for (const char* marca : {"&lt;br&gt;", "<br>"}) texto = StringReplace(texto, marca, FpQuebradeLinha);
  // The marks pass through FpQuebradeLinha before becoming real line breaks. With ";" as that
  // setting, "A<br>B" turns into "A;B" and then into A and B on two lines, and a ";" already in
  // the text becomes a break too. When the setting is empty the marks are simply removed, and this
  // step is skipped because there is nothing to search for.
  if (!FpQuebradeLinha.empty()) texto = StringReplace(texto, FpQuebradeLinha, "\r\n");
  NFSe->OutrasInformacoes = texto;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderSimplISS203::~TZUReNFSeProviderSimplISS203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSimplISS203::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSimplISS203>(AOwner, Linha);
}

void TZUReNFSeProviderSimplISS203::Configuracao() {
  // The family's configuration runs first so that the two settings below have the last word.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().ServicosDisponibilizados.EnviarLoteSincrono = false;
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
}

// The text is returned unchanged, because altering the signed content of an RPS after signing
// would break its signature.
std::string TZUReNFSeProviderSimplISS203::PrepararRpsParaLote(const std::string& xml) { return xml; }

// Without NfseCancelamento nothing in R is touched. With it but without Confirmacao, DataCanc and
// SucessoCanc keep the values they had, and the description below is decided from those.
void TZUReNFSeProviderSimplISS203::VerificarNfseCancelada(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* canc = ObterFilho(CompNfse, "NfseCancelamento");
  if (!canc) return;
  if (const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao")) {
    R.DataCanc = ObterDataHoraFilho(conf, "DataHoraCancelamento", FpFormatoDataHora);
    // Success rests on the date alone: a DataCanc of 0 gives false and leaves the description
    // empty, any later date gives true and "Nota Cancelada".
    R.SucessoCanc = R.DataCanc > 0;
  }
  // Cleared before the test, so a description set earlier does not survive a cancellation element
  // that has no date.
  R.DescSituacao.clear();
  if (R.DataCanc > 0 && R.SucessoCanc) R.DescSituacao = "Nota Cancelada";
}

// This conversion and the two below forward to the shared SimplISS functions, so a regime code is
// changed there and not in this class.
std::string TZUReNFSeProviderSimplISS203::RegimeEspecialTributacaoToStr(RE t) {
  return RegimeEspecialTributacaoSimplISSToStr(t);
}

RE TZUReNFSeProviderSimplISS203::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return StrToRegimeEspecialTributacaoSimplISS(ok, s);
}

std::string TZUReNFSeProviderSimplISS203::RegimeEspecialTributacaoDescricao(RE t) {
  return RegimeEspecialTributacaoSimplISSDescricao(t);
}

}  // namespace tarvo::nfse
