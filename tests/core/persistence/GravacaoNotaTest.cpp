// How a note save uses the database: how many transactions it costs (each one is a round of
// the engine's synchronous writes), that it joins the caller's transaction, that a failure
// leaves none open, and that the values the database assigns still come back.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/EmissorTeste.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::kEmissorTeste;
using teste::ValorSQL;

std::string ChaveDe(int numero) {
  return "352403" + kEmissorTeste + "55001" + IntToStrZero(numero, 9) + "1" + IntToStrZero(numero, 8) + "0";
}

TDadosDocumento Documento(int numero) {
  TDadosDocumento d;
  d.Id = "NFe" + ChaveDe(numero);
  d.Serie = 1;
  d.Numero = numero;
  d.dEmi = EncodeDateTime(2024, 3, 15, 10, 20, 30);
  d.EmitCNPJCPF = kEmissorTeste;
  d.DestCNPJCPF = "12345678909";
  d.DestxNome = "CLIENTE";
  d.vNF = Currency::FromString("100.50");
  d.XMLOriginal = "<NFe/>";
  return d;
}

// The transaction this query runs in (the one open on the connection, if any).
long long TransacaoAtual() { return ValorSQL("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").toLongLong(); }

class GravacaoNotaTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("gravacao");
    retorno = banco->Pasta + "/retorno/";
    Emitente.CNPJCPF = kEmissorTeste;
    Emitente.HomologacaoRetorno = retorno;
    Geral.FormaEmissao = 1;
    Geral.Envio_por_usuario = false;
  }
  void TearDown() override { banco.reset(); }

  std::unique_ptr<teste::TBancoTeste> banco;
  std::string retorno;
  teste::TCaixasGravadas caixas;
};

TEST_F(GravacaoNotaTest, TheKeysOfASaveAreDrawnInTheTransactionThatAppliesIt) {
  // Each transaction costs the engine a round of synchronous writes: a save draws its keys in
  // the transaction its apply then commits (the history's by the insert of its row).
  long long transacaoNota = 0, transacaoLog = 0;
  auto notaAfterInsert = DmDao->cdsNota.AfterInsert;
  DmDao->cdsNota.AfterInsert = [&](TRowSet& rs) {
    notaAfterInsert(rs);
    transacaoNota = TransacaoAtual();
  };
  auto logAfterInsert = DmDao->cdsNotaLog.AfterInsert;
  DmDao->cdsNotaLog.AfterInsert = [&](TRowSet& rs) {
    if (logAfterInsert) logAfterInsert(rs);
    transacaoLog = TransacaoAtual();
  };
  auto versao = [](const std::string& tabela, const std::string& condicao) {
    return ValorSQL("SELECT RDB$RECORD_VERSION FROM " + tabela + " WHERE " + condicao).toLongLong();
  };
  struct TCaso {
    const char* Nome;
    int Status;
    const char* Texto;
  };
  // A new note (its key and its history row's key drawn), then statuses of the stored note.
  const TCaso casos[] = {{"nova", 10, "cliente@exemplo.com.br"}, {"autorizada", 25, "Autorizado"}, {"impressa", 45, ""}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    Nota_Open(ChaveDe(1));
    ASSERT_TRUE(Nota_Gravar(Documento(1), c.Status, c.Texto, 55, 0));
    EXPECT_FALSE(TransacaoAtiva());
    const std::string seq = DmDao->cdsNotaLog.FieldByName("SEQ").AsString();
    ASSERT_EQ(DmDao->cdsNotaLog.FieldByName("STSCOD").AsInteger(), c.Status);
    // The row came back with the key its insert drew.
    EXPECT_EQ(seq, ValorSQL("SELECT GEN_ID(GEN_NOTALOG_SEQ, 0) FROM RDB$DATABASE").toString().toStdString());
    EXPECT_EQ(versao("NOTALOG", "SEQ = " + seq), transacaoLog);
    EXPECT_EQ(versao("NOTA", "ID = " + DmDao->cdsNota.FieldByName("ID").AsString()), transacaoLog);
    EXPECT_EQ(DmDao->cdsNota.FieldByName("STSCOD").AsInteger(), c.Status);
    if (c.Status == 10) {
      EXPECT_EQ(transacaoNota, transacaoLog);
    }
  }
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 3);
  EXPECT_EQ(DmDao->cdsNotaLog.RecordCount(), 3u);

  // A key that is not stored: the note's details are open, empty, with their columns.
  ASSERT_FALSE(Nota_Open(ChaveDe(2)));
  EXPECT_TRUE(DmDao->cdsNotaLog.Active());
  EXPECT_TRUE(DmDao->cdsNotaLog.IsEmpty());
  EXPECT_TRUE(DmDao->cdsNotaLog.FindField("COMPLEMENTO"));
  EXPECT_TRUE(DmDao->cdsNotaCCE.FindField("CCE_SEQUENCIA"));
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(GravacaoNotaTest, InsideTheCallersTransactionTheSaveNeitherCommitsNorStartsOne) {
  {
    TTransacaoGlobal t;
    const long long antes = TransacaoAtual();  // the global transaction itself
    Nota_Open(ChaveDe(1));
    ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
    EXPECT_EQ(TransacaoAtual(), antes);
    EXPECT_TRUE(TransacaoAtiva());
  }  // rolled back
  EXPECT_FALSE(TransacaoAtiva());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 0);
  {
    TTransacaoGlobal t;
    Nota_Open(ChaveDe(1));
    ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
    t.Commit();
  }
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 1);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 1);
}

TEST_F(GravacaoNotaTest, TheNotesOfOneCommitAreReadForTheirFilesAtOnceAndAsTheCommitLeavesThem) {
  // Commits one transaction saving the given notes (number and status, in order) and answers the
  // statements its commit cost.
  auto commitDe = [&](const std::vector<std::pair<int, int>>& gravacoes) {
    TTransacaoGlobal t;
    for (const auto& [numero, status] : gravacoes) {
      Nota_Open(ChaveDe(numero));
      EXPECT_TRUE(Nota_Gravar(Documento(numero), status, "", 55, 0));
    }
    const std::uint64_t antes = ComandosExecutados();
    t.Commit();
    return ComandosExecutados() - antes;
  };
  // The status each return line says, by the note's key.
  auto linhas = [&] {
    std::map<std::string, std::string> porChave;
    for (const auto& e : fs::directory_iterator(retorno)) {
      std::ifstream in(e.path(), std::ios::binary);
      const std::string linha((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(linha.size(), 122u) << e.path();
      if (linha.size() == 122u) porChave[linha.substr(27, 44)] = linha.substr(118, 2);
    }
    return porChave;
  };
  const std::uint64_t umaNota = commitDe({{1, 10}});
  // The second note changes again after its first save: its line says what the commit left.
  const std::uint64_t quatroNotas = commitDe({{2, 10}, {3, 10}, {4, 10}, {3, 25}, {5, 10}});
  EXPECT_EQ(quatroNotas, umaNota) << "the files' read grows with the commit's notes";
  const std::map<std::string, std::string> esperadas = {
      {ChaveDe(1), "10"}, {ChaveDe(2), "10"}, {ChaveDe(3), "25"}, {ChaveDe(4), "10"}, {ChaveDe(5), "10"}};
  EXPECT_EQ(linhas(), esperadas);
  EXPECT_TRUE(fs::is_empty(PastaRetornosPendentes()));
}

// Beside the work, a commit's files are flushed by a thread of their own and put in place
// before the next delivery, a question about a failure, or the end of the scope: a note saved
// twice ends with the line of its last save, and a delivery that fails keeps the note's mark.
TEST_F(GravacaoNotaTest, BesideTheWorkACommitsFilesArePlacedInOrderAndBeforeTheScopeEnds) {
  const std::string ret = retorno + "2_" + kEmissorTeste + "_1_1.RET";
  const std::thread::id chamador = std::this_thread::get_id();
  std::atomic<int> aoLado{0}, aqui{0};
  std::atomic<bool> falhar{false};
  DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& etapa) {
    if (arquivo != ret) return 0;
    if (etapa == "descarga") ++(std::this_thread::get_id() == chamador ? aqui : aoLado);
    return falhar && etapa == "troca" ? ENOSPC : 0;
  });
  auto status = [&] { return teste::ReadFile(ret).substr(118, 2); };
  {
    const TEntregasAoLado entregas;
    for (int s : {10, 25}) {
      Nota_Open(ChaveDe(1));
      ASSERT_TRUE(Nota_Gravar(Documento(1), s, "", 55, 0));
    }
  }
  EXPECT_EQ(aoLado, 2);
  EXPECT_EQ(aqui, 0);
  EXPECT_EQ(status(), "25");
  EXPECT_TRUE(fs::is_empty(PastaRetornosPendentes()));

  const std::int64_t id = DmDao->cdsNota.FieldByName("ID").AsInt64();
  falhar = true;
  {
    const TEntregasAoLado entregas;
    Nota_Open(ChaveDe(1));
    ASSERT_TRUE(Nota_Gravar(Documento(1), 40, "", 55, 0));
    const std::optional<std::string> falha = FalhaEntregaRetorno(id);
    ASSERT_TRUE(falha.has_value());
    EXPECT_NE(falha->find("troca"), std::string::npos) << *falha;
  }
  falhar = false;
  EXPECT_EQ(status(), "25");
  EXPECT_TRUE(fs::exists(PastaRetornosPendentes() + std::to_string(id)));
  EXPECT_EQ(EntregarRetornosPendentes(), 1);
  DefinirFalhaGravacao(nullptr);
  EXPECT_EQ(status(), "40");
  EXPECT_TRUE(fs::is_empty(PastaRetornosPendentes()));
  EXPECT_FALSE(FalhaEntregaRetorno(id).has_value());
}

// A commit's mark waits for the delivery still in course: that delivery removes its mark once its
// files are in place, and a mark of the same note written beside it would go with it, leaving
// nothing to say that the later commit's file is still owed when that file fails. Here the first
// delivery's flush is slow and the second's file fails.
TEST_F(GravacaoNotaTest, AMarkWaitsForTheDeliveryInCourseOfItsNotes) {
  const std::string ret = retorno + "2_" + kEmissorTeste + "_1_1.RET";
  std::atomic<int> descargas{0}, trocas{0};
  DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& etapa) {
    if (arquivo != ret) return 0;
    if (etapa == "descarga" && descargas++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return etapa == "troca" && trocas++ == 1 ? ENOSPC : 0;
  });
  std::int64_t id = 0;
  {
    const TEntregasAoLado entregas;
    // Commits of the caller's, as the cycle's: a save in a transaction of its own waits for its
    // files, to tell whether they failed.
    for (int s : {10, 25}) {
      TTransacaoGlobal t;
      Nota_Open(ChaveDe(1));
      ASSERT_TRUE(Nota_Gravar(Documento(1), s, "", 55, 0));
      id = DmDao->cdsNota.FieldByName("ID").AsInt64();
      t.Commit();
    }
  }
  EXPECT_EQ(trocas, 2);
  EXPECT_EQ(teste::ReadFile(ret).substr(118, 2), "10");
  ASSERT_TRUE(fs::exists(PastaRetornosPendentes() + std::to_string(id))) << "the file of the status 25 is owed";
  EXPECT_TRUE(FalhaEntregaRetorno(id).has_value());
  DefinirFalhaGravacao(nullptr);
  EXPECT_EQ(EntregarRetornosPendentes(), 1);
  EXPECT_EQ(teste::ReadFile(ret).substr(118, 2), "25");
  EXPECT_TRUE(fs::is_empty(PastaRetornosPendentes()));
}

TEST_F(GravacaoNotaTest, AFailedSaveLeavesNoTransactionOpen) {
  // After the apply, before the commit: the return folder cannot be made.
  fs::create_directories(banco->Pasta + "/retorno");
  std::ofstream(banco->Pasta + "/retorno/x") << "x";
  Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/x/";
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  EXPECT_FALSE(Nota_Gravar(Documento(1), 10, "", 55, 0));
  EXPECT_FALSE(TransacaoAtiva());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);

  // In the apply: a second note of the same number.
  Emitente.HomologacaoRetorno = retorno;
  Nota_Close();
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
  DmDao->cdsNota.Close();
  DmDao->cdsNota.SetParametro("chNFe", QString::fromStdString(ChaveDe(9)));
  DmDao->cdsNota.Open();
  TDadosDocumento mesmoNumero = Documento(1);
  mesmoNumero.Id = "NFe" + ChaveDe(9);
  EXPECT_FALSE(Nota_Gravar(mesmoNumero, 10, "", 55, 0));
  EXPECT_FALSE(TransacaoAtiva());
  ASSERT_EQ(caixas.Textos.size(), 2u);
  EXPECT_NE(caixas.Textos[1].find("UNQ_NOTA"), std::string::npos);

  // The connection goes on as before.
  IniciaTrans();
  RollbackTrans();
  Nota_Close();
  ASSERT_FALSE(Nota_Open(ChaveDe(2)));
  EXPECT_TRUE(Nota_Gravar(Documento(2), 10, "", 55, 0));
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 2);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 2);
}

TEST_F(GravacaoNotaTest, KeysAndColumnsTheDatabaseAssignsAreReadBack) {
  // A row of its own whose key the database assigns (inserted as 0).
  TRowSet& campos = DmDao->cdsCCeField;
  campos.Open();
  campos.Append();
  campos.FieldByName("CCF_FIELD").SetAsString("xNome");
  campos.FieldByName("CCF_LOCAL").SetAsInteger(0);
  campos.Post();
  campos.ApplyUpdates(0);
  const auto ccf = campos.FieldByName("CCF_ID").AsInt64();
  EXPECT_GT(ccf, 0);
  EXPECT_EQ(ValorSQL("SELECT CCF_ID FROM CCEFIELD WHERE CCF_FIELD = 'xNome'").toLongLong(), ccf);

  // Detail rows whose keys and sequence the database assigns, and the master column its
  // trigger keeps, applied with the note.
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& cartas = DmDao->cdsNotaCCE;
  EXPECT_FALSE(nota.FieldByName("DTENTRADA").IsNull());
  EXPECT_FALSE(DmDao->cdsNotaLog.FieldByName("LOG_DH").IsNull());
  for (int i = 1; i <= 2; ++i) {
    cartas.Append();
    cartas.FieldByName("CCE_ID").SetAsInteger(0);
    cartas.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
    cartas.FieldByName("CCE_SEQUENCIA").SetAsInteger(0);
    cartas.FieldByName("CCE_TEXTO").SetAsString("correção " + std::to_string(i));
    cartas.Post();
  }
  nota.Post();
  EXPECT_EQ(nota.FieldByName("CCE_SEQUENCIA").AsInteger(), 2);
  ASSERT_EQ(cartas.RecordCount(), 2u);
  cartas.First();
  EXPECT_GT(cartas.FieldByName("CCE_ID").AsInt64(), 0);
  EXPECT_EQ(cartas.FieldByName("CCE_SEQUENCIA").AsInteger(), 1);
  cartas.Next();
  EXPECT_EQ(cartas.FieldByName("CCE_SEQUENCIA").AsInteger(), 2);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(GravacaoNotaTest, ColumnsAreDescribedAgainWhenTheTableChanges) {
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 40, "primeira", 55, 0));
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  ASSERT_EQ(DmDao->cdsNotaLog.FieldByName("COMPLEMENTO").AsString(), "primeira");
  // Another program (the ERP) moves a column, and adds one, while this one runs.
  Nota_Close();
  for (const char* ddl : {"ALTER TABLE NOTALOG ALTER COLUMN COMPLEMENTO POSITION 1",
                          "ALTER TABLE NOTALOG ADD ORIGEM VARCHAR(10) DEFAULT 'ERP'"}) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, ddl);
  }
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  TRowSet& log = DmDao->cdsNotaLog;
  EXPECT_EQ(log.Campos().front(), "COMPLEMENTO");
  EXPECT_EQ(log.FieldByName("COMPLEMENTO").AsString(), "primeira");
  EXPECT_EQ(log.FieldByName("STSCOD").AsInteger(), 40);
  ASSERT_TRUE(Nota_Gravar(Documento(1), 45, "segunda", 55, 0));
  EXPECT_EQ(log.FieldByName("COMPLEMENTO").AsString(), "segunda");
  EXPECT_EQ(log.FieldByName("ORIGEM").AsString(), "ERP");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = 45 AND COMPLEMENTO = 'segunda'").toInt(), 1);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// A history appended to unread keeps the columns it knew: when the table lost one meanwhile,
// that save fails whole, and the next open describes the columns again and saves.
TEST_F(GravacaoNotaTest, AColumnDroppedUnderAnUnreadHistoryFailsOneSaveAndTheNextDescribesItAgain) {
  teste::ExecutarSQL("ALTER TABLE NOTALOG ADD ORIGEM VARCHAR(10)");
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(DmDao->cdsNotaLog.FindField("ORIGEM"));
  Nota_Close();
  teste::ExecutarSQL("ALTER TABLE NOTALOG DROP ORIGEM");
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  EXPECT_FALSE(Nota_Gravar(Documento(1), 40, "", 55, 0));
  EXPECT_FALSE(TransacaoAtiva());
  EXPECT_EQ(teste::HistoriaNota(ChaveDe(1)), "10");
  Nota_Close();
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  EXPECT_TRUE(Nota_Gravar(Documento(1), 40, "", 55, 0));
  EXPECT_EQ(teste::HistoriaNota(ChaveDe(1)), "10 40");
  EXPECT_FALSE(DmDao->cdsNotaLog.FindField("ORIGEM"));
  ASSERT_EQ(caixas.Textos.size(), 1u);
}

// Fails the Nth row the database writes from the next save on (N = 0: none): triggers of the
// test's own on the note and its history, counting in a generator, which no rollback resets.
class TFalhaDeLinha {
public:
  TFalhaDeLinha() {
    for (const char* ddl : {"CREATE SEQUENCE GEN_FALHA_CONTA", "CREATE SEQUENCE GEN_FALHA_ALVO",
                            "CREATE EXCEPTION E_FALHA_TESTE 'falha injetada'"})
      Executar(ddl);
    for (const char* tabela : {"NOTA", "NOTALOG"})
      Executar(std::string("CREATE TRIGGER ") + tabela + "_FALHA FOR " + tabela +
               " ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN "
               "IF (GEN_ID(GEN_FALHA_CONTA, 1) = GEN_ID(GEN_FALHA_ALVO, 0)) THEN EXCEPTION E_FALHA_TESTE; END");
  }
  void Falhar(long long n) {
    Definir("GEN_FALHA_CONTA", 0);
    Definir("GEN_FALHA_ALVO", n);
  }

private:
  static void Executar(const std::string& sql) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, sql);
  }
  static void Definir(const std::string& generator, long long valor) {
    ValorSQL("SELECT GEN_ID(" + generator + ", " + std::to_string(valor) + " - GEN_ID(" + generator +
             ", 0)) FROM RDB$DATABASE");
  }
};

// Faults one at a time, as in a fault-simulation run: the Nth row the save writes, for N = 1,
// 2, … until a save meets none, then each step of the return file's write. After each, the
// answer, the database, the open note and the ERP's return file agree: a status saved is in
// all of them, a status not saved in none, and no temporary file is left.
TEST_F(GravacaoNotaTest, AfterEachFaultTheDatabaseAndTheReturnFileAgree) {
  TFalhaDeLinha falha;
  fs::create_directories(retorno);
  const std::string ret = retorno + "2_" + kEmissorTeste + "_1_1.RET";
  std::vector<int> gravados;
  auto conferir = [&](bool resposta, int status) {
    if (resposta) gravados.push_back(status);
    const QVariant banco = ValorSQL("SELECT STSCOD FROM NOTA WHERE CHNFE = '" + ChaveDe(1) + "'");
    const int ultimo = gravados.empty() ? 0 : gravados.back();
    EXPECT_EQ(banco.isNull() ? 0 : banco.toInt(), ultimo);
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), static_cast<int>(gravados.size()));
    EXPECT_FALSE(TransacaoAtiva());
    TRowSet& nota = DmDao->cdsNota;
    EXPECT_EQ(nota.IsEmpty() ? 0 : nota.FieldByName("STSCOD").AsInteger(), ultimo);
    if (gravados.empty()) {
      EXPECT_FALSE(fs::exists(ret));
    } else {
      const std::string linha = teste::ReadFile(ret);
      ASSERT_EQ(linha.size(), 122u);
      EXPECT_EQ(linha.substr(118, 2), IntToStrZero(ultimo, 2));
    }
    for (const auto& e : fs::directory_iterator(retorno)) EXPECT_EQ(e.path().extension(), ".RET") << e.path();
  };

  for (int status : {10, 25, 45}) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("status " + std::to_string(status) + ", row " + std::to_string(n));
      ASSERT_LT(n, 20);
      falha.Falhar(n);
      Nota_Open(ChaveDe(1));
      const bool gravou = Nota_Gravar(Documento(1), status, "", 55, 0);
      falha.Falhar(0);
      conferir(gravou, status);
      if (gravou) break;
    }
    EXPECT_GT(n, 1);  // the save wrote rows, and a fault in each was met
  }

  // The return file is written after the commit: a fault in it leaves the save recorded, the
  // file as it was (never ahead of the database) and the note marked, and the next delivery
  // writes it. A fault in the mark itself fails the save before anything is committed.
  const std::string marca = PastaRetornosPendentes() + DmDao->cdsNota.FieldByName("ID").AsString();
  for (const char* etapa : {"criação", "escrita", "troca"}) {
    SCOPED_TRACE(etapa);
    const std::string antes = teste::ReadFile(ret);
    DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& e) {
      return arquivo == ret && e == etapa ? ENOSPC : 0;
    });
    Nota_Open(ChaveDe(1));
    const bool gravou = Nota_Gravar(Documento(1), 40, "", 55, 0);
    EXPECT_EQ(EntregarRetornosPendentes(), 0);
    DefinirFalhaGravacao(nullptr);
    EXPECT_TRUE(gravou);
    EXPECT_EQ(teste::ReadFile(ret), antes);
    EXPECT_TRUE(fs::exists(marca));
    EXPECT_EQ(EntregarRetornosPendentes(), 1);
    EXPECT_FALSE(fs::exists(marca));
    conferir(gravou, 40);

    DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& e) {
      return arquivo == marca && e == etapa ? ENOSPC : 0;
    });
    Nota_Open(ChaveDe(1));
    const bool semMarca = Nota_Gravar(Documento(1), 45, "", 55, 0);
    DefinirFalhaGravacao(nullptr);
    EXPECT_FALSE(semMarca);
    conferir(semMarca, 45);
  }
  Nota_Open(ChaveDe(1));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 40, "", 55, 0));
  conferir(true, 40);
  EXPECT_FALSE(fs::exists(marca));
}

// A process that saves notes is killed (SIGKILL) at a random moment, again and again; after
// each kill the program starts over the same database and folders, and the ERP's return files
// and the archive copies say exactly what the database recorded: none ahead of it, none stale.
void ConfigurarEmissor(const std::string& pasta) {
  Emitente.CNPJCPF = kEmissorTeste;
  Emitente.HomologacaoRetorno = pasta + "/retorno/";
  Geral.FormaEmissao = 1;
  Geral.Envio_por_usuario = false;
  Geral.PathAplicativo = pasta + "/arquivo/";
}

// The child of the kill test: saves the notes of its folder's database until it is killed.
TEST(GravacaoNotaFilhoTest, SavesUntilKilled) {
  const char* pasta = std::getenv("TARVO_FILHO_PASTA");
  if (!pasta) GTEST_SKIP() << "runs only as the child of the kill test";
  teste::TCaixasGravadas caixas;
  teste::TBancoTeste banco(teste::TBancoTeste::TExistente{}, pasta);
  ASSERT_TRUE(DmConnect->dbxConexao.Aberta()) << (caixas.Textos.empty() ? "" : caixas.Textos.front());
  ConfigurarEmissor(pasta);
  std::ofstream(std::string(pasta) + "/pronto") << "1";
  // One byte a finished save, so the parent can kill in the course of the saves however slow
  // the machine is.
  std::ofstream progresso(std::string(pasta) + "/progresso", std::ios::app);
  for (int i = 0;; ++i) {
    const int numero = 1 + i % 4;
    Nota_Open(ChaveDe(numero));
    if (!DmDao->cdsNota.IsEmpty()) {
      DmDao->cdsNota.Edit();
      DmDao->cdsNota.FieldByName("FILE_XML").SetAsString("<nfeProc versao=\"" + std::to_string(i) + "\"/>");
    }
    Nota_Gravar(Documento(numero), i < 4 ? 10 : (i / 4 % 2 ? 25 : 45), "", 55, 0);
    progresso << '.' << std::flush;
  }
}

TEST_F(GravacaoNotaTest, AfterAKillTheReturnFilesAndArchiveSayWhatTheDatabaseRecorded) {
  const char* pedidas = std::getenv("TARVO_RODADAS_MORTE");
  const int rodadas = pedidas ? std::atoi(pedidas) : 20;
  const std::string pasta = banco->Pasta;
  const std::string pronto = pasta + "/pronto";
  const std::string raizFilho = teste::NovaPasta("filho");
  banco->Fechar();
  // What a kill leaves must be what the program's own databases keep: every commit on disk.
  teste::DefinirGravacoesForcadas(banco->Arquivo, true);

  std::vector<std::string> ambiente;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // The child runs its one test whole: the parent's share of a sharded run is not its own.
    if (v.rfind("TARVO_FILHO_PASTA=", 0) != 0 && v.rfind("TARVO_TESTE_RAIZ=", 0) != 0 && v.rfind("GTEST_", 0) != 0)
      ambiente.push_back(v);
  }
  ambiente.push_back("TARVO_FILHO_PASTA=" + pasta);
  ambiente.push_back("TARVO_TESTE_RAIZ=" + raizFilho);
  std::vector<char*> envp;
  for (std::string& v : ambiente) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string programa = fs::read_symlink("/proc/self/exe").string();
  std::string filtro = "--gtest_filter=GravacaoNotaFilhoTest.SavesUntilKilled";
  char* argv[] = {programa.data(), filtro.data(), nullptr};

  const std::string progresso = pasta + "/progresso";
  // Each kill comes after a random count of the child's saves and a random pause, so it falls
  // anywhere in a save's course; counted in saves, not in time, it does so on a loaded machine too.
  std::mt19937 sorte(20261215);
  std::uniform_int_distribution<int> saves(2, 8);
  std::uniform_int_distribution<int> espera(0, 60);
  int adiantados = 0, desatualizados = 0, semArquivo = 0, marcasRestantes = 0, salvas = 0;
  for (int r = 0; r < rodadas; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    fs::remove(pronto);
    fs::remove(progresso);
    pid_t pid = 0;
    posix_spawn_file_actions_t saidas;
    ::posix_spawn_file_actions_init(&saidas);
    ::posix_spawn_file_actions_addopen(&saidas, 1, (raizFilho + "/saida.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&saidas, 1, 2);
    const int gerado = ::posix_spawn(&pid, programa.c_str(), &saidas, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&saidas);
    ASSERT_EQ(gerado, 0);
    // Whatever fails below, the child does not outlive the round.
    struct TMatar {
      pid_t Pid;
      ~TMatar() {
        if (::kill(Pid, SIGKILL) == 0) ::waitpid(Pid, nullptr, 0);
      }
    } matar{pid};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int estado = 0;
    while (!fs::exists(pronto) && std::chrono::steady_clock::now() < limite && ::waitpid(pid, &estado, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(pronto)) << "the child did not start: " << teste::ReadFile(raizFilho + "/saida.txt");
    const std::uintmax_t feitas = static_cast<std::uintmax_t>(saves(sorte));
    const auto salvasDoFilho = [&] {
      std::error_code ec;
      const std::uintmax_t n = fs::file_size(progresso, ec);
      return ec ? std::uintmax_t{0} : n;
    };
    while (salvasDoFilho() < feitas && std::chrono::steady_clock::now() < limite &&
           ::waitpid(pid, &estado, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(espera(sorte)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(estado)) << "the child ended by itself: " << teste::ReadFile(raizFilho + "/saida.txt");
    fs::remove(raizFilho + "/saida.txt");

    banco->Abrir();
    ConfigurarEmissor(pasta);
    EntregarRetornosPendentes();
    {
      QSqlQuery q(DmConnect->dbxConexao.Banco());
      ExecutarOuErro(q, "SELECT N.NUMERO, N.CHNFE, N.FILE_XML, (SELECT FIRST 1 L.STSCOD FROM NOTALOG L WHERE "
                        "L.NOTA_ID = N.ID ORDER BY L.SEQ DESC), (SELECT COUNT(*) FROM NOTALOG L WHERE L.NOTA_ID = N.ID) "
                        "FROM NOTA N");
      while (q.next()) {
        const std::string ret = pasta + "/retorno/2_" + kEmissorTeste + "_1_" + q.value(0).toString().toStdString() + ".RET";
        const std::string linha = fs::exists(ret) ? teste::ReadFile(ret) : "";
        if (linha.size() != 122) {
          ++semArquivo;
        } else if (linha.substr(118, 2) != IntToStrZero(q.value(3).toInt(), 2)) {
          ++adiantados;
        }
        const std::string xml = q.value(2).toString().toStdString();
        if (!xml.empty()) {
          const std::string copia = pasta + "/arquivo/nfe_saida/xml/2024/03/15/" + q.value(1).toString().toStdString() + "-nfe.xml";
          if (!fs::exists(copia) || teste::ReadFile(copia) != xml) ++desatualizados;
        }
        salvas = std::max(salvas, q.value(4).toInt());
      }
    }  // the query ends before the database is detached
    std::error_code ec;
    // Marks are named by the note; a temporary the kill left beside them is the durable
    // writer's to clear.
    for (const auto& m : fs::directory_iterator(PastaRetornosPendentes(), ec)) {
      const std::string nome = m.path().filename().string();
      if (!nome.empty() && OnlyNumbers(nome) == nome) ++marcasRestantes;
    }
    banco->Fechar();
  }
  banco->Abrir();
  EXPECT_EQ(adiantados, 0);
  EXPECT_EQ(desatualizados, 0);
  EXPECT_EQ(semArquivo, 0);
  EXPECT_EQ(marcasRestantes, 0);
  EXPECT_GT(salvas, 4);  // the kills met saves in their course, not only the child's start
}

TEST_F(GravacaoNotaTest, ANoteOpensWithoutReadingItsHistoryAndLettersUntilTheyAreLookedAt) {
  ASSERT_FALSE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 10, "", 55, 0));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 40, "impressão", 55, 0));
  const std::string id = DmDao->cdsNota.FieldByName("ID").AsString();
  teste::ExecutarSQL("INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, STSCOD, CCE_TEXTO) VALUES (0, " + id +
                     ", 0, 60, 'primeira')");
  Nota_Close();
  // The statuses of the history as the row set shows them, walked from its first row.
  auto historia = [] {
    TRowSet& log = DmDao->cdsNotaLog;
    std::string r;
    for (log.First(); !log.Eof(); log.Next()) r += (r.empty() ? "" : " ") + log.FieldByName("STSCOD").AsString();
    return r;
  };
  // Each way of looking at the details reads them first.
  struct TCaso {
    const char* Nome;
    std::function<std::string()> Olhar;
  };
  const TCaso casos[] = {
      {"RecordCount", [] { return std::to_string(DmDao->cdsNotaLog.RecordCount()); }},
      {"IsEmpty", [] { return std::string(DmDao->cdsNotaLog.IsEmpty() ? "vazia" : "com linhas"); }},
      {"Eof", [] { return std::string(DmDao->cdsNotaLog.Eof() ? "fim" : "linha"); }},
      {"FieldByName", [] { return DmDao->cdsNotaLog.FieldByName("STSCOD").AsString(); }},
      {"Last", [] {
         DmDao->cdsNotaLog.Last();
         return DmDao->cdsNotaLog.FieldByName("COMPLEMENTO").AsString();
       }},
      {"Locate", [] {
         return std::string(DmDao->cdsNotaLog.Locate("STSCOD", 40) ? "achou" : "não achou");
       }},
      {"cartas", [] {
         TRowSet& cartas = DmDao->cdsNotaCCE;
         return std::to_string(cartas.RecordCount()) + " " + cartas.FieldByName("CCE_TEXTO").AsString();
       }},
  };
  const std::map<std::string, std::string> esperados = {
      {"RecordCount", "2"}, {"IsEmpty", "com linhas"}, {"Eof", "linha"},  {"FieldByName", "10"},
      {"Last", "impressão"}, {"Locate", "achou"},      {"cartas", "1 primeira"}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::uint64_t antes = ComandosExecutados();
    ASSERT_TRUE(Nota_Open(ChaveDe(1)));
    EXPECT_EQ(ComandosExecutados() - antes, 1u) << "the note's details were read as it opened";
    EXPECT_EQ(c.Olhar(), esperados.at(c.Nome));
    EXPECT_EQ(ComandosExecutados() - antes, 2u);
    Nota_Close();
  }

  // A status appended to a history not read yet: the save reads nothing of it, and the
  // history then shows the stored rows and the new one in order, the new one current.
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  ASSERT_TRUE(Nota_Gravar(Documento(1), 45, "", 55, 0));
  EXPECT_EQ(DmDao->cdsNotaLog.FieldByName("STSCOD").AsInteger(), 45);
  EXPECT_EQ(historia(), "10 40 45");
  Nota_Close();

  // A row appended and not applied yet follows the stored ones when they are read.
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  TRowSet& log = DmDao->cdsNotaLog;
  log.Append();
  log.FieldByName("NOTA_ID").SetAsInteger(DmDao->cdsNota.FieldByName("ID").AsInt64());
  log.FieldByName("STSCOD").SetAsInteger(50);
  log.Post();
  EXPECT_EQ(log.FieldByName("STSCOD").AsInteger(), 50);
  EXPECT_EQ(log.RecordCount(), 4u);
  EXPECT_EQ(historia(), "10 40 45 50");
  DmDao->cdsNota.Post();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 4);
  Nota_Close();
  ASSERT_TRUE(Nota_Open(ChaveDe(1)));
  EXPECT_EQ(historia(), "10 40 45 50");
  EXPECT_EQ(DmDao->cdsNota.FieldByName("STSCOD").AsInteger(), 50);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

}  // namespace
}  // namespace tarvo
