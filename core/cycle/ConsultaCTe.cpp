/*
 * Queries a loaded CT-e and gathers the answer into one record. A scoped guard switches the
 * component's state before the key is set and restores it right after the query runs, before the
 * results are read. The record is then filled from the consultation object, next from its event
 * list, and last from the document the component holds.
 */
#include "core/cycle/ConsultaCTe.h"

#include "core/base/Configuracao.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DMCTe.h"
#include "cte/model/CTe.h"
#include "cte/services/CTeConsulta.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"

namespace tarvo {

// A key shorter than two characters, a prefix that is not a number or a code without a state
// leaves the component untouched. FTrocado then stays false, so the destructor restores nothing
// either.
TEstadoDaConsulta::TEstadoDaConsulta(TWebServicesConf& webServices, bool recebida, const std::string& chave)
    : FWebServices(webServices) {
  if (!recebida) return;
  const auto codigo = chave.size() >= 2 ? TryStrToInt64(chave.substr(0, 2)) : std::nullopt;
  const std::string sigla = codigo ? CodigoUFParaSigla(static_cast<int>(*codigo)) : std::string();
  if (sigla.empty()) return;
  FWebServices.SetUF(sigla);
  FTrocado = true;
}

TEstadoDaConsulta::~TEstadoDaConsulta() {
  if (!FTrocado) return;
  // The destructor may run while a query error is unwinding; a second exception leaving it would
  // end the program.
  try {
    FWebServices.SetUF(UpperCase(Trim(WebService.UF)));
  } catch (...) {
  }
}

TRespostaConsultaCTe ConsultarCTeCarregado(const std::string& chave, bool recebida) {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  cte::TZUReCTe& c = DMCTe->ZUReCTe();
  cte::TCTeConsulta& consulta = c.WebServices().Consulta();
  TRespostaConsultaCTe r;
  {
    TEstadoDaConsulta estado(c.Configuracoes().WebServices(), recebida, chave);
    consulta.SetCTeChave(chave);
    consulta.SetExtrairEventos(false);
    r.Sucesso = consulta.Executar();
  }
  r.cStat = consulta.cStat();
  r.xMotivo = consulta.XMotivo();
  r.dhRecbto = consulta.DhRecbto();
  r.nProt = consulta.protCTe().nProt;
  // The cancellation's own protocol, never the authorisation's.
  if (!Trim(consulta.retCancCTe().nProt).empty()) r.nProtCancelamento = consulta.retCancCTe().nProt;
  // Each matching event overwrites the one before, so the last cancellation with a protocol wins,
  // also over the one from retCancCTe. Cancelamento is set only here and stays empty when the
  // protocol came from retCancCTe alone.
  for (int i = 0; i < consulta.procEventoCTe().Count(); ++i) {
    const cte::TRetEventoCTe& ev = consulta.procEventoCTe().Items(i)->RetEventoCTe;
    for (int j = 0; j < ev.retEvento.Count(); ++j) {
      const cte::TRetInfEvento& ret = ev.retEvento.Items(j)->RetInfEvento;
      if (ret.tpEvento != TZUReTipoEvento::teCancelamento || Trim(ret.nProt).empty()) continue;
      r.nProtCancelamento = ret.nProt;
      r.Cancelamento = ev.XML;
    }
  }
  r.XML = DMCTe->XMLCarregado();
  return r;
}

}  // namespace tarvo
