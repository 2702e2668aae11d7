#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RowSet.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo {
namespace {

using teste::ExecutarSQL;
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
  // Nothing outlives the transaction in the engine.
  EXPECT_EQ(PreparadasNoMotor(), 0);
  {
    TTransacaoGlobal t;
    EXPECT_EQ(Lotes("R2"), "2/R2");
    ExecutarSQL("UPDATE LOTE SET NREC = 'R3' WHERE ALOTE = 2");
    EXPECT_EQ(Lotes("R3"), "2/R3");
    RollbackTrans();
  }
  EXPECT_EQ(PreparadasNoMotor(), 0);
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
  EXPECT_EQ(PreparadasNoMotor(), 0);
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
  EXPECT_EQ(PreparadasNoMotor(), 0);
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

}  // namespace
}  // namespace tarvo
