/*
 * Describes the SigCorp services 2.03 and 2.04 from tables of operations, and reads answers whose
 * date order varies by city. The 2.04 description comes in two forms, and the provider picks one
 * from the city's parameters when it is configured. The date order comes from one parameter,
 * FormatoData, looked up by group (NFSe, Rps or Canc), and both the 2.03 reader and the 2.03
 * provider go through that lookup. The descriptions are built once and shared.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigCorp203.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// Ties a framework method to the operation's name on the wire and to the root of the document it
// answers with. The Result and Request element names are derived from Nome, so a change to it
// changes those too.
struct TOperacaoSigCorp {
  M Metodo;
  const char* Nome;
  const char* Raiz;
};

// 2.03's names; the synchronous lot answers under the asynchronous one's root.
constexpr TOperacaoSigCorp kOperacoes203[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelaNota", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

constexpr TOperacaoSigCorp kOperacoes204[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

// The answer document escaped inside the Result or outputXML element, decoded once (in UTF-8:
// no character of it passes through a narrower code page), its declaration and needless
// characters gone.
std::vector<TPassoRetornoNFSe> TratamentoSigCorp() {
  // The declaration is removed after the decoding because it belongs to the inner document and is
  // still escaped text before that step.
  return {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,
          &DecodificarRetornoNFSe,       &ExcluirDeclaracaoRetornoNFSe,
          &RemoverCaracteresDesnecessarios, &SaidaVaziaComoRetornoVazioNFSe,
          &TextoComoMensagemNFSe};
}

// The family's SOAP 1.1 description with its answer steps replaced, not extended, by SigCorp's.
TServicoWSNFSe ServicoSoap11SigCorp(const std::string& prefixo, const std::string& nameSpacePadrao) {
  TServicoWSNFSe r = ServicoSoap11Abrasf2(prefixo, nameSpacePadrao);
  r.TratamentoRetorno = TratamentoSigCorp();
  return r;
}

// 2.04: the action base is the city's action, else its namespace, followed by "#".
TServicoWSNFSe Servico204(bool ARequest) {
  // The city's namespace or none: a city without one is refused before sending.
  TServicoWSNFSe r = ServicoSoap11SigCorp("ws", "");
  r.SoapActionPadrao = "{NameSpace}";
  for (const TOperacaoSigCorp& o : kOperacoes204) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    // A namespace of urn:x with no action of the city's own gives "urn:x#GerarNfse".
    op.SoapAction = std::string("{SoapAction}#") + o.Nome;
    // The two forms differ in how they carry the message: this one sends header and data as
    // separate escaped texts inside a Request element.
    if (ARequest) {
      op.Elemento = std::string("ws:") + o.Nome + "Request";
      op.ElementoCabecalho = "nfseCabecMsg";
      op.ElementoDados = "nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      // The answer's path starts below the body's element, which is the operation's Response:
      // naming that element too would break the path at its first step.
      op.TagsRetorno = {"outputXML", o.Raiz};
    } else {
      // This form has no header element: the message travels alone, in CDATA, as the parameter
      // xml. Its answer is found under the Result element, such as GerarNfseResult.
      op.Elemento = std::string("ws:") + o.Nome;
      op.Parametros = {ParametroMensagemNFSe("xml", TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {std::string(o.Nome) + "Result", o.Raiz};
    }
    r.Operacoes.push_back(std::move(op));
  }
  return r;
}

// The date of the element in the order of its group.
TDateTime DataNaOrdem(const TZUReXmlNode* ANo, const std::string& AElemento, const TZUReNFSeXConfigParams& AParams,
                      const std::string& AGrupo) {
  return LerDataHora(ObterTextoFilho(ANo, AElemento), OrdemDataSigCorp(AParams, AGrupo));
}

// The field type of the family's readers for the group's order.
TZUReTipoCampo TipoDaOrdem(const std::string& AOrdem) {
  // Must know the strings OrdemDataSigCorp returns. Year first, like any string not listed here,
  // falls to the last line.
  if (AOrdem == "DD/MM/YYYY") return TZUReTipoCampo::tcDatVcto;
  if (AOrdem == "MM/DD/YYYY") return TZUReTipoCampo::tcDatUSA;
  return TZUReTipoCampo::tcDatHor;
}

}  // namespace

const TServicoWSNFSe& ServicoSigCorp203() {
  static const TServicoWSNFSe s = [] {
    // No service namespace of its own is published: the city's, else the family's; the action
    // is the namespace, a "/" and the operation.
    TServicoWSNFSe r = ServicoSoap11SigCorp("tem", TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2);
    r.SoapActionPadrao = "{NameSpace}";
    // Puts the "/" between namespace and operation, which the actions below don't carry: urn:x
    // gives "urn:x/CancelaNota".
    r.SoapActionComBarraFinal = true;
    for (const TOperacaoSigCorp& o : kOperacoes203) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Nome;
      op.Elemento = std::string("tem:") + o.Nome;
      op.ElementoCabecalho = "tem:nfseCabecMsg";
      op.ElementoDados = "tem:nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      // The two steps may bear different names: the cancellation is read from CancelaNotaResult
      // and then CancelarNfseResposta.
      op.TagsRetorno = {std::string(o.Nome) + "Result", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    return r;
  }();
  return s;
}

// This and the CDATA form below are separate objects, each built on its own first use, so a
// provider can keep a pointer to either.
const TServicoWSNFSe& ServicoSigCorp204Request() {
  static const TServicoWSNFSe s = Servico204(true);
  return s;
}

const TServicoWSNFSe& ServicoSigCorp204CDATA() {
  static const TServicoWSNFSe s = Servico204(false);
  return s;
}

// Looks for the group's name directly followed by its order. With "NFSeDDMMAAAA CancMMDDAAAA",
// NFSe is day first, Canc is month first and Rps, not mentioned, is year first. Month first is
// tested first and wins if a group appears with both.
std::string OrdemDataSigCorp(const TZUReNFSeXConfigParams& AParams, const std::string& AGrupo) {
  const std::string formato = AParams.ValorParametro("FormatoData");
  if (ContainsText(formato, AGrupo + "MMDDAAAA")) return "MM/DD/YYYY";
  if (ContainsText(formato, AGrupo + "DDMMAAAA")) return "DD/MM/YYYY";
  return "YYYY/MM/DD";
}

// -- 2.03 ---------------------------------------------------------------------------------------

TNFSeR_SigCorp203::~TNFSeR_SigCorp203() = default;

// The order is looked up at each reading, so the reader follows the parameters its provider holds
// at that moment.
TDateTime TNFSeR_SigCorp203::LerDataHoraCancelamento(const TZUReXmlNode* n) {
  return DataNaOrdem(n, "DataHoraCancelamento", Provider().ConfigGeral().Params(), "Canc");
}
TDateTime TNFSeR_SigCorp203::LerDataEmissao(const TZUReXmlNode* n) {
  return DataNaOrdem(n, "DataEmissao", Provider().ConfigGeral().Params(), "NFSe");
}
// Reads an element of the same name as the note's issue date but under the Rps group, so the two
// dates may come in different orders.
TDateTime TNFSeR_SigCorp203::LerDataEmissaoRps(const TZUReXmlNode* n) {
  return DataNaOrdem(n, "DataEmissao", Provider().ConfigGeral().Params(), "Rps");
}

TZUReNFSeProviderSigCorp203::~TZUReNFSeProviderSigCorp203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigCorp203::New(TZUReNFSeX* AOwner,
                                                                    const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSigCorp203>(AOwner, Linha);
}

void TZUReNFSeProviderSigCorp203::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // The lot's reception date always comes month first.
  FpFormatoDataRecebimento = TZUReTipoCampo::tcDatUSA;
  // Fixed when the provider is configured: a later change to FormatoData reaches these two fields
  // only when Configuracao runs again. They are set after the family's configuration so that its
  // values don't replace them.
  FpFormatoDataEmissao = TipoDaOrdem(OrdemDataSigCorp(ConfigGeral().Params(), "NFSe"));
  FpFormatoDataHora = TipoDaOrdem(OrdemDataSigCorp(ConfigGeral().Params(), "Canc"));
}

// Goes down the answer one level at a time, from RetCancelamento to NfseCancelamento to the
// confirmation. The first level not found adds its own error (X209, X210 or X204) and ends the
// reading, so the cancellation is registered only when a confirmation was found.
void TZUReNFSeProviderSigCorp203::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // Read before the structure is checked, so the system's own messages are kept even when one of
    // the returns below ends the reading.
    LerMensagensRetorno(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    const TZUReXmlNode* ret = ObterFilho(raiz, "RetCancelamento");
    if (!ret) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    const TZUReXmlNode* canc = ObterFilho(ret, "NfseCancelamento");
    if (!canc) {
      AdicionarMensagem(R.Erros, X210);
      return;
    }
    const TZUReXmlNode* conf = ObterFilho(ObterFilho(canc, "Cancelamento"), "Confirmacao");
    if (!conf) {
      AdicionarMensagem(R.Erros, X204);
      return;
    }
    TRetCancelamento& rc = R.RetCancelamento;
    // Uses the cancellation group's order; read in another, 03/04 could swap day and month without
    // any error.
    rc.DataHora = DataNaOrdem(conf, "DataHoraCancelamento", ConfigGeral().Params(), "Canc");
    // The echoed request is optional: without it the date above still stands and the cancellation
    // is still registered.
    if (const TZUReXmlNode* inf = ObterFilho(ObterFilho(conf, "Pedido"), "InfPedidoCancelamento")) {
      rc.Pedido.InfID.ID = ObterConteudoAtributo(inf->Attributes().Items(AtributoId()));
      LerPedidoCancelamento(inf, rc.Pedido);
    }
    // A confirmed cancellation is kept and reported as the family's is.
    RegistrarCancelamento(R, "DataHoraCancelamento");
  });
}

// -- 2.04 ---------------------------------------------------------------------------------------

TZUReNFSeProviderSigCorp204::~TZUReNFSeProviderSigCorp204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigCorp204::New(TZUReNFSeX* AOwner,
                                                                    const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSigCorp204>(AOwner, Linha);
}

// Chooses between the two forms of the service. Only a SubVersao of 1 selects the Request form; an
// empty, non-numeric or different value gives the CDATA one. The pointer passed on is to a static
// description, which outlives the provider.
void TZUReNFSeProviderSigCorp204::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  const std::optional<int> subVersao = TryStrToInt(Trim(ConfigGeral().Params().ValorParametro("SubVersao")));
  SetServicoWS(subVersao.value_or(0) == 1 ? &ServicoSigCorp204Request() : &ServicoSigCorp204CDATA());
}

// Stops the call before a client is created when the city has no namespace for the environment in
// use. The 2.04 description has no default to fall back on, and both the operation elements and
// the default action depend on the namespace.
std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderSigCorp204::CriarServiceClient(TMetodo AMetodo) {
  const bool producao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 1;
  const TWebserviceInfo& info = producao ? ConfigWebServices().Producao() : ConfigWebServices().Homologacao();
  // The namespace is checked for the active environment alone, so a city set up only for
  // production is refused in homologation. A namespace of blanks counts as missing.
  if (Trim(info.NameSpace).empty())
    throw EZUReNFSeException(std::string("Não informado o NameSpace de ") + (producao ? "Produção" : "Homologação") +
                             " da cidade, favor entrar em contato com a Prefeitura ou Provedor.");
  return TZUReNFSeProviderAbrasf2Linha::CriarServiceClient(AMetodo);
}

}  // namespace tarvo::nfse
