/*
 * Describes a SOAP service as data and fits the ABRASF 1.00 provider to it. ServicoPronim turns a
 * table of operations into the service description, and ServicoPronim100 feeds it the table of
 * this layout once and keeps the result. Configuracao sets the SOAP header text that
 * CabecalhoPronim builds. ValidarSchema lends the response a copy of the message with the
 * namespace on its root, runs the inherited check and puts the original text back.
 */
#include "nfse/providers/comum/ZUReNFSeProviderPronim.h"

#include <utility>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

TServicoWSNFSe ServicoPronim(std::span<const TOperacaoPronim> AOperacoes, TDadosMsgNFSe ADados,
                             std::vector<TPassoRetornoNFSe> ATratamento) {
  TServicoWSNFSe s;
  s.MimeType = "text/xml";
  s.NameSpaces = {"xmlns:tem=\"{NameSpace}\""};
  // Where the city's table gives no service namespace: the family's.
  s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
  // The actions' base: the city's, else the tem namespace; a "/" before the contract either way.
  s.SoapActionPadrao = "{NameSpace}";
  s.SoapActionComBarraFinal = true;
  s.TratamentoRetorno = std::move(ATratamento);
  for (const TOperacaoPronim& o : AOperacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    // The part in braces stays a placeholder here. For RecepcionarLoteRps under INFSEGeracao the
    // text is {SoapAction}INFSEGeracao/RecepcionarLoteRps.
    op.SoapAction = std::string("{SoapAction}") + o.Contrato + "/" + o.Nome;
    op.Elemento = std::string("tem:") + o.Nome;
    op.Parametros = {ParametroMensagemNFSe("tem:xmlEnvio", ADados)};
    op.CabecalhoSoap = true;
    op.TagsRetorno = {o.Resultado, o.Raiz};
    s.Operacoes.push_back(std::move(op));
  }
  return s;
}

const TServicoWSNFSe& ServicoPronim100() {
  using M = TMetodo;
  // The answer root is listed, not derived from the name, because the two can differ:
  // ConsultarNfsePorRps answers with ConsultarNfseRpsResposta, without "Por".
  static const TOperacaoPronim operacoes[] = {
      {M::tmRecepcionar, "RecepcionarLoteRps", "INFSEGeracao", "RecepcionarLoteRpsResult", "EnviarLoteRpsResposta"},
      {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "INFSEConsultas", "ConsultarSituacaoLoteRpsResult",
       "ConsultarSituacaoLoteRpsResposta"},
      {M::tmConsultarLote, "ConsultarLoteRps", "INFSEConsultas", "ConsultarLoteRpsResult", "ConsultarLoteRpsResposta"},
      {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "INFSEConsultas", "ConsultarNfsePorRpsResult",
       "ConsultarNfseRpsResposta"},
      {M::tmConsultarNFSe, "ConsultarNfse", "INFSEConsultas", "ConsultarNfseResult", "ConsultarNfseResposta"},
      {M::tmCancelarNFSe, "CancelarNfse", "INFSEGeracao", "CancelarNfseResult", "CancelarNfseResposta"},
  };
  // Decoded once, where the answer comes escaped.
  static const TServicoWSNFSe servico =
      ServicoPronim(operacoes, TDadosMsgNFSe::dmTexto,
                    {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                     &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &TextoComoMensagemNFSe});
  return servico;
}

std::string CabecalhoPronim(const std::string& AVersao, const std::string& AVersaoDados) {
  return TElementoXml("tem:", "cabecalho")
      .Atributo("versao", AVersao)
      .Xml(TElementoXml("tem:", "versaoDados").Texto(AVersaoDados));
}

namespace {

// The text with the declaration of the default namespace added to its root's start tag.
std::string ComNameSpaceNaRaiz(const std::string& xml, const std::string& ns) {
  // Passes over the declaration, comments and a document type, which open with a question or
  // exclamation mark, to reach the root's start tag.
  std::size_t p = xml.find('<');
  while (p != std::string::npos && (xml.compare(p, 2, "<?") == 0 || xml.compare(p, 2, "<!") == 0))
    p = xml.find('<', p + 1);
  if (p == std::string::npos) return xml;
  // The root's name ends at a blank, a slash or the closing bracket. Inserting there works with or
  // without other attributes and for an empty element; the inserted text has to bring its own
  // leading blank.
  const std::size_t fim = xml.find_first_of(" \t\r\n/>", p + 1);
  if (fim == std::string::npos) return xml;
  std::string r = xml;
  return r.insert(fim, AtributoXml("xmlns", ns));
}

}  // namespace

void ValidarComNameSpaceNaRaiz(TNFSeWebserviceResponse& R, const std::string& ANameSpace,
                               const std::function<void()>& AValidar) {
  const std::string enviado = R.ArquivoEnvio;
  R.ArquivoEnvio = ComNameSpaceNaRaiz(enviado, ANameSpace);
  // The check sees the copy through R. Whatever it writes to ArquivoEnvio is dropped by the next
  // line, so a signed message stays as it was signed.
  AValidar();
  R.ArquivoEnvio = enviado;
}

TZUReNFSeProviderPronim::~TZUReNFSeProviderPronim() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderPronim::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderPronim>(AOwner, ALinha);
}

void TZUReNFSeProviderPronim::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  ConfigMsgDados().DadosCabecalho = CabecalhoPronim("1.00", "1.00");
}

void TZUReNFSeProviderPronim::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // The qualified call is needed: an unqualified one would come back to this override and never
  // end.
  ValidarComNameSpaceNaRaiz(R, NameSpaceAbrasf1, [&] { TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo); });
}

}  // namespace tarvo::nfse
