#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/persistence/RetornoERP.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/EmissorTeste.h"
#include "dfe/base/StrUtils.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::ExecutarSQL;
using teste::ReadFile;
using teste::kEmissorTeste;
using teste::ValorSQL;

const std::string Chave = "35240311222333000181550010000045671000045678";

std::string Fixture(const std::string& nome) {
  return ReadFile(tarvo::teste::SourceDir() + "/tests/core/fixtures/" + nome);
}

TDadosDocumento DocumentoNota(int numero = 4567, const std::string& chave = Chave) {
  TDadosDocumento d;
  d.Id = "NFe" + chave;
  d.tpAmb = 2;
  d.Serie = 1;
  d.Numero = numero;
  d.dEmi = EncodeDateTime(2024, 3, 15, 10, 20, 30);
  d.tpEmis = 1;
  d.EmitCNPJCPF = kEmissorTeste;
  d.EmitxNome = "EMPRESA EMISSORA LTDA";
  d.DestCNPJCPF = "12345678909";
  d.DestxNome = "José da Silva";
  d.vNF = Currency::FromString("1234.56");
  d.XMLOriginal = "<NFe><infNFe Id=\"NFe" + chave + "\">ação</infNFe></NFe>";
  return d;
}

class NotaPersistenciaTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("nota", "[WebService]\nAmbiente=1\n");
    retorno = banco->Pasta + "/retorno";
    Emitente.CNPJCPF = kEmissorTeste;
    Emitente.HomologacaoRetorno = retorno + "\\homologacao";  // written Windows-style, no final separator
    Emitente.ProducaoRetorno = retorno + "/producao/";
    Geral.FormaEmissao = 1;
    Geral.Envio_por_usuario = false;
  }
  void TearDown() override { banco.reset(); }

  std::string ArquivoRet() const { return retorno + "/homologacao/2_" + kEmissorTeste + "_1_4567.RET"; }

  std::unique_ptr<teste::TBancoTeste> banco;
  std::string retorno;
  teste::TCaixasGravadas caixas;
};

TEST_F(NotaPersistenciaTest, SchemaShownByIsql) {
  DmConnect->dbxConexao.Fechar();
  const std::string cmd = "printf 'SHOW TABLES; SHOW GENERATORS; SHOW TRIGGERS; SHOW TABLE NOTA; SHOW TABLE CADEMAIL;' | isql-fb -q -user SYSDBA '" +
                          banco->Arquivo + "' 2>&1";
  std::string saida;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
  ::pclose(p);
  for (const char* nome : {"NOTA", "NOTALOG", "STATUS", "LOTE", "NOTAINU", "NOTACCE", "NOTAMANIFESTO", "CCEFIELD",
                           "NOTACCEFIELD", "CADEMAIL", "EMITENTE_EMAIL", "PAIS", "MUNICIPIO", "GEN_NOTA_ID",
                           "GEN_NOTALOG_SEQ", "GEN_LOTE_ALOTE", "GEN_NOTAINU_ID", "GEN_NOTACCEFIELD_ID", "NOTALOG_AI",
                           "UNQ_NOTA", "DTENTRADA", "NPROTENC", "FILE_ENC", "PK_CADEMAIL"}) {
    SCOPED_TRACE(nome);
    EXPECT_NE(saida.find(nome), std::string::npos);
  }
  DmConnect->dbxConexao.Abrir();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM STATUS").toInt(), 33);
  EXPECT_EQ(ValorSQL("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")
                .toString()
                .trimmed()
                .toStdString(),
            "UTF8");
}

TEST_F(NotaPersistenciaTest, NewNoteThroughItsStatuses) {
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 10, "cliente@exemplo.com.br", 55, 0, "fin@exemplo.com.br", "", "HP"));
  EXPECT_EQ(ReadFile(ArquivoRet()), Fixture("status10.RET"));

  ASSERT_TRUE(Nota_Open(Chave));
  TRowSet& nota = DmDao->cdsNota;
  EXPECT_EQ(nota.FieldByName("ENV_REC").AsString(), "E");
  EXPECT_EQ(nota.FieldByName("STSCOD").AsInteger(), 10);
  EXPECT_EQ(nota.FieldByName("SITUACAO").AsString(), "PENDENTE");
  EXPECT_EQ(nota.FieldByName("DTENTRADA").AsDateTime(), DateOf(Now()));
  EXPECT_EQ(nota.FieldByName("VLNOTA").AsCurrency(), Currency::FromString("1234.56"));
  EXPECT_EQ(nota.FieldByName("RAZAO_DESTINATARIO").AsString(), "José da Silva");
  EXPECT_TRUE(nota.FieldByName("RAZAO_EMITENTE").IsNull());
  EXPECT_EQ(nota.FieldByName("FILE_REC").AsString(), DocumentoNota().XMLOriginal);
  EXPECT_EQ(nota.FieldByName("EMAIL").AsString(), "cliente@exemplo.com.br");
  EXPECT_EQ(nota.FieldByName("EMAIL2").AsString(), "fin@exemplo.com.br");
  EXPECT_EQ(nota.FieldByName("IMPRESSORA").AsString(), "HP");
  ASSERT_EQ(DmDao->cdsNotaLog.RecordCount(), 1u);
  EXPECT_TRUE(DmDao->cdsNotaLog.FieldByName("COMPLEMENTO").IsNull());  // entry statuses log no complement

  // Authorised with its processed XML: the situation follows and the archive gets the file.
  Geral.PathAplicativo = banco->Pasta + "/arquivo";
  nota.Edit();
  nota.FieldByName("NPROT").SetAsString("135240000012345");
  nota.FieldByName("FILE_XML").SetAsString("<nfeProc>ok</nfeProc>");
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 25, "Autorizado o uso da NF-e", 55, EncodeDateTime(2024, 3, 15, 11, 0, 0)));
  EXPECT_EQ(nota.FieldByName("SITUACAO").AsString(), "AUTORIZADA");
  EXPECT_EQ(ReadFile(Geral.PathAplicativo + "/nfe_saida/xml/2024/03/15/" + Chave + "-nfe.xml"), "<nfeProc>ok</nfeProc>");

  // Cancelled: every later status reports 35 with the cancellation protocol; letters leave the file.
  nota.Edit();
  nota.FieldByName("NPROTCAN").SetAsString("135240000012345");
  nota.FieldByName("NPROT").SetAsString("135240000099999");
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 35, "Cancelamento homologado", 55, 0));
  EXPECT_EQ(nota.FieldByName("SITUACAO").AsString(), "CANCELADA");
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 55, "a@b.com", 55, 0));
  EXPECT_EQ(ReadFile(ArquivoRet()), Fixture("cancelada.RET"));
  fs::remove(ArquivoRet());
  for (int st : {60, 62, 63, 65}) ASSERT_TRUE(Nota_Gravar(DocumentoNota(), st, "CC-e", 55, 0));
  EXPECT_FALSE(fs::exists(ArquivoRet()));
  EXPECT_EQ(nota.FieldByName("SITUACAO").AsString(), "CANCELADA");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 8);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(NotaPersistenciaTest, SecondNoteOfSameNumberIsRefusedAndItsReturnFileUntouched) {
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 10, "", 55, 0));
  const std::string antes = ReadFile(ArquivoRet());
  const std::string outraChave = "35240311222333000181550010000045671999999990";
  // The other key falls back to the stored note of the same number: it opens.
  ASSERT_TRUE(Nota_Open(outraChave));
  EXPECT_EQ(DmDao->cdsNota.FieldByName("CHNFE").AsString(), Chave);
  // Forced into a new row, the database refuses it.
  DmDao->cdsNota.Close();
  DmDao->cdsNota.SetParametro("chNFe", QString::fromStdString(outraChave));
  DmDao->cdsNota.Open();
  EXPECT_FALSE(Nota_Gravar(DocumentoNota(4567, outraChave), 25, "x", 55, 0));
  ASSERT_EQ(caixas.Textos.size(), 1u);
  EXPECT_EQ(caixas.Titulos[0], "ATENÇÃO");
  EXPECT_EQ(caixas.Textos[0].rfind("ESTE NÚMERO JÁ FOI UTILIZADO !\rERRO: ", 0), 0u);
  EXPECT_NE(caixas.Textos[0].find("UNQ_NOTA"), std::string::npos);
  EXPECT_EQ(ReadFile(ArquivoRet()), antes);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 1);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 1);
}

// An NF-e, a CT-e and an MDF-e of one series and number are three rows: each keeps its own
// return line. The note's file has the name the ERP knows; the transport documents' carry their
// model.
TEST_F(NotaPersistenciaTest, DocumentsOfOneSeriesAndNumberEachKeepTheirReturnLine) {
  const struct {
    int Modelo;
    const char* Prefixo;
    const char* Arquivo;
  } casos[] = {
      {55, "NFe", "_1_4567.RET"},
      {57, "CTe", "_1_4567_57.RET"},
      {58, "MDFe", "_1_4567_58.RET"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modelo);
    const std::string chave = Chave.substr(0, 20) + std::to_string(c.Modelo) + Chave.substr(22);
    TDadosDocumento d = DocumentoNota(4567, chave);
    d.Id = c.Prefixo + chave;
    Nota_Close();
    ASSERT_FALSE(Nota_Open(chave));
    ASSERT_TRUE(Nota_Gravar(d, 10, "", c.Modelo, 0));
  }
  // The CT-e is authorised after the others were stored: only its own line changes.
  ASSERT_TRUE(Nota_Open(Chave.substr(0, 20) + "57" + Chave.substr(22)));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(4567, Chave.substr(0, 20) + "57" + Chave.substr(22)), 25, "", 57, 0));
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(retorno + "/homologacao")) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  std::vector<std::string> esperados;
  for (const auto& c : casos) esperados.push_back("2_" + std::string(kEmissorTeste) + c.Arquivo);
  std::sort(esperados.begin(), esperados.end());
  EXPECT_EQ(nomes, esperados);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modelo);
    const std::string linha = ReadFile(retorno + "/homologacao/2_" + kEmissorTeste + c.Arquivo);
    ASSERT_EQ(linha.size(), 122u) << linha;
    EXPECT_EQ(linha.substr(27, 44), Chave.substr(0, 20) + std::to_string(c.Modelo) + Chave.substr(22));
    EXPECT_EQ(linha.substr(118, 2), c.Modelo == 57 ? "25" : "10");
  }
  EXPECT_EQ(ReadFile(ArquivoRet()), Fixture("status10.RET"));
}

TEST_F(NotaPersistenciaTest, ContingencyReceivedNotesAndEmailStatus) {
  // Paper contingency: status 10 becomes 11, tpEmis 2 carries the justification and start.
  Geral.FormaEmissao = 2;
  Geral.MotivoContingencia = "SEM CONEXAO COM A INTERNET";
  Geral.dhCont = EncodeDateTime(2024, 3, 15, 8, 0, 0);
  TDadosDocumento d = DocumentoNota();
  d.tpEmis = 2;
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(d, 10, "", 55, 0));
  TRowSet& nota = DmDao->cdsNota;
  EXPECT_EQ(nota.FieldByName("STSCOD").AsInteger(), 11);
  EXPECT_EQ(nota.FieldByName("XJUSTCONT").AsString(), "SEM CONEXAO COM A INTERNET");
  EXPECT_EQ(nota.FieldByName("XDHCONT").AsDateTime(), Geral.dhCont);

  // E-mail: without addresses no history row; the first send stamps EMAIL_ENVIADO once.
  ASSERT_TRUE(Nota_Gravar(d, 55, "", 55, 0));
  EXPECT_EQ(DmDao->cdsNotaLog.RecordCount(), 1u);
  ASSERT_TRUE(Nota_Gravar(d, 55, "a@b.com", 55, 0));
  const TDateTime primeiro = nota.FieldByName("EMAIL_ENVIADO").AsDateTime();
  EXPECT_GT(primeiro, 0);
  ASSERT_TRUE(Nota_Gravar(d, 55, "c@d.com", 55, 0));
  EXPECT_EQ(nota.FieldByName("EMAIL_ENVIADO").AsDateTime(), primeiro);
  EXPECT_EQ(DmDao->cdsNotaLog.RecordCount(), 3u);

  // A note of another issuer, addressed to the configured one: received, no return file.
  Nota_Close();
  Geral.FormaEmissao = 1;
  const std::string chaveRec = "35240399888777000166550010000000011000000015";
  TDadosDocumento r = DocumentoNota(1, chaveRec);
  r.EmitCNPJCPF = "99888777000166";
  r.DestCNPJCPF = kEmissorTeste;
  ASSERT_FALSE(Nota_Open(chaveRec));
  ASSERT_TRUE(Nota_Gravar(r, 12, "", 55, 0));
  EXPECT_EQ(nota.FieldByName("ENV_REC").AsString(), "R");
  EXPECT_EQ(nota.FieldByName("RAZAO_EMITENTE").AsString(), "EMPRESA EMISSORA LTDA");
  EXPECT_TRUE(nota.FieldByName("RAZAO_DESTINATARIO").IsNull());
  EXPECT_FALSE(fs::exists(retorno + "/homologacao/2_99888777000166_1_1.RET"));
}

TEST_F(NotaPersistenciaTest, FailedReturnFileLeavesNoRowAndPerUserFolders) {
  // A file where the return folder should be: the folder cannot be made.
  fs::create_directories(retorno);
  std::ofstream(retorno + "/homologacao") << "x";
  ASSERT_FALSE(Nota_Open(Chave));
  EXPECT_FALSE(Nota_Gravar(DocumentoNota(), 10, "", 55, 0));
  ASSERT_EQ(caixas.Textos.size(), 1u);
  EXPECT_EQ(caixas.Textos[0].rfind("Erro ao criar a pasta de retorno\r", 0), 0u);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);

  // Per-user entry: the login's subfolder; a login that is no folder name is refused.
  fs::remove(retorno + "/homologacao");
  Geral.Envio_por_usuario = true;
  EXPECT_THROW(PastaRetorno(2), EZUReException);  // no user logged in: empty login
  Geral.Envio_por_usuario = false;
  Nota_Close();
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 10, "", 55, 0));
  EXPECT_EQ(ReadFile(ArquivoRet()), Fixture("status10.RET"));
}

// The archive is written after the commit: its failure is shown apart, and the save, which
// reached the database, answers true.
TEST_F(NotaPersistenciaTest, ArchiveExportFailsAfterThreeAttemptsWithTheNoteStored) {
  int esperas = 0;
  DmDao->Esperar = [&](int ms) {
    EXPECT_EQ(ms, 500);
    ++esperas;
  };
  Geral.PathAplicativo = banco->Pasta + "/arquivo_bloqueado";
  std::ofstream(Geral.PathAplicativo) << "not a folder";
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 10, "", 55, 0));
  DmDao->cdsNota.Edit();
  DmDao->cdsNota.FieldByName("FILE_XML").SetAsString("<nfeProc/>");
  EXPECT_TRUE(Nota_Gravar(DocumentoNota(), 25, "ok", 55, 0));
  EXPECT_EQ(esperas, 2);
  EXPECT_EQ(ValorSQL("SELECT SITUACAO FROM NOTA").toString().toStdString(), "AUTORIZADA");
  ASSERT_EQ(caixas.Textos.size(), 1u);
  EXPECT_EQ(caixas.Textos[0].rfind("Nota gravada, mas os arquivos não foram exportados:\r", 0), 0u) << caixas.Textos[0];
  EXPECT_NE(caixas.Textos[0].find(Geral.PathAplicativo), std::string::npos) << caixas.Textos[0];
}

TEST_F(NotaPersistenciaTest, BatchesGeneratorsClockAndGlobalTransaction) {
  Lote_Edit(0);
  const auto alote = DmDao->cdsLote.FieldByName("ALOTE").AsInt64();
  EXPECT_GT(alote, 0);
  EXPECT_EQ(DmDao->cdsLote.FieldByName("TPAMB").AsInteger(), 2);
  Lote_Edit(alote);
  EXPECT_EQ(DmDao->cdsLote.RecordCount(), 1u);
  Lote_Edit_Recibo("351000012345678");
  EXPECT_EQ(DmDao->cdsLote.State(), TEstadoRowSet::dsEdit);
  DmDao->cdsLote.FieldByName("NREC").SetAsString("351000012345678");
  DmDao->cdsLote.Post();
  Lote_Edit_Recibo("351000012345678");
  EXPECT_EQ(DmDao->cdsLote.FieldByName("ALOTE").AsInt64(), alote + 1);
  DmDao->cdsLote.Cancel();

  const auto g = ProximoGenerator("GEN_NOTAINU_ID");
  EXPECT_EQ(ProximoGenerator("GEN_NOTAINU_ID"), g + 1);
  EXPECT_THROW(ProximoGenerator("GEN_NOTA_ID,1) FROM RDB$DATABASE; --"), EZUReException);
  EXPECT_LT(std::abs(DataHoraServidor() - Now()), 1.0 / 24);

  // The guard rolls back what an error unwinds; a commit keeps it.
  try {
    TTransacaoGlobal t;
    Lote_Edit(0);
    throw std::runtime_error("falha no meio");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(TransacaoAtiva());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM LOTE").toInt(), 2);
  {
    TTransacaoGlobal t;
    Lote_Edit(0);
    t.Commit();
  }
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM LOTE").toInt(), 3);
}

// A note to be sent grows after it is stored: the send gives it its batch, the batch return its
// receipt, protocol, code and processed document. The engine splits a row that outgrows the room
// on its page in two, and every later change of a split row costs the disk synchronous writes.
// Notes of the issuer stored together leave their pages that room; received notes, stored the
// same way without it, show that the same growth does split rows.
TEST_F(NotaPersistenciaTest, NotesToBeSentGrowWithinTheirPages) {
  constexpr int kNotas = 50;
  const std::string outroEmitente = "99888777000166";
  struct TCaso {
    const char* Nome;
    bool DoEmitente;
    bool Partidas;
  };
  for (const TCaso& caso : {TCaso{"issuer's notes", true, false}, TCaso{"received notes", false, true}}) {
    SCOPED_TRACE(caso.Nome);
    TearDown();
    SetUp();
    const std::string emitente = caso.DoEmitente ? kEmissorTeste : outroEmitente;
    auto chave = [&](int n) { return "352403" + emitente + "55001" + IntToStrZero(n, 9) + "1" + IntToStrZero(n, 8) + "0"; };
    IniciaTrans();
    for (int n = 1; n <= kNotas; ++n) {
      TDadosDocumento doc = DocumentoNota(n, chave(n));
      doc.EmitCNPJCPF = emitente;
      Nota_Open(chave(n));
      ASSERT_TRUE(Nota_Gravar(doc, caso.DoEmitente ? 10 : 12, "", 55, 0));
    }
    CommitTrans();
    // Nothing of the room is left in the rows, in the database nor in the row set.
    EXPECT_TRUE(DmDao->cdsNota.FieldByName("GUARDA_DOC_ERRO").IsNull());
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE GUARDA_DOC_ERRO IS NOT NULL").toInt(), 0);
    Nota_Close();

    // The send, then the batch return, as they change the rows.
    ExecutarSQL("UPDATE NOTA SET NREC = '21'");
    const std::string processada = "<nfeProc>" + std::string(6000, 'x') + "</nfeProc>";
    IniciaTrans();
    for (int n = 1; n <= kNotas; ++n) {
      const std::string id = ValorSQL("SELECT ID FROM NOTA WHERE CHNFE = '" + chave(n) + "'").toString().toStdString();
      ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, SEQ, STSCOD) VALUES (" + id + ", 0, 20)");
      ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, SEQ, STSCOD) VALUES (" + id + ", 0, 25)");
      ExecutarSQL("UPDATE NOTA SET FILE_XML = '" + processada + "', NREC = '351000000000021', NPROT = '1352400000" +
                  IntToStrZero(n, 5) + "', CSTAT = 100 WHERE ID = " + id);
    }
    CommitTrans();

    // Each transaction of its own sees the monitoring tables anew.
    auto partesLidas = [] {
      return ValorSQL("SELECT R.MON$FRAGMENT_READS FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R "
                      "ON R.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")
          .toLongLong();
    };
    const long long antes = partesLidas();
    EXPECT_EQ(ValorSQL("SELECT SUM(CHAR_LENGTH(NPROT)) FROM NOTA").toInt(), 15 * kNotas);
    const long long partes = partesLidas() - antes;
    if (caso.Partidas)
      EXPECT_GT(partes, kNotas / 2);
    else
      EXPECT_EQ(partes, 0);
  }
}

// The send gives the notes of a pass their batch before the commit that stores them: that write
// takes away the room they were stored with, and the commit has only the other new rows' room
// left to take. A text of its own in the column (an archive's error) stays, in either write.
TEST_F(NotaPersistenciaTest, TheBatchGivenBeforeTheCommitTakesTheRoomAwayWithItsOwnWrite) {
  auto chave = [](int n) {
    return "352403" + std::string(kEmissorTeste) + "55001" + IntToStrZero(n, 9) + "1" + IntToStrZero(n, 8) + "0";
  };
  auto gravar = [&](int n) {
    Nota_Open(chave(n));
    ASSERT_TRUE(Nota_Gravar(DocumentoNota(n, chave(n)), 10, "", 55, 0));
  };
  auto coluna = [&](int n) {
    const std::string sql = "SELECT COALESCE(GUARDA_DOC_ERRO, '(nulo)') FROM NOTA WHERE CHNFE = '" + chave(n) + "'";
    return ValorSQL(sql).toString().toStdString();
  };
  const std::string reserva = ValorDaReservaDaNota().toString().toStdString();
  ASSERT_FALSE(reserva.empty());
  gravar(1);
  ExecutarSQL("UPDATE NOTA SET GUARDA_DOC_ERRO = 'falha ao guardar' WHERE CHNFE = '" + chave(1) + "'");
  IniciaTrans();
  gravar(2);
  gravar(3);
  gravar(4);
  {
    TComando comando(DmConnect->dbxConexao, std::string("UPDATE NOTA SET NREC = '77', ") + kLiberarReservaDaNota +
                                                " WHERE CHNFE IN (?, ?, ?)");
    QSqlQuery& q = comando.Query();
    q.bindValue(0, ValorDaReservaDaNota());
    for (int i = 0; i < 3; ++i) q.bindValue(i + 1, QString::fromStdString(chave(i + 1)));
    comando.Executar();
  }
  EXPECT_EQ(coluna(1), "falha ao guardar");
  EXPECT_EQ(coluna(2), "(nulo)");
  EXPECT_EQ(coluna(3), "(nulo)");
  EXPECT_EQ(coluna(4), reserva);
  ExecutarSQL("UPDATE NOTA SET GUARDA_DOC_ERRO = 'falha ao guardar' WHERE CHNFE = '" + chave(3) + "'");
  CommitTrans();
  EXPECT_EQ(coluna(1), "falha ao guardar");
  EXPECT_EQ(coluna(2), "(nulo)");
  EXPECT_EQ(coluna(3), "falha ao guardar");
  EXPECT_EQ(coluna(4), "(nulo)");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE NREC = '77'").toInt(), 3);
}

TEST_F(NotaPersistenciaTest, DeletingANoteDeletesItsHistoryFirst) {
  ASSERT_FALSE(Nota_Open(Chave));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 10, "", 55, 0));
  ASSERT_TRUE(Nota_Gravar(DocumentoNota(), 40, "impressão", 55, 0));
  DmDao->cdsNota.Delete();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 0);
}

}  // namespace
}  // namespace tarvo
