/*
 * Asks the authority for the present situation of a stored NF-e or CT-e and brings its row,
 * history and archive in line with the answer, and also reads cancellation data out of XML
 * answers. Both consultations take the same path: open the row, load its stored XML into the
 * issuing component, call the service, then write everything in one transaction chosen by the
 * returned code. No transaction is opened until a usable answer has arrived, so a failed call
 * leaves the row untouched. The NF-e path takes the cancellation document from the raw answer with
 * ExtrairEventoCancelamento, while the CT-e path receives it already separated. LerCancelamentoNFe
 * works without the database and fills a TEvento from whichever cancellation shape a text has.
 */
#include "core/cycle/Consulta.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/ConsultaCTe.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/Leitor.h"
#include "nfe/services/ConsSitNFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace {

const std::string kNameSpace = "http://www.portalfiscal.inf.br/nfe";

// The cancellation's own protocol in the answer: the legacy cancellation group's, else the
// cancellation event's. Empty when the answer carries neither (never the authorisation's).
void ProtocoloCancelamento(const nfe::TRetConsSitNFe& ret, std::string& nProt, TDateTime& momento) {
  // The legacy group wins outright. Otherwise the loop below runs to its end, so the last
  // cancellation event with a protocol is the one kept. When nothing matches, both output
  // arguments keep what the caller put in them.
  if (!Trim(ret.retCancNFe().nProt).empty()) {
    nProt = ret.retCancNFe().nProt;
    momento = ret.retCancNFe().dhRecbto;
    return;
  }
  for (int i = 0; i < ret.procEventoNFe().Count(); ++i) {
    const nfe::TRetEventoNFe& ev = ret.procEventoNFe().Items(i)->RetEventoNFe;
    for (int j = 0; j < ev.retEvento.Count(); ++j) {
      const nfe::TRetInfEvento& r = ev.retEvento.Items(j)->RetInfEvento;
      if (r.tpEvento != TZUReTipoEvento::teCancelamento || Trim(r.nProt).empty()) continue;
      nProt = r.nProt;
      momento = r.dhRegEvento;
    }
  }
}

// Posts the row, commits, and brings the archive in line with what was committed (the return
// file's delivery, when one was scheduled, writes it).
// True when the note's history has a row of that status and text.
bool HistoricoTem(std::int64_t notaId, int status, const std::string& texto) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT COUNT(*) FROM NOTALOG WHERE NOTA_ID = :NOTA AND STSCOD = :STATUS AND COMPLEMENTO = :TEXTO");
  q.bindValue(":NOTA", QVariant::fromValue<qlonglong>(notaId));
  q.bindValue(":STATUS", status);
  q.bindValue(":TEXTO", ParaQString(texto));
  ExecutarOuErro(q);
  // COMPLEMENTO is compared whole, so the caller must build the text exactly as it was logged, or
  // the same event would be recorded again.
  const bool tem = q.next() && q.value(0).toInt() > 0;
  q.finish();
  return tem;
}

// The tax administration's Simples Nacional taxation of the note, registered, joins the history
// of the open note once (34 and its protocol, at its registration's time). It changes nothing the
// ERP reads: the rows of the consultation follow it.
void RegistrarTributacaoSimplesNacional(const nfe::TRetConsSitNFe& ret) {
  TRowSet& nota = DmDao->cdsNota;
  for (int i = 0; i < ret.procEventoNFe().Count(); ++i) {
    const nfe::TRetEventoNFe& ev = ret.procEventoNFe().Items(i)->RetEventoNFe;
    // The type is read from the event as sent and the outcome from the first answer to it, so an
    // event without an answer is passed over.
    if (ev.InfEvento.tpEvento != TZUReTipoEvento::teTributacaoSimplesNacional || ev.retEvento.Count() == 0) continue;
    const nfe::TRetInfEvento& r = ev.retEvento.Items(0)->RetInfEvento;
    // 135 and 136 are the codes of a registered event; a refused one, or one without a protocol,
    // leaves no history.
    if ((r.cStat != 135 && r.cStat != 136) || Trim(r.nProt).empty()) continue;
    const std::string texto = "Protocolo " + Trim(r.nProt);
    // The authority returns the same events at each consultation. Consulting a note twice
    // therefore finds the protocol's row the second time and adds nothing.
    if (HistoricoTem(nota.FieldByName("ID").AsInt64(), kStatusTributacaoSimplesNacional, texto)) continue;
    RegistrarLogNota(kStatusTributacaoSimplesNacional, texto, r.dhRegEvento);
  }
}

// The order matters: the archive is written from committed data, so a commit that raises leaves
// the archive as it was. The flag tells ArquivarAposCommit whether Save_Log had scheduled a
// delivery.
void ConcluirConsulta(TTransacaoGlobal& transacao, bool entregaAgendada) {
  DmDao->cdsNota.Post();
  transacao.Commit();
  DmDao->ArquivarAposCommit(entregaAgendada);
}

}  // namespace

void ConsultaNFe(const std::string& chave) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "ConsultaNFe --> CHAVE: " + chave);
  // Declared before the note is opened and before the transaction, so it is destroyed last: on
  // each way out, exceptions included, the transaction object ends first and the note is closed
  // after it.
  struct TFim {
    ~TFim() {
      Nota_Close();
      GravarLog(3, "Fim ConsultaNFe");
    }
  } fim;
  if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL !");
  TRowSet& nota = DmDao->cdsNota;
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  // The component keeps its notes between calls; emptying it makes Items(0) below the note just
  // loaded.
  notas.Clear();
  GravarLog(2, "Salvando StreamMemo");
  // FILE_REC is preferred whenever it is not null, even if blank; FILE_XML serves only when
  // FILE_REC is null.
  const std::string texto =
      nota.FieldByName("FILE_REC").IsNull() ? nota.FieldByName("FILE_XML").AsString() : nota.FieldByName("FILE_REC").AsString();
  // A note without stored XML ends the consultation quietly, with no call and no change, whereas
  // ConsultaCTe raises in the same case.
  if (Trim(texto).empty()) return;
  if (!notas.LoadFromString(texto) || notas.Count() == 0)
    throw EZUReException("Erro ao carregar a NF-e " + chave + " gravada no banco de dados");

  nfe::TNFeConsulta& consulta = c.WebServices().Consulta();
  {
    // Kept in its own block so that its destructor runs as soon as Consultar returns or raises,
    // before the answer is read.
    TEstadoDaConsulta estado(c.Configuracoes().WebServices(), nota.FieldByName("ENV_REC").AsString() == "R", chave);
    GravarLog(2, "Consulta.Executar");
    c.Consultar("", false);
  }

  GravarLog(2, "NFeRetorno");
  // The raw answer is parsed again into a local object, which gives access to the protocol, the
  // legacy cancellation and the event list used below.
  nfe::TRetConsSitNFe ret("4.00");
  ret.XmlRetorno = consulta.RetWS();
  ret.LerXml();
  GravarLog(2, "RetCancNFe");
  const int cStat = ret.cStat;
  const std::string xMotivo = ret.xMotivo;
  // Over-use and a service out of order say nothing of the note: the row stays as it was.
  if (cStat == 108 || cStat == 109 || cStat == 656) {
    VerificarConsumoIndevido(cStat, xMotivo);
    throw EZUReException(std::to_string(cStat) + " - " + xMotivo);
  }
  std::string nProt = ret.protNFe().nProt;
  TDateTime momento = ret.protNFe().dhRecbto;
  // Only the legacy group replaces the authorisation's protocol here. For a note cancelled by an
  // event, nProt stays the authorisation's, and ProtocoloCancelamento finds the event's own later.
  if (!Trim(ret.retCancNFe().nProt).empty()) {
    nProt = ret.retCancNFe().nProt;
    momento = ret.retCancNFe().dhRecbto;
  }
  nfe::TNFe& nfe = notas.Items(0)->NFe();
  nfe.procNFe.tpAmb = ret.tpAmb;
  nfe.procNFe.verAplic = ret.verAplic;
  nfe.procNFe.chNFe = ret.chNfe;
  nfe.procNFe.dhRecbto = momento;
  nfe.procNFe.nProt = nProt;
  nfe.procNFe.digVal = ret.protNFe().digVal;
  nfe.procNFe.cStat = cStat;
  nfe.procNFe.xMotivo = xMotivo;

  TTransacaoGlobal transacao;
  nota.Edit();
  RegistrarTributacaoSimplesNacional(ret);
  // The return file's delivery after the commit writes the archive too.
  const bool entregaAgendada = Save_Log(13, "", momento);
  // Fields can be set only while the row is being edited, and Save_Log may have left it in browse
  // state; the same check is repeated before the last assignment.
  if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
  if (NotaAutorizada(cStat) || NotaDenegada(cStat)) {
    nota.FieldByName("FILE_XML").SetAsString(notas.Items(0)->XMLOriginal());
    nota.FieldByName("NPROT").SetAsString(nProt);
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    // History 25 stands for an authorised note and 27 for a denied one.
    Save_Log(NotaAutorizada(cStat) ? 25 : 27, "", momento);
  } else if (NotaCancelada(cStat)) {
    const std::string cancelamento = ExtrairEventoCancelamento(consulta.RetWS());
    // FILE_CAN and NPROTCAN are replaced only when the answer brought something, so a bare
    // cancelled status does not erase a document stored earlier.
    if (!Trim(cancelamento).empty()) nota.FieldByName("FILE_CAN").SetAsString(cancelamento);
    std::string protocoloCancelamento;
    // Starts from the answer's general time, which remains the history time when no cancellation
    // protocol is found.
    TDateTime momentoCancelamento = momento;
    ProtocoloCancelamento(ret, protocoloCancelamento, momentoCancelamento);
    if (!Trim(protocoloCancelamento).empty()) nota.FieldByName("NPROTCAN").SetAsString(protocoloCancelamento);
    nota.FieldByName("DTREVISADO").SetAsDateTime(Now());
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    Save_Log(35, "", momentoCancelamento);
  } else {
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    // Any other code is kept in the history as code and reason, for example "217 - " followed by
    // the authority's text.
    Save_Log(21, std::to_string(cStat) + " - " + xMotivo, 0);
  }
  if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
  nota.FieldByName("CSTAT").SetAsInteger(cStat);
  GravarLog(2, "ConsultaNFe --> CommitTrans");
  ConcluirConsulta(transacao, entregaAgendada);
}

// Follows ConsultaNFe's steps, with the call and the reading of the answer left to
// ConsultarCTeCarregado. An unsuccessful result is raised before the transaction begins.
void ConsultaCTe(const std::string& chave) {
  if (!DMCTe || !DmDao) throw EZUReException("Módulos de dados não criados");
  struct TFim {
    ~TFim() { Nota_Close(); }
  } fim;
  if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL !");
  TRowSet& nota = DmDao->cdsNota;
  const std::string texto =
      nota.FieldByName("FILE_REC").IsNull() ? nota.FieldByName("FILE_XML").AsString() : nota.FieldByName("FILE_REC").AsString();
  if (Trim(texto).empty()) throw EZUReException("O CT-e " + chave + " não tem XML gravado no banco de dados");
  try {
    DMCTe->CarregarCTe(texto);
  } catch (const std::exception& e) {
    // Raised again with the key, since the loader's own message need not tell which document
    // failed.
    throw EZUReException("Erro ao carregar o CT-e " + chave + " gravado no banco de dados: " + e.what());
  }
  const TRespostaConsultaCTe r = ConsultarCTeCarregado(chave, nota.FieldByName("ENV_REC").AsString() == "R");
  const int cStat = r.cStat;
  // The cycle is unattended: a failed query is raised, not shown, and changes nothing.
  if (!r.Sucesso) throw EZUReException("4. Erro: " + std::to_string(cStat) + " - " + r.xMotivo);

  TTransacaoGlobal transacao;
  nota.Edit();
  const bool entregaAgendada = Save_Log(13, "", r.dhRecbto);
  if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
  if (NotaAutorizada(cStat) || NotaDenegada(cStat)) {
    nota.FieldByName("FILE_XML").SetAsString(r.XML);
    nota.FieldByName("NPROT").SetAsString(r.nProt);
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    Save_Log(NotaAutorizada(cStat) ? 25 : 27, "", r.dhRecbto);
  } else if (NotaCancelada(cStat)) {
    // The cancellation document is the processed event the answer carried; the CT-e itself
    // stays in FILE_XML.
    if (!Trim(r.Cancelamento).empty()) nota.FieldByName("FILE_CAN").SetAsString(r.Cancelamento);
    if (!Trim(r.nProtCancelamento).empty()) nota.FieldByName("NPROTCAN").SetAsString(r.nProtCancelamento);
    // The first revision date is kept here; the NF-e path writes a new one at each consultation
    // that finds the note cancelled.
    if (nota.FieldByName("DTREVISADO").IsNull()) nota.FieldByName("DTREVISADO").SetAsDateTime(Now());
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    Save_Log(35, "", r.dhRecbto);
  } else {
    // This branch adds a history row and does not itself assign CSTAT.
    Save_Log(21, std::to_string(cStat) + " - " + r.xMotivo, 0);
  }
  if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
  ConcluirConsulta(transacao, entregaAgendada);
}

// ----------------------------------------------------------------------- cancellations

namespace {

// Replaces the first occurrence only and returns the text unchanged when there is none, so callers
// can try a form without testing for it first.
std::string SubstituirPrimeira(const std::string& texto, const std::string& de, const std::string& para) {
  const std::size_t p = texto.find(de);
  if (p == std::string::npos) return texto;
  return texto.substr(0, p) + para + texto.substr(p + de.size());
}

// The processed event as a document that the archive and the print-out read alike: a full
// declaration, the namespace on the root and not again on the event.
std::string NormalizarEvento(const std::string& documento) {
  // The replacements are exact text matches, not XML parsing: a declaration or root written in
  // another way, or with a version other than 1.00, passes through as it came.
  std::string r = SubstituirPrimeira(documento, "<?xml version=\"1.0\"?>", kDeclaracaoUTF8);
  const std::string ns = "xmlns=\"" + kNameSpace + "\"";
  for (const char* raiz : {"procEventoNFe", "ProcEventoNFe"}) {
    const std::string abre = std::string("<") + raiz + " ";
    const std::string alvo = std::string("<") + raiz + " " + ns + " versao=\"1.00\">";
    bool trocado = false;
    // Two root forms are rewritten: version alone, and version followed by namespace. Both end
    // with the namespace first. A root already in that order matches neither and stays as it is.
    for (const std::string& forma : {abre + "versao=\"1.00\">", abre + "versao=\"1.00\" " + ns + ">"}) {
      if (r.find(forma) == std::string::npos) continue;
      r = SubstituirPrimeira(r, forma, alvo);
      trocado = true;
      break;
    }
    if (trocado) break;
  }
  return SubstituirPrimeira(r, "<evento " + ns + " versao=\"1.00\">", "<evento versao=\"1.00\">");
}

// Callers select a group with rExtrai first; the field is then read as trimmed text.
std::string Campo(TLeitor& leitor, const std::string& tag) {
  return Trim(leitor.rCampo(TZUReTipoCampo::tcStr, tag).AsString());
}

bool CodigoDeCancelamento(const std::string& cStat) {
  return cStat == "101" || cStat == "135" || cStat == "151" || cStat == "155";
}

}  // namespace

// Gives an empty string when the answer has no retConsSitNFe group or no cancellation. With
// several cancellation events, the last one is returned.
std::string ExtrairEventoCancelamento(const std::string& resposta) {
  std::string resultado;
  TLeitor leitor;
  leitor.Arquivo = resposta;
  if (leitor.rExtrai(1, "retConsSitNFe").empty()) return resultado;
  int grupos = 0;
  for (int i = 1;; ++i) {
    // Occurrences count from 1, and both spellings of the group are tried at each position; the
    // first position where neither exists ends the search.
    std::string grupo = leitor.rExtrai(2, "procEventoNFe", "", i);
    if (grupo.empty()) grupo = leitor.rExtrai(2, "ProcEventoNFe", "", i);
    if (grupo.empty()) break;
    grupos = i;
    const std::string documento = grupo.find("<?xml") != std::string::npos ? grupo : kDeclaracaoUTF8 + " " + grupo;
    // A separate reader over this one group keeps the outer reader's position and makes sure the
    // type read belongs to this event.
    TLeitor evento;
    evento.Arquivo = documento;
    if (evento.rExtrai(1, "infEvento").empty()) continue;
    // 110111 is the cancellation event type, so correction letters and other events are passed
    // over.
    if (Campo(evento, "tpEvento") == "110111") resultado = NormalizarEvento(documento);
  }
  // The legacy cancellation answer: its count goes on from the event groups'.
  for (int i = grupos + 1;; ++i) {
    const std::string grupo = leitor.rExtrai(2, "retCancNFe", "", i);
    if (grupo.empty()) break;
    // A legacy group found here replaces an event taken above, and gets only the declaration,
    // without NormalizarEvento.
    resultado = kDeclaracaoUTF8 + " " + grupo;
  }
  return resultado;
}

// Expects the reader to stand on the candidate group. An event code is turned into the legacy
// form, so an event answered 135 gives cStat 101 with the fixed reason, and callers see one code
// for both kinds.
void LerGrupoCancelamento(TLeitor& leitor, TEvento& evento) {
  const std::string cStat = Campo(leitor, "cStat");
  if (cStat == "135" || cStat == "151" || cStat == "155") {
    // 135 is also the answer to other registered events, such as a correction letter. Either the
    // description or the type must show a cancellation, otherwise evento is left untouched.
    if (Campo(leitor, "xEvento").find("Cancelamento") == std::string::npos &&
        Campo(leitor, "tpEvento").find("110111") == std::string::npos)
      return;
    evento.cStat = "101";
    evento.xMotivo = "Cancelamento de NF-e homologado";
    evento.dhRecbto = leitor.rCampo(TZUReTipoCampo::tcDatHor, "dhRegEvento").AsDateTime();
  } else {
    evento.dhRecbto = leitor.rCampo(TZUReTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
    evento.digVal = Campo(leitor, "digVal");
    evento.cStat = cStat;
    evento.xMotivo = Campo(leitor, "xMotivo");
  }
  // Without a code nothing else is filled and TypeEv is not set, so an empty cStat means that no
  // cancellation was read.
  if (Trim(evento.cStat).empty()) return;
  evento.verAplic = Campo(leitor, "verAplic");
  evento.tpAmb = Campo(leitor, "tpAmb");
  evento.chNFe = Campo(leitor, "chNFe");
  evento.nProt = Campo(leitor, "nProt");
  evento.TypeEv = TTypeEvento::EvCancelamento;
}

namespace {

// Walks the candidates of one group (at level nivel) and reads the first with a cancellation
// code; true when one was found.
bool LerCandidatos(TLeitor& leitor, int nivel, const std::string& candidato, TEvento& evento) {
  // Ends at the first missing occurrence, so the loop is bounded by the candidates present.
  for (int j = 1;; ++j) {
    if (leitor.rExtrai(nivel, candidato, "", j).empty()) return false;
    if (!CodigoDeCancelamento(Campo(leitor, "cStat"))) continue;
    LerGrupoCancelamento(leitor, evento);
    return true;
  }
}

// One shape a cancellation can have in a text. Without Evento the candidates are sought at level
// 2, directly under the outer group; with it they are at level 3, inside each event group.
struct TFormaCancelamento {
  const char* Grupo;
  const char* Evento;  // the event groups between the outer group and the candidates; null for none
  const char* Candidato;
};

// In the order they are tried. The bare answer of an event (retEvento) comes last: no other
// shape finds its result.
constexpr TFormaCancelamento FormasCancelamento[] = {
    {"evento", nullptr, "infEvento"},
    {"protNFe", nullptr, "infProt"},
    {"retConsSitNFe", "procEventoNFe", "retEvento"},
    {"retConsSitNFe", "ProcEventoNFe", "retEvento"},
    {"procCancNFe", nullptr, "retCancNFe"},
    {"procEventoNFe", nullptr, "retEvento"},
    {"ProcEventoNFe", nullptr, "retEvento"},
    {"retCancNFe", nullptr, "infCanc"},
    {"retEvento", nullptr, "infEvento"},
};

}  // namespace

// The caller must pass an evento with an empty cStat, because a filled one stops the search before
// the first shape.
void LerCancelamentoNFe(const std::string& texto, TEvento& evento) {
  TLeitor leitor;
  leitor.Arquivo = texto;
  for (const TFormaCancelamento& f : FormasCancelamento) {
    // Checked before each shape, so the first one that yields a code wins and later shapes are not
    // tried.
    if (!Trim(evento.cStat).empty()) return;
    if (leitor.rExtrai(1, f.Grupo).empty()) continue;
    if (!f.Evento) {
      LerCandidatos(leitor, 2, f.Candidato, evento);
      continue;
    }
    // Goes through all the event groups of the answer, so a later cancellation overwrites an
    // earlier one, as in ExtrairEventoCancelamento.
    for (int i = 1;; ++i) {
      if (leitor.rExtrai(2, f.Evento, "", i).empty()) break;
      LerCandidatos(leitor, 3, f.Candidato, evento);
    }
  }
}

}  // namespace tarvo
