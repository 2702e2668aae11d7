/*
 * Asks the tax authority again about the notes of a date window and brings their stored rows in
 * line with the answers. RevisaSTATUS walks the cdsRevisaStatus rows; each key goes to the CT-e or
 * the NF-e query, both answering in a TSituacao, and the outcome is saved through cdsNota in a
 * transaction per note. Findings are collected as TDivergencia and returned, so a failed query or
 * save is listed and the loop goes on. The NF-e component is shared and its state setting changes
 * from note to note, so it is put back at the end.
 */
#include "core/cycle/Revisao.h"

#include <QCoreApplication>
#include <QDate>

#include <chrono>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/ConsultaCTe.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/ConsSitNFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace {

// Gives the stored text a code that can be compared with the authority's cStat. Any other text,
// "DENEGADA" included, gives 0.
int CodigoDaSituacao(const std::string& situacao) {
  const std::string s = Trim(situacao);
  return s == "AUTORIZADA" ? 100 : s == "CANCELADA" ? 101 : 0;
}

TDivergencia Linha(TRowSet& rs) {
  TDivergencia d;
  d.ID = rs.FieldByName("ID").AsInteger();
  d.NF = rs.FieldByName("NUMERO").AsInteger();
  d.SERIE = rs.FieldByName("SERIE").AsInteger();
  d.CNPJEMITENTE = rs.FieldByName("CNPJ_EMITENTE").AsString();
  d.EMITENTE = rs.FieldByName("RAZAO_EMITENTE").AsString();
  d.SITUACAODB = Trim(rs.FieldByName("SITUACAO").AsString());
  d.cStatDB = CodigoDaSituacao(d.SITUACAODB);
  return d;
}

// Over-use, a service out of order and an answer without a status (not the authority's message)
// say nothing of the note: it waits for a later revision.
bool RespostaSemSituacao(int cStat) { return cStat == 0 || cStat == 108 || cStat == 109 || cStat == 656; }

// What the revision takes of an answer, from the NF-e or the CT-e query.
struct TSituacao {
  int cStat = 0;
  std::string xMotivo;
  TDateTime dhRecbto = 0;
  std::string nProt;
  // The cancellation's protocol and the processed cancellation event (empty when none came).
  std::string nProtCancelamento;
  std::string Cancelamento;
};

TSituacao ConsultarNFe(nfe::TRAVuZEv& c, const std::string& chave) {
  nfe::TNFeConsulta& consulta = c.WebServices().Consulta();
  consulta.SetNFeChave(chave);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The key starts with the two-digit code of the issuer's state: "35" gives SP, and the component
  // is pointed there before the call. An unknown code leaves the state setting as it is.
  const std::string sigla = CodigoUFParaSigla(StrToIntDef(chave.substr(0, 2), 0));
  if (!sigla.empty()) c.Configuracoes().WebServices().SetUF(sigla);
  GravarLog(2, "Antes Consulta.Executar");
  consulta.Executar();
  GravarLog(2, "Apos Consulta.Executar");
  TSituacao s;
  s.cStat = consulta.cStat();
  s.xMotivo = consulta.XMotivo();
  s.dhRecbto = consulta.DhRecbto();
  s.nProt = consulta.protNFe().nProt;
  // The protocol of the older cancellation answer comes first; the query's own protocol is used
  // only when that one is blank.
  const std::string antigo = Trim(consulta.retCancNFe().nProt);
  s.nProtCancelamento = antigo.empty() ? consulta.Protocolo() : antigo;
  if (s.cStat == 101 || s.cStat == 135 || s.cStat == 151) s.Cancelamento = ExtrairEventoCancelamento(consulta.RetWS());
  return s;
}

// The CT-e query at the issuer's state, which is given back when it ends.
TSituacao ConsultarCTe(const std::string& chave) {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  GravarLog(2, "antes Consulta.Executar (CT-e)");
  const TRespostaConsultaCTe r = ConsultarCTeCarregado(chave, true);
  GravarLog(2, "apos Consulta.Executar (CT-e)");
  // Filled by position, so the order here must follow the fields of TSituacao; a field inserted in
  // the middle there would shift the strings without a compile error.
  return {r.cStat, r.xMotivo, r.dhRecbto, r.nProt, r.nProtCancelamento, r.Cancelamento};
}

}  // namespace

// The text also chooses the branch in RevisaSTATUS: a code added under "AUTORIZADA" or "DENEGADA"
// is written to the row as well. The cancellation codes 101, 135 and 151 are listed again in
// ConsultarNFe and in RevisaSTATUS, and the three places must agree.
std::string SituacaoSefaz(int cStat) {
  if (cStat == 100 || cStat == 150) return "AUTORIZADA";
  if (cStat == 101 || cStat == 135 || cStat == 151) return "CANCELADA";
  if (cStat == 110 || cStat == 301 || cStat == 302) return "DENEGADA";
  if (cStat == 217) return "NÃO CONSTA";
  return "";
}

std::vector<TDivergencia> RevisaSTATUS(int pacote) {
  if (!dmNfeRec || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "RevisaSTATUS");
  nfe::TRAVuZEv& c = dmNfeRec->RAVuZEv();
  // Runs on every way out from here, also when no note is waiting: gives the component the
  // issuer's state back, or the configured one when the issuer has none, and closes the selection.
  // Errors stay inside, because an exception leaving a destructor would end the program.
  struct TFim {
    nfe::TRAVuZEv& C;
    ~TFim() {
      try {
        C.Configuracoes().WebServices().SetUF(UpperCase(Trim(Emitente.UF.empty() ? WebService.UF : Emitente.UF)));
        DmDao->cdsRevisaStatus.Close();
      } catch (...) {
      }
      GravarLog(3, "Fim RevisaSTATUS");
    }
  } fim{c};
  const int tpamb = c.Configuracoes().WebServices().Ambiente() == TZUReTipoAmbiente::taProducao ? 1 : 2;
  const int dias = Geral.DiasVer > 0 ? Geral.DiasVer : 3;
  GravarLog(2, "Ambiente: " + std::to_string(tpamb));
  GravarLog(2, "Dias: " + std::to_string(dias));
  TRowSet& sel = DmDao->cdsRevisaStatus;
  sel.Close();
  sel.SetParametro("TPAMB", tpamb);
  // With dias = 3 the window runs from 33 days ago to 3 days ago.
  sel.SetParametro("DTINICIAL", ParaQDate(Today() - dias - 30));
  sel.SetParametro("DTFINAL", ParaQDate(Today() - dias));
  sel.Open();
  GravarLog(2, "Records = " + std::to_string(sel.RecordCount()));
  sel.First();
  if (sel.Eof()) throw EZUReException("Não exitem notas para revisar");

  std::vector<TDivergencia> lista;
  TRowSet& nota = DmDao->cdsNota;
  int revisadas = 0;
  for (; !sel.Eof(); sel.Next()) {
    const std::string chave = sel.FieldByName("CHNFE").AsString();
    const int modelo = sel.FieldByName("MODELO").AsInteger();
    GravarLog(2, "Chave: " + chave);
    GravarLog(2, "Modelo: " + std::to_string(modelo));
    // The count goes up before the test: with pacote 3 the fourth row ends the loop before it is
    // queried. With 0 or 1 nothing is counted and the whole selection is revised.
    if (pacote > 1 && ++revisadas > pacote) break;
    // Pending Qt events are handled between notes, so their handlers run while the selection is
    // open and on its current row; they must not move or close it.
    QCoreApplication::processEvents();
    const TDivergencia base = Linha(sel);
    bool consultou = false;
    TSituacao resposta;
    try {
      resposta = modelo == 57 ? ConsultarCTe(chave) : ConsultarNFe(c, chave);
      // An answer that says nothing of the note is turned into an exception, so it takes the same
      // path as a failed call: listed, and skipped before DTREVISADO is written.
      if (RespostaSemSituacao(resposta.cStat))
        throw EZUReException(std::to_string(resposta.cStat) + " - " + resposta.xMotivo);
      consultou = true;
    } catch (const std::exception& e) {
      TDivergencia d = base;
      if (d.cStatDB == 0) d.SITUACAODB = "PENDENTE";
      d.cStatSZ = 0;
      d.Titulo = "Erro ao consultar sefaz";
      d.Menssagem = std::string("NÃO FOI POSSÍVEL CONSULTAR A SEFAZ: \r\rMenssagem de erro:\r") + e.what();
      lista.push_back(d);
    }
    GravarLog(2, std::string("Consultou = ") + (consultou ? "Sim" : "Não"));
    if (!consultou) continue;

    const int cStat = resposta.cStat;
    const std::string situacao = SituacaoSefaz(cStat);
    TDivergencia d = base;
    d.cStatSZ = cStat;
    d.SITUACAOSZ = situacao;
    try {
      TTransacaoGlobal transacao;
      if (!Nota_Open(chave)) throw EZUReException("Nota não encontrada: " + chave);
      nota.Edit();
      // Written whether or not the situation differs, and committed together with any correction,
      // so a failed save leaves no revision date behind.
      nota.FieldByName("DTREVISADO").SetAsDateTime(Now());
      // A stored situation without a code counts as 0, and an answer of 0 was refused above, so
      // such a note always enters here. Example: stored "CANCELADA" is 101; an answer of 101 skips
      // the block, an answer of 100 enters it.
      if (d.cStatDB != cStat) {
        TDivergencia div = d;
        div.Titulo = "Divergencia de Situação";
        div.Menssagem = "Status da nota divergente da sefaz!\rTarvo = " + d.SITUACAODB + " --> Sefaz = " + situacao +
                        "\r\rO sistema atualizou a nota para a situação " + situacao +
                        "\r\rVERIFIQUE JUNTO AO EMITENTE, O PORQUE DESSE ERRO!";
        lista.push_back(div);
        const TDateTime recebido = resposta.dhRecbto;
        if (cStat == 101 || cStat == 135 || cStat == 151) {
          RegistrarLogNota(35, "Cancelada pelo processo de revisão", recebido);
          // The row may be back in browse state after the history call, and its fields can only be
          // set in edit state.
          if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
          nota.FieldByName("NPROTCAN").SetAsString(resposta.nProtCancelamento);
          nota.FieldByName("CSTAT").SetAsInteger(cStat);
          // The cancellation kept is the processed event, for the CT-e as for the NF-e.
          if (Trim(nota.FieldByName("FILE_CAN").AsString()).empty() && !resposta.Cancelamento.empty())
            nota.FieldByName("FILE_CAN").SetAsString(resposta.Cancelamento);
        } else if (SituacaoSefaz(cStat) == "AUTORIZADA" || SituacaoSefaz(cStat) == "DENEGADA") {
          RegistrarLogNota(SituacaoSefaz(cStat) == "AUTORIZADA" ? 25 : 27,
                           SituacaoSefaz(cStat) == "AUTORIZADA" ? "Autorizada pelo processo de revisão"
                                                                : "Denegada pelo processo de revisão",
                           recebido);
          if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
          // The authority holds the note as not cancelled, so a cancellation protocol kept earlier
          // goes. NPROT is replaced only when the answer brings one.
          nota.FieldByName("NPROTCAN").Clear();
          nota.FieldByName("CSTAT").SetAsInteger(cStat);
          if (!Trim(resposta.nProt).empty()) nota.FieldByName("NPROT").SetAsString(resposta.nProt);
        } else {
          // Reached for instance by 217: the note then has two findings, the divergence and this
          // one, and the row gets its revision date but keeps its CSTAT.
          TDivergencia outra = d;
          outra.Titulo = "Sefaz retornou uma situação não tratada";
          outra.Menssagem = "A situação na sefaz é " + std::to_string(cStat);
          lista.push_back(outra);
        }
      }
      if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
      transacao.Commit();
    } catch (const std::exception& e) {
      // Drops the pending edits so that they don't reach the next note. A divergence already
      // listed stays in the list, followed by this error.
      if (nota.Active()) nota.CancelUpdates();
      TDivergencia erro = d;
      erro.Titulo = "Erro ao salvar tabela NOTA";
      erro.Menssagem = std::string("Erro ao salvar tabela NOTA: ") + e.what();
      lista.push_back(erro);
    }
    Nota_Close();
    // Done for NF-e only, also after a failed save, and while the component still points at this
    // note's state. A failure is logged and does not become a finding.
    if (modelo == 55) {
      try {
        PrcConsultaEventoCartaCorrecao(c);
      } catch (const std::exception& e) {
        GravarLog(2, e.what());
      }
    }
  }
  GravarLog(2, "FIM --> while not  DmDao.cdsRevisaStatus.Eof do");
  return lista;
}

}  // namespace tarvo
