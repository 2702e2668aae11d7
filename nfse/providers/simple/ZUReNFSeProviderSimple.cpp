/*
 * Connects the component to a city service that speaks the Simple layout: it describes the SOAP
 * operations, builds the message of each request and turns each answer into stored notes or
 * errors. ServicoSimple gives the transport side, and the provider class the content. The Preparar
 * methods either record one error and leave the message unset, or fill ArquivoEnvio. On the way
 * back LerMensagensRetorno collects refusals into the response's Erros, and the Tratar methods
 * look at that list before adding messages of their own, so the reading of messages has to come
 * first.
 */
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"

#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/simple/NFSeR_Simple.h"
#include "nfse/providers/simple/NFSeW_Simple.h"

namespace tarvo::nfse {

namespace {

std::string ElementoSimple(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// A text that is no XML (an error page's words) as one "CancelamentoNota" whose result is that
// text, which reads as an error; no "Nota" is made of it.
std::string ErroSimple(const std::string& texto) {
  return TElementoXml("CancelamentoNota").Xml(ElementoSimple("sRetornoCanc", texto));
}

// The comparison is exact, so another case, an extra blank or an empty text is no success.
bool SucessoSimple(const std::string& texto) { return texto == "Atualizado OK" || texto == "Nota Cancelada"; }

// One table serves both conversions, so a letter written for a taxation reads back as the same
// taxation. Each value and each letter must stay unique here.
constexpr TCodigoNFSe<TTipoTributacaoRPS> kTributacoesSimple[] = {
    {TTipoTributacaoRPS::ttTribnoMun, "N"},       {TTipoTributacaoRPS::ttSimplesNacional, "S"},
    {TTipoTributacaoRPS::ttTribnoMunIsento, "I"}, {TTipoTributacaoRPS::ttRetidonoMun, "R"},
    {TTipoTributacaoRPS::ttTribforaMun, "P"},     {TTipoTributacaoRPS::ttExpServicos, "T"}};

// The login goes after the message (issue, cancellation) or before it (the queries).
enum class TOrdemLoginSimple { DepoisDaMensagem, AntesDaMensagem };

// Builds one row of the service description. "ConsultaNota" with AntesDaMensagem gives the element
// "tem:ConsultaNota", the parameters iCMC, sLogin, sSenha and then the message, and the answer tag
// "ConsultaNotaResult".
TOperacaoWSNFSe OperacaoSimple(TMetodo metodo, const std::string& nome, TOrdemLoginSimple ordem) {
  using F = TFonteValorNFSe;
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.Elemento = "tem:" + nome;
  const TParametroWSNFSe mensagem{"", ValorDeNFSe(F::fvMensagem), TDadosMsgNFSe::dmXml, {}};
  // The settings' values are escaped as text by the call: a password with "<" or "&" stays one.
  const std::vector<TParametroWSNFSe> login = {{"iCMC", ValorDeNFSe(F::fvInscMun), TDadosMsgNFSe::dmTexto, {}},
                                               {"sLogin", ValorDeNFSe(F::fvWSUser), TDadosMsgNFSe::dmTexto, {}},
                                               {"sSenha", ValorDeNFSe(F::fvWSSenha), TDadosMsgNFSe::dmTexto, {}}};
  // The message is pushed between the two tests, so exactly one of them places the login and its
  // three parameters keep their own order on either side.
  if (ordem == TOrdemLoginSimple::AntesDaMensagem) o.Parametros = login;
  o.Parametros.push_back(mensagem);
  if (ordem == TOrdemLoginSimple::DepoisDaMensagem) o.Parametros.insert(o.Parametros.end(), login.begin(), login.end());
  o.TagsRetorno = {nome + "Result"};
  return o;
}

}  // namespace

const TServicoWSNFSe& ServicoSimple() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    using O = TOrdemLoginSimple;
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // The prefix declared here must stay the same as the "tem:" that OperacaoSimple puts before
    // each operation's name.
    r.NameSpaces = {"xmlns:tem=\"{NameSpace}\""};
    // No published schema or table gives the service's namespace: the city's table must.
    r.ExigeNameSpace = true;
    r.Operacoes = {OperacaoSimple(M::tmRecepcionarSincrono, "LeRPSeGravaNota", O::DepoisDaMensagem),
                   OperacaoSimple(M::tmConsultarNFSePorRps, "ConsultaNotaporRPS", O::AntesDaMensagem),
                   OperacaoSimple(M::tmConsultarNFSe, "ConsultaNota", O::AntesDaMensagem),
                   OperacaoSimple(M::tmConsultarNFSePorFaixa, "ListarNotas", O::AntesDaMensagem),
                   OperacaoSimple(M::tmCancelarNFSe, "CancelarNota", O::DepoisDaMensagem)};
    // The last entry is bound to ErroSimple: the "CancelamentoNota" it builds is what
    // LerMensagensRetorno looks for when there is no "Nota", so a plain text ends up as an error's
    // description.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &RemoverIdentacao,                &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios,   &EscaparEComercialSoltoNFSe,
                           &RetornoAparadoNFSe,              &TextoComoGrupoNFSe<&ErroSimple>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderSimple::~TZUReNFSeProviderSimple() = default;

// The table row is not used here. The caller owns the provider, which goes on using AOwner for the
// issuer's settings and the list of notes, so the owner must outlive it.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSimple::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSimple>(AOwner);
}

// The inherited settings come first because the assignments below replace some of them.
void TZUReNFSeProviderSimple::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.DetalharServico = true;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  // Emptied before the flags are set, so that no service switched on by the inherited settings
  // stays on offer.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteSincrono = d.ConsultarRps = d.ConsultarNfse = d.ConsultarFaixaNfse = d.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  // The same five methods have a row in ServicoSimple. A method added here needs its row there and
  // its flag above.
  g.Oferecidas = {M::tmRecepcionarSincrono, M::tmConsultarNFSePorRps, M::tmConsultarNFSe,
                  M::tmConsultarNFSePorFaixa, M::tmCancelarNFSe};
  ConfigSchemas().Validar = false;
}

std::string TZUReNFSeProviderSimple::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) {
  return CodigoDaTabelaNFSe<TTipoTributacaoRPS>(t, kTributacoesSimple);
}

// Blanks round the letter are dropped first, so " S " reads as ttSimplesNacional.
TTipoTributacaoRPS TZUReNFSeProviderSimple::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTipoTributacaoRPS>(ok, Trim(s), kTributacoesSimple);
}

// -- Requests ----------------------------------------------------------------------------------

std::string TZUReNFSeProviderSimple::CnpjEmitente() const {
  return OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
}

std::string TZUReNFSeProviderSimple::PrepararRpsParaLote(const std::string& xml) {
  return EscreverTipoTomadorSimple(xml);
}

void TZUReNFSeProviderSimple::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // Params.Xml goes in as markup, not as text: it already holds the written RPS documents, and one
  // "tNota" wraps them all.
  R.ArquivoEnvio = TElementoXml("tNota").Xml(Params.Xml);
}

// The checks stop at the first missing value, so the caller gets one error at a time and
// ArquivoEnvio is not filled.
void TZUReNFSeProviderSimple::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  const TInfConsultaNFSe& c = R.InfConsultaNFSe;
  // The component's query by RPS names the RPS in the response itself.
  const std::string rps = c.NumeroRps.empty() ? R.NumeroRps : c.NumeroRps;
  if (rps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // A date of 0 means that none was given.
  if (c.DataRecibo == 0) {
    AdicionarMensagem(R.Erros, X136);
    return;
  }
  // The message is a run of sibling elements with no root of its own.
  R.ArquivoEnvio = ElementoSimple("iRPS", rps) + ElementoSimple("sCPFCNPJ", CnpjEmitente()) +
                   ElementoSimple("dDataRecibo", FormatDateTime("yyyy-mm-dd", c.DataRecibo));
}

void TZUReNFSeProviderSimple::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& c = R.InfConsultaNFSe;
  if (c.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Queries by number and by period share this response type; Metodo tells which operation to
  // call, and is set only once the input has passed.
  R.Metodo = TMetodo::tmConsultarNFSe;
  R.ArquivoEnvio = ElementoSimple("iNota", c.NumeroIniNFSe) + ElementoSimple("sCPFCNPJ", CnpjEmitente());
}

void TZUReNFSeProviderSimple::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& c = R.InfConsultaNFSe;
  // With both dates missing only X115 is recorded, since this check returns before the final date
  // is looked at.
  if (c.DataInicial == 0) {
    AdicionarMensagem(R.Erros, X115);
    return;
  }
  if (c.DataFinal == 0) {
    AdicionarMensagem(R.Erros, X116);
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  R.ArquivoEnvio = ElementoSimple("dDataInicial", FormatDateTime("yyyy-mm-dd", c.DataInicial)) +
                   ElementoSimple("dDataFinal", FormatDateTime("yyyy-mm-dd", c.DataFinal)) +
                   ElementoSimple("sCPFCNPJ", CnpjEmitente());
}

// Number, series and reason are all required and are checked in that order; a request lacking all
// three reports only X108.
void TZUReNFSeProviderSimple::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.SerieNFSe.empty()) {
    AdicionarMensagem(R.Erros, X112);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  // "sRetornoCanc" is sent empty; in the answer the element of that name carries the result. The
  // cancellation date is the clock's date when the message is built, not a value from the request.
  R.ArquivoEnvio = TElementoXml("tCancelamentoNota")
                       .Xml(TElementoXml("CancelamentoNota")
                                .Xml(TElementoXml("sRetornoCanc").Xml("") + ElementoSimple("sContribuinteCanc", CnpjEmitente()) +
                                     ElementoSimple("iNotaCanc", c.NumeroNFSe) + ElementoSimple("sSerieCanc", c.SerieNFSe) +
                                     ElementoSimple("dDataCancelamento", FormatDateTime("yyyy-mm-dd", Now())) +
                                     ElementoSimple("sMotivoCanc", c.MotCancelamento)));
}

// -- Answers -----------------------------------------------------------------------------------

void TZUReNFSeProviderSimple::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string&, const std::string&) {
  if (!ANode) return;
  // Only direct children are searched, and cancellations are looked at only when there is no
  // "Nota". With neither, no error is added, so the callers must judge such an answer themselves.
  TZUReXmlNodeArray itens = ANode->Childrens().FindAllAnyNs("Nota");
  if (itens.empty()) itens = ANode->Childrens().FindAllAnyNs("CancelamentoNota");
  for (const TZUReXmlNode* item : itens) {
    std::string texto = ObterTextoFilho(item, "sRetorno");
    if (texto.empty()) texto = ObterTextoFilho(item, "sRetornoCanc");
    // Successes leave no trace: of three notes, two with "Atualizado OK" and one with another
    // text, only the third adds an error.
    if (SucessoSimple(texto)) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    // An empty result counts as a failure and gets a fixed description, so the error never has a
    // blank one.
    e.Descricao = texto.empty() ? "O sistema não informou o resultado do documento (sRetorno vazio)." : texto;
  }
}

// Only judges the batch: notes in the answer are not loaded into the list here, as GuardarNotas
// does for the queries.
void TZUReNFSeProviderSimple::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaComMensagens(R, "", "", [&](const TZUReXmlNode* raiz) {
    // An answer that confirms no note and says nothing is no confirmation of the batch.
    if (R.Erros.Count() == 0 && raiz->Childrens().FindAllAnyNs("Nota").empty()) AdicionarMensagem(R.Erros, X203);
  });
}

// Notes are stored even when R.Erros already has entries, because the loop does not consult them;
// the errors only decide whether an answer without notes also gets X203.
void TZUReNFSeProviderSimple::GuardarNotas(TNFSeWebserviceResponse& R) {
  LerRespostaComMensagens(R, "", "", [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNodeArray notas = raiz->Childrens().FindAllAnyNs("Nota");
    if (notas.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* nota : notas) {
      // A note the system has not numbered ("0" or nothing) matches no note of the list.
      const std::string numero = ObterTextoFilho(nota, "iNota");
      // "000123" gives 123 and counts as numbered, while "0" and an empty text do not. The search
      // itself uses the text as received, not its digits.
      const bool numerada = !OnlyNumbers(numero).empty() && StrToIntDef(OnlyNumbers(numero), 0) != 0;
      TNotaFiscal* existente = numerada ? FAOwner->NotasFiscais().FindByNFSe(numero) : nullptr;
      // A null existente makes a new note. When loading yields no note, nothing is saved.
      if (TNotaFiscal* n = CarregarXmlNfse(existente, nota->OuterXml(), R)) SalvarXmlNfse(*n);
    }
  });
}

void TZUReNFSeProviderSimple::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) { GuardarNotas(R); }
void TZUReNFSeProviderSimple::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) { GuardarNotas(R); }
void TZUReNFSeProviderSimple::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) { GuardarNotas(R); }

void TZUReNFSeProviderSimple::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaComMensagens(R, "", "", [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* cabecalho = ObterFilho(raiz, "Cabecalho");
    // If a reason was already read, the header would only repeat it. Without a header, or with a
    // "Sucesso" other than "N" in either case, no error is added.
    if (!cabecalho || R.Erros.Count() > 0) return;
    // A refusal the system states only in its header is a refusal all the same.
    if (UpperCase(ObterTextoFilho(cabecalho, "Sucesso")) == "N") {
      TNFSeEventoCollectionItem& e = *R.Erros.New();
      e.Descricao = "O sistema respondeu Sucesso \"N\" ao cancelamento sem informar o motivo.";
    }
  });
}

}  // namespace tarvo::nfse
