// The NFS-e component's operations: each copies its arguments into its response and runs the
// provider's operation; the emission's follow-up consultation, the cancellation's defaults,
// the integrity code and the public link are the component's own.

#include <algorithm>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

// A situation of 3 or more is a batch the municipality has processed (with or without errors).
constexpr int kLoteProcessado = 3;
// However short the configured interval, the municipal systems are not polled faster than this.
constexpr unsigned kPausaMinimaMs = 1000;

// Blank or non-numeric text counts as 0, which is below kLoteProcessado, so Emitir keeps polling
// when the answer carries no usable situation: " 4 " gives 4 and ends the polling, "" gives 0 and
// does not.
int SituacaoDoLote(const std::string& s) {
  auto v = TryStrToInt(Trim(s));
  return v ? *v : 0;
}

}  // namespace

// The guard the operations go through before using the provider. The reference points into
// FProvider, so it must not be kept across a SetProvider or LiberarProvider call.
TZUReNFSeXProvider& TZUReNFSeX::ProvedorObrigatorio() const {
  if (!FProvider) throw EZUReNFSeException(SemProvedorSelecionado(Configuracoes().Geral()));
  return *FProvider;
}

void TZUReNFSeX::SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao) {
  // Provider and version are both stored before SetProvider runs, because it builds the provider
  // from the settings and takes no arguments.
  Configuracoes().Geral().SetProvedor(aProvedor);
  Configuracoes().Geral().SetVersao(aVersao);
  if (aProvedor != TnfseProvedor::proNenhum) SetProvider();
}

std::string TZUReNFSeX::LimparMotivo(const std::string& AMotivo) {
  std::string t = AMotivo;
  if (!Trim(t).empty()) {
    // The CR LF pair has to go first: replacing the single characters first would turn one line
    // break into two separators. "a\r\nb\rc" becomes "a\nb\nc" and then "a;b;c".
    t = StringReplace(t, "\r\n", "\n");
    t = StringReplace(t, "\r", "\n");
    t = StringReplace(t, "\n", ";");
  }
  return RemoverAcentosAscii(t);
}

// -- Emission ---------------------------------------------------------------------------------

void TZUReNFSeX::GerarLote(const std::string& aLote, int aqMaxRps, TmodoEnvio aModoEnvio) {
  // The pattern of most operations here: get the provider first, so that a missing one raises
  // before the last response is touched, then clear, fill and run. The provider's method takes no
  // arguments and finds its inputs in the response, so nothing may be written there before Clear.
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  TNFSeEmiteResponse& r = FWebService.Gerar;
  r.Clear();
  r.NumeroLote = aLote;
  r.MaxRps = aqMaxRps;
  r.ModoEnvio = aModoEnvio;
  p.GeraLote();
}

void TZUReNFSeX::Emitir(const std::string& aLote, TmodoEnvio aModoEnvio, bool aImprimir) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  TNFSeEmiteResponse& e = FWebService.Emite;
  e.Clear();
  e.NumeroLote = aLote;
  e.ModoEnvio = aModoEnvio;
  p.Emite();
  // A rejected emission ends here: neither the follow-up consultations nor the printing below take
  // place.
  if (e.Erros.Count() > 0) return;

  const TWebServicesConf& ws = Configuracoes().WebServices();
  // The mode is read back from the response, not from the argument, so a value the provider stored
  // during the send is the one that counts. A call made with meAutomatico gets in here only if the
  // provider replaced it with meLoteAssincrono. Without a protocol or a batch number there is
  // nothing to ask about.
  if (Configuracoes().Geral().ConsultaLoteAposEnvio() && e.ModoEnvio == TmodoEnvio::meLoteAssincrono &&
      (!e.Protocolo.empty() || !e.NumeroLote.empty())) {
    const bool situacao = p.ConfigGeral().ConsultaSitLote;
    if (situacao) {
      TNFSeConsultaSituacaoResponse& s = FWebService.ConsultaSituacao;
      s.Clear();
      s.Protocolo = e.Protocolo;
      s.NumeroLote = e.NumeroLote;
      Aguardar(ws.AguardarConsultaRet());
      // An interval of 200 ms becomes 1000, while one of 2500 stays as configured. The wait before
      // the first query is a separate setting and has no such minimum.
      const unsigned pausa = std::max(ws.IntervaloTentativas(), kPausaMinimaMs);
      for (int tentativa = 1;; ++tentativa) {
        p.ConsultaSituacao();
        // The test comes after the query, so at least one query is sent even with Tentativas at 0,
        // and no pause follows the last one. With Tentativas at 3 and a batch still unprocessed,
        // the sequence is query, pause, query, pause, query. Running out of attempts is not
        // treated as an error: the batch consultation below still runs.
        if (SituacaoDoLote(s.Situacao) >= kLoteProcessado || tentativa >= ws.Tentativas()) break;
        Aguardar(pausa);
      }
    }
    if (p.ConfigGeral().ConsultaLote) {
      TNFSeConsultaLoteRpsResponse& l = FWebService.ConsultaLoteRps;
      l.Clear();
      l.Protocolo = e.Protocolo;
      // For providers without this setting the number stays cleared and the batch is asked for by
      // its protocol alone.
      if (p.ConfigMsgDados().UsarNumLoteConsLote) l.NumeroLote = e.NumeroLote;
      // When the situation was polled, this initial wait has already been spent before the first
      // poll.
      if (!situacao) Aguardar(ws.AguardarConsultaRet());
      p.ConsultaLoteRps();
    }
  }

  // Also reached when no follow-up was due, as after a synchronous send. With a print-out linked,
  // the status passes through stNFSeImprimir and back to idle even when aImprimir is false. Notes
  // not yet confirmed are skipped.
  if (FDANFSE) {
    SetStatus(TStatusZUReNFSe::stNFSeImprimir);
    if (aImprimir)
      for (int i = 0; i < FNotasFiscais->Count(); ++i)
        if (FNotasFiscais->Items(i)->Confirmada()) FNotasFiscais->Items(i)->Imprimir();
    SetStatus(TStatusZUReNFSe::stNFSeIdle);
  }
}

// -- Consultations ----------------------------------------------------------------------------

void TZUReNFSeX::ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  // The same response that Emitir fills while polling, so a call here replaces the situation left
  // by the last emission.
  auto& r = FWebService.ConsultaSituacao;
  r.Clear();
  r.Protocolo = AProtocolo;
  r.NumeroLote = ANumLote;
  p.ConsultaSituacao();
}

void TZUReNFSeX::ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultaLoteRps;
  // Unlike the follow-up in Emitir, this passes the batch number on whatever UsarNumLoteConsLote
  // says.
  r.Clear();
  r.Protocolo = AProtocolo;
  r.NumeroLote = ANumLote;
  p.ConsultaLoteRps();
}

void TZUReNFSeX::ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo,
                                     const std::string& ACodVerificacao, const std::string& ACNPJTomador,
                                     const std::string& ANumLote) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = ANumRPS;
  r.SerieRps = ASerie;
  r.TipoRps = ATipo;
  r.CodigoVerificacao = ACodVerificacao;
  r.CNPJCPFTomador = ACNPJTomador;
  r.NumeroLote = ANumLote;
  p.ConsultaNFSeporRps();
}

void TZUReNFSeX::ConsultarDPSPorChave(const std::string& aChave) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  // Shares the response and the provider operation of ConsultarNFSePorRps, with the key travelling
  // in NumeroRps. Series, type and the other inputs stay cleared, and the result of an earlier RPS
  // query is replaced.
  auto& r = FWebService.ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = aChave;
  p.ConsultaNFSeporRps();
}

// The common last step of the query methods below, which prepare the request first. It does not
// clear the response, since that would erase the request just written there. In those methods the
// provider check therefore comes after the previous note query has been replaced.
void TZUReNFSeX::ConsultarNFSe() { ProvedorObrigatorio().ConsultaNFSe(); }

namespace {

// The request of one member of the note query family, its response cleared first.
TInfConsultaNFSe& NovaConsulta(TNFSeConsultaNFSeResponse& r, TtpConsulta tipo) {
  // Clear must come before the type is set, because the request is part of the response. The
  // returned reference points into that response, so what the callers write through it is what the
  // provider reads.
  r.Clear();
  r.InfConsultaNFSe.tpConsulta = tipo;
  r.InfConsultaNFSe.tpRetorno = TtpRetorno::trXml;
  return r.InfConsultaNFSe;
}

void Periodo(TInfConsultaNFSe& i, int pagina, TDateTime inicio, TDateTime fim, TtpPeriodo tipo) {
  // Dates are stored as given, without checking their order or filling in defaults: the 0 that
  // several callers have as default reaches the request as 0.
  i.Pagina = pagina;
  i.DataInicial = inicio;
  i.DataFinal = fim;
  i.tpPeriodo = tipo;
}

// A query of the services provided or taken by one note number within a period.
void ConsultaPorNumero(TNFSeConsultaNFSeResponse& r, TtpConsulta tipo, const std::string& numero, int pagina,
                       TDateTime inicio, TDateTime fim, TtpPeriodo periodo) {
  TInfConsultaNFSe& i = NovaConsulta(r, tipo);
  // One number is expressed as a range that starts and ends on it, so note 15 is asked for as 15
  // to 15.
  i.NumeroIniNFSe = numero;
  i.NumeroFinNFSe = numero;
  Periodo(i, pagina, inicio, fim, periodo);
}

// A query of the services provided or taken with one party (provider, taker or intermediary).
void ConsultaPorParte(TNFSeConsultaNFSeResponse& r, TtpConsulta tipo, std::string TInfConsultaNFSe::*cnpj,
                      std::string TInfConsultaNFSe::*im, const std::string& aCNPJ, const std::string& aInscMun,
                      int pagina, TDateTime inicio, TDateTime fim, TtpPeriodo periodo) {
  TInfConsultaNFSe& i = NovaConsulta(r, tipo);
  // The member pointers choose which pair of request fields receives the party. The pairs of the
  // other parties stay as NovaConsulta cleared them, so one call filters by a single party.
  i.*cnpj = aCNPJ;
  i.*im = aInscMun;
  Periodo(i, pagina, inicio, fim, periodo);
}

using I = TInfConsultaNFSe;

}  // namespace

void TZUReNFSeX::ConsultarNFSePorChave(const std::string& aChave) {
  // The key is the sole filter set here; number, period and page keep their cleared values.
  NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcPorChave).ChaveNFSe = aChave;
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSePorNumero(const std::string& aNumero, int aPagina) {
  TInfConsultaNFSe& i = NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcPorNumero);
  // Differs from ConsultarNFSePorFaixa in the query type and in using one number for both ends; no
  // period is set in either.
  i.NumeroIniNFSe = aNumero;
  i.NumeroFinNFSe = aNumero;
  i.Pagina = aPagina;
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal,
                                       int aPagina) {
  TInfConsultaNFSe& i = NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcPorFaixa);
  // The two ends are passed on as text and are not compared or swapped.
  i.NumeroIniNFSe = aNumeroInicial;
  i.NumeroFinNFSe = aNumeroFinal;
  i.Pagina = aPagina;
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSePorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina,
                                         const std::string& aNumeroLote, TtpPeriodo aTipoPeriodo) {
  TInfConsultaNFSe& i = NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcPorPeriodo);
  Periodo(i, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  // The batch number narrows the period further; with the default empty text the request holds the
  // period alone.
  i.NumeroLote = aNumeroLote;
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina,
                                                       TDateTime aDataInicial, TDateTime aDataFinal,
                                                       TtpPeriodo aTipoPeriodo) {
  // The queries by number, period and party for services provided all carry tcServicoPrestado, so
  // they differ in nothing but the request fields that are filled. The same holds for
  // tcServicoTomado further down.
  ConsultaPorNumero(FWebService.ConsultaNFSe, TtpConsulta::tcServicoPrestado, aNumero, aPagina, aDataInicial,
                    aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoPrestadoPorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina,
                                                        TtpPeriodo aTipoPeriodo) {
  // No number or party is written, which leaves the period as the only filter of this query.
  Periodo(NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcServicoPrestado), aPagina, aDataInicial, aDataFinal,
          aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                        int aPagina, TDateTime aDataInicial, TDateTime aDataFinal,
                                                        TtpPeriodo aTipoPeriodo) {
  // The taker's fields are filled here; the issuer, as the one providing the services, is not
  // written into the request.
  ConsultaPorParte(FWebService.ConsultaNFSe, TtpConsulta::tcServicoPrestado, &I::CNPJTomador, &I::IMTomador, aCNPJ, aInscMun, aPagina,
                   aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                              int aPagina, TDateTime aDataInicial,
                                                              TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  // Uses the same intermediary fields as the query of services taken; the query type alone
  // separates the two.
  ConsultaPorParte(FWebService.ConsultaNFSe, TtpConsulta::tcServicoPrestado, &I::CNPJInter, &I::IMInter, aCNPJ, aInscMun, aPagina,
                   aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina, TDateTime aDataInicial,
                                                     TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultaPorNumero(FWebService.ConsultaNFSe, TtpConsulta::tcServicoTomado, aNumero, aPagina, aDataInicial,
                    aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoTomadoPorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina,
                                                      TtpPeriodo aTipoPeriodo) {
  Periodo(NovaConsulta(FWebService.ConsultaNFSe, TtpConsulta::tcServicoTomado), aPagina, aDataInicial, aDataFinal,
          aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun,
                                                        int aPagina, TDateTime aDataInicial, TDateTime aDataFinal,
                                                        TtpPeriodo aTipoPeriodo) {
  // Here the other party is the provider of the services, hence the CNPJPrestador and IMPrestador
  // pair.
  ConsultaPorParte(FWebService.ConsultaNFSe, TtpConsulta::tcServicoTomado, &I::CNPJPrestador, &I::IMPrestador, aCNPJ, aInscMun, aPagina,
                   aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                      int aPagina, TDateTime aDataInicial, TDateTime aDataFinal,
                                                      TtpPeriodo aTipoPeriodo) {
  // The same taker fields as in ConsultarNFSeServicoPrestadoPorTomador, sent under
  // tcServicoTomado.
  ConsultaPorParte(FWebService.ConsultaNFSe, TtpConsulta::tcServicoTomado, &I::CNPJTomador, &I::IMTomador, aCNPJ, aInscMun, aPagina,
                   aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                            int aPagina, TDateTime aDataInicial, TDateTime aDataFinal,
                                                            TtpPeriodo aTipoPeriodo) {
  ConsultaPorParte(FWebService.ConsultaNFSe, TtpConsulta::tcServicoTomado, &I::CNPJInter, &I::IMInter, aCNPJ, aInscMun, aPagina,
                   aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe) {
  auto& r = FWebService.ConsultaNFSe;
  // The caller's request must not be the one held in this response, since it is cleared before the
  // copy. The copy is taken whole, so the query type and the return type are the caller's to set:
  // NovaConsulta is not involved.
  r.Clear();
  r.InfConsultaNFSe = aInfConsultaNFSe;
  ConsultarNFSe();
}

void TZUReNFSeX::ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultaLinkNFSe;
  r.Clear();
  r.InfConsultaLinkNFSe = AInfConsultaLinkNFSe;
  p.ConsultaLinkNFSe();
}

// -- Cancellation and substitution ------------------------------------------------------------

void TZUReNFSeX::CancelarNFSe(TInfCancelamento& aInfCancelamento) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.CancelaNFSe;
  r.Clear();
  // Done before the copy below, so that the provider's request and the caller's both get the city.
  // Zero stands for a city not given.
  if (aInfCancelamento.CodMunicipio == 0) aInfCancelamento.CodMunicipio = Configuracoes().Geral().CodigoMunicipio();
  TInfCancelamento& i = r.InfCancelamento;
  i = aInfCancelamento;
  // The cleaned reason goes into the response's copy only; the caller's text keeps its line breaks
  // and accents.
  i.MotCancelamento = LimparMotivo(aInfCancelamento.MotCancelamento);
  // The national key carries the note's number in its characters 22 to 30.
  if (!i.ChaveNFSe.empty() && i.NumeroNFSe.empty() && i.ChaveNFSe.size() > 21) i.NumeroNFSe = i.ChaveNFSe.substr(21, 9);
  p.CancelaNFSe();

  if (Configuracoes().Geral().ConsultaAposCancelar() && p.ConfigGeral().ConsultaNFSe) {
    // Providers that query by range get the note as a range of one. The number is read from the
    // cancellation's own request, so one taken from the key is used here too. The answer lands in
    // ConsultaNFSe and replaces the last note query, while the cancellation's answer stays in
    // CancelaNFSe.
    TInfConsultaNFSe& c = NovaConsulta(FWebService.ConsultaNFSe, p.ConfigGeral().ConsultaPorFaixa
                                                                     ? TtpConsulta::tcPorFaixa
                                                                     : TtpConsulta::tcPorNumero);
    c.NumeroIniNFSe = i.NumeroNFSe;
    c.NumeroFinNFSe = i.NumeroNFSe;
    c.NumeroLote = i.NumeroLote;
    c.Pagina = 1;
    p.ConsultaNFSe();
  }
}

void TZUReNFSeX::SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe,
                                const std::string& ACodCancelamento, const std::string& AMotCancelamento,
                                const std::string& ANumLote, const std::string& ACodVerificacao,
                                const std::string& ANumNFSeSub) {
  // A local request is needed because the overload called below may write the city back into its
  // argument. The checks, the cleaning of the reason and the provider call are all done there.
  TInfCancelamento i;
  i.NumeroNFSe = ANumNFSe;
  i.SerieNFSe = ASerieNFSe;
  i.CodCancelamento = ACodCancelamento;
  i.MotCancelamento = AMotCancelamento;
  i.NumeroLote = ANumLote;
  i.CodVerificacao = ACodVerificacao;
  i.NumeroNFSeSubst = ANumNFSeSub;
  i.CodMunicipio = Configuracoes().Geral().CodigoMunicipio();
  SubstituirNFSe(i);
}

void TZUReNFSeX::SubstituirNFSe(TInfCancelamento& aInfCancelamento) {
  // A failure the log handler takes as handled still sends nothing.
  const char* falta = aInfCancelamento.NumeroNFSe.empty()        ? "Numero da NFS-e não informada"
                      : aInfCancelamento.CodCancelamento.empty() ? "Código de Cancelamento não informado"
                      : FNotasFiscais->Count() <= 0              ? "Nenhum RPS adicionado ao Lote"
                                                                 : nullptr;
  // Only the first missing item is reported, in the order number, cancellation code, RPS list.
  // These checks come before the provider is looked up, so an incomplete request is reported as
  // such even when no provider is selected.
  if (falta) {
    GerarException(falta);
    return;
  }
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  if (aInfCancelamento.CodMunicipio == 0) aInfCancelamento.CodMunicipio = Configuracoes().Geral().CodigoMunicipio();
  auto& r = FWebService.SubstituiNFSe;
  r.Clear();
  TInfCancelamento& i = r.InfCancelamento;
  // The request is copied field by field, unlike in CancelarNFSe. Fields not named here, such as
  // ChaveNFSe, do not reach the provider, and a field added to TInfCancelamento needs its own
  // line.
  i.NumeroNFSe = aInfCancelamento.NumeroNFSe;
  i.SerieNFSe = aInfCancelamento.SerieNFSe;
  i.CodCancelamento = aInfCancelamento.CodCancelamento;
  i.MotCancelamento = LimparMotivo(aInfCancelamento.MotCancelamento);
  i.NumeroLote = aInfCancelamento.NumeroLote;
  i.CodVerificacao = aInfCancelamento.CodVerificacao;
  i.NumeroNFSeSubst = aInfCancelamento.NumeroNFSeSubst;
  i.CodMunicipio = aInfCancelamento.CodMunicipio;
  p.SubstituiNFSe();
}

// -- Token, events and the national documents -------------------------------------------------

void TZUReNFSeX::GerarToken() {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  // There are no inputs to write; clearing keeps a token from an earlier call from being taken for
  // the new one.
  FWebService.GerarToken.Clear();
  p.GerarToken();
}

void TZUReNFSeX::EnviarEvento(const TInfEvento& aInfEvento) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.EnviarEvento;
  r.Clear();
  // Only the fields listed below pass from the caller's event to the request, so a new field of
  // TpedRegEvento has to be added here to be sent.
  TpedRegEvento& para = r.InfEvento.pedRegEvento;
  const TpedRegEvento& de = aInfEvento.pedRegEvento;
  para.tpAmb = de.tpAmb;
  para.verAplic = de.verAplic;
  para.dhEvento = de.dhEvento;
  para.chNFSe = de.chNFSe;
  para.nPedRegEvento = de.nPedRegEvento;
  para.tpEvento = de.tpEvento;
  para.cMotivo = de.cMotivo;
  // The same cleaning as for a cancellation: "erro\nvalor" is sent as "erro;valor".
  para.xMotivo = LimparMotivo(de.xMotivo);
  para.chSubstituta = de.chSubstituta;
  p.EnviarEvento();
}

void TZUReNFSeX::ConsultarEvento(const std::string& aChave) { ConsultarEvento(aChave, TtpEvento::teNenhum); }

void TZUReNFSeX::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultarEvento;
  r.Clear();
  r.ChaveNFSe = aChave;
  r.tpEvento = atpEvento;
  // Zero marks a query without a sequence number. This overload cannot simply call the one with
  // three arguments, which would turn the 0 into 1.
  r.nSeqEvento = 0;
  p.ConsultarEvento();
}

void TZUReNFSeX::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultarEvento;
  r.Clear();
  r.ChaveNFSe = aChave;
  r.tpEvento = atpEvento;
  // Sequence numbers start at 1 here: 0 and -2 both become 1, while 3 stays 3.
  r.nSeqEvento = aNumSeq > 0 ? aNumSeq : 1;
  p.ConsultarEvento();
}

void TZUReNFSeX::ConsultarDFe(int aNSU) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultarDFe;
  r.Clear();
  r.NSU = aNSU;
  // The NSU and the key are alternatives, so each overload neutralises the input of the other.
  r.ChaveNFSe.clear();
  p.ConsultarDFe();
}

void TZUReNFSeX::ConsultarDFe(const std::string& aChave) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultarDFe;
  r.Clear();
  // The value -1 stands for no NSU; 0 would not do, since the other overload passes it on as a
  // number like any other.
  r.NSU = -1;
  r.ChaveNFSe = aChave;
  p.ConsultarDFe();
}

void TZUReNFSeX::ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico,
                                     TDateTime ACompetencia, const std::string& ANumeroBeneficio) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  auto& r = FWebService.ConsultarParam;
  r.Clear();
  r.tpParamMunic = ATipoParamMunic;
  // The city is taken from the settings and cannot be chosen per call; the remaining values go
  // through as given, including a Competencia of 0.
  r.CodigoMunicipio = Configuracoes().Geral().CodigoMunicipio();
  r.CodigoServico = ACodigoServico;
  r.Competencia = ACompetencia;
  r.NumeroBeneficio = ANumeroBeneficio;
  p.ConsultarParam();
}

void TZUReNFSeX::ConsultarSeqRps() {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  FWebService.ConsultarSeqRps.Clear();
  p.ConsultarSeqRps();
}

void TZUReNFSeX::ObterDANFSE(const std::string& aChave) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  // The document is requested through the provider and does not involve the linked print-out that
  // Emitir uses.
  auto& r = FWebService.ObterDANFSE;
  r.Clear();
  r.ChaveNFSe = aChave;
  p.ObterDANFSE();
}

// -- Integrity code and link ------------------------------------------------------------------

std::string TZUReNFSeX::GerarIntegridade(const std::string& AXML) {
  // Filtering byte by byte drops spaces, line breaks and every byte of an accented UTF-8
  // character, so the layout of the XML does not affect the code: "<a> é</a>" is reduced to
  // "<a></a>". The key is appended afterwards and is not filtered, so it is the one part where the
  // conversion to ANSI can change bytes.
  std::string texto;
  texto.reserve(AXML.size());
  for (unsigned char c : AXML)
    if (c >= 33 && c <= 126) texto.push_back(static_cast<char>(c));
  // The hash is defined over the ANSI bytes of the text and the key.
  texto = Utf8ToWin1252(texto + Configuracoes().Geral().Emitente().WSChaveAcesso);
  return LowerCase(SSL().CalcHash(texto, dgstSHA512, outHexa));
}

std::string TZUReNFSeX::LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                                 const std::string& AChaveAcesso, const std::string& AValorServico,
                                 const std::string& AID) {
  TZUReNFSeXProvider& p = ProvedorObrigatorio();
  const TGeralConfNFSe& g = Configuracoes().Geral();
  TLinkNFSeParam params;
  // Turns a code that starts at 1 into an index that starts at 0: 1 gives 0 and 2 gives 1.
  params.Ambiente = Configuracoes().WebServices().AmbienteCodigo() - 1;
  // The templates of both environments are handed over; this method does not choose between them
  // but passes Ambiente along with them.
  params.ProLinkURL = p.ConfigWebServices().Producao().LinkURL;
  params.HomLinkURL = p.ConfigWebServices().Homologacao().LinkURL;
  params.NumNFSe = ANumNFSe;
  params.CodVerificacao = ACodVerificacao;
  params.ChaveAcesso = AChaveAcesso;
  params.ValorServico = AValorServico;
  params.ID = AID;
  params.CNPJ = g.Emitente().CNPJ;
  params.InscMun = g.Emitente().InscMun;
  params.xMunicipio = g.xMunicipio();
  // The first note is used even when the arguments describe another one, so the list should hold
  // the note the link is meant for.
  if (FNotasFiscais->Count() > 0) return FNotasFiscais->Items(0)->NFSe().LinkNFSe(&params);
  // With an empty list a blank note builds the link, which then rests on the arguments and the
  // issuer's settings.
  return TNFSe().LinkNFSe(&params);
}

}  // namespace tarvo::nfse
