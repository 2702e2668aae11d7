#include "core/cycle/RetornoLote.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/cycle/ResumoCiclo.h"
#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/StatusComponentes.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ConsReciDFe.h"
#include "dfe/xml/Gerador.h"
#include "nfe/model/ProcNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvNFe.h"

namespace tarvo {

// What the settling takes of a synchronous answer (retEnviNFe): its status, the receipt's time
// and number, the answer in the form of a processed batch's result (as the batch record keeps
// it) and that result read, with the protocols; no result when it does not read.
struct TRespostaSincronaLida {
  explicit TRespostaSincronaLida(const TEnvioGuardado& envio) {
    nfe::TretEnvNFe ret;
    ret.Leitor().Arquivo = envio.RetWS;
    ret.LerXml();
    cStat = ret.cStat;
    if (cStat != 104) return;
    Recebido = ret.infRec().dhRecbto;
    Recibo = Trim(ret.infRec().nRec);
    RetornoDeLote = ComoRetornoDeLote(envio.RetWS);
    auto retorno = std::make_unique<TRetConsReciDFe>("NFe");
    retorno->XmlRetorno = RetornoDeLote;
    if (retorno->LerXML()) Retorno = std::move(retorno);
  }

  int cStat = 0;
  TDateTime Recebido = 0;
  std::string Recibo;
  std::string RetornoDeLote;
  std::unique_ptr<const TRetConsReciDFe> Retorno;
};

std::shared_ptr<const TRespostaSincronaLida> LerRespostaSincrona(const TEnvioGuardado& envio) noexcept {
  if (!envio.Sincrono || Trim(envio.RetWS).empty()) return nullptr;
  try {
    return std::make_shared<const TRespostaSincronaLida>(envio);
  } catch (...) {
    return nullptr;
  }
}

namespace {

struct TLotePendente {
  std::int64_t ALote = 0;
  TDateTime DATA = 0;
  TDateTime RECIBO_DH = 0;
  TDateTime PROTOCOLO_DH = 0;
  std::string ENV_LOTE;
  std::string RET_PROTOCOLO;
};

// The nfeProc of the signed note as stored and the protocol as received: the note's own text
// is kept byte for byte, so its signature still verifies. montada: the one the component built
// and checked when the answer came, taken as it is when it is that very document.
std::string ProcessadaDaNota(const std::string& assinada, const TProtDFeCollectionItem& prot, std::string montada) {
  nfe::TProcNFe proc;
  proc.XML_NFe = assinada;
  proc.XML_prot = prot.XMLprotDFe;
  proc.Versao = "4.00";
  proc.JaConferido = std::move(montada);
  if (!proc.GerarXML()) {
    std::string motivo;
    for (const std::string& a : proc.Gerador().ListaDeAlertas) motivo += "\r" + a;
    throw EZUReException("Erro ao montar o XML processado da NF-e " + prot.chDFe + motivo);
  }
  return proc.Gerador().ArquivoFormatoXML;
}

// The emission type of the open note as its row holds it; a code the row should not hold
// counts as no type that prints.
TZUReTipoEmissao TipoEmissaoDaLinha(TRowSet& nota) {
  bool ok = false;
  const TZUReTipoEmissao tipo = StrToTpEmis(ok, nota.FieldByName("TPEMIS").AsString());
  return ok ? tipo : TZUReTipoEmissao::teContingencia;
}

// The processed notes (nfeProc) the component built from the answer it received, by key, taken
// from its list, which is emptied: the pass that sent the batch holds them already.
using TProcessadasNoComponente = std::map<std::string, std::string>;
TProcessadasNoComponente& ProcessadasDeOutrosComponentes() {
  static TProcessadasNoComponente processadas;
  return processadas;
}
// A batch's notes hold their models and the trees of their texts, which take the cycle's thread
// about a thirtieth of its time a note to free: they are freed on a thread of their own beside
// the work that follows, one batch at a time (a batch's notes wait for the last batch's), or here
// when no thread can be had.
void LiberarAoLado(std::vector<std::unique_ptr<nfe::NotaFiscal>> notas) {
  static std::future<void> emCurso;
  if (emCurso.valid()) emCurso.get();
  auto liberar = [notas = std::move(notas)]() mutable { notas.clear(); };
  try {
    emCurso = std::async(std::launch::async, std::move(liberar));
  } catch (const std::system_error&) {
    // Freed with the task that could not start.
  }
}

TProcessadasNoComponente TomarProcessadasDoComponente() {
  nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
  TProcessadasNoComponente processadas = std::exchange(ProcessadasDeOutrosComponentes(), {});
  for (int i = 0; i < notas.Count(); ++i) {
    nfe::NotaFiscal& n = *notas.Items(i);
    if (n.Processada()) processadas.emplace(n.NumID(), n.XMLOriginal());
  }
  LiberarAoLado(notas.ExtractAll());
  return processadas;
}

// Stores one protocol into its note, inside the batch's transaction; true when the note is to
// be printed once that transaction committed.
bool ProcessarProtocolo(const TLotePendente& lote, const TRetConsReciDFe& retorno, const TProtDFeCollectionItem& prot,
                        const std::vector<std::string>& chavesDoLote, TProcessadasNoComponente& processadas) {
  GravarLog(2, "Passo 1.3 -- Nota_Open(chNFE): " + prot.chDFe);
  if (!chavesDoLote.empty() && std::find(chavesDoLote.begin(), chavesDoLote.end(), prot.chDFe) == chavesDoLote.end()) {
    GravarLog(2, "Protocolo de uma chave que não pertence ao lote " + std::to_string(lote.ALote) + ": " + prot.chDFe);
    return false;
  }
  if (!Nota_Open(prot.chDFe)) return false;
  TRowSet& nota = DmDao->cdsNota;
  if (!nota.FieldByName("NPROT").AsString().empty()) return false;

  // The signed note is not read into the component: the processed document joins its text,
  // kept byte for byte, with the protocol as received (and checks the whole as XML, unless the
  // component built and checked that very document), and the emission type the print depends on
  // is the row's own column.
  std::string montada;
  if (const auto p = processadas.find(prot.chDFe); p != processadas.end()) {
    montada = std::move(p->second);
    processadas.erase(p);
  }

  bool imprimir = false;
  Save_Log(20, "", lote.PROTOCOLO_DH);
  GravarLog(2, "Passo 1.3 -- dmDao.cdsNota.Edit");
  nota.Edit();
  if (NotaAutorizada(prot.cStat) || NotaDenegada(prot.cStat)) {
    GravarLog(2, "Passo 1.3 -- DmDao.cdsNotaFILE_XML");
    nota.FieldByName("FILE_XML").SetAsString(ProcessadaDaNota(nota.FieldByName("FILE_REC").AsString(), prot, std::move(montada)));
    nota.FieldByName("NREC").SetAsString(retorno.nRec);
    nota.FieldByName("NPROT").SetAsString(prot.nProt);
    nota.FieldByName("CSTAT").SetAsInteger(prot.cStat);
    // The row goes to the database once, with both statuses of its history in their order:
    // inside the batch's transaction no one sees it between them, and each post costs the row
    // read back for what the history's trigger changed.
    Save_Log(NotaAutorizada(prot.cStat) ? 25 : 27, "", prot.dhRecbto);
    if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
    nota.Post();
    GravarLog(2, "Passo 1.3 -- PrintDANFE ?");
    const TZUReTipoEmissao tpEmis = TipoEmissaoDaLinha(nota);
    imprimir = NotaAutorizada(prot.cStat) && (tpEmis == TZUReTipoEmissao::teNormal || tpEmis == TZUReTipoEmissao::teSVCAN ||
                                          tpEmis == TZUReTipoEmissao::teSVCRS);
  } else {
    GravarLog(2, "Passo 1.3 -- Save_Log");
    Save_Log(21, std::to_string(prot.cStat) + " - " + prot.xMotivo, prot.dhRecbto);
    GravarLog(2, "Passo 1.3 -- dmDao.cdsNota.State");
    if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
    // The answer's code tells a rejection from a note the authority did not know.
    nota.FieldByName("CSTAT").SetAsInteger(prot.cStat);
    nota.Post();
  }
  if (NotaAutorizada(prot.cStat)) {
    ContarNoCiclo(TContagemCiclo::ccAutorizada);
  } else {
    ContarNoCiclo(TContagemCiclo::ccRejeitada);
    ProblemaNoCiclo("NF-e " + prot.chDFe + " rejeitada: " + std::to_string(prot.cStat) + " - " + prot.xMotivo);
  }
  return imprimir;
}

// The print comes after the commit: an authorisation is stored whatever the printer does.
void ImprimirAutorizadas(const std::vector<std::string>& chaves) {
  for (const std::string& chave : chaves) {
    GravarLog(2, "Passo 1.3 -- PrintDANFE");
    try {
      // Without a print-out nothing is read again for it.
      if (!ImpressaoDANFE()) throw EZUReException("Impressão do DANFE não disponível");
      nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
      notas.Clear();
      if (!Nota_Open(chave) || !notas.LoadFromString(DmDao->cdsNota.FieldByName("FILE_XML").AsString()))
        throw EZUReException("NF-e não encontrada no banco de dados");
      PrintDANFE(false, false, DmDao->cdsNota.FieldByName("IMPRESSORA").AsString(), false);
    } catch (const std::exception& e) {
      GravarLog(2, "DANFE não impresso: " + chave + " -> " + e.what());
    }
    Nota_Close();
  }
}

// Settles each protocol of a batch's answer into its note, each under a savepoint of its own; the
// keys of the notes to print go to imprimir, and liquidados counts the protocols settled. A
// protocol that fails is undone alone (those settled before it stay) and given to aoFalhar,
// while its error is the one being handled (aoFalhar may throw it again); false then, and the
// protocols after it are left.
bool LiquidarProtocolos(const TLotePendente& lote, const TRetConsReciDFe& retorno, TProcessadasNoComponente& processadas,
                        std::vector<std::string>& imprimir, int& liquidados,
                        const std::function<void(const std::exception&)>& aoFalhar) {
  const std::vector<std::string> chaves = ChavesDoLote(lote.ENV_LOTE);
  for (int i = 0; i < retorno.ProtDFe().Count(); ++i) {
    const TProtDFeCollectionItem& prot = *retorno.ProtDFe().Items(i);
    TPontoDeSalvamento ponto(DmConnect->dbxConexao, "PROTOCOLO");
    try {
      if (ProcessarProtocolo(lote, retorno, prot, chaves, processadas)) imprimir.push_back(prot.chDFe);
    } catch (const std::exception& e) {
      Nota_Close();
      ponto.Desfazer();
      aoFalhar(e);
      return false;
    }
    Nota_Close();
    ++liquidados;
  }
  return true;
}

std::vector<TLotePendente> LotesPendentes() {
  TRowSet& proc = DmView->cdsProc;
  proc.Close();
  std::string sql = "SELECT ALOTE, DATA, RECIBO_DH, PROTOCOLO_DH, ENV_LOTE, RET_PROTOCOLO FROM LOTE "
                    "WHERE TARVO_DH IS NULL AND RET_PROTOCOLO IS NOT NULL AND TPAMB = :TPAMB";
  if (Geral.Envio_por_usuario) sql += " AND USULOGIN = :USULOGIN";
  // Sorted after the filter: ordered by the bare key the engine walks every batch ever sent.
  sql += " ORDER BY ALOTE + 0";
  proc.SetCommandText(sql);
  proc.SetParametro("TPAMB", AmbienteNFe());
  if (Geral.Envio_por_usuario) proc.SetParametro("USULOGIN", ParaQString(LoginUsuarioAtivo()));
  proc.Open();
  std::vector<TLotePendente> lotes;
  for (proc.First(); !proc.Eof(); proc.Next()) {
    TLotePendente l;
    l.ALote = proc.FieldByName("ALOTE").AsInt64();
    l.DATA = proc.FieldByName("DATA").AsDateTime();
    l.RECIBO_DH = proc.FieldByName("RECIBO_DH").AsDateTime();
    l.PROTOCOLO_DH = proc.FieldByName("PROTOCOLO_DH").AsDateTime();
    l.ENV_LOTE = proc.FieldByName("ENV_LOTE").AsString();
    l.RET_PROTOCOLO = proc.FieldByName("RET_PROTOCOLO").AsString();
    if (!Trim(l.RET_PROTOCOLO).empty()) lotes.push_back(std::move(l));
  }
  GravarLog(2, "Query Aberta com " + std::to_string(proc.RecordCount()) + " registros");
  proc.Close();
  return lotes;
}

// A synchronous send's answer with its protocols stored in its batch record, the record left as
// its reservation made it, and its protocols settled at once, not read back: one statement stores
// the request, the receipt, the answer and the stamp. False when the send is not such an answer or
// its record not such a one: it is then stored as the module stores its sends. A settling that
// failed is undone and the record's stamp taken back: TarvoProc meets that batch as any other.
bool LiquidarEnvioSincrono(const TEnvioGuardado& envio, const TRespostaSincronaLida* lida,
                           TProcessadasNoComponente& processadas, std::vector<std::string>& imprimir) {
  const auto numero = NumeroLote(envio.Lote);
  if (!numero || !envio.Sincrono || Trim(envio.RetWS).empty()) return false;
  std::optional<TRespostaSincronaLida> lidaAqui;
  if (!lida) lida = &lidaAqui.emplace(envio);
  const TRespostaSincronaLida& resposta = *lida;
  // Without a protocol (103, a refused request) the send is stored as the module stores one.
  if (resposta.cStat != 104) return false;
  TDateTime recebido = resposta.Recebido;
  if (recebido == 0) recebido = envio.dhRecbto;
  if (recebido == 0) recebido = Now();
  const std::string recibo = resposta.Recibo.empty() ? Trim(envio.Lote) : resposta.Recibo;
  TLotePendente lote;
  lote.ALote = *numero;
  lote.RECIBO_DH = recebido;
  lote.PROTOCOLO_DH = recebido;
  lote.ENV_LOTE = envio.DadosMsg;
  lote.RET_PROTOCOLO = resposta.RetornoDeLote;
  TConexao& conexao = DmConnect->dbxConexao;
  const TDateTime agora = Now();
  {
    TComando gravar(conexao,
                    "UPDATE LOTE SET ENV_LOTE = :ENV_LOTE, RECIBO_DH = :RECIBO_DH, NREC = :NREC, RET_RECIBO = :RET_RECIBO, "
                    "PROTOCOLO_DH = :PROTOCOLO_DH, RET_PROTOCOLO = :RET_PROTOCOLO, TARVO_DH = :TARVO_DH, "
                    "HORA = CASE WHEN DATA IS NULL THEN :HORA ELSE HORA END, DATA = COALESCE(DATA, :DATA) "
                    "WHERE ALOTE = :ALOTE AND ENV_LOTE IS NULL AND (NREC IS NULL OR NREC = '') AND TARVO_DH IS NULL");
    QSqlQuery& q = gravar.Query();
    q.bindValue(":ENV_LOTE", envio.DadosMsg.empty() ? QVariant() : QVariant(ParaQString(envio.DadosMsg)));
    q.bindValue(":RECIBO_DH", ParaQDateTime(recebido));
    q.bindValue(":NREC", ParaQString(recibo));
    q.bindValue(":RET_RECIBO", ParaQString(envio.RetWS));
    q.bindValue(":PROTOCOLO_DH", ParaQDateTime(recebido));
    q.bindValue(":RET_PROTOCOLO", ParaQString(lote.RET_PROTOCOLO));
    q.bindValue(":TARVO_DH", ParaQDateTime(agora));
    q.bindValue(":HORA", ParaQTime(agora));
    q.bindValue(":DATA", ParaQDate(DateOf(agora)));
    q.bindValue(":ALOTE", QVariant::fromValue<qlonglong>(lote.ALote));
    gravar.Executar();
    if (q.numRowsAffected() != 1) return false;
  }
  if (!resposta.Retorno) {
    // The notes stay pending, for their consultation to settle them.
    GravarLog(2, "Retorno do lote " + std::to_string(lote.ALote) + " não pôde ser lido");
    return true;
  }
  int liquidados = 0;
  LiquidarProtocolos(lote, *resposta.Retorno, processadas, imprimir, liquidados, [&](const std::exception& e) {
    if (ErroDeConexaoPerdida(e)) throw;
    GravarLog(1, "Retorno do lote " + std::to_string(lote.ALote) + " não liquidado ao chegar, fica para a liquidação: " +
                     e.what());
    TComando reabrir(conexao, "UPDATE LOTE SET TARVO_DH = NULL WHERE ALOTE = :ALOTE");
    reabrir.Query().bindValue(":ALOTE", QVariant::fromValue<qlonglong>(lote.ALote));
    reabrir.Executar();
  });
  return true;
}

}  // namespace

void GuardarELiquidarEnviosSincronos(const std::vector<TEnvioSincrono>& envios,
                                     std::map<std::string, std::string> processadas) {
  if (!dmNfe || !DmDao || !DmView) throw EZUReException("Módulos de dados não criados");
  TTransacaoLocal transacao(DmConnect->dbxConexao);
  std::vector<TEnvioGuardado> restantes;
  std::vector<std::string> imprimir;
  for (const TEnvioSincrono& envio : envios)
    if (!LiquidarEnvioSincrono(envio.Envio, envio.Resposta.get(), processadas, imprimir))
      restantes.push_back(envio.Envio);
  if (!restantes.empty()) GuardarEnviosSincronos(restantes);
  // The batches left to TarvoProc take their processed notes there.
  GuardarProcessadasDeOutrosComponentes(std::move(processadas));
  DmDao->cdsLote.Close();
  // Printed once the protocols are committed.
  if (!imprimir.empty())
    DmConnect->dbxConexao.AposTransacao([chaves = std::move(imprimir)] { ImprimirAutorizadas(chaves); });
  transacao.Confirmar();
}

void GuardarProcessadasDeOutrosComponentes(std::map<std::string, std::string> processadas) {
  processadas.merge(ProcessadasDeOutrosComponentes());
  ProcessadasDeOutrosComponentes() = std::move(processadas);
}

void TarvoProc() {
  if (!dmNfe || !DmDao || !DmView) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "TarvoProc");
  GravarLog(2, "Abrindo Query");
  const std::vector<TLotePendente> lotes = LotesPendentes();
  TProcessadasNoComponente processadas;
  if (!lotes.empty()) processadas = TomarProcessadasDoComponente();
  // Batches are settled together, their protocols and stamps in one transaction until it holds
  // about a batch of 50 notes' (each protocol under a savepoint of its own): every commit costs
  // the engine a round of synchronous writes, and once each note goes in a synchronous request
  // of its own, each is a batch. A batch counts its protocols, one without any counts as one:
  // 50 synchronous notes share a commit, as the 50 of one batch do. Inside a transaction of the caller's (the pass that sent the
  // batch and stored its answer) they join it. The prints come after the commit.
  constexpr int kProtocolosPorTransacao = 50;
  std::optional<TTransacaoLocal> transacao;
  std::vector<std::string> imprimir;
  int protocolos = 0;
  auto concluir = [&] {
    if (!transacao) return;
    // Printed once the protocols are committed: here, or by the caller's commit when the
    // transaction is the caller's.
    DmConnect->dbxConexao.AposTransacao([chaves = std::exchange(imprimir, {})] { ImprimirAutorizadas(chaves); });
    GravarLog(2, "Passo 1.3 -- CommitTrans");
    transacao->Confirmar();
    transacao.reset();
    DmDao->cdsLote.Close();
    protocolos = 0;
  };
  int linha = 0;
  for (const TLotePendente& lote : lotes) {
    ++linha;
    GravarLog(2, "Leitura do Registro: " + std::to_string(linha));
    if (!transacao) {
      GravarLog(2, "Passo 1.3 -- IniciaTrans");
      transacao.emplace(DmConnect->dbxConexao);
    }
    bool conflito = false;
    const int protocolosAntes = protocolos;
    if (lote.RECIBO_DH != 0 && lote.PROTOCOLO_DH != 0) {
      GravarLog(2, "Envio do Registro: " + std::to_string(linha));
      TRetConsReciDFe retorno("NFe");
      retorno.XmlRetorno = lote.RET_PROTOCOLO;
      if (!retorno.LerXML()) {
        // The notes stay pending, for their consultation to settle them.
        GravarLog(2, "Retorno do lote " + std::to_string(lote.ALote) + " não pôde ser lido");
      } else {
        GravarLog(2, "Lote Pendente, NFeRetorno.ProtNFe: " + std::to_string(retorno.ProtDFe().Count()));
        // The failed note alone is undone; the notes stored before it stay, as when each had its
        // transaction, and the batch waits for a later pass. A note another transaction holds
        // (the ERP's) does not end the cycle.
        conflito = !LiquidarProtocolos(lote, retorno, processadas, imprimir, protocolos, [&](const std::exception& e) {
          concluir();
          if (!ErroDeConflito(e)) throw;
          GravarLog(1, "Conflito com outra transação no retorno do lote " + std::to_string(lote.ALote) +
                           ", o lote fica para a próxima passagem: " + e.what());
        });
      }
    }
    if (conflito) continue;
    // A batch without protocols is kept for the later cycles of the day it was sent. The stamp
    // is one statement: the record's texts (its request, receipt and answer) are not read again
    // for it.
    if (!(lote.PROTOCOLO_DH == 0 && FormatDateTime("dd/mm/yyyy", lote.DATA) == FormatDateTime("dd/mm/yyyy", Now()))) {
      GravarLog(2, "Passo 1.3 -- TARVO_DH do lote " + std::to_string(lote.ALote));
      DmDao->cdsLote.Close();
      TComando carimbo(DmConnect->dbxConexao, "UPDATE LOTE SET TARVO_DH = :TARVO_DH WHERE ALOTE = :ALOTE");
      carimbo.Query().bindValue(":TARVO_DH", ParaQDateTime(Now()));
      carimbo.Query().bindValue(":ALOTE", QVariant::fromValue<qlonglong>(lote.ALote));
      carimbo.Executar();
    }
    if (protocolos == protocolosAntes) ++protocolos;
    if (protocolos >= kProtocolosPorTransacao) concluir();
    GravarLog(2, "Passo 1.3 -- Next");
  }
  concluir();
  GravarLog(3, "Fim");
}

}  // namespace tarvo
