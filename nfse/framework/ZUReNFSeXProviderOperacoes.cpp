// The operation template of the provider base: the sixteen public operations, the base signing
// and schema steps, and the defaults of the families' steps.

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"

namespace tarvo::nfse {

// One run of the template: the steps of the operation's hook group and how its service method
// is called.
struct TChamadaNFSe {
  // Reported when the run starts, and just when Limpar is true: ExecutarTemplate sets it in the
  // same block that resets the response.
  TStatusZUReNFSe Status = TStatusZUReNFSe::stNFSeIdle;
  // False keeps the response's messages and the current status as the caller left them.
  // SubstituiNFSe uses it because it has already reset its response and built the cancellation
  // request before the template runs.
  bool Limpar = true;
  // The operation the provider's column must offer before Preparar runs; none: not refused
  // here.
  std::optional<TMetodo> Oferta;
  // Preparar, Assinar, TratarRetorno, Metodo and Servico are called without a test, so a run must
  // set them; calling an empty std::function throws std::bad_function_call. Prefixo, Ajustar and
  // CopiarHtml are tested first and may stay empty.
  std::function<void()> Preparar;
  std::function<void()> Assinar;
  std::function<void()> TratarRetorno;
  // A function and not a value because it is asked after Preparar: ConsultaNFSe and
  // ConsultaLinkNFSe take the method from the response as it stands at that moment.
  std::function<TMetodo()> Metodo;
  // Receives the client, the header text and the message, in that order, and returns the answer
  // that becomes ArquivoRetorno. It reports failure by throwing.
  std::function<std::string(TZUReNFSeXWebservice&, const std::string&, const std::string&)> Servico;
  std::function<std::string()> Prefixo;  // none: the service's files take a time stamp
  // Runs on the newly created client after the prefix is set and before the service is called, for
  // settings that a single operation needs, such as the event folder.
  std::function<void(TZUReNFSeXWebservice&)> Ajustar;
  // Asked after the call has succeeded. Left empty, or answering false, it leaves HtmlRetorno as
  // it was.
  std::function<bool()> CopiarHtml;
};

namespace {

using WS = TZUReNFSeXWebservice;

// The first credential the provider's system requires that the issuer's settings leave empty,
// as its message in Erros: user, password, access key, authorisation key.
void ExigirCredenciaisNFSe(const TZUReNFSeXAutenticacao& AExige, const TEmitenteConfNFSe& AEmitente,
                           TNFSeWebserviceResponse& R) {
  // The rows hold references to the settings and to the message constants, so the table must not
  // outlive this call. Row order is the order of reporting: with user and password both missing,
  // the user's X119 is the message added.
  const struct {
    bool Exigida;
    const std::string& Valor;
    const TMensagemNFSe& Mensagem;
  } credenciais[] = {
      {AExige.RequerLogin && !AExige.LoginSemUsuario, AEmitente.WSUser, X119},
      {AExige.RequerLogin && !AExige.LoginSemSenha, AEmitente.WSSenha, X120},
      {AExige.RequerChaveAcesso, AEmitente.WSChaveAcesso, X124},
      {AExige.RequerChaveAutorizacao, AEmitente.WSChaveAutoriz, X125},
  };
  // Trim makes a setting of blanks count as missing. The loop ends at the first gap, so at most
  // one credential message is added per run.
  for (const auto& c : credenciais)
    if (c.Exigida && Trim(c.Valor).empty()) {
      AdicionarMensagem(R.Erros, c.Mensagem);
      return;
    }
}

// What the service row takes from the city's table and the table leaves empty for the current
// environment: X999 naming it, so that nothing is built or sent (an empty namespace or an action
// without its base would only be refused by the city's system, or worse, taken).
void ExigirDadosDaCidadeNFSe(const TZUReNFSeXProvider& AProvedor, bool AHomologacao, TNFSeWebserviceResponse& R) {
  // Unlike the credentials, every missing item gets its own X999, so the city's table can be
  // completed in one go.
  for (const std::string& m : AProvedor.DadosDaCidadeFaltantes(AHomologacao)) AdicionarMensagem(R.Erros, X999, m);
}

// A step of the families that nobody supplied: a programming error, raised as such.
[[noreturn]] void PassoNaoFornecido(const char* passo) {
  // Being noreturn, it lets functions that must return an object, such as CriarGeradorXml, end
  // with this call and no return statement.
  throw EZUReNFSeException(std::string("O passo ") + passo + " não foi fornecido pela família do provedor");
}

// The run of one operation whose method and service method are fixed: its hook group's three
// steps on its response.
template <class R>
TChamadaNFSe NovaChamada(TZUReNFSeXProvider& p, R& r, TStatusZUReNFSe status, TMetodo metodo,
                         void (TZUReNFSeXProvider::*preparar)(R&), void (TZUReNFSeXProvider::*assinar)(R&),
                         void (TZUReNFSeXProvider::*tratar)(R&),
                         std::string (WS::*servico)(const std::string&, const std::string&)) {
  // The lambdas hold p and r by reference, so the run must not outlive the provider or the
  // response. The steps are called on p through member pointers, which keeps virtual dispatch:
  // where a step is virtual, a family's override is what runs.
  TChamadaNFSe c;
  c.Status = status;
  // The same method serves as the offer check and, through Metodo below, as the key for the schema
  // and the address. Operations whose method is known only from the response build their run by
  // hand instead.
  c.Oferta = metodo;
  c.Preparar = [&p, &r, preparar] { (p.*preparar)(r); };
  c.Assinar = [&p, &r, assinar] { (p.*assinar)(r); };
  c.TratarRetorno = [&p, &r, tratar] { (p.*tratar)(r); };
  // Captured by value, since the parameter is gone once this function returns.
  c.Metodo = [metodo] { return metodo; };
  c.Servico = [servico](WS& ws, const std::string& cab, const std::string& msg) { return (ws.*servico)(cab, msg); };
  return c;
}

// Lets a file prefix be built from free text: " 12 " gives 12, and text that does not convert
// gives 0 instead of raising an error.
int InteiroOuZero(const std::string& s) {
  auto v = TryStrToInt(Trim(s));
  return v ? *v : 0;
}

// Modes not listed, meUnitario among them, give tmGerar. So would meAutomatico, which is why
// GeraLote, Emite and MetodoDeEnvio replace it with the configured mode before coming here.
TMetodo MetodoDoEnvio(TmodoEnvio modo) {
  switch (modo) {
    case TmodoEnvio::meLoteAssincrono: return TMetodo::tmRecepcionar;
    case TmodoEnvio::meLoteSincrono: return TMetodo::tmRecepcionarSincrono;
    case TmodoEnvio::meTeste: return TMetodo::tmTeste;
    default: return TMetodo::tmGerar;
  }
}

}  // namespace

// -- Responses -------------------------------------------------------------------------------

TNFSeEmiteResponse& TZUReNFSeXProvider::GerarResponse() const { return FAOwner->WebService().Gerar; }
// Like the other accessors here, it returns a reference into the owner's WebService(). The
// caller's parameters and the operation's results therefore share one object that lasts from one
// call to the next, which is why each operation has to clear old messages.
TNFSeEmiteResponse& TZUReNFSeXProvider::EmiteResponse() const { return FAOwner->WebService().Emite; }
TNFSeConsultaSituacaoResponse& TZUReNFSeXProvider::ConsultaSituacaoResponse() const {
  return FAOwner->WebService().ConsultaSituacao;
}
TNFSeConsultaLoteRpsResponse& TZUReNFSeXProvider::ConsultaLoteRpsResponse() const {
  return FAOwner->WebService().ConsultaLoteRps;
}
TNFSeConsultaNFSeporRpsResponse& TZUReNFSeXProvider::ConsultaNFSeporRpsResponse() const {
  return FAOwner->WebService().ConsultaNFSeporRps;
}
TNFSeConsultaNFSeResponse& TZUReNFSeXProvider::ConsultaNFSeResponse() const {
  return FAOwner->WebService().ConsultaNFSe;
}
TNFSeConsultaLinkNFSeResponse& TZUReNFSeXProvider::ConsultaLinkNFSeResponse() const {
  return FAOwner->WebService().ConsultaLinkNFSe;
}
TNFSeCancelaNFSeResponse& TZUReNFSeXProvider::CancelaNFSeResponse() const { return FAOwner->WebService().CancelaNFSe; }
TNFSeSubstituiNFSeResponse& TZUReNFSeXProvider::SubstituiNFSeResponse() const {
  return FAOwner->WebService().SubstituiNFSe;
}
TNFSeGerarTokenResponse& TZUReNFSeXProvider::GerarTokenResponse() const { return FAOwner->WebService().GerarToken; }
TNFSeEnviarEventoResponse& TZUReNFSeXProvider::EnviarEventoResponse() const {
  return FAOwner->WebService().EnviarEvento;
}
TNFSeConsultarEventoResponse& TZUReNFSeXProvider::ConsultarEventoResponse() const {
  return FAOwner->WebService().ConsultarEvento;
}
TNFSeConsultarDFeResponse& TZUReNFSeXProvider::ConsultarDFeResponse() const {
  return FAOwner->WebService().ConsultarDFe;
}
TNFSeConsultarParamResponse& TZUReNFSeXProvider::ConsultarParamResponse() const {
  return FAOwner->WebService().ConsultarParam;
}
TNFSeConsultarSeqRpsResponse& TZUReNFSeXProvider::ConsultarSeqRpsResponse() const {
  return FAOwner->WebService().ConsultarSeqRps;
}
TNFSeObterDANFSEResponse& TZUReNFSeXProvider::ObterDANFSEResponse() const { return FAOwner->WebService().ObterDANFSE; }

// -- The template ----------------------------------------------------------------------------

void TZUReNFSeXProvider::SetStatus(TStatusZUReNFSe AStatus) const { FAOwner->SetStatus(AStatus); }

// Steps report failure by adding to Erros, not by a return value, so this test has to follow each
// of them. It puts the status back to idle but leaves Sucesso alone, which is already false from
// the reset at the start.
bool TZUReNFSeXProvider::Parar(TNFSeWebserviceResponse& R) const {
  if (R.Erros.Count() == 0) return false;
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  return true;
}

// Checks, prepares, signs, validates, sends and reads, in that order. Up to the schema check an
// exception passes to the caller, as a refused operation does; from the creation of the client to
// the end of the call it becomes an X999 in R.
void TZUReNFSeXProvider::ExecutarTemplate(TNFSeWebserviceResponse& R, const TChamadaNFSe& c) {
  // The response is reused between calls. Without this reset, an error left by the previous run
  // would make the first Parar below end the new one.
  if (c.Limpar) {
    R.Sucesso = false;
    R.Erros.Clear();
    R.Alertas.Clear();
    R.Resumos.Clear();
    SetStatus(c.Status);
  }
  // A method that is not offered leaves by exception from here, after RecusarOperacao has set the
  // status back to idle.
  if (c.Oferta) ExigirOferecida(R, *c.Oferta);
  // A credential the system requires and the settings leave empty: nothing is built or sent.
  ExigirCredenciaisNFSe(ConfigGeral().Autenticacao, FAOwner->Configuracoes().Geral().Emitente(), R);
  // Environment code 2 selects the homologation column. This check and the credentials' share the
  // one Parar below, so a missing password and a missing namespace are reported together.
  ExigirDadosDaCidadeNFSe(*this, FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2, R);
  if (Parar(R)) return;
  c.Preparar();
  if (Parar(R)) return;
  // Taken once, after Preparar, so that the adjustment, the schema and the service address all
  // follow the same method even when the preparation chose it.
  const TMetodo metodo = c.Metodo();
  // Last point at which the message may still change. Altering signed content later would make its
  // signature invalid.
  AjustarMensagemEnvio(R, metodo);
  if (Parar(R)) return;
  // Signing comes before validation, so the schema is checked against the text that is sent,
  // signature included.
  c.Assinar();
  if (Parar(R)) return;
  ValidarSchema(R, metodo);
  if (Parar(R)) return;

  // Declared outside the try so that the handler can still read the envelopes. It stays null when
  // CriarServiceClient itself throws.
  std::unique_ptr<TZUReNFSeXWebservice> ws;
  try {
    SetStatus(TStatusZUReNFSe::stNFSeEnvioWebService);
    ws = CriarServiceClient(metodo);
    // Evaluated here and not when the run is built, so a lot number or event ID filled in by
    // Preparar is the one used.
    if (c.Prefixo) ws->SetPrefixo(c.Prefixo());
    if (c.Ajustar) c.Ajustar(*ws);
    const TConfigMsgDados& m = ConfigMsgDados();
    // A generator, when the provider has one, takes precedence over the fixed header text and is
    // run for each call.
    const std::string cabecalho = m.GeradorCabecalho ? m.GeradorCabecalho(*this) : m.DadosCabecalho;
    R.ArquivoRetorno = c.Servico(*ws, cabecalho, R.ArquivoEnvio);
    // Means for now that the exchange completed. Whether the operation succeeded is decided at the
    // end, once the answer has been read.
    R.Sucesso = true;
    R.EnvelopeEnvio = ws->Envio();
    R.EnvelopeRetorno = ws->Retorno();
    if (c.CopiarHtml && c.CopiarHtml()) R.HtmlRetorno = ws->HtmlRetorno();
  } catch (const std::exception& e) {
    // What was sent and received is kept on failure too, so the caller can see how far the
    // exchange went. Without the test, a failure to create the client would dereference null.
    if (ws) {
      R.EnvelopeEnvio = ws->Envio();
      R.EnvelopeRetorno = ws->Retorno();
    }
    R.Sucesso = false;
    // The exception ends here: callers learn of a failed call through Sucesso and Erros, not by
    // catching.
    AdicionarMensagem(R.Erros, X999, e.what());
  }
  // The client is released before the answer is read, so TratarRetorno must work from R, which
  // already holds the answer and both envelopes.
  ws.reset();

  // After a failed call there is no answer to interpret, so TratarRetorno is skipped.
  if (!R.Sucesso) {
    SetStatus(TStatusZUReNFSe::stNFSeIdle);
    return;
  }
  SetStatus(TStatusZUReNFSe::stNFSeAguardaProcesso);
  c.TratarRetorno();
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  // Recomputed because the reading may have added errors: a city that answers with a rejection
  // gives a completed exchange but Sucesso false.
  R.Sucesso = R.Erros.Count() == 0;
}

// Follows the template's path through preparation, signing and schema check, then writes the
// message to a file instead of calling a service, so no client is created.
void TZUReNFSeXProvider::GeraLote() {
  TNFSeEmiteResponse& R = GerarResponse();
  R.Sucesso = false;
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
  SetStatus(TStatusZUReNFSe::stNFSeRecepcao);
  // The mode has to be settled before the limit and the method are derived from it. The resolved
  // mode is stored in R and stays there after the operation.
  if (R.ModoEnvio == TmodoEnvio::meAutomatico) R.ModoEnvio = ConfigGeral().ModoEnvio;
  // The limit depends on the mode: meUnitario takes NumMaxRpsGerar, while any other mode, lots
  // included, takes NumMaxRpsEnviar.
  R.MaxRps = R.ModoEnvio == TmodoEnvio::meUnitario ? ConfigGeral().NumMaxRpsGerar : ConfigGeral().NumMaxRpsEnviar;
  PrepararEmitir(R);
  if (Parar(R)) return;
  AssinarEmitir(R);
  if (Parar(R)) return;
  // Uses the same mapping from mode to method as Emite, so a stored lot is checked against the
  // schema that sending it in this mode would use.
  ValidarSchema(R, MetodoDoEnvio(R.ModoEnvio));
  if (Parar(R)) return;
  // Built to be kept: written whatever the save switches say.
  const std::string pasta = IncluirSeparador(FAOwner->Configuracoes().Arquivos().PathSalvar());
  // The name is built after PrepararEmitir has run, so it carries the lot number as the
  // preparation left it: lot 15 gives 15-env-lot.xml.
  R.NomeArq = R.NumeroLote + "-env-lot.xml";
  FAOwner->Gravar(R.NomeArq, R.ArquivoEnvio, pasta);
  // Gravar takes name and folder separately; the caller finds the full path in NomeArq afterwards.
  R.NomeArq = pasta + R.NomeArq;
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  R.Sucesso = R.Erros.Count() == 0;
}

// Sends the notes in the mode the response asks for. No Oferta is set, so the template makes no
// offer check; a service marked as not available in the address table is refused in
// CriarServiceClient.
void TZUReNFSeXProvider::Emite() {
  TNFSeEmiteResponse& R = EmiteResponse();
  // Done before the run is built, because the limit, the method, the service call and the HTML
  // choice below all read R.ModoEnvio.
  if (R.ModoEnvio == TmodoEnvio::meAutomatico) R.ModoEnvio = ConfigGeral().ModoEnvio;
  R.MinRps = ConfigGeral().NumMinRpsEnviar;
  R.MaxRps = R.ModoEnvio == TmodoEnvio::meUnitario ? ConfigGeral().NumMaxRpsGerar : ConfigGeral().NumMaxRpsEnviar;
  TChamadaNFSe c;
  c.Status = TStatusZUReNFSe::stNFSeRecepcao;
  c.Preparar = [&] { PrepararEmitir(R); };
  c.Assinar = [&] { AssinarEmitir(R); };
  c.TratarRetorno = [&] { TratarRetornoEmitir(R); };
  c.Metodo = [&] { return MetodoDoEnvio(R.ModoEnvio); };
  // This switch must agree with MetodoDoEnvio: that one decides the schema and address, this one
  // the call. A mode added to one and not the other would send a message to the address of a
  // different service.
  c.Servico = [&](WS& ws, const std::string& cab, const std::string& msg) {
    switch (R.ModoEnvio) {
      case TmodoEnvio::meLoteAssincrono: return ws.Recepcionar(cab, msg);
      case TmodoEnvio::meLoteSincrono: return ws.RecepcionarSincrono(cab, msg);
      case TmodoEnvio::meTeste: return ws.TesteEnvio(cab, msg);
      default: return ws.GerarNFSe(cab, msg);
    }
  };
  c.Prefixo = [&] { return R.NumeroLote; };
  // The HTML answer is kept just for modes that map to tmGerar: meUnitario copies it,
  // meLoteAssincrono does not.
  c.CopiarHtml = [&] { return MetodoDoEnvio(R.ModoEnvio) == TMetodo::tmGerar; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultaSituacao() {
  auto& R = ConsultaSituacaoResponse();
  TChamadaNFSe c =
      NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsultaSituacao, TMetodo::tmConsultarSituacao,
                  &TZUReNFSeXProvider::PrepararConsultarSituacao, &TZUReNFSeXProvider::AssinarConsultarSituacao,
                  &TZUReNFSeXProvider::TratarRetornoConsultarSituacao, &WS::ConsultarSituacao);
  // The files of this query carry the protocol being asked about, so they can be matched with the
  // lot that produced it.
  c.Prefixo = [&] { return R.Protocolo; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultaLoteRps() {
  auto& R = ConsultaLoteRpsResponse();
  TChamadaNFSe c =
      NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsulta, TMetodo::tmConsultarLote,
                  &TZUReNFSeXProvider::PrepararConsultarLoteRps, &TZUReNFSeXProvider::AssinarConsultarLoteRps,
                  &TZUReNFSeXProvider::TratarRetornoConsultarLoteRps, &WS::ConsultarLote);
  c.Prefixo = [&] { return R.Protocolo; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultaNFSeporRps() {
  auto& R = ConsultaNFSeporRpsResponse();
  TChamadaNFSe c =
      NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsulta, TMetodo::tmConsultarNFSePorRps,
                  &TZUReNFSeXProvider::PrepararConsultarNFSeporRps, &TZUReNFSeXProvider::AssinarConsultarNFSeporRps,
                  &TZUReNFSeXProvider::TratarRetornoConsultarNFSeporRps, &WS::ConsultarNFSePorRps);
  // Number and series are joined without a separator: number 12 of series A gives 12A.
  c.Prefixo = [&] { return R.NumeroRps + R.SerieRps; };
  ExecutarTemplate(R, c);
}

// One operation for several kinds of query, told apart by R.Metodo. As the preparation may still
// set that method, no Oferta is given: the template would test it before Preparar runs.
void TZUReNFSeXProvider::ConsultaNFSe() {
  auto& R = ConsultaNFSeResponse();
  TChamadaNFSe c;
  c.Status = TStatusZUReNFSe::stNFSeConsulta;
  c.Preparar = [&] { PrepararConsultarNFSe(R); };
  c.Assinar = [&] { AssinarConsultarNFSe(R); };
  c.TratarRetorno = [&] { TratarRetornoConsultarNFSe(R); };
  c.Metodo = [&] { return R.Metodo; };
  c.Prefixo = [&] {
    const TInfConsultaNFSe& i = R.InfConsultaNFSe;
    // A period is used when both dates are set. From 1 to 31 January 2024 gives 2024010120240131;
    // with one date missing, the prefix comes from the numbers below.
    if (i.DataInicial > 0 && i.DataFinal > 0)
      return FormatDateTime("yyyymmdd", i.DataInicial) + FormatDateTime("yyyymmdd", i.DataFinal);
    // Fixed widths keep the names aligned and sortable: notes 5 to 10, page 1, give 5 and 10
    // padded to 15 digits each and the page to 6, 36 digits in all. A number left blank or not
    // numeric counts as zero.
    return IntToStrZero(InteiroOuZero(i.NumeroIniNFSe), 15) + IntToStrZero(InteiroOuZero(i.NumeroFinNFSe), 15) +
           IntToStrZero(i.Pagina, 6);
  };
  c.Servico = [&](WS& ws, const std::string& cab, const std::string& msg) {
    // The query kind is written to match the method before the call, so the reading step finds the
    // two in agreement. Signing has already run by then and chose its element by the kind it
    // found, so a kind that matters for signing must be set by the end of Preparar.
    TInfConsultaNFSe& i = R.InfConsultaNFSe;
    switch (R.Metodo) {
      case TMetodo::tmConsultarNFSePorFaixa:
        i.tpConsulta = TtpConsulta::tcPorFaixa;
        return ws.ConsultarNFSePorFaixa(cab, msg);
      case TMetodo::tmConsultarNFSeServicoPrestado:
        i.tpConsulta = TtpConsulta::tcServicoPrestado;
        return ws.ConsultarNFSeServicoPrestado(cab, msg);
      case TMetodo::tmConsultarNFSeServicoTomado:
        i.tpConsulta = TtpConsulta::tcServicoTomado;
        return ws.ConsultarNFSeServicoTomado(cab, msg);
      case TMetodo::tmConsultarNFSePorChave:
        i.tpConsulta = TtpConsulta::tcPorChave;
        return ws.ConsultarNFSePorChave(cab, msg);
      // Any method not listed above is sent as a query by number.
      default: i.tpConsulta = TtpConsulta::tcPorNumero; return ws.ConsultarNFSe(cab, msg);
    }
  };
  // Whatever the kind of query, the HTML answer is copied once the call has succeeded.
  c.CopiarHtml = [] { return true; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultaLinkNFSe() {
  auto& R = ConsultaLinkNFSeResponse();
  TChamadaNFSe c;
  c.Status = TStatusZUReNFSe::stNFSeConsulta;
  // The offer is checked for the link query, while the schema and the address below follow
  // R.Metodo, which therefore has to hold a suitable method when Preparar ends.
  c.Oferta = TMetodo::tmConsultarLinkNFSe;
  c.Preparar = [&] { PrepararConsultarLinkNFSe(R); };
  c.Assinar = [&] { AssinarConsultarLinkNFSe(R); };
  c.TratarRetorno = [&] { TratarRetornoConsultarLinkNFSe(R); };
  c.Metodo = [&] { return R.Metodo; };
  c.Servico = [](WS& ws, const std::string& cab, const std::string& msg) { return ws.ConsultarLinkNFSe(cab, msg); };
  c.Prefixo = [&] { return R.Protocolo; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::CancelaNFSe() {
  auto& R = CancelaNFSeResponse();
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSeCancelamento, TMetodo::tmCancelarNFSe,
                               &TZUReNFSeXProvider::PrepararCancelarNFSe, &TZUReNFSeXProvider::AssinarCancelarNFSe,
                               &TZUReNFSeXProvider::TratarRetornoCancelarNFSe, &WS::Cancelar);
  // The note's number names the files, and its key stands in when the number is empty, as for
  // systems that identify a note by key.
  c.Prefixo = [&] {
    return R.InfCancelamento.NumeroNFSe.empty() ? R.InfCancelamento.ChaveNFSe : R.InfCancelamento.NumeroNFSe;
  };
  ExecutarTemplate(R, c);
}

// Runs in two stages: a cancellation request is built on a temporary response and kept in PedCanc,
// then the template prepares, signs and sends the substitution. Errors of the inner cancellation
// are copied to R, because the caller sees just that response.
void TZUReNFSeXProvider::SubstituiNFSe() {
  auto& R = SubstituiNFSeResponse();
  // Reset here and not in the template: the cancellation stage runs first and needs a clean
  // response for its own errors.
  R.Sucesso = false;
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
  SetStatus(TStatusZUReNFSe::stNFSeSubstituicao);

  // The substitution carries a cancellation request of its own, built first: a provider that
  // does not cancel does not substitute either.
  ExigirOferecida(R, TMetodo::tmCancelarNFSe);
  // Brings code and description of each error over to R and tells whether there were any. The
  // source is a local response that is about to disappear, so the texts are copied into new
  // entries.
  auto copiarErros = [&](const TNFSeWebserviceResponse& C) {
    if (C.Erros.Count() == 0) return false;
    for (int i = 0; i < C.Erros.Count(); ++i) {
      auto* e = R.Erros.New();
      e->Codigo = C.Erros.Items(i)->Codigo;
      e->Descricao = C.Erros.Items(i)->Descricao;
    }
    SetStatus(TStatusZUReNFSe::stNFSeIdle);
    return true;
  };
  {
    // A local response keeps this preparation away from the one returned by CancelaNFSeResponse(),
    // whose data belong to the caller's own cancellations.
    TNFSeCancelaNFSeResponse C;
    const TInfCancelamento& de = R.InfCancelamento;
    TInfCancelamento& para = C.InfCancelamento;
    // Copied field by field. A family whose PrepararCancelarNFSe reads a field absent from this
    // list would find it at its default, so a new field has to be added here too.
    para.NumeroNFSe = de.NumeroNFSe;
    para.SerieNFSe = de.SerieNFSe;
    para.CodCancelamento = de.CodCancelamento;
    para.MotCancelamento = de.MotCancelamento;
    para.NumeroLote = de.NumeroLote;
    para.CodVerificacao = de.CodVerificacao;
    para.NumeroNFSeSubst = de.NumeroNFSeSubst;
    para.CodMunicipio = de.CodMunicipio;
    para.ChaveNFSe = de.ChaveNFSe;
    PrepararCancelarNFSe(C);
    if (copiarErros(C)) return;
    // Just the part named CancelarNfseEnvio is kept, for embedding in the substitution. If nothing
    // is found PedCanc is empty, which ConferirSubstituicao reports as X107.
    R.PedCanc = ObterConteudoTag(C.ArquivoEnvio, "CancelarNfseEnvio", false, true);
  }

  TChamadaNFSe c;
  // A reset by the template would repeat the one at the top and announce the default idle status
  // of this run in place of the substitution's.
  c.Limpar = false;
  // Checked inside the template, after the cancellation request is built: a provider that cancels
  // but does not substitute is refused there.
  c.Oferta = TMetodo::tmSubstituirNFSe;
  c.Preparar = [&] { PrepararSubstituirNFSe(R); };
  c.Assinar = [&] {
    // The cancellation request is signed where it stands, inside the substitution: its
    // canonical form takes the namespaces in scope there, which are not those of a
    // cancellation message of its own where each message has a namespace of its own.
    TNFSeCancelaNFSeResponse C;
    // AssinarCancelarNFSe works on the ArquivoEnvio of a cancellation response, so the whole
    // substitution message is lent to a temporary one and taken back signed.
    C.ArquivoEnvio = R.ArquivoEnvio;
    AssinarCancelarNFSe(C);
    // With the errors now in R, returning is enough: the Parar after Assinar ends the run before
    // anything is validated or sent.
    if (copiarErros(C)) return;
    R.ArquivoEnvio = C.ArquivoEnvio;
    // The inner signature goes first. Where the substitution's own signature covers the
    // cancellation request, inserting a signature there afterwards would invalidate it.
    AssinarSubstituirNFSe(R);
  };
  c.TratarRetorno = [&] { TratarRetornoSubstituirNFSe(R); };
  c.Metodo = [] { return TMetodo::tmSubstituirNFSe; };
  c.Servico = [](WS& ws, const std::string& cab, const std::string& msg) { return ws.SubstituirNFSe(cab, msg); };
  c.Prefixo = [&] { return R.InfCancelamento.NumeroNFSe; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::GerarToken() {
  auto& R = GerarTokenResponse();
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSeGerarToken, TMetodo::tmGerarToken,
                               &TZUReNFSeXProvider::PrepararGerarToken, &TZUReNFSeXProvider::AssinarGerarToken,
                               &TZUReNFSeXProvider::TratarRetornoGerarToken, &WS::GerarToken);
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::EnviarEvento() {
  auto& R = EnviarEventoResponse();
  // An event is a sending: it reports the reception status first.
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSeRecepcao, TMetodo::tmEnviarEvento,
                               &TZUReNFSeXProvider::PrepararEnviarEvento, &TZUReNFSeXProvider::AssinarEnviarEvento,
                               &TZUReNFSeXProvider::TratarRetornoEnviarEvento, &WS::EnviarEvento);
  // Read after Preparar, so an ID formed during the preparation is the one that names the files.
  c.Prefixo = [&] { return R.InfEvento.pedRegEvento.ID; };
  // Directs the event's files to the event folder of this issuer, found by CNPJ and state
  // registration, and must happen before the call that writes them.
  c.Ajustar = [&](WS& ws) {
    const TGeralConfNFSe& g = FAOwner->Configuracoes().Geral();
    ws.SetPath(FAOwner->Configuracoes().Arquivos().GetPathEvento(g.Emitente().CNPJ,
                                                                 g.Emitente().DadosEmitente.InscricaoEstadual));
  };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultarEvento() {
  auto& R = ConsultarEventoResponse();
  TChamadaNFSe c =
      NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsultarEvento, TMetodo::tmConsultarEvento,
                  &TZUReNFSeXProvider::PrepararConsultarEvento, &TZUReNFSeXProvider::AssinarConsultarEvento,
                  &TZUReNFSeXProvider::TratarRetornoConsultarEvento, &WS::ConsultarEvento);
  c.Prefixo = [&] { return R.ChaveNFSe; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultarDFe() {
  auto& R = ConsultarDFeResponse();
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsultarDFe, TMetodo::tmConsultarDFe,
                               &TZUReNFSeXProvider::PrepararConsultarDFe, &TZUReNFSeXProvider::AssinarConsultarDFe,
                               &TZUReNFSeXProvider::TratarRetornoConsultarDFe, &WS::ConsultarDFe);
  c.Prefixo = [&] { return R.ChaveNFSe; };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultarParam() {
  auto& R = ConsultarParamResponse();
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsultarParam, TMetodo::tmConsultarParam,
                               &TZUReNFSeXProvider::PrepararConsultarParam, &TZUReNFSeXProvider::AssinarConsultarParam,
                               &TZUReNFSeXProvider::TratarRetornoConsultarParam, &WS::ConsultarParam);
  // Municipality code and parameter kind are both needed, as one city can be asked for several
  // kinds: 3550308 gives a prefix starting with 3550308-.
  c.Prefixo = [&] { return std::to_string(R.CodigoMunicipio) + "-" + ParamMunicToStr(R.tpParamMunic); };
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ConsultarSeqRps() {
  auto& R = ConsultarSeqRpsResponse();
  TChamadaNFSe c =
      NovaChamada(*this, R, TStatusZUReNFSe::stNFSeConsultarSeqRps, TMetodo::tmConsultarSeqRps,
                  &TZUReNFSeXProvider::PrepararConsultarSeqRps, &TZUReNFSeXProvider::AssinarConsultarSeqRps,
                  &TZUReNFSeXProvider::TratarRetornoConsultarSeqRps, &WS::ConsultarSeqRps);
  ExecutarTemplate(R, c);
}

void TZUReNFSeXProvider::ObterDANFSE() {
  auto& R = ObterDANFSEResponse();
  TChamadaNFSe c = NovaChamada(*this, R, TStatusZUReNFSe::stNFSEObterDANFSE, TMetodo::tmObterDANFSE,
                               &TZUReNFSeXProvider::PrepararObterDANFSE, &TZUReNFSeXProvider::AssinarObterDANFSE,
                               &TZUReNFSeXProvider::TratarRetornoObterDANFSE, &WS::ObterDANFSE);
  ExecutarTemplate(R, c);
}

// -- Base steps -------------------------------------------------------------------------------

void TZUReNFSeXProvider::AjustarMensagemEnvio(TNFSeWebserviceResponse&, TMetodo) {}

// Builds the Id attribute for the signature from a configured prefix and the identifier of the
// element being signed. With prefix Ass_ and identifier lote1 the value is Ass_lote1.
std::string TZUReNFSeXProvider::GetIdSignatureValue(const std::string& xml, const std::string& elemento,
                                                    const std::string& idAttr) {
  // No configured prefix means the signature carries no Id attribute.
  if (ConfigAssinar().IdSignatureValue.empty()) return {};
  // The leading blank belongs to the result, because the text is placed directly after a tag name.
  return " Id=\"" + ConfigAssinar().IdSignatureValue + ExtrairURI(xml, elemento, idAttr) + "\"";
}

// Common signing step of the messages. ElementoAssinado may carry a namespace prefix, while
// DocElemento is the plain name used to look up the identifier. With Assinar false the message
// goes on untouched.
void TZUReNFSeXProvider::AssinarMensagem(TNFSeWebserviceResponse& R, bool Assinar, const std::string& ElementoAssinado,
                                         const std::string& ElementoReferenciado, const std::string& DocElemento) {
  if (!Assinar) return;
  const std::string idAttr = AtributoId();
  try {
    const std::string idSig = GetIdSignatureValue(R.ArquivoEnvio, DocElemento, idAttr);
    // Assigned once the signer has returned, so after a failure ArquivoEnvio still holds the
    // unsigned text, and the X801 below stops the operation before it is sent.
    R.ArquivoEnvio =
        FAOwner->SSL().Assinar(R.ArquivoEnvio, ElementoAssinado, ElementoReferenciado, "", "", "", idAttr, idSig);
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X801, e.what());
  }
}

namespace {
// Prefix ns and name Rps give ns:Rps. An empty prefix returns the bare name, since a leading colon
// would not be a valid XML name here.
std::string ComPrefixo(const std::string& prefixo, const std::string& nome) {
  return prefixo.empty() ? nome : prefixo + ":" + nome;
}
}  // namespace

void TZUReNFSeXProvider::AssinarEmitir(TNFSeEmiteResponse& R) {
  // The switch alone decides: a sending mode the provider lists as unavailable is still signed
  // when the provider's parameters ask for it, so nothing goes out unsigned that must be signed.
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string& p = m.Prefixo;
  switch (R.ModoEnvio) {
    // A test sending is signed as an asynchronous lot. The referenced element is given without a
    // prefix here, unlike in the two other branches.
    case TmodoEnvio::meLoteAssincrono:
    case TmodoEnvio::meTeste:
      AssinarMensagem(R, ConfigAssinar().LoteRps, ComPrefixo(p, m.LoteRps.DocElemento), m.LoteRps.InfElemento,
                      m.LoteRps.DocElemento);
      break;
    case TmodoEnvio::meLoteSincrono:
      // Same switch as the asynchronous lot, but its own elements, and both names carry the
      // message prefix.
      AssinarMensagem(R, ConfigAssinar().LoteRps, ComPrefixo(p, m.LoteRpsSincrono.DocElemento),
                      ComPrefixo(p, m.LoteRpsSincrono.InfElemento), m.LoteRpsSincrono.DocElemento);
      break;
    default:
      // Covers the modes that MetodoDoEnvio maps to tmGerar. The referenced element takes
      // PrefixoTS, the prefix of the types, and not the message prefix, so a provider that uses
      // two different prefixes is signed correctly.
      AssinarMensagem(R, ConfigAssinar().LoteGerarNFSe, ComPrefixo(p, m.GerarNFSe.DocElemento),
                      ComPrefixo(m.PrefixoTS, m.GerarNFSe.InfElemento), m.GerarNFSe.DocElemento);
      break;
  }
}

// Defines one signing step per operation. Grupo completes the method name, Chave is the switch in
// ConfigAssinar and Elemento the entry in ConfigMsgDados; the names may differ, as
// ConsultarNFSeporRps uses ConsultarNFSeRps for both.
#define TARVO_ASSINAR_NFSE(Grupo, Tipo, Chave, Elemento)                                                          \
  void TZUReNFSeXProvider::Assinar##Grupo(Tipo& R) {                                                              \
    const TDocElement& e = ConfigMsgDados().Elemento;                                                             \
    AssinarMensagem(R, ConfigAssinar().Chave, ComPrefixo(ConfigMsgDados().Prefixo, e.DocElemento), e.InfElemento, \
                    e.DocElemento);                                                                               \
  }
// The note query is not in this list because its switch and element depend on the kind of query;
// AssinarConsultarNFSe below chooses them.
TARVO_ASSINAR_NFSE(ConsultarSituacao, TNFSeConsultaSituacaoResponse, ConsultarSituacao, ConsultarSituacao)
TARVO_ASSINAR_NFSE(ConsultarLoteRps, TNFSeConsultaLoteRpsResponse, ConsultarLote, ConsultarLote)
TARVO_ASSINAR_NFSE(ConsultarNFSeporRps, TNFSeConsultaNFSeporRpsResponse, ConsultarNFSeRps, ConsultarNFSeRps)
TARVO_ASSINAR_NFSE(ConsultarLinkNFSe, TNFSeConsultaLinkNFSeResponse, ConsultarLinkNFSe, ConsultarLinkNFSe)
TARVO_ASSINAR_NFSE(CancelarNFSe, TNFSeCancelaNFSeResponse, CancelarNFSe, CancelarNFSe)
TARVO_ASSINAR_NFSE(SubstituirNFSe, TNFSeSubstituiNFSeResponse, SubstituirNFSe, SubstituirNFSe)
TARVO_ASSINAR_NFSE(GerarToken, TNFSeGerarTokenResponse, GerarToken, GerarToken)
TARVO_ASSINAR_NFSE(EnviarEvento, TNFSeEnviarEventoResponse, EnviarEvento, EnviarEvento)
TARVO_ASSINAR_NFSE(ConsultarEvento, TNFSeConsultarEventoResponse, ConsultarEvento, ConsultarEvento)
TARVO_ASSINAR_NFSE(ConsultarDFe, TNFSeConsultarDFeResponse, ConsultarDFe, ConsultarDFe)
TARVO_ASSINAR_NFSE(ConsultarParam, TNFSeConsultarParamResponse, ConsultarParam, ConsultarParam)
TARVO_ASSINAR_NFSE(ConsultarSeqRps, TNFSeConsultarSeqRpsResponse, ConsultarSeqRps, ConsultarSeqRps)
TARVO_ASSINAR_NFSE(ObterDANFSE, TNFSeObterDANFSEResponse, ObterDANFSE, ObterDANFSE)
#undef TARVO_ASSINAR_NFSE

void TZUReNFSeXProvider::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  const TConfigAssinar& a = ConfigAssinar();
  const TConfigMsgDados& m = ConfigMsgDados();
  // Starting values for a query by number, which also hold for kinds the switch does not list,
  // such as tcPorChave.
  bool chave = a.ConsultarNFSe;
  const TDocElement* e = &m.ConsultarNFSe;
  switch (R.InfConsultaNFSe.tpConsulta) {
    // A query by period shares the switch and element of a query by range.
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
      chave = a.ConsultarNFSePorFaixa;
      e = &m.ConsultarNFSePorFaixa;
      break;
    case TtpConsulta::tcServicoPrestado:
      chave = a.ConsultarNFSeServicoPrestado;
      e = &m.ConsultarNFSeServicoPrestado;
      break;
    case TtpConsulta::tcServicoTomado:
      chave = a.ConsultarNFSeServicoTomado;
      e = &m.ConsultarNFSeServicoTomado;
      break;
    default: break;
  }
  // Switch and element were chosen together above. Mixing them would sign under one kind's setting
  // while looking for another kind's element.
  AssinarMensagem(R, chave, ComPrefixo(m.Prefixo, e->DocElemento), e->InfElemento, e->DocElemento);
}

// Signs the RPS texts in place, one by one, and hands each to Gravar to be stored. At the first
// failure the files already stored in this call are deleted, the error goes to R and the result is
// false; texts signed before that stay signed in Rps.
bool TZUReNFSeXProvider::AssinarRpsDoEnvio(TNFSeWebserviceResponse& R, std::vector<std::string>& Rps, bool Assinar,
                                           const std::function<std::string(std::size_t, const std::string&)>& Gravar) {
  std::vector<std::string> gravados;
  auto desfazer = [&] {
    for (const std::string& f : gravados) {
      // The error_code form of remove does not throw on a file system error, so a file that cannot
      // be deleted does not hide the failure that led here.
      std::error_code ec;
      std::filesystem::remove(f, ec);
    }
  };
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string idAttr = AtributoId();
  for (std::size_t i = 0; i < Rps.size(); ++i) {
    if (Assinar) {
      try {
        // Worked out for each RPS, since the signature's Id is derived from that document's own
        // identifier.
        const std::string idSig = GetIdSignatureValue(Rps[i], m.XmlRps.DocElemento, idAttr);
        Rps[i] = FAOwner->SSL().Assinar(Rps[i], ComPrefixo(m.PrefixoTS, m.XmlRps.DocElemento), m.XmlRps.InfElemento, "",
                                        "", "", idAttr, idSig);
      } catch (const std::exception& e) {
        // If the third RPS cannot be signed, the files of the first two are removed, so no partial
        // set is left on disk.
        desfazer();
        AdicionarMensagem(R.Erros, X801, e.what());
        return false;
      }
    }
    // Without a Gravar function the texts are just signed, and there is nothing to undo.
    if (!Gravar) continue;
    try {
      std::string nome = Gravar(i, Rps[i]);
      // An empty name means that there is no file to delete later.
      if (!nome.empty()) gravados.push_back(std::move(nome));
    } catch (const std::exception& e) {
      // Removes the files of the earlier RPS; the call that failed returned no name.
      desfazer();
      AdicionarMensagem(R.Erros, X999, e.what());
      return false;
    }
  }
  return true;
}

bool TZUReNFSeXProvider::AssinarRpsDasNotas(TNFSeWebserviceResponse& R, const std::vector<TNotaFiscal*>& Notas,
                                            std::vector<std::string>& Rps, bool Assinar) {
  // Read once before the loop, so that all the notes of the call follow the same setting.
  const bool salvar = FAOwner->Configuracoes().Arquivos().Salvar();
  return AssinarRpsDoEnvio(R, Rps, Assinar, [&](std::size_t i, const std::string& xml) {
    // The two lists run in parallel: Notas must have at least as many entries as Rps, in the same
    // order, or a signed text would end up in the wrong note.
    TNotaFiscal& nota = *Notas[i];
    // The note receives the signed text before it is saved, because SalvarXmlRps is given just the
    // note.
    nota.SetXmlRps(xml);
    SalvarXmlRps(nota);
    // With saving switched off, the name is withheld so that a later failure deletes nothing on
    // this note's account.
    return salvar ? nota.NomeArqRps() : std::string();
  });
}

// Picks the namespace and schema file that belong to the method, then validates ArquivoEnvio.
// Problems go to Erros, so the caller has to test with Parar afterwards.
void TZUReNFSeXProvider::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  const TConfigSchemas& s = ConfigSchemas();
  if (!s.Validar) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  // Values for methods without a case below, such as tmTeste: the default namespace and the test
  // schema.
  std::string ns = DefaultNameSpaceURI;
  std::string schema = s.Teste;
  using M = TMetodo;
  // Each case pairs a message's namespace with its schema. A new TMetodo needs a case here and in
  // EnderecoDoMetodo; otherwise it is checked against the test schema and has no address.
  switch (AMetodo) {
    case M::tmRecepcionar:
      ns = m.LoteRps.xmlns;
      schema = s.Recepcionar;
      break;
    case M::tmConsultarSituacao:
      ns = m.ConsultarSituacao.xmlns;
      schema = s.ConsultarSituacao;
      break;
    case M::tmConsultarLote:
      ns = m.ConsultarLote.xmlns;
      schema = s.ConsultarLote;
      break;
    case M::tmConsultarNFSePorRps:
      ns = m.ConsultarNFSeRps.xmlns;
      schema = s.ConsultarNFSeRps;
      break;
    case M::tmConsultarNFSe:
      ns = m.ConsultarNFSe.xmlns;
      schema = s.ConsultarNFSe;
      break;
    case M::tmConsultarNFSePorFaixa:
      ns = m.ConsultarNFSePorFaixa.xmlns;
      schema = s.ConsultarNFSePorFaixa;
      break;
    case M::tmConsultarNFSeServicoPrestado:
      ns = m.ConsultarNFSeServicoPrestado.xmlns;
      schema = s.ConsultarNFSeServicoPrestado;
      break;
    case M::tmConsultarNFSeServicoTomado:
      ns = m.ConsultarNFSeServicoTomado.xmlns;
      schema = s.ConsultarNFSeServicoTomado;
      break;
    case M::tmCancelarNFSe:
      ns = m.CancelarNFSe.xmlns;
      schema = s.CancelarNFSe;
      break;
    case M::tmGerar:
      ns = m.GerarNFSe.xmlns;
      schema = s.GerarNFSe;
      break;
    case M::tmRecepcionarSincrono:
      ns = m.LoteRpsSincrono.xmlns;
      schema = s.RecepcionarSincrono;
      break;
    case M::tmSubstituirNFSe:
      ns = m.SubstituirNFSe.xmlns;
      schema = s.SubstituirNFSe;
      break;
    case M::tmAbrirSessao:
      ns = m.AbrirSessao.xmlns;
      schema = s.AbrirSessao;
      break;
    case M::tmFecharSessao:
      ns = m.FecharSessao.xmlns;
      schema = s.FecharSessao;
      break;
    case M::tmGerarToken:
      ns = m.GerarToken.xmlns;
      schema = s.GerarToken;
      break;
    case M::tmEnviarEvento:
      ns = m.EnviarEvento.xmlns;
      schema = s.EnviarEvento;
      break;
    case M::tmConsultarEvento:
      ns = m.ConsultarEvento.xmlns;
      schema = s.ConsultarEvento;
      break;
    case M::tmConsultarDFe:
      ns = m.ConsultarDFe.xmlns;
      schema = s.ConsultarDFe;
      break;
    case M::tmConsultarParam:
      ns = m.ConsultarParam.xmlns;
      schema = s.ConsultarParam;
      break;
    case M::tmConsultarSeqRps:
      ns = m.ConsultarSeqRps.xmlns;
      schema = s.ConsultarSeqRps;
      break;
    case M::tmConsultarLinkNFSe:
      ns = m.ConsultarLinkNFSe.xmlns;
      schema = s.ConsultarLinkNFSe;
      break;
    case M::tmConsultarNFSePorChave:
      ns = m.ConsultarNFSePorChave.xmlns;
      schema = s.ConsultarNFSePorChave;
      break;
    case M::tmObterDANFSE:
      ns = m.ObterDANFSE.xmlns;
      schema = s.ObterDANFSE;
      break;
    default: break;  // tmTeste, tmGerarLote, tmTodos
  }
  // Set on the SSL object before Validar, which takes no namespace argument and works with what
  // was set last.
  FAOwner->SSL().SetNameSpaceURI(ns);
  // Three asterisks in place of a schema name mark an operation the provider does not have. It is
  // refused with X001 and no file is looked for.
  if (schema == "***") {
    AdicionarMensagem(R.Erros, X001);
    return;
  }
  std::string msg;
  // Stays false when Validar throws, so an exception with an empty text still ends in an X800
  // below.
  bool ok = false;
  // A schema file or folder that is missing is the validation's failure, named as such: the
  // operation stops before anything is sent, as for an invalid message.
  try {
    ok = FAOwner->SSL().Validar(R.ArquivoEnvio, CaminhoDoSchema(R, AMetodo, schema), msg);
  } catch (const std::exception& e) {
    msg = e.what();
  }
  // A failed check is an error with or without the validator's words.
  if (!ok || !msg.empty())
    AdicionarMensagem(R.Erros, X800, msg.empty() ? "mensagem inválida segundo o schema " + schema : msg);
}

std::string TZUReNFSeXProvider::CaminhoDoSchema(const TNFSeWebserviceResponse&, TMetodo, const std::string& Schema) {
  // With MontarPathSchema the file is looked for under the provider and version folders of
  // GetSchemaPath; otherwise straight in the configured schema folder.
  const auto& cfg = FAOwner->Configuracoes();
  return cfg.Geral().MontarPathSchema() ? IncluirSeparador(GetSchemaPath()) + Schema
                                        : IncluirSeparador(cfg.Arquivos().PathSchemas()) + Schema;
}

// Gives the RPS a bare opening tag by cutting everything up to the first closing angle bracket,
// which drops the attributes and namespace declarations of the root. The text must begin with that
// root tag. Its closing tag is left alone, so it has to carry the same PrefixoTS.
std::string TZUReNFSeXProvider::PrepararRpsParaLote(const std::string& xml) {
  const std::string inicio = "<" + ComPrefixo(ConfigMsgDados().PrefixoTS, "Rps") + ">";
  const std::size_t p = xml.find('>');
  // Text without any closing angle bracket is kept whole behind the new tag.
  return p == std::string::npos ? inicio + xml : inicio + xml.substr(p + 1);
}

// Returns a complete attribute with its leading blank. Identifier Id, prefix lote and number 15
// give Id with the value lote15. With no Identificador configured the lot has no such attribute,
// and the result is empty.
std::string TZUReNFSeXProvider::GerarIdLote(const std::string& NumeroLote) {
  if (ConfigGeral().Identificador.empty()) return {};
  return " " + ConfigGeral().Identificador + "=\"" + ConfigGeral().PrefixoIdLote + NumeroLote + "\"";
}

// The three parts are joined without separators: 1, 23 and an empty third part give Canc_123.
std::string TZUReNFSeXProvider::GerarIdCancelamento(const std::string& a, const std::string& b, const std::string& c) {
  if (ConfigGeral().Identificador.empty()) return {};
  return " " + ConfigGeral().Identificador + "=\"Canc_" + a + b + c + "\"";
}

// Keeps just the digits of the RPS number, so RPS-12 gives Sub_12.
std::string TZUReNFSeXProvider::GerarIdSubstituicao(const std::string& NumeroRps) const {
  if (ConfigGeral().Identificador.empty()) return {};
  return " " + ConfigGeral().Identificador + "=\"Sub_" + OnlyNumbers(NumeroRps) + "\"";
}

// Makes sure a substitution has what it needs: the cancellation request built by SubstituiNFSe and
// exactly one note loaded.
bool TZUReNFSeXProvider::ConferirSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  if (R.PedCanc.empty()) {
    AdicionarMensagem(R.Erros, X107);
    return false;
  }
  // Exactly one note may replace the cancelled one: zero adds X002, two or more add X003 with the
  // count in its text.
  const int n = FAOwner->NotasFiscais().Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > 1) AdicionarMensagem(R.Erros, X003, DescricaoX003Substituicao(n));
  // Looks at the whole error list, so errors that were in R before this call also make the result
  // false.
  return R.Erros.Count() == 0;
}

// Problems are raised, not added to a response. Inside the template they are caught and become the
// X999 of the run, with the text given here.
std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeXProvider::CriarServiceClient(TMetodo AMetodo) {
  if (!FServicoWS)
    throw EZUReNFSeException("O provedor não informou como chamar o serviço " + NomeServicoNFSe(AMetodo));
  // Trimmed before the tests below, so an address of blanks counts as missing and an asterisk with
  // blanks around it is still recognised.
  const std::string url = Trim(GetWebServiceURL(AMetodo));
  if (url.empty())
    throw EZUReNFSeException(std::string(FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 1
                                             ? URLProducaoNaoInformada
                                             : URLHomologacaoNaoInformada));
  // "*" in the table: the city's system does not offer the service; nothing is tried.
  if (url == "*") throw EZUReNFSeException(DescricaoServicoNaoImplementado(NomeServicoNFSe(AMetodo)));
  // The address passes through AjustarEnderecoServico last, so a provider's adjustment works on
  // one already known to be present and offered.
  return std::make_unique<TZUReNFSeXWebservice>(FAOwner, AMetodo, AjustarEnderecoServico(AMetodo, url),
                                                FServicoWS->MetodoHttp, FServicoWS->MimeType, FServicoWS);
}

// Default of the hook: the address from the table is used unchanged, whatever the method.
std::string TZUReNFSeXProvider::AjustarEnderecoServico(TMetodo, const std::string& AURL) const { return AURL; }

std::string TZUReNFSeXProvider::GetWebServiceURL(TMetodo AMetodo) const {
  return EnderecoDoMetodo(AMetodo, FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2);
}

// Answers which method a mode leads to without touching a response; meAutomatico is replaced by
// the configured mode for this answer alone.
TMetodo TZUReNFSeXProvider::MetodoDeEnvio(TmodoEnvio AModo) const {
  return MetodoDoEnvio(AModo == TmodoEnvio::meAutomatico ? ConfigGeral().ModoEnvio : AModo);
}

// Lists, as ready texts, the city data that the service row demands and the table lacks. The
// environment is a parameter, so it can be asked about one that is not in use; an empty list means
// nothing is missing.
std::vector<std::string> TZUReNFSeXProvider::DadosDaCidadeFaltantes(bool AHomologacao) const {
  std::vector<std::string> r;
  const TServicoWSNFSe* s = FServicoWS;
  // Without a service row there are no demands to check. That condition is raised later, by
  // CriarServiceClient.
  if (!s) return r;
  const TWebserviceInfo& info = AHomologacao ? ConfigWebServices().Homologacao() : ConfigWebServices().Producao();
  const std::string ambiente = AHomologacao ? "Homologação" : "Produção";
  // Adds a message when the item is demanded and its value is empty or blank.
  auto exigir = [&](bool exigido, const std::string& valor, const std::string& nome) {
    if (exigido && Trim(valor).empty())
      r.push_back("Não informado o " + nome + " de " + ambiente +
                  " na tabela de cidades, favor entrar em contato com a Prefeitura ou Provedor.");
  };
  exigir(s->ExigeNameSpace, info.NameSpace, "NameSpace");
  // The messages' namespace is the city's XMLNameSpace as the provider took it (of the environment
  // or always of production): it is what would go empty. For the other environment than the one
  // the provider was set up in, the table's key of that environment is what it would take.
  if (s->ExigeXMLNameSpace) {
    // True when the environment asked about is the configured one. Asked about homologation while
    // production is configured, it is false, and the table's own key is tested instead of the
    // loaded namespace.
    const bool doAmbiente = AHomologacao == (FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2);
    if (Trim(doAmbiente ? ConfigMsgDados().XmlRps.xmlns : info.XMLNameSpace).empty())
      r.push_back("Não informado o XMLNameSpace na tabela de cidades, favor entrar em contato com a Prefeitura ou "
                  "Provedor.");
  }
  exigir(s->ExigeSoapAction, info.SoapAction, "SoapAction");
  for (const std::string& nome : s->NameSpacesNomeadosExigidos) {
    // A name absent from the table is treated like one present with an empty value.
    const auto i = info.NameSpacesNomeados.find(nome);
    exigir(true, i == info.NameSpacesNomeados.end() ? std::string() : i->second, "NameSpace." + nome);
  }
  // A copy, because the production parameters are appended to it and the service row must stay as
  // it is.
  std::vector<std::string> parametros = s->ParametrosExigidos;
  if (!AHomologacao)
    parametros.insert(parametros.end(), s->ParametrosExigidosEmProducao.begin(), s->ParametrosExigidosEmProducao.end());
  for (const std::string& p : parametros)
    if (Trim(ConfigGeral().Params().ValorParametro(p)).empty())
      r.push_back("Não informado o parâmetro " + p +
                  " da cidade na tabela de cidades, favor entrar em contato com a Prefeitura ou Provedor.");
  return r;
}

// Gives the raw table entry, which may be empty or an asterisk; CriarServiceClient interprets
// both. Methods without a case also give an empty address and so are reported there as not
// informed.
std::string TZUReNFSeXProvider::EnderecoDoMetodo(TMetodo AMetodo, bool AHomologacao) const {
  const TWebserviceInfo& i = AHomologacao ? ConfigWebServices().Homologacao() : ConfigWebServices().Producao();
  using M = TMetodo;
  switch (AMetodo) {
    case M::tmRecepcionar: return i.Recepcionar;
    case M::tmConsultarSituacao: return i.ConsultarSituacao;
    case M::tmConsultarLote: return i.ConsultarLote;
    case M::tmConsultarNFSePorRps: return i.ConsultarNFSeRps;
    case M::tmConsultarNFSe: return i.ConsultarNFSe;
    case M::tmConsultarNFSePorFaixa: return i.ConsultarNFSePorFaixa;
    case M::tmConsultarNFSeServicoPrestado: return i.ConsultarNFSeServicoPrestado;
    case M::tmConsultarNFSeServicoTomado: return i.ConsultarNFSeServicoTomado;
    case M::tmCancelarNFSe: return i.CancelarNFSe;
    case M::tmGerar: return i.GerarNFSe;
    case M::tmRecepcionarSincrono: return i.RecepcionarSincrono;
    case M::tmSubstituirNFSe: return i.SubstituirNFSe;
    case M::tmAbrirSessao: return i.AbrirSessao;
    case M::tmFecharSessao: return i.FecharSessao;
    case M::tmTeste: return i.TesteEnvio;
    case M::tmGerarToken: return i.GerarToken;
    case M::tmEnviarEvento: return i.EnviarEvento;
    case M::tmConsultarEvento: return i.ConsultarEvento;
    case M::tmConsultarDFe: return i.ConsultarDFe;
    case M::tmConsultarParam: return i.ConsultarParam;
    case M::tmConsultarSeqRps: return i.ConsultarSeqRps;
    case M::tmConsultarLinkNFSe: return i.ConsultarLinkNFSe;
    case M::tmConsultarNFSePorChave: return i.ConsultarNFSePorChave;
    case M::tmObterDANFSE: return i.ObterDANFSE;
    default: return {};
  }
}

std::string TZUReNFSeXProvider::GetSchemaPath() const {
  const auto& cfg = FAOwner->Configuracoes();
  // Folder for schemas, then provider, then version: Schemas, Abc and 2.00 give Schemas, Abc and
  // 2.00 nested, with a closing separator so that a file name can be appended.
  std::string p = IncluirSeparador(cfg.Arquivos().PathSchemas()) + Trim(cfg.Geral().xProvedor());
  p = IncluirSeparador(p) + Trim(VersaoNFSeToStr(cfg.Geral().Versao()));
  return IncluirSeparador(p);
}

// Wraps a family's reading of the answer. An empty answer is reported as X201 and Ler is not run;
// an exception from Ler becomes X803, and messages it added before throwing remain.
void TZUReNFSeXProvider::LerRetorno(TNFSeWebserviceResponse& R, const std::function<void()>& Ler) {
  if (R.ArquivoRetorno.empty()) {
    AdicionarMensagem(R.Erros, X201);
    return;
  }
  // The exchange is over: whatever the reading raises (a value out of its layout, a body that
  // does not unpack, an answer of another kind) is the answer's fault, not the connection's.
  try {
    Ler();
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X803, e.what());
  }
}

[[noreturn]] void TZUReNFSeXProvider::ServicoNaoDisponivel(const std::string& Servico) {
  // The status is reset before throwing, because the exception skips the places where the template
  // would set it back to idle.
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  throw EZUReNFSeException(DescricaoServicoNaoImplementado(Servico));
}

[[noreturn]] void TZUReNFSeXProvider::RecusarOperacao(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // For the methods in RecusadasComX001 the response carries the message as well; the exception
  // follows in either case.
  if (ConfigGeral().RecusadasComX001.Contem(AMetodo)) AdicionarMensagem(R.Erros, X001);
  ServicoNaoDisponivel(NomeServicoNFSe(AMetodo));
}

void TZUReNFSeXProvider::ExigirOferecida(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // Returns normally when the method is offered; otherwise control leaves by exception, so callers
  // need no result to test.
  if (!ConfigGeral().Oferecidas.Contem(AMetodo)) RecusarOperacao(R, AMetodo);
}

// -- One note ---------------------------------------------------------------------------------

std::unique_ptr<TNFSeWClass> TZUReNFSeXProvider::CriarGeradorXml(TNFSe& ANFSe) {
  // The writer attached to the provider's row is tried first. Without one this is a missing step,
  // unless the family supplies its own version of this method.
  if (std::unique_ptr<TNFSeWClass> w = EscritorDaLinhaNFSe(ANFSe)) return w;
  PassoNaoFornecido("CriarGeradorXml");
}
std::unique_ptr<TNFSeRClass> TZUReNFSeXProvider::CriarLeitorXml(TNFSe& ANFSe) {
  // Same rule as for the writer: the row's reader, or an exception, so callers may use the result
  // without a null test.
  if (std::unique_ptr<TNFSeRClass> r = LeitorDaLinhaNFSe(ANFSe)) return r;
  PassoNaoFornecido("CriarLeitorXml");
}

// Null means that no row is set or that the row names no writer. It is left to the caller to
// decide whether that is an error.
std::unique_ptr<TNFSeWClass> TZUReNFSeXProvider::EscritorDaLinhaNFSe(TNFSe& ANFSe) {
  if (!FLinhaNFSe || !FLinhaNFSe->Escritor) return nullptr;
  return FLinhaNFSe->Escritor(*this, *FLinhaNFSe, ANFSe);
}
std::unique_ptr<TNFSeRClass> TZUReNFSeXProvider::LeitorDaLinhaNFSe(TNFSe& ANFSe) {
  // A row may have a writer and no reader, or the reverse, so each side is tested on its own.
  if (!FLinhaNFSe || !FLinhaNFSe->Leitor) return nullptr;
  return FLinhaNFSe->Leitor(*this, *FLinhaNFSe, ANFSe);
}

namespace {

TZUReTipoAmbiente AmbienteDe(const TConfiguracoesNFSe& cfg) {
  // Code 1 is production and any other code gives homologation.
  return cfg.WebServices().AmbienteCodigo() == 1 ? TZUReTipoAmbiente::taProducao : TZUReTipoAmbiente::taHomologacao;
}

// The reader of a note or of its INI form, given the text and the component's settings.
void AjustarLeitor(TNFSeRClass& r, TNFSe& nota, const std::string& texto, const TConfiguracoesNFSe& cfg) {
  // The reader fills the caller's note through this pointer, and IniParams below points into the
  // settings, so both must outlive the reader.
  r.NFSe = &nota;
  r.SetArquivo(texto);
  r.Ambiente = AmbienteDe(cfg);
  r.Provedor = cfg.Geral().Provedor();
  r.IniParams = &cfg.Geral().PIniParams();
}

}  // namespace

// Passes the component's settings to the writer and has it generate the note. AXml and AAlertas
// are filled even when the result is false, so the caller can see what was produced.
bool TZUReNFSeXProvider::GerarXml(TNFSe& ANFSe, std::string& AXml, std::string& AAlertas) {
  std::unique_ptr<TNFSeWClass> w = CriarGeradorXml(ANFSe);
  const TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TGeralConfNFSe& g = cfg.Geral();
  w->NFSe = &ANFSe;
  w->Ambiente = AmbienteDe(cfg);
  w->CodMunEmit = g.CodigoMunicipio();
  w->CNPJPrefeitura = g.CNPJPrefeitura();
  w->Usuario = g.Emitente().WSUser;
  w->Senha = g.Emitente().WSSenha;
  w->ChaveAcesso = g.Emitente().WSChaveAcesso;
  w->ChaveAutoriz = g.Emitente().WSChaveAutoriz;
  w->FraseSecreta = g.Emitente().WSFraseSecr;
  w->Provedor = g.Provedor();
  w->VersaoNFSe = g.Versao();
  w->IniParams = &g.PIniParams();
  w->FormatoDiscriminacao = g.FormatoDiscriminacao();
  // The time zone is not part of the writer, so it has to be set separately, before the generation
  // that may format dates with it.
  TimeZoneConf().Assign(cfg.WebServices().TimeZoneConf());
  w->Opcoes().FormatoAlerta = g.FormatoAlerta();
  w->Opcoes().RetirarAcentos = g.RetirarAcentos();
  w->Opcoes().RetirarEspacos = g.RetirarEspacos();
  w->Opcoes().IdentarXML = g.IdentarXML();
  w->Opcoes().QuebraLinha = cfg.WebServices().QuebradeLinha();
  const bool ok = w->GerarXml();
  // A writer that filled LinhasTxt produced plain text and that is the result; otherwise the XML
  // document is.
  AXml = w->LinhasTxt().empty() ? w->Document().Xml() : w->ConteudoTxt();
  AAlertas.clear();
  // Each alert ends with CR LF, the last one included.
  for (const std::string& a : w->ListaDeAlertas) AAlertas += a + "\r\n";
  return ok;
}

bool TZUReNFSeXProvider::LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado) {
  std::string alertas;
  // For callers that do not want the alerts: they are collected into a local string and dropped.
  return LerXML(AXml, ANFSe, ATipo, AXmlTratado, alertas);
}

// The settings must be on the reader before LerXml runs. Type and treated text are taken from it
// afterwards, whatever the result.
bool TZUReNFSeXProvider::LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado,
                                std::string& AAlertas) {
  std::unique_ptr<TNFSeRClass> r = CriarLeitorXml(ANFSe);
  AjustarLeitor(*r, ANFSe, AXml, FAOwner->Configuracoes());
  AAlertas.clear();
  const bool ok = r->LerXml();
  ATipo = r->tpXML;
  // The text as the reader holds it after reading, which may differ from AXml.
  AXmlTratado = r->Arquivo();
  for (const std::string& a : r->ListaDeAlertas) AAlertas += a + "\r\n";
  // Applied even when the reading failed, so code that shows the note finds a recipient name that
  // is not empty.
  if (ANFSe.Tomador.RazaoSocial.empty()) ANFSe.Tomador.RazaoSocial = "Tomador Não Identificado";
  return ok;
}

std::string TZUReNFSeXProvider::GerarIni(TNFSe& ANFSe) {
  std::unique_ptr<TNFSeWClass> w = CriarGeradorXml(ANFSe);
  // Just the note is handed over: unlike GerarXml, this path passes none of the settings, so an
  // INI writer has to manage with the note and its defaults.
  w->NFSe = &ANFSe;
  return w->GerarIni();
}

bool TZUReNFSeXProvider::LerIni(const std::string& AIni, TNFSe& ANFSe) {
  std::unique_ptr<TNFSeRClass> r = CriarLeitorXml(ANFSe);
  // The same set-up as for XML; here the reader's text is the INI content, and LerIni is called in
  // place of LerXml.
  AjustarLeitor(*r, ANFSe, AIni, FAOwner->Configuracoes());
  return r->LerIni();
}

// -- Steps no family supplied ------------------------------------------------------------------

// Every family issues: an emission step nobody supplied is a programming error.
void TZUReNFSeXProvider::PrepararEmitir(TNFSeEmiteResponse&) { PassoNaoFornecido("PrepararEmitir"); }
void TZUReNFSeXProvider::GerarMsgDadosEmitir(TNFSeEmiteResponse&, TNFSeParamsResponse&) {
  // Raised as a plain exception and not as a refusal through RecusarOperacao, so the response
  // receives no message and the status is not reset here.
  PassoNaoFornecido("GerarMsgDadosEmitir");
}
void TZUReNFSeXProvider::TratarRetornoEmitir(TNFSeEmiteResponse&) { PassoNaoFornecido("TratarRetornoEmitir"); }

// The other operations: what a family does not supply it does not offer.
#define TARVO_PASSOS_FAMILIA_NFSE(Grupo, Tipo, Metodo)                                                     \
  void TZUReNFSeXProvider::Preparar##Grupo(Tipo& R) { RecusarOperacao(R, TMetodo::Metodo); }              \
  void TZUReNFSeXProvider::GerarMsgDados##Grupo(Tipo& R, TNFSeParamsResponse&) {                          \
    RecusarOperacao(R, TMetodo::Metodo);                                                                 \
  }                                                                                                      \
  void TZUReNFSeXProvider::TratarRetorno##Grupo(Tipo&) {}
// In these defaults the Preparar and GerarMsgDados steps refuse by exception, so a run that
// reaches one stops before signing. The reading step is empty: a family that prepares but supplies
// no reader gets the raw answer in ArquivoRetorno. For ConsultaNFSe, which sets no Oferta, this
// default Preparar is where a family without the query is refused.
TARVO_PASSOS_FAMILIA_NFSE(ConsultarSituacao, TNFSeConsultaSituacaoResponse, tmConsultarSituacao)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarLoteRps, TNFSeConsultaLoteRpsResponse, tmConsultarLote)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarNFSeporRps, TNFSeConsultaNFSeporRpsResponse, tmConsultarNFSePorRps)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarNFSe, TNFSeConsultaNFSeResponse, tmConsultarNFSe)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarLinkNFSe, TNFSeConsultaLinkNFSeResponse, tmConsultarLinkNFSe)
TARVO_PASSOS_FAMILIA_NFSE(CancelarNFSe, TNFSeCancelaNFSeResponse, tmCancelarNFSe)
TARVO_PASSOS_FAMILIA_NFSE(SubstituirNFSe, TNFSeSubstituiNFSeResponse, tmSubstituirNFSe)
TARVO_PASSOS_FAMILIA_NFSE(GerarToken, TNFSeGerarTokenResponse, tmGerarToken)
TARVO_PASSOS_FAMILIA_NFSE(EnviarEvento, TNFSeEnviarEventoResponse, tmEnviarEvento)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarEvento, TNFSeConsultarEventoResponse, tmConsultarEvento)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarDFe, TNFSeConsultarDFeResponse, tmConsultarDFe)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarParam, TNFSeConsultarParamResponse, tmConsultarParam)
TARVO_PASSOS_FAMILIA_NFSE(ConsultarSeqRps, TNFSeConsultarSeqRpsResponse, tmConsultarSeqRps)
TARVO_PASSOS_FAMILIA_NFSE(ObterDANFSE, TNFSeObterDANFSEResponse, tmObterDANFSE)
#undef TARVO_PASSOS_FAMILIA_NFSE

}  // namespace tarvo::nfse
