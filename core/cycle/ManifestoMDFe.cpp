/*
 * Stores, sends and follows up MDF-e manifests and their events, driven by request files or by
 * direct calls. A manifest is signed, validated and stored as status 10 before it is sent, so a
 * lost answer leaves a row that the next pass can ask about. An event goes through the same path
 * each time: the row is checked, the event is sent, and then either the refusal is recorded and
 * raised or the registration is stored. The routines share one component, whose loaded manifests
 * and events are replaced for each operation, and the row open on DmDao->cdsNota. They therefore
 * depend on running one after another.
 */
#include "core/cycle/ManifestoMDFe.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <functional>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/datamodules/DMMDFe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "mdfe/model/EventoMDFe.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/WebServicesMDFe.h"
#include "mdfe/services/ZUReMDFe.h"

namespace tarvo {


namespace {

// Compared with the length in characters of the trimmed text, so accented letters count once and
// outer spaces do not help to reach it.
constexpr std::size_t kMinimoJustificativaMDFe = 15;

// The single check that both data modules exist. The public operations call it first, some only
// for this check, and the code after it dereferences DMMDFe and DmDao directly.
mdfe::TZUReMDFe& Componente() {
  if (!DMMDFe || !DmDao) throw EZUReException("Módulos de dados não criados");
  return DMMDFe->ZUReMDFe();
}

// Closes the note on every way out of a scope, including a raise. Errors are swallowed because the
// destructor may run while another exception is unwinding, and a second one escaping would end the
// program.
struct TFechaNotaMDFe {
  ~TFechaNotaMDFe() {
    try {
      Nota_Close();
    } catch (...) {
    }
  }
};

// The byte order mark goes first, then the text is brought to UTF-8, so the loader gets one
// encoding whatever the ERP wrote.
std::string LerArquivo(const std::string& arquivo) { return EnsureUtf8(StripUtf8Bom(LerDocumentoDoERP(arquivo))); }

// Any setting other than 1 counts as homologation, so a missing or odd value cannot select
// production.
int AmbienteConfigurado() { return WebService.Ambiente == 1 ? 1 : 2; }

// The row of an authorised, open manifest, left open on cdsNota; ERecusaPedido otherwise.
TRowSet& ManifestoAberto(const std::string& chave) {
  // The model is read from the key itself, so the valid key of an NF-e is refused before the
  // database is asked.
  if (!ChaveDeAcessoValida(chave) || ExtrairModeloChaveAcesso(chave) != "58")
    throw ERecusaPedido("Chave de MDF-e inválida \r" + chave);
  if (!Nota_Open(chave) || DmDao->cdsNota.IsEmpty()) throw ERecusaPedido("MDF-e não encontrado \r" + chave);
  TRowSet& nota = DmDao->cdsNota;
  // The three protocols tell the state: one in NPROT and none in NPROTCAN or NPROTENC means open.
  // Blanks count as none.
  if (Trim(nota.FieldByName("NPROT").AsString()).empty()) throw ERecusaPedido("MDF-e não autorizado \r" + chave);
  if (!Trim(nota.FieldByName("NPROTCAN").AsString()).empty()) throw ERecusaPedido("MDF-e cancelado \r" + chave);
  if (!Trim(nota.FieldByName("NPROTENC").AsString()).empty()) throw ERecusaPedido("MDF-e já encerrado \r" + chave);
  return nota;
}

// The answer of one event sent for an open manifest.
struct TRespostaEventoMDFe {
  // True only when the code is one of a registered event and a protocol came with it. Callers test
  // this field and not cStat.
  bool Registrado = false;
  int cStat = 0;
  std::string Motivo;  // "code - reason"
  std::string nProt;
  TDateTime dhRegEvento = 0;
  std::string XML;  // procEventoMDFe
};

// The sequence of the next event of a kind that may come more than once (a driver, an NF-e):
// one more than those of the kind the history holds registered, their complement beginning
// with the prefix given.
int ProximaSequencia(const std::string& chave, const std::string& prefixo) {
  // Status 38 is shared by drivers and NF-es, so the prefix keeps their counts apart: with two
  // "Condutor " rows and one "NF-e " row, the next driver gets 3 and the next NF-e 2. The prefix
  // must match the start of the complement that GuardarEvento stores, or the count would stay at
  // zero and the sequence would repeat.
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT COUNT(*) FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.CHNFE = :CHAVE AND "
                    "L.STSCOD = 38 AND L.COMPLEMENTO STARTING WITH :PREFIXO");
  q.bindValue(":CHAVE", ParaQString(chave));
  q.bindValue(":PREFIXO", ParaQString(prefixo));
  ExecutarOuErro(q);
  const int n = q.next() ? q.value(0).toInt() : 0;
  q.finish();
  return n + 1;
}

// Builds the one event to send: the common fields are set here, while preencher sets the kind and
// its own details. It returns refusals as well as registrations, and raises only when there is no
// answer or the exception is an EZUReDFeExceptionDispositivo.
TRespostaEventoMDFe EnviarEventoMDFe(const std::string& chave, const std::string& nProt,
                                     const std::function<void(mdfe::TEventoMDFe&)>& preencher) {
  mdfe::TZUReMDFe& c = Componente();
  // Both lists are emptied because the component is shared, and an earlier manifest or event would
  // otherwise still be there.
  c.Manifestos().Clear();
  c.Eventos().Clear();
  mdfe::TEventoMDFe& e = *c.Eventos().New();
  e.chMDFe = chave;
  e.CNPJCPF = Emitente.CNPJCPF;
  e.detEvento.nProt = nProt;
  preencher(e);
  // A driver's inclusion carries no protocol. The test has to follow preencher, which is what sets
  // tpEvento.
  if (e.tpEvento == TZUReTipoEvento::teInclusaoCondutor) e.detEvento.nProt.clear();
  std::string erro;
  try {
    c.EnviarEvento();
  } catch (const EZUReDFeExceptionDispositivo&) {
    throw;
  } catch (const std::exception& ex) {
    // The error is kept and not raised yet, because the event may already hold the authority's
    // code. If it does, that answer decides and this text is dropped.
    erro = ex.what();
  }
  TRespostaEventoMDFe r;
  r.cStat = e.RetInfEvento.cStat;
  // Zero is the initial value of the code and stands for no answer. Nothing is stored in that
  // case, and the caller can ask again.
  if (r.cStat == 0) throw EZUReException(erro.empty() ? "Sem resposta do evento do MDF-e " + chave : erro);
  r.Motivo = std::to_string(r.cStat) + " - " + e.RetInfEvento.xMotivo;
  r.Registrado = mdfe::TZUReMDFe::cStatEventoRegistrado(r.cStat) && !Trim(e.RetInfEvento.nProt).empty();
  r.nProt = e.RetInfEvento.nProt;
  r.dhRegEvento = e.RetInfEvento.dhRegEvento;
  r.XML = c.WebServices().EnvEvento().XMLProcessado;
  return r;
}

// The history row of a refused event, raised with the authority's code and reason.
[[noreturn]] void RecusaDoEvento(const std::string& chave, int status, const std::string& motivo) {
  {
    // The inner block ends the transaction before the raise below, so the refusal stays in the
    // history although the caller gets an exception.
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    TRowSet& nota = DmDao->cdsNota;
    nota.Edit();
    // The cut counts characters and not bytes, so an accented letter is not split at the limit.
    Save_Log(status, Utf8Substr(motivo, 0, 255), 0);
    nota.Post();
    transacao.Commit();
  }
  throw EZUReException(motivo + " \r" + chave);
}

// A registered event stored in the manifest's row: its columns set, the history row of the
// status at the authority's time, then the files handed on after the commit.
void GuardarEvento(const std::string& chave, int status, const std::string& complemento, TDateTime quando,
                   const std::function<void(TRowSet&)>& colunas) {
  // Declared outside the block because Save_Log sets it inside the transaction, while the files
  // may be handed on only once the commit has succeeded.
  bool entregaAgendada = false;
  {
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    TRowSet& nota = DmDao->cdsNota;
    nota.Edit();
    // The caller's columns are set before the history row is saved and in the same transaction, so
    // a protocol is not stored without its history.
    colunas(nota);
    entregaAgendada = Save_Log(status, Utf8Substr(complemento, 0, 255), quando);
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  }
  DmDao->ArquivarAposCommit(entregaAgendada);
}

// The loaded manifest's answer stored in its row: authorised (25) with its mdfeProc, or the
// refusal (21); the DAMDFE of an authorised one written after the commit.
void GuardarResposta(const std::string& chave, int cStat, const std::string& motivo, TDateTime quando) {
  mdfe::TZUReMDFe& c = Componente();
  const mdfe::Manifesto& m = *c.Manifestos().Items(0);
  // The branch follows the state of the loaded manifest and not the cStat received, which is only
  // stored and reported.
  const bool autorizado = m.Autorizado();
  bool entregaAgendada = false;
  {
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    TRowSet& nota = DmDao->cdsNota;
    nota.Edit();
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    if (autorizado) {
      nota.FieldByName("FILE_XML").SetAsString(m.XMLOriginal());
      nota.FieldByName("NPROT").SetAsString(m.MDFe().procMDFe.nProt);
      entregaAgendada = Save_Log(25, "", quando);
    } else {
      entregaAgendada = Save_Log(21, Utf8Substr(std::to_string(cStat) + " - " + motivo, 0, 255), quando);
    }
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  }
  DmDao->ArquivarAposCommit(entregaAgendada);
  // A refusal is counted and reported but not raised, since its outcome is already stored. There
  // is no DAMDFE to write for it.
  if (!autorizado) {
    ContarNoCiclo(TContagemCiclo::ccRejeitada);
    ProblemaNoCiclo("MDF-e " + chave + " rejeitado: " + std::to_string(cStat) + " - " + motivo);
    return;
  }
  ContarNoCiclo(TContagemCiclo::ccAutorizada);
  try {
    DMMDFe->ImprimirDAMDFEPDF();
  } catch (const std::exception& e) {
    // By now the authorisation is committed, so a failed PDF is logged and does not turn the
    // result into an error.
    GravarLog(2, std::string("DAMDFE não gerado: ") + chave + " -> " + e.what());
  }
}

// Sends the loaded, signed manifest and stores what came back; true when the authority
// answered.
bool EnviarCarregado(const std::string& chave) {
  mdfe::TZUReMDFe& c = Componente();
  EtapaDoCiclo("Enviando o MDF-e " + chave);
  ContarNoCiclo(TContagemCiclo::ccEnviada);
  std::string erro;
  try {
    c.Enviar();
  } catch (const EZUReDFeExceptionDispositivo&) {
    throw;
  } catch (const std::exception& e) {
    // As with events, an error does not settle the result: the codes left in the service object
    // are looked at first.
    erro = e.what();
  }
  const mdfe::TMDFeRecepcaoSinc& env = c.WebServices().Enviar();
  // The manifest's own protocol wins over the general return. With protocol 100 and return 104 the
  // code is 100; with no protocol and return 215 it is 215. Only when both are zero was there no
  // answer.
  const int cStat = env.Protocolo.cStat != 0 ? env.Protocolo.cStat : env.Retorno.cStat;
  if (cStat == 0) {
    GravarLog(2, "MDF-e " + chave + " sem resposta: " + erro);
    ProblemaNoCiclo("MDF-e " + chave + " sem resposta, vai de novo no próximo ciclo: " + erro);
    // The row keeps status 10, which is what ReenviarPendentes selects on the next pass.
    return false;
  }
  GuardarResposta(chave, cStat, env.Protocolo.cStat != 0 ? env.Protocolo.xMotivo : env.Retorno.xMotivo,
                  env.Protocolo.dhRecbto);
  return true;
}

// The manifests sent whose answer did not come: asked by key; one the authority does not know
// (217) is sent again.
void ReenviarPendentes() {
  // Only rows with status 10 and no protocol qualify, so a refused manifest (21) is not sent again
  // from here. The oldest go first.
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT CHNFE, FILE_REC FROM NOTA WHERE MODELO = 58 AND ENV_REC = 'E' AND TPAMB = :TPAMB AND "
                    "(NPROT IS NULL OR NPROT = '') AND STSCOD = 10 ORDER BY ID");
  q.bindValue(":TPAMB", AmbienteConfigurado());
  ExecutarOuErro(q);
  std::vector<std::pair<std::string, std::string>> pendentes;
  while (q.next()) pendentes.emplace_back(DeQString(q.value(0).toString()), DeQString(q.value(1).toString()));
  // The whole list is read and the query finished before the loop, because each manifest then
  // opens its own transaction and changes the rows this query selects.
  q.finish();
  mdfe::TZUReMDFe& c = Componente();
  for (const auto& [chave, texto] : pendentes) {
    // Declared inside the loop, so each manifest's note is closed before the next one is loaded.
    TFechaNotaMDFe fecha;
    try {
      // The stored text is loaded before the question is asked, because the answer is judged on
      // the loaded manifest and a 217 sends that same one.
      DMMDFe->CarregarMDFe(texto);
      c.Consultar(chave);
      const mdfe::TMDFeConsulta& consulta = c.WebServices().Consulta();
      if (consulta.Retorno.cStat == 217) {
        EnviarCarregado(chave);
      } else if (c.Manifestos().Items(0)->Autorizado()) {
        GuardarResposta(chave, consulta.Protocolo.cStat, consulta.Protocolo.xMotivo, consulta.Protocolo.dhRecbto);
      }
    } catch (const EZUReDFeExceptionDispositivo&) {
      throw;
    } catch (const std::exception& e) {
      // One bad manifest does not hold back the others. The exception type rethrown above ends the
      // whole pass instead.
      GravarLog(2, "MDF-e pendente " + chave + ": " + e.what());
    }
  }
}

// Splits at "|" into at most the number of fields asked for, trimming each. The last field keeps
// any further bars: "K|1|A|B" asked for 3 gives "K", "1" and "A|B". A shorter line gives fewer
// fields, so callers check the size; an empty line gives one empty field.
std::vector<std::string> Campos(const std::string& linha, std::size_t quantos) {
  std::vector<std::string> r;
  std::size_t de = 0;
  while (r.size() + 1 < quantos) {
    const std::size_t barra = linha.find('|', de);
    if (barra == std::string::npos) break;
    r.push_back(Trim(linha.substr(de, barra - de)));
    de = barra + 1;
  }
  r.push_back(Trim(linha.substr(de)));
  return r;
}

}  // namespace

// Cancellation beats closing, and closing beats authorisation. The status is consulted only when
// there is no protocol at all: an authorised manifest whose last event was refused (39) is still
// open.
TEstadoMDFe EstadoMDFe(const std::string& nProt, const std::string& nProtEnc, const std::string& nProtCan, int stsCod) {
  if (!Trim(nProtCan).empty()) return TEstadoMDFe::emCancelado;
  if (!Trim(nProtEnc).empty()) return TEstadoMDFe::emEncerrado;
  if (!Trim(nProt).empty()) return TEstadoMDFe::emAberto;
  return stsCod == 21 ? TEstadoMDFe::emRejeitado : TEstadoMDFe::emPendente;
}

const char* TextoEstadoMDFe(TEstadoMDFe estado) {
  switch (estado) {
    case TEstadoMDFe::emRejeitado: return "REJEITADO";
    case TEstadoMDFe::emAberto: return "ABERTO";
    case TEstadoMDFe::emEncerrado: return "ENCERRADO";
    case TEstadoMDFe::emCancelado: return "CANCELADO";
    // Covers emPendente, and also a value outside the enumeration, so the result is never null.
    default: return "PENDENTE";
  }
}

std::vector<TLinhaMDFe> ListarMDFe(int tpAmb) {
  if (!DmConnect) throw EZUReException("Módulo de dados DmConnect não criado");
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  // The values below are read by position, so the order of these columns and the indexes have to
  // change together.
  PrepararOuErro(q, "SELECT ID, CHNFE, SERIE, NUMERO, EMISSAO, RAZAO_DESTINATARIO, VLNOTA, NPROT, NPROTENC, NPROTCAN, "
                    "CSTAT, STSCOD FROM NOTA WHERE MODELO = 58 AND ENV_REC = 'E' AND TPAMB = :TPAMB ORDER BY ID DESC");
  q.bindValue(":TPAMB", tpAmb);
  ExecutarOuErro(q);
  std::vector<TLinhaMDFe> r;
  while (q.next()) {
    TLinhaMDFe l;
    l.Id = q.value(0).toLongLong();
    l.Chave = DeQString(q.value(1).toString());
    l.Serie = q.value(2).toInt();
    l.Numero = q.value(3).toInt();
    // A null date becomes 0, the value TLinhaMDFe starts with.
    l.Emissao = q.value(4).isNull() ? 0 : DeQDateTime(q.value(4).toDateTime());
    // For a manifest this column holds the state where the trip ends, not a recipient's name.
    l.UFFim = DeQString(q.value(5).toString());
    l.ValorCarga = Currency::FromString(DeQString(q.value(6).toString()));
    l.nProt = DeQString(q.value(7).toString());
    l.nProtEnc = DeQString(q.value(8).toString());
    l.nProtCan = DeQString(q.value(9).toString());
    l.cStat = q.value(10).toInt();
    l.StsCod = q.value(11).toInt();
    l.Estado = EstadoMDFe(l.nProt, l.nProtEnc, l.nProtCan, l.StsCod);
    r.push_back(std::move(l));
  }
  return r;
}

std::string TextoDoMDFe(std::int64_t id) {
  if (!DmConnect) throw EZUReException("Módulo de dados DmConnect não criado");
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT FILE_XML, FILE_REC FROM NOTA WHERE ID = :ID AND MODELO = 58");
  q.bindValue(":ID", static_cast<qlonglong>(id));
  ExecutarOuErro(q);
  if (!q.next()) return {};
  const std::string proc = DeQString(q.value(0).toString());
  // A manifest that is pending or was refused has no mdfeProc yet, so the text received from the
  // ERP is returned in its place.
  return !Trim(proc).empty() ? proc : DeQString(q.value(1).toString());
}

std::vector<TLinhaHistoricoMDFe> HistoricoMDFe(std::int64_t id) {
  if (!DmConnect) throw EZUReException("Módulo de dados DmConnect não criado");
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  // The left join keeps history rows whose code is not in STATUS; their description comes out
  // empty.
  PrepararOuErro(q, "SELECT L.LOG_DH, L.STSCOD, S.STSDESCRICAO, L.COMPLEMENTO FROM NOTALOG L LEFT JOIN STATUS S ON "
                    "S.STSCOD = L.STSCOD WHERE L.NOTA_ID = :ID ORDER BY L.SEQ DESC");
  q.bindValue(":ID", static_cast<qlonglong>(id));
  ExecutarOuErro(q);
  std::vector<TLinhaHistoricoMDFe> r;
  while (q.next()) {
    TLinhaHistoricoMDFe l;
    l.Quando = q.value(0).isNull() ? 0 : DeQDateTime(q.value(0).toDateTime());
    l.StsCod = q.value(1).toInt();
    l.Descricao = DeQString(q.value(2).toString());
    l.Complemento = DeQString(q.value(3).toString());
    r.push_back(std::move(l));
  }
  return r;
}

// The checks run from cheap to costly, and the first write comes only after all of them have
// passed. An answer from the authority, even a refusal, ends normally here because GuardarResposta
// has recorded it.
void EmitirMDFe(const std::string& arquivo) {
  mdfe::TZUReMDFe& c = Componente();
  GravarLog(1, "EmitirMDFe -> " + arquivo);
  TFechaNotaMDFe fecha;
  const std::string texto = LerArquivo(arquivo);
  try {
    DMMDFe->CarregarMDFe(texto);
  } catch (const std::exception& e) {
    // Text that cannot be loaded is a fault of the request, so it is raised as ERecusaPedido and
    // not as a failure of the program.
    throw ERecusaPedido(std::string("Arquivo de MDF-e inválido: ") + e.what());
  }
  mdfe::Manifesto& m = *c.Manifestos().Items(0);
  const mdfe::TMDFe& d = m.MDFe();
  // The texts are compared as they are, so the configured number needs the same form as in the
  // XML, without punctuation.
  if (d.emit.CNPJCPF != Emitente.CNPJCPF)
    throw ERecusaPedido("MDF-e " + std::to_string(d.ide.nMDF) + " de outro emitente: " + d.emit.CNPJCPF);
  if ((d.ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2) != AmbienteConfigurado())
    throw ERecusaPedido("Ambiente do MDF-e " + std::to_string(d.ide.nMDF) + " diferente do configurado");
  // Signed and checked before anything is stored: a manifest the package refuses waits for a
  // new file from the ERP.
  try {
    m.Assinar();
    m.Validar();
  } catch (const EZUReDFeExceptionDispositivo&) {
    // Passed on unchanged: turned into ERecusaPedido, it would blame the manifest for a fault that
    // is not in it.
    throw;
  } catch (const std::exception& e) {
    throw ERecusaPedido(e.what());
  }
  const std::string chave = m.NumID();
  // Only a row with a protocol stops the request. One that is pending or was refused may be sent
  // again under the same key.
  if (Nota_Open(chave) && !DmDao->cdsNota.IsEmpty() && !Trim(DmDao->cdsNota.FieldByName("NPROT").AsString()).empty())
    throw ERecusaPedido("MDF-e já autorizado \r" + chave);
  const std::optional<TDadosDocumento> documento = DMMDFe->DocumentoCarregado();
  // Stored with status 10 before the sending. If the connection drops afterwards, this row is the
  // record from which the next pass asks the authority.
  if (!Nota_Gravar(*documento, 10, "", kModeloMDFeNota, 0))
    throw EZUReException("MDF-e " + chave + " não gravado no banco de dados");
  // Read and signed: counted with the notes of the cycle.
  ContarNoCiclo(TContagemCiclo::ccLida);
  ContarNoCiclo(TContagemCiclo::ccAssinada);
  EnviarCarregado(chave);
}

void EncerrarMDFe(const std::string& chave, int cUF, int cMun, TDateTime data) {
  // Called for its check of the data modules; the component itself is fetched again when the event
  // is sent.
  Componente();
  GravarLog(1, "EncerrarMDFe -> CHAVE: " + chave);
  TFechaNotaMDFe fecha;
  // The protocol is copied out of the row now, because storing the result opens the note again.
  const std::string protocolo = Trim(ManifestoAberto(chave).FieldByName("NPROT").AsString());
  // The first two of the seven digits are the state: 3550308 / 100000 = 35. The test for a
  // positive state is needed because 0 / 100000 would otherwise match state 0.
  if (cMun / 100000 != cUF || cUF <= 0)
    throw ERecusaPedido("Município " + std::to_string(cMun) + " não pertence à UF " + std::to_string(cUF) + " \r" + chave);
  const TRespostaEventoMDFe r = EnviarEventoMDFe(chave, protocolo, [&](mdfe::TEventoMDFe& e) {
    e.tpEvento = TZUReTipoEvento::teEncerramento;
    // A closing date of 0 means today; a given one loses its time of day.
    e.detEvento.dtEnc = data != 0 ? DateOf(data) : Today();
    e.detEvento.cUF = cUF;
    e.detEvento.cMun = cMun;
  });
  // RecusaDoEvento does not return, so the lines after it run only for a registered event.
  if (!r.Registrado) RecusaDoEvento(chave, 37, r.Motivo);
  GuardarEvento(chave, 36, "", r.dhRegEvento, [&](TRowSet& nota) {
    // This column makes the manifest count as closed: from now on ManifestoAberto refuses it and
    // EstadoMDFe gives emEncerrado.
    nota.FieldByName("NPROTENC").SetAsString(r.nProt);
    nota.FieldByName("FILE_ENC").SetAsString(r.XML);
  });
}

void CancelarMDFe(const std::string& chave, const std::string& justificativa) {
  Componente();
  GravarLog(1, "CancelarMDFe -> CHAVE: " + chave);
  TFechaNotaMDFe fecha;
  const std::string protocolo = Trim(ManifestoAberto(chave).FieldByName("NPROT").AsString());
  // The trimmed text is measured and the trimmed text is sent, so the minimum holds for what the
  // authority receives.
  if (Utf8Length(Trim(justificativa)) < kMinimoJustificativaMDFe)
    throw ERecusaPedido("Motivo com menos de 15 caracteres \r" + chave);
  const TRespostaEventoMDFe r = EnviarEventoMDFe(chave, protocolo, [&](mdfe::TEventoMDFe& e) {
    e.tpEvento = TZUReTipoEvento::teCancelamento;
    e.detEvento.xJust = Trim(justificativa);
  });
  if (!r.Registrado) RecusaDoEvento(chave, 31, r.Motivo);
  GuardarEvento(chave, 35, "", r.dhRegEvento, [&](TRowSet& nota) {
    // The protocol, the code and the event's XML go in together, so a row shown as cancelled also
    // has its proof.
    nota.FieldByName("NPROTCAN").SetAsString(r.nProt);
    nota.FieldByName("CSTAT").SetAsInteger(101);
    nota.FieldByName("FILE_CAN").SetAsString(r.XML);
  });
}

void IncluirCondutorMDFe(const std::string& chave, const std::string& cpf, const std::string& nome) {
  Componente();
  GravarLog(1, "IncluirCondutorMDFe -> CHAVE: " + chave);
  TFechaNotaMDFe fecha;
  // Called only for its checks; no protocol is needed, as the driver's event goes out without one.
  ManifestoAberto(chave);
  const std::string digitos = OnlyNumbers(cpf);
  // Punctuation is dropped before counting, so a CPF typed with dots and dash passes once 11
  // digits remain.
  if (digitos.size() != 11 || Trim(nome).empty()) throw ERecusaPedido("Condutor sem CPF ou nome \r" + chave);
  const int sequencia = ProximaSequencia(chave, "Condutor ");
  const TRespostaEventoMDFe r = EnviarEventoMDFe(chave, "", [&](mdfe::TEventoMDFe& e) {
    e.tpEvento = TZUReTipoEvento::teInclusaoCondutor;
    e.nSeqEvento = sequencia;
    e.detEvento.CPF = digitos;
    e.detEvento.xNome = Trim(nome);
  });
  if (!r.Registrado) RecusaDoEvento(chave, 39, r.Motivo);
  // No column changes, since the manifest stays open. The history row is the whole record, and its
  // first word is what ProximaSequencia counts for the next driver.
  GuardarEvento(chave, 38, "Condutor " + digitos + " " + Trim(nome), r.dhRegEvento, [](TRowSet&) {});
}

void IncluirNFeMDFe(const std::string& chave, int cMunCarrega, const std::string& xMunCarrega, int cMunDescarga,
                    const std::string& xMunDescarga, const std::string& chNFe) {
  Componente();
  GravarLog(1, "IncluirNFeMDFe -> CHAVE: " + chave);
  TFechaNotaMDFe fecha;
  const std::string protocolo = Trim(ManifestoAberto(chave).FieldByName("NPROT").AsString());
  const std::string nfe = OnlyNumbers(chNFe);
  // The key must be that of an NF-e, model 55, so the manifest's own key or another model's is
  // refused.
  if (!ChaveDeAcessoValida(nfe) || ExtrairModeloChaveAcesso(nfe) != "55")
    throw ERecusaPedido("Chave de NF-e inválida: " + chNFe + " \r" + chave);
  // Both places go through the same test. The range admits exactly seven digits: 999999 and
  // 10000000 are refused.
  for (const auto& [codigo, nome] : {std::pair{cMunCarrega, xMunCarrega}, std::pair{cMunDescarga, xMunDescarga}})
    if (codigo < 1000000 || codigo > 9999999 || Trim(nome).empty())
      throw ERecusaPedido("Município sem código de 7 dígitos ou sem nome: " + std::to_string(codigo) + " \r" + chave);
  // Taken just before the sending. A refused inclusion is stored as 39 and not counted, so the
  // next attempt uses the same number.
  const int sequencia = ProximaSequencia(chave, "NF-e ");
  const TRespostaEventoMDFe r = EnviarEventoMDFe(chave, protocolo, [&](mdfe::TEventoMDFe& e) {
    e.tpEvento = TZUReTipoEvento::teInclusaoDFe;
    e.nSeqEvento = sequencia;
    e.detEvento.cMunCarrega = cMunCarrega;
    e.detEvento.xMunCarrega = Trim(xMunCarrega);
    mdfe::TinfDocInclusao& d = *e.detEvento.infDoc.New();
    d.cMunDescarga = cMunDescarga;
    d.xMunDescarga = Trim(xMunDescarga);
    d.chNFe = nfe;
  });
  if (!r.Registrado) RecusaDoEvento(chave, 39, r.Motivo);
  // The "NF-e " at the start has to stay equal to the prefix asked for above, or later inclusions
  // would reuse a sequence.
  GuardarEvento(chave, 38, "NF-e " + nfe, r.dhRegEvento, [](TRowSet&) {});
}

void ProcessarArquivoMDFe(const std::string& arquivo) {
  ProcessarPedidoERP(arquivo, [&] { EmitirMDFe(arquivo); });
}

void ProcessarArquivoENC(const std::string& arquivo) {
  ProcessarPedidoERP(arquivo, [&] {
    // Up to four fields are taken but three are enough, as the date is optional.
    const std::vector<std::string> c = Campos(PrimeiraLinhaPedido(arquivo), 4);
    if (c.size() < 3) throw ERecusaPedido("Pedido de encerramento incompleto: chave|UF|município");
    const auto uf = TryStrToInt(c[1]);
    const auto mun = TryStrToInt(c[2]);
    if (!uf || !mun) throw ERecusaPedido("UF ou município inválido no encerramento \r" + c[0]);
    TDateTime data = 0;
    // A missing or blank date leaves 0, which EncerrarMDFe reads as today.
    if (c.size() > 3 && !c[3].empty()) {
      int a = 0, m = 0, d = 0;
      // Three numbers must be read and they must form a real date: 2023-02-30 parses but is
      // refused by TryEncodeDate.
      if (std::sscanf(c[3].c_str(), "%4d-%2d-%2d", &a, &m, &d) != 3 || !TryEncodeDate(a, m, d, data))
        throw ERecusaPedido("Data de encerramento inválida: " + c[3] + " \r" + c[0]);
    }
    EncerrarMDFe(c[0], *uf, *mun, data);
  });
}

void ProcessarArquivoCON(const std::string& arquivo) {
  ProcessarPedidoERP(arquivo, [&] {
    // The name comes last, so a bar inside it stays part of the name.
    const std::vector<std::string> c = Campos(PrimeiraLinhaPedido(arquivo), 3);
    if (c.size() < 3) throw ERecusaPedido("Pedido de inclusão de condutor incompleto: chave|CPF|nome");
    IncluirCondutorMDFe(c[0], c[1], c[2]);
  });
}

void ProcessarArquivoDFE(const std::string& arquivo) {
  ProcessarPedidoERP(arquivo, [&] {
    // Codes and names alternate: fields 1 and 3 are the municipality codes, 2 and 4 their names,
    // and 5 the NF-e key.
    const std::vector<std::string> c = Campos(PrimeiraLinhaPedido(arquivo), 6);
    if (c.size() < 6)
      throw ERecusaPedido("Pedido de inclusão de NF-e incompleto: chave|município de carregamento|nome|município de "
                          "descarregamento|nome|chave da NF-e");
    const auto carrega = TryStrToInt(c[1]);
    const auto descarga = TryStrToInt(c[3]);
    // This only tells that both are numbers; IncluirNFeMDFe checks their range.
    if (!carrega || !descarga) throw ERecusaPedido("Município inválido na inclusão de NF-e \r" + c[0]);
    IncluirNFeMDFe(c[0], *carrega, c[2], *descarga, c[4], c[5]);
  });
}

void LoadMDFeDir() {
  // Without the MDF-e module the pass does nothing and raises no error.
  if (!DMMDFe) return;
  // The order matters: pending and new manifests come before the requests about them, so a closing
  // or an inclusion left in the same pass can find its manifest already authorised. Closings run
  // before inclusions, so an inclusion for a manifest closed in this pass is refused.
  ReenviarPendentes();
  PercorrerPedidosERP("*.mdfe", &ProcessarArquivoMDFe);
  PercorrerPedidosERP("*.ENC", &ProcessarArquivoENC);
  PercorrerPedidosERP("*.CON", &ProcessarArquivoCON);
  PercorrerPedidosERP("*.DFE", &ProcessarArquivoDFE);
}

}  // namespace tarvo
