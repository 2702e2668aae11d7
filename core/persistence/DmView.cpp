#include "core/persistence/DmView.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/base/Configuracao.h"
#include "core/base/ErroEmail.h"
#include "core/base/Log.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/UserControl.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

TDmView* DmView = nullptr;

TDmView::TDmView(TConexao& c)
    : cdsEnviadas(c, "cdsEnviadas", "NOTA", {"ID"},
                  "SELECT N.ID, N.CNPJ_EMITENTE, N.RAZAO_EMITENTE, N.SERIE, N.NUMERO, N.EMISSAO, "
                  "N.CNPJ_DESTINATARIO, N.RAZAO_DESTINATARIO, N.VLNOTA, N.STSCOD, S.STSDESCRICAO, N.TPAMB, "
                  "N.CHNFE, N.SITUACAO, N.EMAIL, N.TPEMIS, N.IMPRESSORA, N.USULOGIN, N.NPROT, N.CCE_SEQUENCIA, "
                  "N.MODELO, N.NFS_NUMERO_NFSE FROM NOTA N LEFT JOIN STATUS S ON S.STSCOD = N.STSCOD "
                  "WHERE 1 = 0"),
      cdsLog(c, "cdsLog", "NOTALOG", {"SEQ"},
             "SELECT L.*, S.STSDESCRICAO FROM NOTALOG L LEFT JOIN STATUS S ON S.STSCOD = L.STSCOD "
             "WHERE L.NOTA_ID = :ID ORDER BY L.SEQ DESC"),
      cdsNotaCCE(c, "cdsNotaCCE", "NOTACCE", {"CCE_ID"},
                 "SELECT C.*, S.STSDESCRICAO FROM NOTACCE C LEFT JOIN STATUS S ON S.STSCOD = C.STSCOD "
                 "WHERE C.NOTA_ID = :ID ORDER BY C.CCE_SEQUENCIA DESC"),
      cdsNotaManifesto(c, "cdsNotaManifesto", "NOTAMANIFESTO", {"MNF_ID"},
                       "SELECT * FROM NOTAMANIFESTO WHERE NOTA_ID = :ID ORDER BY MNF_DATA DESC, MNF_HORA DESC"),
      cdsLote(c, "cdsLote", "LOTE", {"ALOTE"}, "SELECT * FROM LOTE ORDER BY ALOTE DESC"),
      cdsEnvio(c, "cdsEnvio", "NOTA", {"ID"},
               "SELECT MODELO, CHNFE, FILE_REC FROM NOTA WHERE TPAMB = :TPAMB AND "
               "(NPROT IS NULL OR NPROT = '') ORDER BY NUMERO"),
      cdsProc(c, "cdsProc", "LOTE", {"ALOTE"},
              "SELECT * FROM LOTE WHERE PROTOCOLO_DH IS NOT NULL AND TARVO_DH IS NULL ORDER BY ALOTE"),
      cdsEmailIB(c, "cdsEmailIB", "NOTA", {"ID"}, "SELECT ID FROM NOTA WHERE 1 = 0"),
      cdsCadEmail(c, "cdsCadEmail", "CADEMAIL", {"CNPJ_EMITENTE", "CNPJ_DESTINATARIO", "EMAIL"},
                  "SELECT EMAIL FROM CADEMAIL WHERE CNPJ_EMITENTE = :CNPJ_EMITENTE AND "
                  "CNPJ_DESTINATARIO = :CNPJ_DESTINATARIO ORDER BY EMAIL"),
      cdsInuNota(c, "cdsInuNota", "NOTA", {"ID"},
                 "SELECT NUMERO, SITUACAO, MODELO FROM NOTA WHERE TPAMB = :TPAMB AND "
                 "CNPJ_EMITENTE = :CNPJ_EMITENTE AND SERIE = :SERIE AND ENV_REC = 'E' AND "
                 "NUMERO BETWEEN :NUMEROINICIAL AND :NUMEROFINAL ORDER BY NUMERO"),
      cdsQuery(c, "cdsQuery", "", {}, ""),
      cdsPais(c, "cdsPais", "PAIS", {"CPAIS"}, "SELECT * FROM PAIS ORDER BY CPAIS"),
      cdsMunicipio(c, "cdsMunicipio", "MUNICIPIO", {"CMUN"}, "SELECT * FROM MUNICIPIO ORDER BY CMUN") {
  cdsEnviadas.SetColunasSomenteLeitura({"STSDESCRICAO"});
  cdsLog.SetColunasSomenteLeitura({"STSDESCRICAO"});
  cdsNotaCCE.SetColunasSomenteLeitura({"STSDESCRICAO"});
  cdsMunicipio.SetColunasSomenteLeitura({"XUF"});
  cdsEnviadas.AdicionarDetalhe(cdsLog, "ID", "ID");
  cdsEnviadas.AdicionarDetalhe(cdsNotaCCE, "ID", "ID");
  cdsEnviadas.AdicionarDetalhe(cdsNotaManifesto, "ID", "ID");
}

TDmView::~TDmView() {
  for (TRowSet* rs : {&cdsEnviadas, &cdsLote, &cdsEnvio, &cdsProc, &cdsEmailIB, &cdsCadEmail, &cdsInuNota,
                      &cdsQuery, &cdsPais, &cdsMunicipio})
    rs->Close();
  if (DmView == this) DmView = nullptr;
}

void TDmView::DataModuleCreate() {
  cdsEmail.clear();
  cdsPais.Open();
  cdsMunicipio.Open();
}

// ------------------------------------------------------------------- transactions

namespace {

TConexao& Conexao() {
  if (!DmConnect) throw EZUReException("Conexão com o banco de dados não criada");
  return DmConnect->dbxConexao;
}

TDmDao& Dao() {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  return *DmDao;
}

}  // namespace

void IniciaTrans() { Conexao().IniciarTransacao(); }
void CommitTrans() { Conexao().Commit(); }
void RollbackTrans() { Conexao().Rollback(); }
bool TransacaoAtiva() { return DmConnect && DmConnect->dbxConexao.EmTransacao(); }

void RollbackSilencioso() {
  try {
    if (TransacaoAtiva()) RollbackTrans();
  } catch (...) {
  }
}

namespace {

// The connection with no transaction open but, when assumir, one left open for the next work.
TConexao& ConexaoSemTransacao(bool assumir = false) {
  TConexao& c = Conexao();
  if (!assumir) c.ConfirmarTransacaoDeixada();
  if (c.EmTransacao() && !(assumir && c.TransacaoDeixada()))
    throw EDatabaseError("Já existe uma transação ativa na conexão " + c.Nome(), "", "");
  return c;
}

}  // namespace

TTransacaoGlobal::TTransacaoGlobal() : TTransacaoLocal(ConexaoSemTransacao()) {}
TTransacaoGlobal::TTransacaoGlobal(TAssumirDeixada) : TTransacaoLocal(ConexaoSemTransacao(true), TAssumirDeixada{}) {}

// ---------------------------------------------------------------- generators, clock

std::int64_t ProximoGenerator(const std::string& nome) {
  // The name is spliced into the statement, so only an identifier is accepted.
  const std::string n = UpperCase(Trim(nome));
  if (n.empty() || !std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
      }))
    throw EZUReException("Nome de generator inválido: " + nome);
  TComando comando(Conexao(), "SELECT GEN_ID(" + n + ", 1) AS GEN_ID FROM RDB$DATABASE");
  comando.Executar();
  QSqlQuery& q = comando.Query();
  if (!q.next()) throw EDatabaseError("Generator " + n + " sem valor", "", "");
  return q.value(0).toLongLong();
}

namespace {

QVariant LerRelogio(const std::string& sql) {
  TComando comando(Conexao(), sql);
  comando.Executar();
  QSqlQuery& q = comando.Query();
  if (!q.next()) throw EDatabaseError("Relógio do servidor sem valor", "", "");
  return q.value(0);
}

}  // namespace

TDateTime HoraServidor() { return DeQTime(LerRelogio("SELECT CURRENT_TIME AS VALOR FROM RDB$DATABASE").toTime()); }

TDateTime DataHoraServidor() {
  return DeQDateTime(LerRelogio("SELECT CURRENT_TIMESTAMP AS VALOR FROM RDB$DATABASE").toDateTime());
}

void AbrirQuery(const std::string& sql) {
  if (!DmView) throw EZUReException("Módulo de dados DmView não criado");
  DmView->cdsQuery.Close();
  DmView->cdsQuery.SetCommandText(sql);
  DmView->cdsQuery.Open();
}

void DefinirIndice(TRowSet& rowSet, const std::string& campos, bool descendente) {
  rowSet.Ordenar(campos, descendente);
}

// ------------------------------------------------------------------------ notes

bool Nota_Open(const std::string& chave) {
  GravarLog(1, "Nota_Open, Abrindo CHAVE: " + chave);
  bool achou = false;
  try {
    TDmDao& dao = Dao();
    // The reads share one transaction: each commit costs a synchronous write of the engine.
    TTransacaoLocal leitura(Conexao());
    dao.cdsNota.Close();
    dao.cdsNota.SetParametro("chNFe", ParaQString(chave));
    dao.cdsNota.Open();
    achou = !dao.cdsNota.IsEmpty();
    if (!achou) {
      auto parte = [&](std::size_t inicio, std::size_t tamanho) {
        return chave.size() >= inicio - 1 ? chave.substr(inicio - 1, tamanho) : std::string();
      };
      auto numero = [](const std::string& texto) {
        auto n = TryStrToInt64(texto);
        if (!n) throw EConvertError("'" + texto + "' não é um valor inteiro válido");
        return static_cast<qlonglong>(*n);
      };
      const std::string cnpj = parte(7, 14);
      const qlonglong modelo = numero(parte(21, 2));
      const qlonglong serie = numero(parte(23, 3));
      const qlonglong nnf = numero(parte(26, 9));
      dao.cdsNotaGetChave.Close();
      dao.cdsNotaGetChave.SetParametro("TPAMB", AmbienteNFe());
      dao.cdsNotaGetChave.SetParametro("NUMERO", nnf);
      dao.cdsNotaGetChave.SetParametro("CNPJ_EMITENTE", ParaQString(cnpj));
      dao.cdsNotaGetChave.SetParametro("MODELO", modelo);
      dao.cdsNotaGetChave.SetParametro("SERIE", serie);
      dao.cdsNotaGetChave.Open();
      if (!dao.cdsNotaGetChave.IsEmpty()) {
        const std::string outra = dao.cdsNotaGetChave.FieldByName("CHNFE").AsString();
        dao.cdsNotaGetChave.Close();
        dao.cdsNota.Close();
        dao.cdsNota.SetParametro("chNFe", ParaQString(outra));
        dao.cdsNota.Open();
        achou = !dao.cdsNota.IsEmpty();
      } else {
        dao.cdsNotaGetChave.Close();
      }
    }
    leitura.Confirmar();
  } catch (const std::exception& e) {
    GravarLog(1, std::string("Erro ao abrir a tabela NOTA --> ") + e.what());
    MostrarMensagem(e.what(), "ATENÇÃO", TIconeMensagem::imAviso, TBotoesMensagem::bmOK);
    achou = false;
  }
  GravarLog(1, "Nota aberta com sucesso --> CHAVE: " + chave);
  return achou;
}

namespace {

TComponenteEmissor& Emissor() {
  static TComponenteEmissor emissor;
  return emissor;
}

// A note to be sent grows twice after it is stored: the send puts its batch in NREC, and the
// batch return its receipt, protocol, code and processed document. A row that outgrows the
// room left on its page is kept by the engine in two parts on two pages, and every later change
// of such a row rewrites both parts and orders their writes to the disk; with forced writes
// that costs synchronous page writes inside the statements, about three a note in the batch
// return. So the new row is stored wider than it is, by a filler in a column the entry never
// fills, and the filler goes just before the commit: the rows stored together leave their
// pages that room, to grow into (and to keep their old versions beside them). Only the storing
// transaction ever sees the filler. Its length was measured on the cycle of 1,000 notes: 300
// characters left 4.5 synchronous page writes a note, against 6.8 without and 5.0 with 200.
constexpr const char* kColunaReserva = "GUARDA_DOC_ERRO";
constexpr std::size_t kReservaDaNota = 300;

// Characters without runs, so that the engine's compression of the row keeps their length.
const std::string& ReservaDaNota() {
  static const std::string reserva = [] {
    static constexpr char kAlfabeto[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string r(kReservaDaNota, ' ');
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = kAlfabeto[i % (sizeof kAlfabeto - 1)];
    return r;
  }();
  return reserva;
}

// The rows of the open transaction whose filler is still to go.
std::shared_ptr<std::vector<std::int64_t>>& ReservasDaTransacao() {
  static std::shared_ptr<std::vector<std::int64_t>> reservas;
  return reservas;
}

// The engine refuses very long IN lists: the fillers go in slices of this many rows.
constexpr std::size_t kReservasPorComando = 100;

// The fillers of the rows stored in the open transaction go right before its commit, in one
// statement for the rows of the commit (not one each: a group of notes pays for statements);
// the rows whose filler an update of theirs already took (kLiberarReservaDaNota: the batch's
// number given to the notes of a pass) are left unwritten. The note's row set, when it still
// holds one of those rows, takes the column as the database then has it.
void LiberarReservaAntesDoCommit(TConexao& conexao, std::int64_t id) {
  std::shared_ptr<std::vector<std::int64_t>>& reservas = ReservasDaTransacao();
  if (!reservas) {
    auto ids = std::make_shared<std::vector<std::int64_t>>();
    reservas = ids;
    conexao.AntesDoCommit([&conexao, ids] {
      ReservasDaTransacao().reset();
      for (std::size_t de = 0; de < ids->size(); de += kReservasPorComando) {
        const std::size_t ate = std::min(ids->size(), de + kReservasPorComando);
        std::string lista;
        for (std::size_t i = de; i < ate; ++i) lista += i == de ? "?" : ", ?";
        TComando comando(conexao, std::string("UPDATE NOTA SET ") + kColunaReserva + " = NULL WHERE ID IN (" + lista +
                                      ") AND " + kColunaReserva + " = ?");
        int p = 0;
        for (std::size_t i = de; i < ate; ++i) comando.Query().bindValue(p++, QVariant::fromValue<qlonglong>((*ids)[i]));
        comando.Query().bindValue(p++, ValorDaReservaDaNota());
        comando.Executar();
      }
      if (!DmDao) return;
      TRowSet& nota = DmDao->cdsNota;
      if (nota.Active() && !nota.IsEmpty() &&
          std::find(ids->begin(), ids->end(), nota.FieldByName("ID").AsInt64()) != ids->end() &&
          nota.FieldByName(kColunaReserva).AsString() == ReservaDaNota())
        nota.ValorGravado(kColunaReserva, QVariant());
    });
    conexao.AposTransacao({}, [] { ReservasDaTransacao().reset(); });
  }
  reservas->push_back(id);
}

}  // namespace

const std::string kLiberarReservaDaNota = std::string(kColunaReserva) + " = NULLIF(" + kColunaReserva + ", ?)";

QVariant ValorDaReservaDaNota() {
  static const QVariant valor(ParaQString(ReservaDaNota()));
  return valor;
}

void DefinirComponenteEmissor(TComponenteEmissor componente) { Emissor() = std::move(componente); }

int AmbienteNFe() {
  if (Emissor().Ambiente)
    if (const std::optional<int> ambiente = Emissor().Ambiente()) return *ambiente;
  return WebService.Ambiente == 1 ? 1 : 2;
}

bool Nota_Gravar(int status, const std::string& texto, int modelo, TDateTime momento, const std::string& email2,
                 const std::string& email3, const std::string& impressora) {
  std::optional<TDadosDocumento> doc;
  if (Emissor().DocumentoCarregado) doc = Emissor().DocumentoCarregado(modelo);
  if (!doc) {
    MostrarMensagem(modelo == 57 ? "Nenhum CT-e carregado no componente" : "Nenhuma NF-e carregada no componente",
                    "ATENÇÃO", TIconeMensagem::imErro);
    return false;
  }
  return Nota_Gravar(*doc, status, texto, modelo, momento, email2, email3, impressora);
}

bool Nota_Gravar(const TDadosDocumento& doc, int status, const std::string& textoRecebido, int modelo,
                 TDateTime momento, const std::string& email2, const std::string& email3,
                 const std::string& impressora) {
  TDmDao* dao = DmDao;
  bool transacaoPropria = false;
  bool entregaAgendada = false;
  try {
    if (!dao) throw EZUReException("Módulo de dados DmDao não criado");
    TRowSet& nota = dao->cdsNota;
    if (!nota.Active()) throw EZUReException("Tabela NOTA não está aberta (Nota_Open)");
    // One transaction from the first key drawn to the commit. Generators are outside
    // transactions, so the keys drawn in it keep their meaning.
    TTransacaoLocal transacao(Conexao());
    transacaoPropria = transacao.Propria();
    std::string texto = textoRecebido;
    // 1. Paper contingency.
    if (status == 10 && Geral.FormaEmissao == 2) status = 11;
    const bool entrada = status == 10 || status == 11 || status == 12;
    const bool doEmitente = doc.EmitCNPJCPF == Emitente.CNPJCPF;
    // 2. A new row.
    bool nova = false;
    if (nota.IsEmpty()) {
      nota.Append();
      nova = true;
      nota.FieldByName("USULOGIN").SetAsString(LoginUsuarioAtivo());
      nota.FieldByName("ENV_REC").SetAsString(doEmitente ? "E" : "R");
      nota.FieldByName("TPAMB").SetAsInteger(doc.tpAmb);
      nota.FieldByName("CNPJ_EMITENTE").SetAsString(doc.EmitCNPJCPF);
      nota.FieldByName("SERIE").SetAsInteger(doc.Serie);
      nota.FieldByName("NUMERO").SetAsInteger(doc.Numero);
      nota.FieldByName("TPEMIS").SetAsInteger(doc.tpEmis);
      nota.FieldByName("MODELO").SetAsInteger(modelo);
      if (doc.tpEmis == 2 && status != 12) {
        nota.FieldByName("XJUSTCONT").SetAsString(Utf8Substr(Geral.MotivoContingencia, 0, 30));
        nota.FieldByName("XDHCONT").SetAsDateTime(Geral.dhCont);
      }
    }
    // 3. The document's own fields.
    if (nova || entrada) {
      nota.Edit();
      nota.FieldByName("CHNFE").SetAsString(OnlyAlphaNum(doc.Id.size() > 44 ? doc.Id.substr(doc.Id.size() - 44) : doc.Id));
      nota.FieldByName("EMISSAO").SetAsDateTime(doc.dEmi);
      nota.FieldByName("CNPJ_DESTINATARIO").SetAsString(doc.DestCNPJCPF);
      if (doEmitente) nota.FieldByName("RAZAO_DESTINATARIO").SetAsString(Utf8Substr(doc.DestxNome, 0, 60));
      if (doc.DestCNPJCPF == Emitente.CNPJCPF) nota.FieldByName("RAZAO_EMITENTE").SetAsString(Utf8Substr(doc.EmitxNome, 0, 60));
      nota.FieldByName("VLNOTA").SetAsCurrency(doc.vNF);
    }
    // A new note is stored with the status and situation its first history row gives it: the
    // history's trigger then leaves the row as it was written.
    if (nova && entrada) {
      nota.FieldByName("STSCOD").SetAsInteger(status);
      nota.FieldByName("SITUACAO").SetAsString("PENDENTE");
    }
    // 4. The entry statuses carry the addresses, the printer and the document.
    if (entrada) {
      if (!texto.empty()) nota.FieldByName("EMAIL").SetAsString(texto);
      if (!email2.empty()) nota.FieldByName("EMAIL2").SetAsString(email2);
      if (!email3.empty()) nota.FieldByName("EMAIL3").SetAsString(email3);
      if (!impressora.empty()) nota.FieldByName("IMPRESSORA").SetAsString(impressora);
      texto.clear();
      nota.FieldByName("FILE_REC").SetAsString(doc.XMLOriginal);
    }
    // 5. First e-mail.
    if (status == 55 && nota.FieldByName("EMAIL_ENVIADO").IsNull()) {
      nota.Edit();
      nota.FieldByName("EMAIL_ENVIADO").SetAsDateTime(Now());
    }
    // 6. The history row.
    const bool historico = !(status == 55 && texto.empty());
    if (historico) RegistrarLogNota(status, texto, momento);
    // A note of the issuer's own that will be sent is stored with room to grow.
    const bool reservar = nova && entrada && doEmitente;
    if (reservar) nota.FieldByName(kColunaReserva).SetAsString(ReservaDaNota());
    // 7. Post: applies the row with its history, in the transaction.
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    if (reservar) LiberarReservaAntesDoCommit(Conexao(), nota.FieldByName("ID").AsInt64());
    // 8. The return file and the archive copies follow the commit, of what it recorded.
    if (historico) entregaAgendada = GerarArquivoRetorno(status);
    transacao.Confirmar();
  } catch (const std::exception& e) {
    // A conflict with another transaction inside the caller's transaction is the caller's to
    // undo and try again later: it is not a refusal of the note.
    const auto* banco = dynamic_cast<const EDatabaseError*>(&e);
    if (!transacaoPropria && banco && banco->Conflito()) throw;
    const std::string erro = e.what();
    // What the row sets hold was rolled back: read the note again as the database has it.
    if (transacaoPropria && dao && dao->cdsNota.Active()) {
      try {
        dao->cdsNota.Refresh();
      } catch (...) {
      }
    }
    const bool nfe = modelo == 55 || modelo == 65;
    if (nfe) {
      try {
        GravarErroEmail(erro);
      } catch (...) {
      }
    }
    std::string caixa = erro;
    if (erro.find("UNQ_NOTA") != std::string::npos) {
      caixa = "ESTE NÚMERO JÁ FOI UTILIZADO !";
      if (nfe) caixa += "\rERRO: " + erro;
    }
    MostrarMensagem(caixa, "ATENÇÃO", TIconeMensagem::imErro);
    return false;
  }
  // 9. The dated archive, of what was committed (written with the return file when one was
  // scheduled). Its failure does not undo the save.
  std::optional<std::string> falha;
  if (entregaAgendada) {
    if (transacaoPropria) falha = FalhaEntregaRetorno(dao->cdsNota.FieldByName("ID").AsInt64());
  } else {
    try {
      dao->ExportarArquivosNota();
    } catch (const std::exception& e) {
      falha = e.what();
      GravarLog(1, std::string("Erro ao exportar os arquivos da nota --> ") + e.what());
    }
  }
  if (falha)
    MostrarMensagem("Nota gravada, mas os arquivos não foram exportados:\r" + *falha, "ATENÇÃO", TIconeMensagem::imAviso);
  return true;
}

void Nota_Close() {
  GravarLog(2, "Inicia fechamento das tabelas: NotaCCE, NotaLog e Nota");
  if (DmDao) {
    struct TPasso {
      TRowSet* Rs;
      const char* Nome;
    };
    for (TPasso p : {TPasso{&DmDao->cdsNotaCCE, "dmDao.cdsNotaCCE.Close -> "},
                     TPasso{&DmDao->cdsNotaLog, "dmDao.cdsNotaLOG.Close -> "},
                     TPasso{&DmDao->cdsNota, "dmDao.cdsNota.Close -> "}}) {
      try {
        p.Rs->Close();
      } catch (const std::exception& e) {
        GravarLog(2, std::string(p.Nome) + e.what());
      }
    }
  }
  GravarLog(2, "Tabelas fechadas");
}

// ---------------------------------------------------------------------- batches

namespace {

// The record's number comes from the generator in its insert: one statement.
void NovoLote(TRowSet& lote) {
  GravarLog(2, "Append na tabela de LOTE");
  lote.Append();
  lote.FieldByName("TPAMB").SetAsInteger(AmbienteNFe());
  lote.FieldByName("USULOGIN").SetAsString(LoginUsuarioAtivo());
  GravarLog(2, "Post na tabela LOTE");
  lote.Post();
}

}  // namespace

void Lote_Edit(std::int64_t numero) {
  GravarLog(1, "Lote_Edit");
  TRowSet& lote = Dao().cdsLote;
  lote.Close();
  lote.SetCommandText("SELECT * FROM LOTE WHERE ALOTE = :ALOTE");
  lote.SetParametro("ALOTE", QVariant::fromValue<qlonglong>(numero));
  GravarLog(2, "Abrindo cdsLote -> LOTE: " + std::to_string(numero));
  lote.Open();
  GravarLog(2, "Tabela LOTE Aberta");
  if (lote.IsEmpty()) NovoLote(lote);
  GravarLog(3, "Lote_Edit encerrado");
}

std::int64_t Lote_Novo(TDateTime momento) {
  GravarLog(1, "Lote_Novo");
  // The insert draws the number and gives it back: no statement of its own, nor the record's
  // columns read first.
  TComando comando(Conexao(), "INSERT INTO LOTE (ALOTE, TPAMB, DATA, HORA, USULOGIN) VALUES (NEXT VALUE FOR "
                              "GEN_LOTE_ALOTE, :TPAMB, :DATA, :HORA, :USULOGIN) RETURNING ALOTE");
  QSqlQuery& q = comando.Query();
  q.bindValue(":TPAMB", AmbienteNFe());
  q.bindValue(":DATA", ParaQDate(DateOf(momento)));
  q.bindValue(":HORA", ParaQTime(momento));
  q.bindValue(":USULOGIN", ParaQString(LoginUsuarioAtivo()));
  comando.Executar();
  if (!q.next()) throw EDatabaseError("Lote sem número", "", "");
  return q.value(0).toLongLong();
}

void Lote_Edit_Recibo(const std::string& recibo) {
  GravarLog(1, "Lote_Edit_Recibo");
  TRowSet& lote = Dao().cdsLote;
  lote.Close();
  lote.SetCommandText(" SELECT * FROM LOTE WHERE NREC=:NREC");
  lote.SetParametro("NREC", ParaQString(recibo));
  GravarLog(2, "Abrindo cdsLote -> LOTE: " + recibo);
  lote.Open();
  GravarLog(2, "Tabela LOTE Aberta");
  if (lote.IsEmpty()) NovoLote(lote);
  lote.Edit();
  GravarLog(3, "Lote_Edit_Recibo deicado em Edição  a tabela LOTE");
}

}  // namespace tarvo
