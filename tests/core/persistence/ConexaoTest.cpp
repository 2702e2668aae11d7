#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/base/QtTexto.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RowSet.h"
#include "core/persistence/TransacaoFirebird.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo {
namespace {

using teste::ExecutarSQL;
using teste::TextoSQL;
using teste::ValorSQL;

// The batches of a receipt, or the batch of a number; the alias marks the statement in the
// engine's monitoring tables.
const std::string SqlLotes = "SELECT ALOTE AS MARCA_CACHE, NREC FROM LOTE WHERE NREC = :NREC OR ALOTE = :ALOTE ORDER BY ALOTE";

class ConexaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("conexao");
    // The engine's view of the main connection, taken through a second attachment: each of its
    // reads is a transaction of its own, so it sees the monitoring tables as they are now.
    observador = std::make_unique<TConexao>("ObservadorConexaoTest");
    observador->DataBase = Principal().DataBase;
    observador->UserName = Principal().UserName;
    observador->Password = Principal().Password;
    observador->Abrir();
  }
  void TearDown() override {
    observador.reset();
    banco.reset();
  }

  static TConexao& Principal() { return DmConnect->dbxConexao; }

  // The statements of the main connection's attachment whose text holds the mark, prepared now.
  int PreparadasNoMotor() {
    const QVariant anexo = ValorSQL("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    QSqlQuery q(observador->Banco());
    PrepararOuErro(q, "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = :ANEXO AND "
                      "MON$SQL_TEXT CONTAINING 'MARCA_CACHE'");
    q.bindValue(":ANEXO", anexo);
    ExecutarOuErro(q);
    return q.next() ? q.value(0).toInt() : -1;
  }

  // The engine's id of the marked statement of the main connection whose text starts so; empty
  // when there is none.
  std::string IdNoMotor(const std::string& inicio) {
    const QVariant anexo = ValorSQL("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    QSqlQuery q(observador->Banco());
    PrepararOuErro(q, "SELECT LIST(MON$STATEMENT_ID) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = :ANEXO AND "
                      "MON$SQL_TEXT CONTAINING 'MARCA_CACHE' AND MON$SQL_TEXT STARTING WITH :INICIO");
    q.bindValue(":ANEXO", anexo);
    q.bindValue(":INICIO", QString::fromStdString(inicio));
    ExecutarOuErro(q);
    return q.next() ? q.value(0).toString().toStdString() : std::string();
  }

  // The batches the statement finds, as "ALOTE/NREC ...".
  static std::string Lotes(const std::string& nrec, const QVariant& alote = QVariant()) {
    TRowSet rs(Principal(), "cdsLotesTeste", "LOTE", {"ALOTE"}, SqlLotes);
    rs.SetParametro("NREC", QString::fromStdString(nrec));
    // Left unset, ALOTE must be null, whatever an earlier use of the statement bound.
    if (alote.isValid()) rs.SetParametro("ALOTE", alote);
    rs.Open();
    std::string r;
    for (; !rs.Eof(); rs.Next())
      r += (r.empty() ? "" : " ") + rs.FieldByName("MARCA_CACHE").AsString() + "/" + rs.FieldByName("NREC").AsString();
    return r;
  }

  static void NovoLote(std::int64_t alote, const std::string& nrec) {
    TRowSet rs(Principal(), "cdsNovoLote", "LOTE", {"ALOTE"}, "SELECT ALOTE, NREC, TPAMB FROM LOTE WHERE 1 = 0");
    rs.Open();
    rs.Append();
    rs.FieldByName("ALOTE").SetAsInteger(alote);
    rs.FieldByName("NREC").SetAsString(nrec);
    rs.FieldByName("TPAMB").SetAsInteger(2);
    rs.Post();
    rs.ApplyUpdates();
  }

  std::unique_ptr<teste::TBancoTeste> banco;
  std::unique_ptr<TConexao> observador;
};

// A row is found by the value sought, or by its text in a column of another type (a number given
// as text, a text column sought by a number), whatever the rows before it hold; a value no row
// holds finds none and leaves the current row where it was.
TEST_F(ConexaoTest, ARowIsFoundByItsValueOrByTheValuesTextInAColumnOfAnotherType) {
  NovoLote(7101, "ABC");
  NovoLote(7102, "123");
  NovoLote(7103, "");
  TRowSet rs(Principal(), "cdsLocalizar", "LOTE", {"ALOTE"},
             "SELECT ALOTE, NREC FROM LOTE WHERE ALOTE BETWEEN 7101 AND 7103 ORDER BY ALOTE");
  rs.Open();
  struct TCaso {
    const char* Nome;
    const char* Campo;
    QVariant Valor;
    std::int64_t Achado;  // 0: none
  };
  const TCaso casos[] = {
      {"the column's own type", "ALOTE", QVariant::fromValue<qlonglong>(7102), 7102},
      {"another integer type", "ALOTE", QVariant(7103), 7103},
      {"a number as text", "ALOTE", QVariant(QStringLiteral("7101")), 7101},
      {"a number no row holds", "ALOTE", QVariant::fromValue<qlonglong>(7104), 0},
      {"a text column by a number", "NREC", QVariant(123), 7102},
      {"a text column by its text", "NREC", QVariant(QStringLiteral("ABC")), 7101},
      {"a text no row holds", "NREC", QVariant(QStringLiteral("12")), 0},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    rs.First();
    EXPECT_EQ(rs.Locate(caso.Campo, caso.Valor), caso.Achado != 0);
    EXPECT_EQ(rs.FieldByName("ALOTE").AsInt64(), caso.Achado != 0 ? caso.Achado : 7101);
  }
}

// An update applied after its row's details comes back with what their triggers left in the row
// (the history's status and situation), in the update itself: no statement of its own reads the
// row again. A row another attachment deleted meanwhile fails the update, and the change stays in
// the cache to be applied again.
TEST_F(ConexaoTest, AnUpdatedRowComesBackAsTheTriggersOfItsDetailsLeftItAndAMissingRowFails) {
  ExecutarSQL("INSERT INTO NOTA (ID, TPAMB, ENV_REC, SERIE, NUMERO, CNPJ_EMITENTE, MODELO, TPEMIS, CHNFE, STSCOD, SITUACAO) "
              "VALUES (7001, 2, 'E', 1, 7001, '11222333000181', 55, 1, 'CHAVE7001', 10, 'PENDENTE')");
  TRowSet nota(Principal(), "cdsNotaTeste", "NOTA", {"ID"}, "SELECT * FROM NOTA WHERE ID = :ID");
  TRowSet historia(Principal(), "cdsHistoriaTeste", "NOTALOG", {"SEQ"},
                   "SELECT * FROM NOTALOG WHERE NOTA_ID = :ID ORDER BY SEQ");
  historia.SetGeradorDaColuna("SEQ", "GEN_NOTALOG_SEQ");
  nota.AdicionarDetalhe(historia, "ID", "ID");
  nota.SetParametro("ID", 7001);
  nota.Open();
  nota.Edit();
  nota.FieldByName("NPROT").SetAsString("135000000007001");
  historia.Append();
  historia.FieldByName("NOTA_ID").SetAsInteger(7001);
  historia.FieldByName("STSCOD").SetAsInteger(25);
  historia.FieldByName("LOG_DH").SetAsDateTime(Now());
  historia.Post();
  nota.Post();
  const std::uint64_t antes = ComandosExecutados();
  nota.ApplyUpdates();
  // The history's insert and the note's update, nothing more.
  EXPECT_EQ(ComandosExecutados() - antes, 2u);
  EXPECT_EQ(nota.FieldByName("STSCOD").AsInteger(), 25);
  EXPECT_EQ(nota.FieldByName("SITUACAO").AsString(), "AUTORIZADA");
  EXPECT_EQ(nota.FieldByName("NPROT").AsString(), "135000000007001");
  EXPECT_EQ(TextoSQL("SELECT STSCOD || ' ' || SITUACAO || ' ' || NPROT FROM NOTA WHERE ID = 7001"),
            "25 AUTORIZADA 135000000007001");
  nota.Close();

  NovoLote(7002, "R7002");
  TRowSet lote(Principal(), "cdsLoteTeste", "LOTE", {"ALOTE"}, "SELECT ALOTE, NREC, TPAMB FROM LOTE WHERE ALOTE = 7002");
  lote.Open();
  {
    QSqlQuery q(observador->Banco());
    ExecutarOuErro(q, "DELETE FROM LOTE WHERE ALOTE = 7002");
  }
  lote.Edit();
  lote.FieldByName("NREC").SetAsString("R7003");
  lote.Post();
  try {
    lote.ApplyUpdates();
    ADD_FAILURE() << "the update of a deleted row was taken as done";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).find("Registro não encontrado na tabela LOTE"), 0u) << e.what();
  }
  EXPECT_EQ(lote.ChangeCount(), 1u);
  EXPECT_EQ(lote.FieldByName("NREC").AsString(), "R7003");
}

TEST_F(ConexaoTest, AStatementKeptInATransactionReadsEachTransactionsRows) {
  NovoLote(1, "R1");
  {
    TTransacaoGlobal t;
    EXPECT_EQ(Lotes("R1", 1), "1/R1");
    NovoLote(2, "R2");
    // The transaction's own change, through the statement prepared in it, and no stale value
    // of ALOTE from its last use.
    EXPECT_EQ(Lotes("R2"), "2/R2");
    EXPECT_EQ(Lotes("R0", 1), "1/R1");
    EXPECT_EQ(PreparadasNoMotor(), 1);
    t.Commit();
  }
  // The statement outlives the transaction in the engine, and serves the next ones.
  EXPECT_EQ(PreparadasNoMotor(), 1);
  {
    TTransacaoGlobal t;
    EXPECT_EQ(Lotes("R2"), "2/R2");
    ExecutarSQL("UPDATE LOTE SET NREC = 'R3' WHERE ALOTE = 2");
    EXPECT_EQ(Lotes("R3"), "2/R3");
    EXPECT_EQ(PreparadasNoMotor(), 1);
    RollbackTrans();
  }
  EXPECT_EQ(PreparadasNoMotor(), 1);
  // Outside a transaction each read sees what another attachment committed meanwhile.
  EXPECT_EQ(Lotes("R2"), "2/R2");
  {
    QSqlQuery q(observador->Banco());
    ExecutarOuErro(q, "UPDATE LOTE SET NREC = 'R4' WHERE ALOTE = 2");
  }
  EXPECT_EQ(Lotes("R4"), "2/R4");
  {
    TTransacaoGlobal t;
    EXPECT_EQ(Lotes("R4", 1), "1/R1 2/R4");
    t.Commit();
  }
  // A new attachment: the statements of the old one are gone, the rows are the same.
  Principal().Fechar();
  Principal().Abrir();
  {
    TTransacaoGlobal t;
    EXPECT_EQ(Lotes("R4", 1), "1/R1 2/R4");
    EXPECT_EQ(Lotes("R1"), "1/R1");
    EXPECT_EQ(PreparadasNoMotor(), 1);
    t.Commit();
  }
  EXPECT_EQ(PreparadasNoMotor(), 1);
}

// A transaction its guard left open commits with the work that takes it over, and what waits
// for its commit waits for that one; whatever begins a transaction of its own commits it first;
// and the taking guard that unwinds takes it back with its own work.
TEST_F(ConexaoTest, ATransactionLeftOpenEndsWithTheWorkThatTakesItOver) {
  // The batches another attachment sees committed, as "ALOTE ...".
  auto vistos = [&] {
    QSqlQuery q(observador->Banco());
    ExecutarOuErro(q, "SELECT LIST(ALOTE, ' ') FROM (SELECT ALOTE FROM LOTE ORDER BY ALOTE)");
    return q.next() ? q.value(0).toString().toStdString() : std::string();
  };
  int confirmadas = 0;
  auto deixar = [&](std::int64_t alote) {
    TTransacaoGlobal t;
    NovoLote(alote, "R" + std::to_string(alote));
    Principal().AposTransacao([&] { ++confirmadas; });
    t.DeixarAberta();
  };

  deixar(1);
  EXPECT_TRUE(Principal().TransacaoDeixada());
  EXPECT_EQ(vistos(), "");
  {
    // A guard that joins leaves it left.
    TTransacaoLocal junta(Principal());
    NovoLote(2, "R2");
    junta.Confirmar();
  }
  EXPECT_TRUE(Principal().TransacaoDeixada());
  EXPECT_EQ(vistos(), "");
  {
    TTransacaoGlobal assumida{TTransacaoGlobal::TAssumirDeixada{}};
    EXPECT_FALSE(Principal().TransacaoDeixada());
    NovoLote(3, "R3");
    EXPECT_EQ(vistos(), "");
    EXPECT_EQ(confirmadas, 0);
    assumida.Commit();
  }
  EXPECT_EQ(vistos(), "1 2 3");
  EXPECT_EQ(confirmadas, 1);

  // Whoever begins a transaction of its own commits the one left first, and keeps its own apart.
  deixar(4);
  {
    TTransacaoGlobal propria;
    EXPECT_EQ(vistos(), "1 2 3 4");
    EXPECT_EQ(confirmadas, 2);
    NovoLote(5, "R5");
  }
  deixar(6);
  IniciaTrans();
  EXPECT_EQ(vistos(), "1 2 3 4 6");
  NovoLote(7, "R7");
  RollbackTrans();
  EXPECT_EQ(vistos(), "1 2 3 4 6");
  EXPECT_EQ(confirmadas, 3);

  // Taken over by a guard that unwinds, it goes with that guard's work, and so does what waited
  // for its commit.
  deixar(8);
  {
    TTransacaoGlobal assumida{TTransacaoGlobal::TAssumirDeixada{}};
    NovoLote(9, "R9");
  }
  EXPECT_FALSE(Principal().EmTransacao());
  EXPECT_EQ(vistos(), "1 2 3 4 6");
  EXPECT_EQ(confirmadas, 3);

  // With none left, the taking guard opens its own; and the connection's own call commits one.
  {
    TTransacaoGlobal assumida{TTransacaoGlobal::TAssumirDeixada{}};
    NovoLote(10, "R10");
    assumida.Commit();
  }
  deixar(11);
  Principal().ConfirmarTransacaoDeixada();
  EXPECT_FALSE(Principal().EmTransacao());
  EXPECT_EQ(vistos(), "1 2 3 4 6 10 11");
  EXPECT_EQ(confirmadas, 4);
}

TEST_F(ConexaoTest, AFailedStatementIsNotKeptAndTheNextOneRuns) {
  NovoLote(1, "R1");
  const std::string insercao = "INSERT INTO LOTE (ALOTE, NREC) VALUES (:ALOTE, :NREC) RETURNING ALOTE AS MARCA_CACHE";
  auto inserir = [&](int alote) {
    TComando c(Principal(), insercao);
    c.Query().bindValue(":ALOTE", alote);
    c.Query().bindValue(":NREC", "N" + QString::number(alote));
    c.Executar();
    return c.Query().next() ? c.Query().value(0).toInt() : 0;
  };
  {
    TTransacaoGlobal t;
    EXPECT_EQ(inserir(5), 5);
    EXPECT_EQ(PreparadasNoMotor(), 1);
    EXPECT_THROW(inserir(1), EDatabaseError);  // the key is taken
    EXPECT_EQ(PreparadasNoMotor(), 0);
    EXPECT_EQ(inserir(6), 6);
    // A text the engine refuses raises and leaves nothing behind.
    EXPECT_THROW(TComando(Principal(), "SELECT MARCA_CACHE FROM TABELA_QUE_NAO_EXISTE"), EDatabaseError);
    // An error that unwinds a statement in use, while its rows are read.
    try {
      TComando c(Principal(), SqlLotes);
      c.Query().bindValue(":NREC", "N5");
      c.Executar();
      ASSERT_TRUE(c.Query().next());
      throw std::runtime_error("falha durante a leitura");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Lotes("N5"), "5/N5");
    EXPECT_EQ(Lotes("N6"), "6/N6");
    t.Commit();
  }
  // The insert and the read, kept for the next transaction.
  EXPECT_EQ(PreparadasNoMotor(), 2);
  EXPECT_EQ(ValorSQL("SELECT LIST(ALOTE, ' ') FROM (SELECT ALOTE FROM LOTE ORDER BY ALOTE)").toString().toStdString(),
            "1 5 6");
  // The same statement taken twice at once: the second is a statement of its own.
  {
    TTransacaoGlobal t;
    TComando a(Principal(), SqlLotes);
    a.Query().bindValue(":NREC", "N5");
    a.Executar();
    EXPECT_EQ(Lotes("N6"), "6/N6");
    ASSERT_TRUE(a.Query().next());
    EXPECT_EQ(a.Query().value(0).toInt(), 5);
    EXPECT_FALSE(a.Query().next());
    t.Commit();
  }
}

// A statement kept from a transaction that ended, however it ended, runs in the transaction
// open now: it sees that transaction's own rows, writes its blobs in it, and what it wrote goes
// with it.
TEST_F(ConexaoTest, AStatementKeptFromAnEndedTransactionRunsInTheOpenOne) {
  const std::string insercao =
      "INSERT INTO LOTE (ALOTE, NREC, ENV_LOTE) VALUES (:ALOTE, :NREC, :ENV) RETURNING ALOTE AS MARCA_CACHE";
  auto inserir = [&](int alote, const QString& envio) {
    TComando c(Principal(), insercao);
    c.Query().bindValue(":ALOTE", alote);
    c.Query().bindValue(":NREC", "K" + QString::number(alote));
    c.Query().bindValue(":ENV", envio);
    c.Executar();
  };
  const QString envio(20000, QChar('e'));
  NovoLote(1, "K1");
  // Which of the two kept statements the next transaction finds prepared as they were.
  enum TMantidos { mAmbos, mLeitura, mNenhum };
  const struct {
    const char* Fim;
    std::function<void()> Encerrar;
    TMantidos Mantidos;
  } casos[] = {
      {"commit", [] { CommitTrans(); }, mAmbos},
      {"rollback", [] { RollbackTrans(); }, mAmbos},
      // The insert that failed is prepared again; the read is kept.
      {"a failed save rolled back",
       [&] {
         EXPECT_THROW(inserir(1, envio), EDatabaseError);  // the key is taken
         RollbackTrans();
       },
       mLeitura},
      {"a new attachment",
       [] {
         CommitTrans();
         Principal().Fechar();
         Principal().Abrir();
       },
       mNenhum},
  };
  int alote = 10;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Fim);
    {
      TTransacaoGlobal t;
      EXPECT_EQ(Lotes("K1"), "1/K1");
      inserir(++alote, envio);
      caso.Encerrar();
    }
    const std::string leitura = IdNoMotor("SELECT ALOTE AS MARCA_CACHE"), insercao = IdNoMotor("INSERT");
    {
      TTransacaoGlobal t;
      const int novo = ++alote;
      NovoLote(novo, "K" + std::to_string(novo));
      // The open transaction's own row, not yet committed.
      EXPECT_EQ(Lotes("K" + std::to_string(novo)), std::to_string(novo) + "/K" + std::to_string(novo));
      inserir(++alote, envio);
      EXPECT_EQ(ValorSQL("SELECT ENV_LOTE FROM LOTE WHERE ALOTE = " + std::to_string(alote)).toString(), envio);
      EXPECT_EQ(IdNoMotor("SELECT ALOTE AS MARCA_CACHE") == leitura, caso.Mantidos != mNenhum);
      EXPECT_EQ(IdNoMotor("INSERT") == insercao, caso.Mantidos == mAmbos);
      EXPECT_EQ(PreparadasNoMotor(), 2);
      RollbackTrans();
    }
    // What the kept insert wrote went with the transaction it ran in.
    EXPECT_TRUE(ValorSQL("SELECT ALOTE FROM LOTE WHERE ALOTE = " + std::to_string(alote)).isNull());
    EXPECT_TRUE(ValorSQL("SELECT ALOTE FROM LOTE WHERE ALOTE = " + std::to_string(alote - 1)).isNull());
    {
      TTransacaoGlobal t;
      inserir(++alote, envio);
      t.Commit();
    }
    EXPECT_EQ(ValorSQL("SELECT ENV_LOTE FROM LOTE WHERE ALOTE = " + std::to_string(alote)).toString(), envio);
  }
}

// A change of a table, by this attachment or by another of the program, reaches the statements
// kept for it: they are prepared again, so that a column made wider takes the wider values, and a
// read of a column since dropped fails, as its text now does, instead of a statement of the old
// table running on.
TEST_F(ConexaoTest, AStatementKeptBeforeItsTableChangedIsPreparedAgain) {
  NovoLote(1, "C1");
  // Each in a transaction of its own, which the statement, kept, outlives.
  auto marcar = [&](const QString& valor) {
    TTransacaoGlobal t;
    {
      TComando c(Principal(), "UPDATE LOTE SET MARCA_TESTE = :M WHERE ALOTE = 1 RETURNING ALOTE AS MARCA_CACHE");
      c.Query().bindValue(":M", valor);
      c.Executar();
    }
    t.Commit();
  };
  auto ler = [&] {
    TTransacaoGlobal t;
    std::string valor = "?";
    {
      TComando c(Principal(), "SELECT ALOTE AS MARCA_CACHE, MARCA_TESTE FROM LOTE WHERE ALOTE = 1");
      c.Executar();
      if (c.Query().next()) valor = c.Query().value(1).toString().toStdString();
    }
    t.Commit();
    return valor;
  };
  for (const bool outroAnexo : {false, true}) {
    SCOPED_TRACE(outroAnexo ? "changed by another attachment" : "changed by the same attachment");
    auto alterar = [&](const std::string& ddl) {
      if (!outroAnexo) return ExecutarSQL(ddl);
      QSqlQuery q(observador->Banco());
      ExecutarOuErro(q, ddl);
    };
    alterar("ALTER TABLE LOTE ADD MARCA_TESTE VARCHAR(5)");
    marcar("cinco");
    EXPECT_EQ(ler(), "cinco");
    alterar("ALTER TABLE LOTE ALTER MARCA_TESTE TYPE VARCHAR(20)");
    EXPECT_EQ(PreparadasNoMotor(), 2);
    EXPECT_NO_THROW(marcar("mais de cinco"));
    EXPECT_EQ(ler(), "mais de cinco");
    alterar("ALTER TABLE LOTE DROP MARCA_TESTE");
    EXPECT_THROW(ler(), EDatabaseError);
    EXPECT_THROW(marcar("nada"), EDatabaseError);
    EXPECT_EQ(PreparadasNoMotor(), 0);
  }
}

// The cursor of a read is closed before the read runs again, when it is open, whether its
// rows were all read or not; a statement that opens none (a change, one that answers its row
// included) runs without a close through the client library.
TEST_F(ConexaoTest, AReadRunsAgainFromItsFirstRowWhetherOrNotItsRowsWereAllRead) {
  NovoLote(1, "F");
  NovoLote(2, "F");
  auto ler = [&](int quantas) {
    TComando c(Principal(), SqlLotes);
    c.Query().bindValue(":NREC", "F");
    c.Executar();
    std::string r;
    for (int i = 0; i < quantas && c.Query().next(); ++i) r += (r.empty() ? "" : " ") + c.Query().value(0).toString().toStdString();
    return r;
  };
  TTransacaoGlobal t;
  EXPECT_EQ(ler(1), "1");
  EXPECT_EQ(ler(1), "1");
  EXPECT_EQ(ler(5), "1 2");
  EXPECT_EQ(ler(5), "1 2");
  EXPECT_EQ(ler(0), "");
  EXPECT_EQ(ler(2), "1 2");
  const unsigned long poupados = FechamentosPoupados();
  ExecutarSQL("UPDATE LOTE SET TPAMB = 2 WHERE ALOTE = 1");
  // A change that answers its row runs again as well.
  for (int alote : {1, 2}) {
    TComando c(Principal(), "UPDATE LOTE SET TPAMB = 1 WHERE ALOTE = :ALOTE RETURNING ALOTE");
    c.Query().bindValue(":ALOTE", alote);
    c.Executar();
    ASSERT_TRUE(c.Query().next());
    EXPECT_EQ(c.Query().value(0).toInt(), alote);
  }
  EXPECT_GE(FechamentosPoupados(), poupados + 3);
  t.Commit();
  EXPECT_EQ(ValorSQL("SELECT SUM(TPAMB) FROM LOTE").toInt(), 2);
  TTransacaoGlobal seguinte;
  EXPECT_EQ(ler(1), "1");
  EXPECT_EQ(ler(5), "1 2");
}

// A stamp is stored and read as its day and time, whatever the machine's zone: one its clock
// skipped when daylight saving began is no local instant, yet it is the stamp the program means
// (stored null, and read as no date, were it taken as local time); and a stamp changed to another
// that is the same instant once the first is taken as local time is still a change to write.
// A day before the program's day 0 (1899-12-30) is read with its own time.
TEST_F(ConexaoTest, AStampIsStoredAndReadAsItsDayAndTimeWhateverTheMachinesZone) {
  struct TCaso {
    const char* Zona;
    TDateTime Pulada;  // a time the zone's clock skipped, where it has one
    TDateTime Mesmo;   // the instant of 2026-12-20 10:00 there, as UTC's day and time (in UTC, another time)
  };
  const TCaso casos[] = {
      {"America/Sao_Paulo", EncodeDateTime(2018, 11, 4, 0, 30, 0), EncodeDateTime(2026, 12, 20, 13, 0, 0)},
      {"America/New_York", EncodeDateTime(2027, 3, 14, 2, 30, 0), EncodeDateTime(2026, 12, 20, 15, 0, 0)},
      {"Asia/Tokyo", EncodeDateTime(2018, 11, 4, 0, 30, 0), EncodeDateTime(2026, 12, 20, 1, 0, 0)},
      {"UTC", EncodeDateTime(2018, 11, 4, 0, 30, 0), EncodeDateTime(2026, 12, 20, 10, 15, 0)},
  };
  const char* antes = std::getenv("TZ");
  const std::string zonaAntes = antes ? antes : "";
  struct TRestaurarZona {
    bool Havia;
    std::string Zona;
    ~TRestaurarZona() {
      if (Havia) ::setenv("TZ", Zona.c_str(), 1);
      else ::unsetenv("TZ");
      ::tzset();
    }
  } restaurar{antes != nullptr, zonaAntes};
  const TDateTime dezHoras = EncodeDateTime(2026, 12, 20, 10, 0, 0);
  auto texto = [](TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt); };
  // As the engine writes the stored value, to the second.
  auto noBanco = [](const std::string& sql) { return TextoSQL(sql).substr(0, 19); };
  int alote = 0;
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Zona);
    ::setenv("TZ", caso.Zona, 1);
    ::tzset();
    ++alote;
    const std::string onde = " FROM LOTE WHERE ALOTE = " + std::to_string(alote);
    {
      TRowSet rs(Principal(), "cdsLoteHora", "LOTE", {"ALOTE"},
                 "SELECT ALOTE, PROTOCOLO_DH, RECIBO_DH FROM LOTE WHERE 1 = 0");
      rs.Open();
      rs.Append();
      rs.FieldByName("ALOTE").SetAsInteger(alote);
      rs.FieldByName("PROTOCOLO_DH").SetAsDateTime(caso.Pulada);
      rs.FieldByName("RECIBO_DH").SetAsDateTime(dezHoras);
      rs.Post();
      rs.ApplyUpdates();
    }
    {
      TComando c(Principal(), "UPDATE LOTE SET TARVO_DH = :DH WHERE ALOTE = :ALOTE");
      c.Query().bindValue(":DH", ParaQDateTime(caso.Pulada));
      c.Query().bindValue(":ALOTE", alote);
      c.Executar();
    }
    EXPECT_EQ(noBanco("SELECT CAST(PROTOCOLO_DH AS VARCHAR(24))" + onde), texto(caso.Pulada));
    EXPECT_EQ(noBanco("SELECT CAST(TARVO_DH AS VARCHAR(24))" + onde), texto(caso.Pulada));
    {
      TRowSet rs(Principal(), "cdsLoteHora", "LOTE", {"ALOTE"},
                 "SELECT ALOTE, PROTOCOLO_DH, RECIBO_DH FROM LOTE WHERE ALOTE = " + std::to_string(alote));
      rs.Open();
      ASSERT_FALSE(rs.IsEmpty());
      EXPECT_EQ(texto(rs.FieldByName("PROTOCOLO_DH").AsDateTime()), texto(caso.Pulada));
      EXPECT_EQ(rs.FieldByName("PROTOCOLO_DH").AsString(), FormatDateTime("dd/mm/yyyy hh:nn:ss", caso.Pulada));
      EXPECT_EQ(texto(DeQDateTime(ValorSQL("SELECT TARVO_DH" + onde).toDateTime())), texto(caso.Pulada));
      rs.Edit();
      rs.FieldByName("RECIBO_DH").SetAsDateTime(caso.Mesmo);
      rs.Post();
      rs.ApplyUpdates();
    }
    EXPECT_EQ(noBanco("SELECT CAST(RECIBO_DH AS VARCHAR(24))" + onde), texto(caso.Mesmo));
    // A day before the program's day 0 keeps its time of the day.
    const QVariant antigo = ValorSQL("SELECT CAST('1899-12-29 06:00:00' AS TIMESTAMP) FROM RDB$DATABASE");
    EXPECT_EQ(texto(DeQDateTime(antigo.toDateTime())), "1899-12-29 06:00:00");
  }
}

}  // namespace
}  // namespace tarvo
