#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "UCTesteBase.h"
#include "ui/usercontrol/FrmLogin.h"
#include "ui/usercontrol/UserControl.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

const char* const Tabelas[] = {"UCMODULO", "CONTROLE", "UCFUNCOES", "UCPERFIL", "UCUSUARIO",
                               "UCPERFIL_USUARIO", "UCPERMISSOES_PERFIL", "UCPERMISSOES_USUARIO"};

}  // namespace

TEST(UCTabelasTest, PrimeiraExecucaoCriaTabelasChavesELinhasPadrao) {
  TBancoUC banco;
  TUserControl uc(banco.Conexao());
  uc.SetCustoSenha(CustoTeste);
  {
    TRespostas r;
    r.Sim();
    ASSERT_TRUE(uc.ExisteTabelas());
    ASSERT_EQ(r.Caixas().size(), 3u);
    EXPECT_NE(r.Caixas()[0].Texto.find("Table unknown"), std::string::npos);  // the database's own text
    EXPECT_NE(r.Caixas()[0].Texto.find("UCMODULO"), std::string::npos);
    const TMensagem& q = r.Caixas()[1];
    EXPECT_EQ(q.Texto, "Estrutura de tabelas não encontrada no banco de dados!\r\rDeseja Criar Agora?");
    EXPECT_EQ(q.Titulo, "ATENÇÃO");
    EXPECT_EQ(q.Icone, TMsgIcone::Aviso);
    EXPECT_EQ(q.Botoes, TMsgBotoes::SimNao);
    EXPECT_TRUE(q.PadraoNao);
    EXPECT_EQ(r.Caixas()[2].Texto, "As tabelas foram criadas com os dados default!");
    EXPECT_EQ(r.Caixas()[2].Icone, TMsgIcone::Informacao);
  }

  // The schema as the database reports it to isql-fb.
  std::string script;
  for (const char* t : Tabelas) script += std::string("SHOW TABLE ") + t + ";\n";
  script +=
      "SELECT MODCOD, MODNOME FROM UCMODULO ORDER BY MODCOD;\n"
      "SELECT CONTABELA, CONCAMPO, CONVALOR, CONMAXVALOR FROM CONTROLE ORDER BY CONTABELA;\n"
      "SELECT FUNCOD, FUNNOME FROM UCFUNCOES WHERE MODCOD = 1 ORDER BY FUNCOD;\n"
      "SELECT PERCOD, PERNOME, PERDESCRICAO FROM UCPERFIL;\n"
      "SELECT USUCOD, USULOGIN, CHAR_LENGTH(USUSENHA) AS TAM, USUNOME, USUINATIVO, USUDEVETROCARSENHA FROM UCUSUARIO;\n"
      "SELECT PERCOD, USUCOD FROM UCPERFIL_USUARIO;\n"
      "SELECT COUNT(*) AS PERMISSOES, MIN(FUNCOD) AS MENOR, MAX(FUNCOD) AS MAIOR FROM UCPERMISSOES_PERFIL WHERE PERCOD = 1;\n"
      "SELECT COUNT(*) AS AVULSAS FROM UCPERMISSOES_USUARIO;\n";
  const std::string saida = banco.Isql(script);
  const char* esperados[] = {
      // columns
      "MODNOME                         VARCHAR(50) Not Null",
      "CONVALOR                        BIGINT Not Null",
      "CONMAXVALOR                     BIGINT Not Null",
      "PERDESCRICAO                    VARCHAR(200) Nullable",
      "USUSENHA                        VARCHAR(30) Not Null",
      "USUINATIVO                      CHAR(1) Not Null",
      "USUDEVETROCARSENHA              CHAR(1) Nullable",
      // keys, with the names other programs rely on
      "CONSTRAINT PK_UCMODULO:\n  Primary key (MODCOD)",
      "CONSTRAINT PK_CONTROLE:\n  Primary key (CONTABELA, CONCAMPO)",
      "CONSTRAINT FK_UCFUNCOES_1:\n  Foreign key (MODCOD)    References UCMODULO (MODCOD)",
      "CONSTRAINT PK_UCFUNCOES:\n  Primary key (FUNCOD)",
      "CONSTRAINT PK_UCPERFIL:\n  Primary key (PERCOD)",
      "CONSTRAINT PK_UCUSUARIO:\n  Primary key (USUCOD)",
      "CONSTRAINT FK_USPERFIL_USUARIO_1:\n  Foreign key (PERCOD)    References UCPERFIL (PERCOD)",
      "CONSTRAINT FK_USPERFIL_USUARIO_2:\n  Foreign key (USUCOD)    References UCUSUARIO (USUCOD)",
      "CONSTRAINT PK_USPERFIL_USUARIO:\n  Primary key (PERCOD, USUCOD)",
      "CONSTRAINT FK_UCPERMISSOES_PERFIL:\n  Foreign key (PERCOD)    References UCPERFIL (PERCOD)",
      "CONSTRAINT FK_UCPERMISSOES_PERFIL_FUNCOES:\n  Foreign key (FUNCOD)    References UCFUNCOES (FUNCOD)",
      "CONSTRAINT PK_UCPERMISSOES_PERFIL:\n  Primary key (FUNCOD, PERCOD)",
      "CONSTRAINT FK_UCPERMISSOES_USUARIO_:\n  Foreign key (USUCOD)    References UCUSUARIO (USUCOD)",
      "CONSTRAINT FK_UCPERMISSOES_USUARIO_1:\n  Foreign key (FUNCOD)    References UCFUNCOES (FUNCOD)",
      "CONSTRAINT PK_UCPERMISSOES_USUARIO:\n  Primary key (USUCOD, FUNCOD)",
      // default rows
      "           1 CONTROLE DE USUÁRIOS",
      "UCFUNCOES                      FUNCOD                                            60                     0",
      "UCPERFIL                       PERCOD                                             1                     0",
      "UCUSUARIO                      USUCOD                                             1                     0",
      "           1 ACESSO AO CADASTRO DE USUÁRIOS",
      "           5 REDEFINIR SENHAS DE OUTROS USUÁRIOS",
      "          14 ADICIONAR UM PEFIL AO USUÁRIO",
      "          17 REMOVER UMA PERMISSÃO DO USUÁRIO",
      "           1 CONTROLADOR DE USUÁRIOS                            TEM TODAS AS PERMISSÕES PARA LIDAR COM USUÁRIOS",
      "           1 ADM                                      30 ADMINISTRADOR DO SISTEMA                           N          S",
      "                   58            1           60",  // profile 1 holds every right (38 and 42 have no row)
  };
  for (const char* e : esperados) EXPECT_NE(saida.find(e), std::string::npos) << "falta: " << e << "\n" << saida;
  EXPECT_NE(saida.find("AVULSAS \n===================== \n                    0"), std::string::npos) << saida;

  // The administrator's stored form is that of the default password setting.
  {
    QSqlQuery q = uc.AbrirSQL(QStringLiteral("SELECT USUSENHA FROM UCUSUARIO WHERE USUCOD = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(uc.ConfereSenha(TUserControl::SenhaPadraoDefault, q.value(0).toString().toStdString()));
  }

  // A second start finds everything in place: no question, no box, no change.
  const std::string antes = ConteudoUC(uc);
  TRespostas r;
  ASSERT_TRUE(uc.ExisteTabelas());
  EXPECT_TRUE(r.Caixas().empty());
  EXPECT_EQ(ConteudoUC(uc), antes);

  // A deleted administrator does not come back while another user exists.
  uc.ExecutarSQL(QStringLiteral("INSERT INTO UCUSUARIO VALUES (2, 'OUTRO', 'x', 'OUTRO', 'N', 'N')"));
  uc.ExecutarSQL(QStringLiteral("DELETE FROM UCPERFIL_USUARIO WHERE USUCOD = 1"));
  uc.ExecutarSQL(QStringLiteral("DELETE FROM UCUSUARIO WHERE USUCOD = 1"));
  ASSERT_TRUE(uc.ExisteTabelas());
  QSqlQuery q = uc.AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCUSUARIO WHERE USULOGIN = 'ADM'"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST(UCTabelasTest, RecusarACriacaoTerminaSemLoginESemTabelas) {
  TBancoUC banco;
  TUserControl uc(banco.Conexao());
  uc.SetCustoSenha(CustoTeste);
  TRespostas r;
  r.Nao();
  bool abriuLogin = false;
  auto vigia = AoAbrir<TfrmLogin>([&](TfrmLogin* f) {
    abriuLogin = true;
    f->Cancelar();
  }, 500);
  EXPECT_FALSE(uc.ShowFormlogin());
  EXPECT_FALSE(abriuLogin);
  ASSERT_EQ(r.Caixas().size(), 3u);
  EXPECT_EQ(r.Caixas()[2].Texto, "Sem as tabelas não é possível continuar!\r\rA aplicação será terminada!");
  EXPECT_EQ(r.Caixas()[2].Icone, TMsgIcone::Aviso);
  EXPECT_NE(banco.Isql("SHOW TABLES;").find("There are no tables"), std::string::npos);
}

// A first run cut short at different points (inside a table's DDL, inside the rows) is
// completed at the next start: the result is the same as that of an uninterrupted run.
TEST(UCTabelasTest, PrimeiraExecucaoInterrompidaEhCompletadaNaProximaPartida) {
  std::string referencia;
  {
    TBancoUC banco;
    TUserControl uc(banco.Conexao());
    uc.SetCustoSenha(CustoTeste);
    TRespostas r;
    r.Sim();
    ASSERT_TRUE(uc.ExisteTabelas());
    referencia = ConteudoUC(uc);
  }

  struct Caso {
    const char* Comando;  // the fault hits the n-th statement that starts with this text
    int Ocorrencia;
  } casos[] = {
      {"ALTER TABLE UCMODULO", 1},                                  // the first table has no key yet
      {"ALTER TABLE UCFUNCOES ADD CONSTRAINT FK", 1},               // a table without its foreign key
      {"CREATE TABLE UCUSUARIO", 1},                                // the users' table missing
      {"ALTER TABLE UCPERMISSOES_USUARIO ADD CONSTRAINT FK", 2},    // the last DDL statement
      {"INSERT INTO UCFUNCOES", 9},                                 // half the rights written
      {"INSERT INTO UCUSUARIO", 1},                                 // the administrator
      {"INSERT INTO UCPERMISSOES_PERFIL", 10},                      // the administrator's rights
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Comando) + " #" + std::to_string(c.Ocorrencia));
    TBancoUC banco;
    {
      TUserControl uc(banco.Conexao());
      uc.SetCustoSenha(CustoTeste);
      int vistas = 0;
      uc.OnAntesDeExecutar = [&](const QString& sql) {
        if (sql.startsWith(QLatin1String(c.Comando)) && ++vistas == c.Ocorrencia)
          throw EZUReException("falha injetada");
      };
      TRespostas r;
      r.Sim();
      EXPECT_FALSE(uc.ShowFormlogin());
      ASSERT_FALSE(r.Caixas().empty());
      EXPECT_EQ(r.Caixas().back().Texto, "ERRO INESPERADO AO VERIFICAR AS TABELAS!\r\rfalha injetada");
    }
    TUserControl uc(banco.Conexao());
    uc.SetCustoSenha(CustoTeste);
    TRespostas r;
    r.Sim();
    ASSERT_TRUE(uc.ExisteTabelas());
    EXPECT_EQ(ConteudoUC(uc), referencia);
  }
}

// A database the program makes holds the user control already: its first start asks nothing
// and opens at the login, with the same tables and rows as a first run that was answered Yes.
// A file that exists already is refused and kept.
TEST(UCTabelasTest, BancoNovoJaTrazOControleDeUsuarios) {
  std::string referencia;
  {
    TBancoUC banco;
    TUserControl uc(banco.Conexao());
    CriarTabelas(uc);
    referencia = ConteudoUC(uc);
  }

  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const std::string arquivo = pasta.filePath(QStringLiteral("dados/NOVO.FDB")).toStdString();
  CriarBancoComControleUsuario(arquivo, "SYSDBA", "masterkey", CustoTeste);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("banco_novo"));
    db.setDatabaseName(QString::fromStdString(arquivo));
    db.setUserName(QStringLiteral("SYSDBA"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    {
      TUserControl uc(QStringLiteral("banco_novo"));
      uc.SetCustoSenha(CustoTeste);
      EXPECT_EQ(ConteudoUC(uc), referencia);
      TRespostas r;
      bool abriuLogin = false;
      auto vigia = AoAbrir<TfrmLogin>([&](TfrmLogin* f) {
        abriuLogin = r.Caixas().empty();
        f->Cancelar();
      });
      EXPECT_FALSE(uc.ShowFormlogin());
      EXPECT_TRUE(abriuLogin);
      EXPECT_TRUE(r.Caixas().empty()) << r.Caixas().front().Texto;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("banco_novo"));

  // The file exists already: refused, and the existing file is kept.
  EXPECT_THROW(CriarBancoComControleUsuario(arquivo, "SYSDBA", "masterkey", CustoTeste), EZUReException);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(arquivo)));
}

// The administrator's profile holds every right of the function table, and a right added to
// the table later is given to it at the next start; a right taken from it stays away, and no
// other profile gains anything. A database whose profile got only the user-control rights (as
// the first runs wrote it) is completed once.
TEST(UCTabelasTest, PerfilDoAdministradorRecebeCadaFuncaoNova) {
  TBancoUC banco;
  TUserControl uc(banco.Conexao());
  uc.SetCustoSenha(CustoTeste);
  CriarTabelas(uc);
  auto funcoesDoPerfil = [&](int percod) {
    std::vector<int> r;
    QSqlQuery q = uc.AbrirSQL(QStringLiteral("SELECT FUNCOD FROM UCPERMISSOES_PERFIL WHERE PERCOD = :P ORDER BY FUNCOD"),
                              {{":P", percod}});
    while (q.next()) r.push_back(q.value(0).toInt());
    return r;
  };
  std::vector<int> todas;
  {
    QSqlQuery q = uc.AbrirSQL(QStringLiteral("SELECT FUNCOD FROM UCFUNCOES ORDER BY FUNCOD"));
    while (q.next()) todas.push_back(q.value(0).toInt());
  }
  EXPECT_EQ(funcoesDoPerfil(1), todas);
  for (int direito : {18, 37, 39, 47, 52, 60})
    EXPECT_NE(std::find(todas.begin(), todas.end(), direito), todas.end()) << direito;

  // Another profile with one right; the administrator gives up right 23 (delete notes).
  uc.ExecutarSQL(QStringLiteral("INSERT INTO UCPERFIL (PERCOD, PERNOME) VALUES (2, 'FISCAL')"));
  uc.ExecutarSQL(QStringLiteral("INSERT INTO UCPERMISSOES_PERFIL (FUNCOD, PERCOD) VALUES (18, 2)"));
  uc.ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_PERFIL WHERE PERCOD = 1 AND FUNCOD = 23"));
  // A newer installation adds a right to the table.
  uc.ExecutarSQL(QStringLiteral("INSERT INTO UCFUNCOES (FUNCOD, FUNNOME, MODCOD) VALUES (61, 'NOVA FUNÇÃO', 2)"));
  ASSERT_TRUE(uc.ExisteTabelas());
  std::vector<int> esperado;
  for (int f : todas)
    if (f != 23) esperado.push_back(f);
  esperado.push_back(61);
  EXPECT_EQ(funcoesDoPerfil(1), esperado);
  EXPECT_EQ(funcoesDoPerfil(2), std::vector<int>{18});

  // A database of the first runs: the profile with rights 1..17 only, and no record of what it
  // was given.
  uc.ExecutarSQL(QStringLiteral("DELETE FROM UCPERMISSOES_PERFIL WHERE PERCOD = 1 AND FUNCOD > 17"));
  uc.ExecutarSQL(QStringLiteral("DELETE FROM CONTROLE WHERE CONTABELA = 'UCFUNCOES'"));
  ASSERT_TRUE(uc.ExisteTabelas());
  todas.push_back(61);
  EXPECT_EQ(funcoesDoPerfil(1), todas);
  EXPECT_EQ(funcoesDoPerfil(2), std::vector<int>{18});
}
