#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <set>
#include <thread>

#include "UCTesteBase.h"
#include "ui/usercontrol/UserControl.h"

using namespace tarvo;
using namespace tarvo::teste;

TEST(UCSequenciaTest, NomesEmQualquerCaixaEnderecamAMesmaLinha) {
  TBancoUC banco(true);
  TUserControl uc(banco.Conexao());
  // Codes 1 are the default user and profile, so the first new ones are 2.
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("ucusuario"), QStringLiteral("usucod")), 2);
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD")), 3);
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("UcPerfil"), QStringLiteral("PerCod")), 2);
  // The two sequences, each once, beside the record of the rights given to the administrator.
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM CONTROLE WHERE CONTABELA <> 'UCFUNCOES'").toInt(), 2);
  EXPECT_EQ(Valor(uc, "SELECT CONVALOR FROM CONTROLE WHERE CONTABELA = 'UCUSUARIO'").toInt(), 3);
  EXPECT_THROW(uc.ProximoValorControle(QStringLiteral("NOTA"), QStringLiteral("ID")), EZUReException);
}

TEST(UCSequenciaTest, NuncaEntregaUmCodigoJaUsado) {
  TBancoUC banco(true);
  TUserControl uc(banco.Conexao());
  // A user written without the sequence, and a CONTROLE that lost the profiles' row.
  Sql(uc, "INSERT INTO UCUSUARIO VALUES (7, 'SETE', 'x', 'SETE', 'N', 'N')");
  Sql(uc, "INSERT INTO UCPERFIL (PERCOD, PERNOME) VALUES (5, 'CINCO')");
  Sql(uc, "DELETE FROM CONTROLE WHERE CONTABELA = 'UCPERFIL'");
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD")), 8);
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("UCPERFIL"), QStringLiteral("PERCOD")), 6);
  EXPECT_EQ(Valor(uc, "SELECT CONVALOR FROM CONTROLE WHERE CONTABELA = 'UCPERFIL'").toInt(), 6);
}

// Another station takes a code between this station's read and its update: the update
// conflicts, and the sequence reads again instead of handing out the same code.
TEST(UCSequenciaTest, OutraEstacaoAFrenteFazLerDeNovo) {
  TBancoUC banco(true);
  TUserControl uc(banco.Conexao());
  TUserControl outra(banco.NovaConexao());
  int interferencias = 0;
  uc.OnAntesDeExecutar = [&](const QString& sql) {
    if (sql.startsWith(QLatin1String("UPDATE CONTROLE")) && interferencias++ == 0) {
      EXPECT_EQ(outra.ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD")), 2);
    }
  };
  EXPECT_EQ(uc.ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD")), 3);
  EXPECT_EQ(interferencias, 2);  // the first update lost, the second went through
}

TEST(UCSequenciaTest, DuasEstacoesAoMesmoTempoNuncaRecebemOMesmoCodigo) {
  TBancoUC banco(true);
  constexpr int PorEstacao = 25;
  std::vector<int> codigos[2];
  std::string erros[2];
  int updates[2] = {0, 0};
  auto estacao = [&](int n) {
    const QString nome = QStringLiteral("estacao%1").arg(n);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
      db.setDatabaseName(banco.Arquivo());
      db.setUserName(QStringLiteral("SYSDBA"));
      db.setPassword(QStringLiteral("masterkey"));
      if (db.open()) {
        TUserControl uc(nome);
        uc.OnAntesDeExecutar = [&](const QString& sql) {
          if (sql.startsWith(QLatin1String("UPDATE CONTROLE"))) ++updates[n];
        };
        try {
          for (int i = 0; i < PorEstacao; ++i)
            codigos[n].push_back(uc.ProximoValorControle(QStringLiteral("UCUSUARIO"), QStringLiteral("USUCOD")));
        } catch (const std::exception& e) {
          erros[n] = e.what();
        }
      } else {
        erros[n] = "não abriu";
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(nome);
  };
  std::thread a(estacao, 0), b(estacao, 1);
  a.join();
  b.join();
  EXPECT_EQ(erros[0], "");
  EXPECT_EQ(erros[1], "");
  std::set<int> todos(codigos[0].begin(), codigos[0].end());
  todos.insert(codigos[1].begin(), codigos[1].end());
  EXPECT_EQ(todos.size(), 2u * PorEstacao);
  EXPECT_EQ(*todos.begin(), 2);
  EXPECT_EQ(*todos.rbegin(), 1 + 2 * PorEstacao);
  EXPECT_TRUE(std::is_sorted(codigos[0].begin(), codigos[0].end()));
  // Both stations kept updating the sequence row (a conflict costs one more update).
  EXPECT_GE(updates[0], PorEstacao);
  EXPECT_GE(updates[1], PorEstacao);
}
