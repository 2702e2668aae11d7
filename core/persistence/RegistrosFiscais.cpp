/*
 * Records voided number ranges, correction letters and queued e-mails, and passes a correction
 * letter on to a sender or to a text file. The work goes through the shared data modules, whose
 * datasets stay open between steps, so the order of opening, posting and reading matters.
 * GravarInutilizacao and GerarCCe write inside a transaction; on a failure they cancel the pending
 * edits, roll back and raise the same text as an EZUReException. DefinirEnviarCCe must have
 * registered a sender before GerarCCe is asked to send.
 */
#include "core/persistence/RegistrosFiscais.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/base/Configuracao.h"
#include "core/base/ErroEmail.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/UserControl.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

TEnviarCCe& EnviarCCeDefinido() {
  static TEnviarCCe enviar;
  return enviar;
}

}  // namespace

void DefinirEnviarCCe(TEnviarCCe enviar) { EnviarCCeDefinido() = std::move(enviar); }

// A range already stored for the same environment, issuer, series and first number makes the call
// return without writing, so repeating it after a success adds no second row. The last number
// takes no part in that check.
void GravarInutilizacao(int serie, int numeroInicial, int numeroFinal, const std::string& justificativa,
                        const std::string& protocolo, TDateTime momento) {
  if (!DmView || !DmDao) throw EZUReException("Módulos de dados não criados");
  const int ambiente = AmbienteNFe();
  TRowSet& q = DmView->cdsQuery;
  q.SetParametro("TPAMB", ambiente);
  q.SetParametro("CNPJ_EMITENTE", ParaQString(Emitente.CNPJCPF));
  q.SetParametro("SERIE", serie);
  q.SetParametro("NUMEROINICIAL", numeroInicial);
  AbrirQuery("SELECT ID FROM NOTAINU WHERE TPAMB = :TPAMB AND CNPJ_EMITENTE = :CNPJ_EMITENTE AND "
             "SERIE = :SERIE AND NUMEROINICIAL = :NUMEROINICIAL");
  const bool existe = !q.IsEmpty();
  q.Close();
  if (existe) return;
  try {
    IniciaTrans();
    TRowSet& inu = DmDao->cdsNotaInu;
    inu.Close();
    // The dataset is opened on ID -1 only to have something to append to; no existing range is
    // wanted here.
    inu.SetParametro("ID", -1);
    inu.Open();
    inu.Append();
    inu.FieldByName("TPAMB").SetAsInteger(ambiente);
    inu.FieldByName("CNPJ_EMITENTE").SetAsString(Emitente.CNPJCPF);
    inu.FieldByName("SERIE").SetAsInteger(serie);
    inu.FieldByName("NUMEROINICIAL").SetAsInteger(numeroInicial);
    inu.FieldByName("NUMEROFINAL").SetAsInteger(numeroFinal);
    inu.FieldByName("JUSTIFICATIVA").SetAsString(Utf8Substr(justificativa, 0, 255));
    inu.FieldByName("NPROT").SetAsString(protocolo);
    inu.FieldByName("DHINU").SetAsDateTime(momento);
    inu.FieldByName("USULOGIN").SetAsString(LoginUsuarioAtivo());
    inu.Post();
    inu.Close();
    CommitTrans();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    // The dataset is shared, so the half-filled row is cancelled before the rollback; otherwise it
    // would still be pending at the next use.
    DmDao->cdsNotaInu.CancelUpdates();
    DmDao->cdsNotaInu.Close();
    RollbackSilencioso();
    throw EZUReException(erro);
  }
}

// Only 1 selects the production folder; another value falls to homologation. With
// Envio_por_usuario each login gets a subfolder of its own.
std::string PastaEntradaERP(int tpAmb) {
  std::string pasta = IncluirBarra(CaminhoLocal(tpAmb == 1 ? Emitente.ProducaoEntrada : Emitente.HomologacaoEntrada));
  if (Geral.Envio_por_usuario) pasta += LoginUsuarioAtivo() + "/";
  return pasta;
}

std::string NomeArquivoCCe(const std::string& pasta, const std::string& chave, int sequencia) {
  // The key becomes part of a path only when it is made of letters and digits.
  if (chave.empty() || OnlyAlphaNum(chave) != chave)
    throw EZUReException("Chave de acesso inválida para nome de arquivo: \"" + chave + "\"");
  // Folder "/erp" and sequence 3 give "/erp/", the key and "_03.cce".
  return IncluirBarra(pasta) + chave + "_" + IntToStrZero(sequencia, 2) + ".cce";
}

// Takes the key from the row selected in cdsEnviadas. With novaCarta a letter is added to that
// note; without it the note must already be open in cdsNota, and its last letter is handed on
// again. The database work is committed first and the letter is sent or written to file
// afterwards, so a failure in that second part leaves the letter recorded.
void GerarCCe(const std::string& textoRecebido, bool enviarAgora, bool novaCarta, TDateTime momento) {
  if (!DmView || !DmDao) throw EZUReException("Módulos de dados não criados");
  if (!DmView->cdsEnviadas.Active() || DmView->cdsEnviadas.IsEmpty())
    throw EZUReException("Nenhuma nota selecionada");
  const std::string chave = DmView->cdsEnviadas.FieldByName("CHNFE").AsString();
  // Expects plain text: "A & B" becomes "A &amp; B", but text already escaped would be escaped
  // twice.
  const std::string texto = StringReplace(textoRecebido, "&", "&amp;");
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& cartas = DmDao->cdsNotaCCE;
  std::string pasta;
  try {
    IniciaTrans();
    GravarLog(1, "[GerarCCe] | Gerando Carta de Correção -> CHAVE: " + chave);
    if (novaCarta) {
      GravarLog(2, "Abrindo tabela de nota fiscal - [NOTA]");
      if (Nota_Open(chave)) {
        GravarLog(2, "Append na tabela de carta de correção [NOTACCE]");
        // Puts the name of the failed step before the error. The original words stay in the
        // message, so ErroDeConflito can still recognise a lock conflict in it.
        auto passo = [](const char* nome, auto&& f) {
          try {
            f();
          } catch (const std::exception& e) {
            throw EZUReException(std::string("[GerarCCe] cdsNotaCCE.") + nome + ":" + e.what());
          }
        };
        passo("Append", [&] { cartas.Append(); });
        passo("Fields", [&] {
          cartas.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
          cartas.FieldByName("CCE_ID").SetAsInteger(0);
          // Not the number that is used later: the sequence for the sender and the file is read
          // back after the commit.
          cartas.FieldByName("CCE_SEQUENCIA").SetAsInteger(0);
          cartas.FieldByName("STSCOD").SetAsInteger(60);
          // The letter list shows when each letter was written.
          const TDateTime agora = DataHoraServidor();
          cartas.FieldByName("CCE_DATA").SetAsDateTime(DateOf(agora));
          cartas.FieldByName("CCE_HORA").SetAsDateTime(agora);
          cartas.FieldByName("CCE_TEXTO").SetAsString(texto);
          cartas.FieldByName("CCE_USULOGIN").SetAsString(LoginUsuarioAtivo());
        });
        passo("Post", [&] { cartas.Post(); });
        GravarLog(2, "Post na tabela [NOTACCE]");
      }
    }
    // Catches both a note that Nota_Open did not find and a call without novaCarta while no note
    // is open. It has to come before TPAMB is read from the row.
    if (!nota.Active() || nota.IsEmpty()) throw EZUReException("Nota não encontrada: " + chave);
    pasta = PastaEntradaERP(nota.FieldByName("TPAMB").AsInteger());
    Save_Log(60, "", 0);
    // In browse state there is no pending edit, so there is nothing to post.
    if (nota.State() != TEstadoRowSet::dsBrowse) {
      GravarLog(2, "Salvando a tabela [NOTA]");
      nota.Post();
    }
    CommitTrans();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    GravarLog(2, "Inicia RollbackTrans: " + erro);
    if (nota.Active()) nota.CancelUpdates();
    RollbackSilencioso();
    GravarLog(2, "Finalizacao do RollbackTrans");
    throw EZUReException(erro);
  }
  GravarLog(2, "DmDao.cdsNota.Refresh");
  // Opens the note again after the commit, so that the letter is read as the database now holds
  // it.
  Nota_Open(chave);
  cartas.Last();
  const int sequencia = cartas.FieldByName("CCE_SEQUENCIA").AsInteger();
  // When the note has no letter, the text received in this call is used instead.
  const std::string textoCarta = cartas.IsEmpty() ? texto : cartas.FieldByName("CCE_TEXTO").AsString();
  const std::string arquivo = NomeArquivoCCe(pasta, chave, sequencia);
  GravarLog(2, "xFileName: " + arquivo);
  // Either one is enough: enviarAgora sends even when automatic sending is off. Otherwise the
  // letter goes to the file as one line, sequence, key and text parted by "|", in Windows-1252.
  if (Email.EnviarCCeAut || enviarAgora) {
    GravarLog(2, "Solicita envio de Carta de Correcao [EnviarCCe]");
    if (!EnviarCCeDefinido()) throw EZUReException("Envio de carta de correção não disponível");
    EnviarCCeDefinido()(std::to_string(sequencia), chave, textoCarta, momento);
  } else {
    GravarLog(2, "Solicita Carta de Correcao [TXT]");
    AcrescentarLinhaArquivo(Utf8ToWin1252(std::to_string(sequencia) + "|" + chave + "|" + textoCarta), arquivo);
  }
  GravarLog(3, "Fim carta de correcao");
}

// When the note cannot be opened nothing is queued and no error is raised; only the log shows the
// call.
void Send_Email_Fila(int notaId, const std::string& chave, const std::string& emails) {
  GravarLog(1, "Send_Email_Fila -> " + emails);
  if (Nota_Open(chave)) {
    const std::string enderecos = Trim(emails);
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    // RDB$DATABASE holds exactly one row, so the SELECT yields one row to insert, or none when
    // this note already has the same address text in the queue. The whole trimmed text is
    // compared, so the same addresses in another order count as a new entry. The casts give the
    // parameters a type, which the engine cannot infer in a select list.
    PrepararOuErro(q, "INSERT INTO FILAENVIOEMAIL (NOTAID, EMAILS, QTD_ERROS) SELECT CAST(:NOTAID AS INTEGER), CAST(:EMAILS AS VARCHAR(1000)), 0 "
              "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM FILAENVIOEMAIL F WHERE F.NOTAID = :NOTAID2 "
              "AND F.EMAILS = :EMAILS2)");
    q.bindValue(":NOTAID", notaId);
    q.bindValue(":EMAILS", ParaQString(enderecos));
    q.bindValue(":NOTAID2", notaId);
    q.bindValue(":EMAILS2", ParaQString(enderecos));
    ExecutarOuErro(q);
    GravarLog(2, "Send_Email_Fila -> DmConnect.dbxConexao.ExecuteDirect");
    // Reached even when the queue already had the entry; a failed insert throws before it, so the
    // step is not recorded.
    Nota_Gravar(50, emails, 55, NoRelogioDoEstado(DataHoraServidor()));
    GravarLog(2, "Send_Email_Fila -> Nota_Step");
    Nota_Close();
    GravarLog(2, "Send_Email_Fila -> Nota_Close");
  }
  GravarLog(3, "Send_Email_Fila -> " + emails);
}

}  // namespace tarvo
