/*
 * Turns the component's status changes into database records. A running call shows its state,
 * which opens the status window and, for a send, stores the request if it is already built. When
 * the component falls back to idle, LastStatus still names the call that ended and selects the
 * routine that stores its result. A batch is written in stages to one row, through the shared
 * rowset DmDao->cdsLote: request, receipt, then result. Sends made by other components do not pass
 * through the event; they enter by GuardarEnviosSincronos and are stored by the same routine.
 */
#include "core/datamodules/StatusComponentes.h"

#include <QCoreApplication>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

#include "core/base/JanelaStatus.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsReciDFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeInutilizacao.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvEventoNFe.h"
#include "nfe/services/RetEnvNFe.h"
#include "nfe/services/RetInutNFe.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

using nfe::TStatusRAVuZEv;

// The request is searched as text and not parsed as XML. A key must be the 44 characters right
// after the marker and purely alphanumeric; one cut off by the end of the text is skipped. Keys
// come out in the order of the request, and repeated ones are kept.
std::vector<std::string> ChavesDoLote(const std::string& envLote) {
  std::vector<std::string> chaves;
  const std::string marca = "Id=\"NFe";
  for (std::size_t p = envLote.find(marca); p != std::string::npos; p = envLote.find(marca, p + 1)) {
    const std::string chave = envLote.substr(p + marca.size(), 44);
    if (chave.size() == 44 && OnlyAlphaNum(chave) == chave) chaves.push_back(chave);
  }
  return chaves;
}

// Reads the protocol out of a reason text such as "... [nProt:135200000000001]", which gives
// 135200000000001. The closing bracket must come within 30 characters of the colon, otherwise the
// result is empty.
std::string ProtocoloDoMotivo(const std::string& motivo) {
  const std::size_t p = motivo.find("nProt:");
  if (p == std::string::npos) return {};
  const std::string resto = motivo.substr(p + 6, 30);
  const std::size_t fim = resto.find(']');
  if (fim == std::string::npos) return {};
  return Trim(resto.substr(0, fim));
}

// Gives a synchronous answer the element name of a receipt query, so both kinds can be kept in
// RET_PROTOCOLO alike: <retEnviNFe>...</retEnviNFe> becomes <retConsReciNFe>...</retConsReciNFe>.
// The search ignores case by using an upper-case copy, whose positions must match those of the
// original because the text in between is copied from there.
std::string ComoRetornoDeLote(const std::string& retEnviNFe) {
  std::string r;
  const std::string procurado = "RETENVINFE";
  const std::string maiusculo = UpperCase(retEnviNFe);
  std::size_t inicio = 0;
  for (std::size_t p = maiusculo.find(procurado); p != std::string::npos; p = maiusculo.find(procurado, inicio)) {
    r.append(retEnviNFe, inicio, p - inicio);
    r += "retConsReciNFe";
    inicio = p + procurado.size();
  }
  r.append(retEnviNFe, inicio, std::string::npos);
  return r;
}

// Zero, negative and non-numeric batch numbers give an empty result, which callers take as "no
// batch row to write".
std::optional<std::int64_t> NumeroLote(const std::string& lote) {
  auto n = TryStrToInt64(Trim(lote));
  if (n && *n > 0) return n;
  return std::nullopt;
}

// The first date written stays, so later stages of the batch do not move it. The row is not posted
// here; the caller does that.
void DatarLote(TRowSet& lote) {
  if (!lote.FieldByName("DATA").IsNull()) return;
  // Date and time come from one reading of the clock, so they cannot fall on different sides of
  // midnight.
  const TDateTime agora = Now();
  lote.FieldByName("DATA").SetAsDateTime(DateOf(agora));
  lote.FieldByName("HORA").SetValor(QVariant(ParaQTime(agora)));
}

namespace {

struct TEstadoChamada {
  TStatusRAVuZEv Estado;
  const char* NomeLog;
  const char* Janela;
};

// The states of a running call the window shows; later states (events, distribution...) show
// nothing.
constexpr TEstadoChamada EstadosChamada[] = {
    {TStatusRAVuZEv::stNFeStatusServico, "stNFeStatusServico", "Verificando Status do servico..."},
    {TStatusRAVuZEv::stNFeRecepcao, "stNFeRecepcao", "Enviando dados da NFe..."},
    {TStatusRAVuZEv::stNFeRetRecepcao, "stNfeRetRecepcao", "Recebendo dados da NFe..."},
    {TStatusRAVuZEv::stNFeConsulta, "stNfeConsulta", "Consultando NFe..."},
    {TStatusRAVuZEv::stNFeCancelamento, "stNfeCancelamento", "Enviando cancelamento de NFe..."},
    {TStatusRAVuZEv::stNFeInutilizacao, "stNfeInutilizacao", "Enviando pedido de Inutilização..."},
    {TStatusRAVuZEv::stNFeRecibo, "stNFeRecibo", "Consultando Recibo de Lote..."},
    {TStatusRAVuZEv::stNFeCadastro, "stNFeCadastro", "Consultando Cadastro..."},
    {TStatusRAVuZEv::stNFeEmail, "stNFeEmail", "Enviando Email..."},
    {TStatusRAVuZEv::stNFeCCe, "stNFeCCe", "Enviando Carta de Correção..."},
};

// Logs the step's start, and its end in every case.
class TLogDoPasso {
public:
  explicit TLogDoPasso(std::string nome) : FNome(std::move(nome)) { GravarLog(1, FNome); }
  ~TLogDoPasso() { GravarLog(3, "Fim " + FNome); }
  // A copy would write a second end line for the same step.
  TLogDoPasso(const TLogDoPasso&) = delete;
  TLogDoPasso& operator=(const TLogDoPasso&) = delete;

private:
  std::string FNome;
};

void FecharLote() {
  if (DmDao) DmDao->cdsLote.Close();
}

// The request, the receipt and the result of a batch are stored in a transaction of their own,
// or in the caller's when one is open (the pass that settles the answer in the same commit).
void GuardarPedidoLote(nfe::TRAVuZEv& c) {
  nfe::TNFeRecepcao& envio = c.WebServices().Enviar();
  const auto numero = NumeroLote(envio.Lote());
  // An empty message means the request is not built yet. Nothing is stored then, and GravarRecibo
  // fills ENV_LOTE when the call ends.
  if (numero && !envio.DadosMsg().empty()) {
    TTransacaoLocal t(DmDao->Conexao());
    Lote_Edit(*numero);
    TRowSet& lote = DmDao->cdsLote;
    lote.Edit();
    DatarLote(lote);
    lote.FieldByName("ENV_LOTE").SetAsString(envio.DadosMsg());
    lote.Post();
    t.Confirmar();
  }
  FecharLote();
}

// The batch record of one send, inside the caller's transaction.
void GravarRecibo(const TEnvioGuardado& envio) {
  const auto numero = NumeroLote(envio.Lote);
  if (numero) {
    nfe::TretEnvNFe ret;
    ret.Leitor().Arquivo = envio.RetWS;
    ret.LerXml();
    Lote_Edit(*numero);
    TRowSet& lote = DmDao->cdsLote;
    // A send that got no answer (time-out, dropped connection) has no receipt: the batch keeps
    // its request only, and its notes are consulted before they go again.
    if (Trim(envio.RetWS).empty()) {
      // A request that is already stored is not overwritten.
      if (lote.FieldByName("ENV_LOTE").AsString().empty() && !envio.DadosMsg.empty()) {
        lote.Edit();
        DatarLote(lote);
        lote.FieldByName("ENV_LOTE").SetAsString(envio.DadosMsg);
        lote.Post();
      }
    } else if (lote.FieldByName("NREC").AsString().empty()) {
      // This branch runs only while NREC is empty, so a batch keeps its first receipt and storing
      // the same send twice changes nothing.
      lote.Edit();
      DatarLote(lote);
      // The request is complete only now: while the call starts its message is not built yet.
      if (lote.FieldByName("ENV_LOTE").AsString().empty() && !envio.DadosMsg.empty())
        lote.FieldByName("ENV_LOTE").SetAsString(envio.DadosMsg);
      TDateTime recebido = ret.infRec().dhRecbto;
      // The time is taken from the answer, then from the component, and only then from the local
      // clock, with 0 meaning absent.
      if (recebido == 0) recebido = envio.dhRecbto;
      if (recebido == 0) recebido = Now();
      // An answer without a receipt number leaves the batch number in its place: batch 15 gets
      // NREC "15". NREC thus stops being empty, which marks the batch as answered.
      const std::string recibo = Trim(ret.infRec().nRec).empty() ? Trim(envio.Lote) : Trim(ret.infRec().nRec);
      lote.FieldByName("RECIBO_DH").SetAsDateTime(recebido);
      lote.FieldByName("NREC").SetAsString(recibo);
      lote.FieldByName("RET_RECIBO").SetAsString(envio.RetWS);
      // A synchronous send the authority took for later processing (103) carries no protocol:
      // its receipt is queried like any other.
      if (envio.Sincrono && ret.cStat == 104) {
        lote.FieldByName("PROTOCOLO_DH").SetAsDateTime(recebido);
        lote.FieldByName("RET_PROTOCOLO").SetAsString(ComoRetornoDeLote(envio.RetWS));
      }
      lote.Post();
    }
  }
}

// All sends share one transaction, confirmed after the last: if one of them raises, Confirmar is
// not reached for any.
void GuardarRecibos(const std::vector<TEnvioGuardado>& envios) {
  GravarLog(1, "stNFeRecepcao");
  {
    TTransacaoLocal t(DmDao->Conexao());
    for (const TEnvioGuardado& e : envios) GravarRecibo(e);
    t.Confirmar();
  }
  FecharLote();
  GravarLog(3, "FIM stNFeRecepcao");
}

void GuardarRecibo(const TEnvioGuardado& envio) { GuardarRecibos({envio}); }

void GuardarRecibo(nfe::TRAVuZEv& c) { GuardarRecibo(EnvioGuardado(c)); }

// A receipt the authority does not know is asked about again at later cycles; after the
// configured number of such answers the batch is given up: stamped done with the answer as its
// result, and each of its notes still without protocol gets the reason in its history (it
// stays pending, so the consultation of pending notes takes it up).
void ContarConsultaSemLote(nfe::TRAVuZEv& c, TRowSet& lote, int cStat, const std::string& motivo,
                           const std::string& resposta) {
  // A null counter is the first query. With Tentativas = 3, the first two answers only store 1 and
  // 2 and return, and the third gives the batch up.
  const int consultas = (lote.FieldByName("QTD_CONSULTAS").IsNull() ? 0 : lote.FieldByName("QTD_CONSULTAS").AsInteger()) + 1;
  lote.FieldByName("QTD_CONSULTAS").SetAsInteger(consultas);
  if (consultas < c.Configuracoes().WebServices().Tentativas()) {
    lote.Post();
    return;
  }
  const std::string razao = "Lote não localizado na Sefaz: " + std::to_string(cStat) + " - " + motivo;
  lote.FieldByName("RET_PROTOCOLO").SetAsString(resposta);
  lote.FieldByName("TARVO_DH").SetAsDateTime(Now());
  // The request is copied out before the row is posted, because the loop below takes the notes'
  // keys from it.
  const std::string envLote = lote.FieldByName("ENV_LOTE").AsString();
  lote.Post();
  for (const std::string& chave : ChavesDoLote(envLote)) {
    // A note that already has a protocol was settled some other way, so the failure is not added
    // to its history.
    if (Nota_Open(chave) && DmDao->cdsNota.FieldByName("NPROT").AsString().empty()) {
      Save_Log(20, razao, 0);
      // Posting is needed only if the rowset was left with a change in progress.
      if (DmDao->cdsNota.State() != TEstadoRowSet::dsBrowse) DmDao->cdsNota.Post();
    }
    Nota_Close();
  }
}

void GuardarResultadoLote(nfe::TRAVuZEv& c, bool consultaAvulsa) {
  GravarLog(1, "stNfeRetRecepcao");
  // The two services have different types, so both sides are cast to their common base; without
  // that the conditional expression would not compile.
  nfe::TNFeConsultaRecibo& consulta =
      consultaAvulsa ? static_cast<nfe::TNFeConsultaRecibo&>(c.WebServices().Recibo())
                     : static_cast<nfe::TNFeConsultaRecibo&>(c.WebServices().Retorno());
  // Without a receipt number there is no row to look for, and nothing is stored.
  if (!consulta.Recibo().empty()) {
    TTransacaoLocal t(DmDao->Conexao());
    Lote_Edit_Recibo(consulta.Recibo());
    TRowSet& lote = DmDao->cdsLote;
    DatarLote(lote);
    const TProtDFeCollection& protocolos = consulta.NFeRetorno().ProtDFe();
    // 104 means the batch was processed and 105 that it still is. Both answers are stored, but
    // only 104 with at least one protocol sets PROTOCOLO_DH, from the first protocol. Any other
    // code counts as a failed query.
    if (consulta.cStat() == 104 || consulta.cStat() == 105) {
      if (consulta.cStat() == 104 && protocolos.Count() > 0)
        lote.FieldByName("PROTOCOLO_DH").SetAsDateTime(protocolos.Items(0)->dhRecbto);
      lote.FieldByName("RET_PROTOCOLO").SetAsString(consulta.RetWS());
      lote.Post();
    } else {
      ContarConsultaSemLote(c, lote, consulta.cStat(), consulta.xMotivo(), consulta.RetWS());
    }
    t.Confirmar();
    FecharLote();
  }
  GravarLog(3, "FIm stNfeRetRecepcao");
}

void GuardarInutilizacao(nfe::TRAVuZEv& c) {
  const TLogDoPasso passo("stNfeInutilizacao");
  nfe::TNFeInutilizacao& inu = c.WebServices().Inutilizacao();
  nfe::TRetInutNFe ret;
  ret.XmlRetorno = inu.RetWS();
  ret.LerXml();
  // With 102 the range and protocol come from the authority's answer. With 563 the range had been
  // voided before, so the range is taken from the request and the protocol from the reason text;
  // if none can be read there, nothing is stored. Other codes store nothing.
  if (ret.cStat == 102) {
    GravarInutilizacao(ret.Serie, ret.nNFIni, ret.nNFFin, inu.Justificativa(), ret.nProt, ret.dhRecbto);
  } else if (ret.cStat == 563) {
    const std::string protocolo = ProtocoloDoMotivo(inu.xMotivo());
    if (!protocolo.empty())
      GravarInutilizacao(inu.Serie(), inu.NumeroInicial(), inu.NumeroFinal(), "FAIXA INUTILIZADA", protocolo,
                         inu.dhRecbto());
  }
}

void GuardarEventos(nfe::TRAVuZEv& c) {
  const TLogDoPasso passo("stNFeEvento");
  nfe::TRetEventoNFe& retorno = c.WebServices().EnvEvento().EventoRetorno();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  for (int i = 0; i < retorno.retEvento.Count(); ++i) {
    const nfe::TRetInfEvento& ev = retorno.retEvento.Items(i)->RetInfEvento;
    // Only cancellations are recorded here; other event types pass without touching the database.
    if (ev.tpEvento != TZUReTipoEvento::teCancelamento) continue;
    // Each event has its own transaction, so those already committed stay when a later one raises.
    TTransacaoGlobal t;
    if (Nota_Open(ev.chNFe)) {
      TRowSet& nota = DmDao->cdsNota;
      // The model comes from the loaded note when there is one, else from the stored row, since an
      // event can be sent with no note loaded.
      const int modelo = notas.Count() > 0 ? notas.Items(0)->NFe().Ide.modelo : nota.FieldByName("MODELO").AsInteger();
      if (CancelamentoAceito(ev.cStat)) {
        if (notas.Count() > 0) {
          nfe::TProcNFe& proc = notas.Items(0)->NFe().procNFe;
          proc.tpAmb = ev.tpAmb;
          proc.verAplic = ev.verAplic;
          proc.chNFe = ev.chNFe;
          proc.dhRecbto = ev.dhRegEvento;
          proc.nProt = ev.nProt;
          proc.cStat = ev.cStat;
          proc.xMotivo = ev.xMotivo;
        }
        nota.Edit();
        nota.FieldByName("NPROTCAN").SetAsString(ev.nProt);
        nota.FieldByName("CSTAT").SetAsInteger(ev.cStat);
        nota.Post();
        Nota_Gravar(35, "", modelo, ev.dhRegEvento);
      } else {
        // A refused cancellation leaves the note's protocol and status fields alone here and only
        // passes on the reason, in the form "code - reason".
        Nota_Gravar(31, std::to_string(ev.cStat) + " - " + ev.xMotivo, modelo, 0);
      }
    }
    Nota_Close();
    t.Commit();
  }
}

}  // namespace

// Does its work in two halves. A state other than idle announces a call and is only shown, logged
// and remembered; idle means the call ended, and what to store depends on the state before it.
// Event sends have no entry in EstadosChamada, so they show no window, yet they are still
// remembered and stored.
void TdmNfe::RAVuZEvStatusChange() {
  nfe::TRAVuZEv& c = *FRAVuZEv;
  const TStatusRAVuZEv estado = c.Status();
  // The destructor runs on both returns and also when a storing routine raises, so LastStatus
  // always moves on. It must not be set earlier, because the switch below still needs the previous
  // state.
  struct TFim {
    TdmNfe& Modulo;
    TStatusRAVuZEv Estado;
    ~TFim() {
      // LastStatus is set before pending events are processed, so code run by them already sees
      // the new state.
      Modulo.LastStatus = Estado;
      // The window repaints while the call runs; the user's input waits for its end.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  } fim{*this, estado};
  if (estado != TStatusRAVuZEv::stIdle) {
    for (const TEstadoChamada& e : EstadosChamada) {
      if (e.Estado != estado) continue;
      GravarLog(1, e.NomeLog);
      MostrarJanelaStatus(e.Janela);
      if (estado == TStatusRAVuZEv::stNFeRecepcao) GuardarPedidoLote(c);
      if (estado == TStatusRAVuZEv::stNFeCancelamento) Nota_Close();
      GravarLog(3, std::string("Fim ") + e.NomeLog);
    }
    return;
  }
  OcultarJanelaStatus();
  switch (LastStatus) {
    case TStatusRAVuZEv::stNFeRecepcao: GuardarRecibo(c); break;
    case TStatusRAVuZEv::stNFeRetRecepcao: GuardarResultadoLote(c, false); break;
    case TStatusRAVuZEv::stNFeRecibo: GuardarResultadoLote(c, true); break;
    case TStatusRAVuZEv::stNFeInutilizacao: GuardarInutilizacao(c); break;
    case TStatusRAVuZEv::stNFeEvento: GuardarEventos(c); break;
    default: break;
  }
}

// The strings are copied out of the component, so the record stays valid when the component makes
// its next send.
TEnvioGuardado EnvioGuardado(nfe::TRAVuZEv& componente) {
  const nfe::TNFeRecepcao& envio = componente.WebServices().Enviar();
  return {envio.Lote(), envio.DadosMsg(), envio.RetWS(), envio.dhRecbto(), envio.Sincrono()};
}

void GuardarEnviosSincronos(const std::vector<TEnvioGuardado>& envios) { GuardarRecibos(envios); }

}  // namespace tarvo
