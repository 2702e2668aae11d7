#include "core/cycle/CancelamentoCTe.h"

#include "core/datamodules/DMCTe.h"
#include "cte/services/CTeEnvEvento.h"
#include "cte/services/CTeStatusServico.h"
#include "cte/services/EventoCTe.h"
#include "cte/services/RespostasCTe.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

cte::TZUReCTe& ComponenteCTe() {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  return DMCTe->ZUReCTe();
}

bool CancelamentoRegistrado(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }

}  // namespace

TDateTime HoraServicoCTe() {
  cte::TCTeStatusServico& status = ComponenteCTe().WebServices().StatusServico();
  status.Executar();
  return status.cStat() == 107 ? status.dhRecbto() : 0;
}

TRespostaCancelamentoCTe CancelarCTeCarregado(const std::string& chave, const std::string& protocolo,
                                              const std::string& justificativa, TDateTime momento) {
  cte::TZUReCTe& c = ComponenteCTe();
  cte::TEventoCTe& lote = c.EventoCTe();
  lote.Evento.Clear();
  lote.idLote = 1;
  cte::TInfEventoCollectionItem& item = *lote.Evento.New();
  cte::TInfEvento& ev = item.InfEvento;
  ev.chCTe = chave;
  ev.SetcOrgao(StrToIntDef(chave.substr(0, 2), 0));
  ev.dhEvento = momento;
  ev.tpEvento = TZUReTipoEvento::teCancelamento;
  ev.detEvento.nProt = protocolo;
  ev.detEvento.xJust = justificativa;

  // A refusal is raised by the component like a failed call: what the authority answered tells
  // them apart.
  std::string erro;
  try {
    if (!c.EnviarEvento(1)) erro = c.WebServices().EnvEvento().Msg();
  } catch (const std::exception& e) {
    erro = e.what();
  }
  const cte::TCTeEnvEvento& servico = c.WebServices().EnvEvento();
  TRespostaCancelamentoCTe r;
  r.cStat = item.RetInfEvento.cStat != 0 ? item.RetInfEvento.cStat : servico.cStat();
  r.xMotivo = item.RetInfEvento.cStat != 0 ? item.RetInfEvento.xMotivo : servico.xMotivo();
  if (servico.ChamadasRespondidas() == 0 || r.cStat == 0)
    throw EZUReException(erro.empty() ? "Sem resposta do evento de cancelamento do CT-e " + chave : erro);
  // An answer that gives its code alone is told with the text the table of answers gives the code
  // on the event's date, so that the history row and the log never name a bare number.
  if (Trim(r.xMotivo).empty()) r.xMotivo = cte::RespostasCTe().Texto(r.cStat, momento);
  r.Registrado = CancelamentoRegistrado(item.RetInfEvento.cStat) && !Trim(item.RetInfEvento.nProt).empty() &&
                 !Trim(item.XML).empty();
  if (!r.Registrado) return r;
  r.nProt = item.RetInfEvento.nProt;
  r.dhRegEvento = item.RetInfEvento.dhRegEvento;
  r.XML = item.XML;
  return r;
}

}  // namespace tarvo
