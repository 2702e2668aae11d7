// The status-change handler of the CT-e component: it stores the CT-e send and batch results in
// LOTE as the NF-e handler does.
#include <QCoreApplication>

#include "core/base/JanelaStatus.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/StatusComponentes.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "cte/services/CTeInutilizacao.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/InutCTe.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsReciDFe.h"

namespace tarvo {

using cte::TStatusZUReCTe;

namespace {

struct TEstadoChamadaCTe {
  TStatusZUReCTe Estado;
  const char* Janela;
};

// The states of a running call the window shows; later states (events, distribution...) show
// nothing.
constexpr TEstadoChamadaCTe EstadosChamadaCTe[] = {
    {TStatusZUReCTe::stCTeStatusServico, "Verificando Status do servico..."},
    {TStatusZUReCTe::stCTeRecepcao, "Enviando dados da CTe..."},
    {TStatusZUReCTe::stCTeRetRecepcao, "Recebendo dados da CTe..."},
    {TStatusZUReCTe::stCTeConsulta, "Consultando CTe..."},
    {TStatusZUReCTe::stCTeInutilizacao, "Enviando pedido de Inutilização..."},
    {TStatusZUReCTe::stCTeRecibo, "Consultando Recibo de Lote..."},
    {TStatusZUReCTe::stCTeCadastro, "Consultando Cadastro..."},
    {TStatusZUReCTe::stCTeEmail, "Enviando Email..."},
    {TStatusZUReCTe::stCTeCCe, "Enviando Carta de Correção..."},
};

struct TLoteFechado {
  ~TLoteFechado() {
    if (DmDao) DmDao->cdsLote.Close();
  }
};

// The request is complete only once the call ended: while it starts its message is not built.
void GuardarEnvio(cte::TZUReCTe& c) {
  cte::TCTeRecepcao& envio = c.WebServices().Enviar();
  const auto numero = NumeroLote(envio.Lote());
  if (!numero) return;
  TLoteFechado fechar;
  TTransacaoGlobal t;
  Lote_Edit(*numero);
  TRowSet& lote = DmDao->cdsLote;
  const bool semPedido = lote.FieldByName("ENV_LOTE").AsString().empty() && !envio.DadosMsg().empty();
  // A send that got no answer has no receipt: the batch keeps its request only.
  const bool semRecibo = !Trim(envio.RetWS()).empty() && lote.FieldByName("NREC").AsString().empty();
  if (semPedido || semRecibo) {
    lote.Edit();
    DatarLote(lote);
    if (semPedido) lote.FieldByName("ENV_LOTE").SetAsString(envio.DadosMsg());
    if (semRecibo) {
      const TDateTime recebido = envio.dhRecbto() != 0 ? envio.dhRecbto() : Now();
      lote.FieldByName("RECIBO_DH").SetAsDateTime(recebido);
      lote.FieldByName("NREC").SetAsString(envio.Recibo().empty() ? envio.Lote() : envio.Recibo());
      lote.FieldByName("RET_RECIBO").SetAsString(envio.RetWS());
    }
    lote.Post();
  }
  t.Commit();
}

// A batch still in processing (no protocol) gets its answer but no PROTOCOLO_DH.
void GuardarResultadoLote(cte::TZUReCTe& c) {
  cte::TCTeRetRecepcao& retorno = c.WebServices().Retorno();
  if (retorno.Recibo().empty()) return;
  TLoteFechado fechar;
  TTransacaoGlobal t;
  Lote_Edit_Recibo(retorno.Recibo());
  TRowSet& lote = DmDao->cdsLote;
  DatarLote(lote);
  const TProtDFeCollection& protocolos = retorno.CTeRetorno().ProtDFe();
  if (protocolos.Count() > 0) lote.FieldByName("PROTOCOLO_DH").SetAsDateTime(protocolos.Items(0)->dhRecbto);
  lote.FieldByName("RET_PROTOCOLO").SetAsString(retorno.RetWS());
  lote.Post();
  t.Commit();
}

// A homologated range is stored with the answer's series, range, protocol and time and the
// request's justification; any other answer stores nothing.
void GuardarInutilizacao(cte::TZUReCTe& c) {
  cte::TCTeInutilizacao& inu = c.WebServices().Inutilizacao();
  cte::TRetInutCTe ret;
  ret.XmlRetorno = inu.RetWS();
  if (!ret.LerXml() || ret.cStat != 102) return;
  GravarInutilizacao(ret.Serie, ret.nCTIni, ret.nCTFin, inu.Justificativa(), ret.nProt, ret.dhRecbto);
}

}  // namespace

void TDMCTe::ZUReCTeStatusChange() {
  cte::TZUReCTe& c = *FZUReCTe;
  const TStatusZUReCTe estado = c.Status();
  struct TFim {
    TDMCTe& Modulo;
    TStatusZUReCTe Estado;
    ~TFim() {
      Modulo.LastStatus = Estado;
      // The window repaints while the call runs; the user's input waits for its end.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  } fim{*this, estado};
  if (estado != TStatusZUReCTe::stCTeIdle) {
    for (const TEstadoChamadaCTe& e : EstadosChamadaCTe)
      if (e.Estado == estado) MostrarJanelaStatus(e.Janela);
    return;
  }
  OcultarJanelaStatus();
  switch (LastStatus) {
    case TStatusZUReCTe::stCTeRecepcao: GuardarEnvio(c); break;
    case TStatusZUReCTe::stCTeRetRecepcao: GuardarResultadoLote(c); break;
    case TStatusZUReCTe::stCTeInutilizacao: GuardarInutilizacao(c); break;
    default: break;
  }
}

}  // namespace tarvo
