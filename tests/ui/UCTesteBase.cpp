/*
 * Supplies the databases, box answers and table snapshots that the user-control tests work with. A
 * global environment runs once and builds two model files, one empty and one with the user-control
 * tables. Each TBancoUC copies one model to a file of its own and opens a named connection on it,
 * so tests do not see each other's changes. While a TRespostas lives, it answers message boxes
 * from a queue and records them. ConteudoUC turns the tables into text, so that two databases can
 * be compared as strings.
 */
#include "UCTesteBase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdlib>

#include "core/persistence/FirebirdEmbutido.h"
#include "core/support/BancoModelo.h"
#include "ui/usercontrol/UserControl.h"

namespace tarvo::teste {

// Runs a script through isql-fb and returns its normal and error output as one text, so callers
// look for failures in what comes back. An empty banco passes no database argument, as needed for
// a script that creates one.
std::string RodarIsql(const QString& banco, const std::string& script) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                   QStringLiteral("SYSDBA"), QStringLiteral("-password"), QStringLiteral("masterkey")};
  if (!banco.isEmpty()) args << banco;
  p.start(QStringLiteral("isql-fb"), args);
  if (!p.waitForStarted(10000)) return "isql-fb não iniciou";
  p.write(script.data(), static_cast<qint64>(script.size()));
  // Tells isql-fb that the input has ended; otherwise it would wait for more commands until the
  // timeout below.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return p.readAll().toStdString();
}

namespace {

// Made at the first call and held by pointer, so that TearDown decides when the folder is deleted.
// Nothing may call this after that.
QTemporaryDir* Pasta() {
  static QTemporaryDir* pasta = nullptr;
  return pasta ? pasta : (pasta = new QTemporaryDir);
}

QString Modelo() { return Pasta()->filePath(QStringLiteral("modelo.fdb")); }
QString ModeloComTabelas() { return Pasta()->filePath(QStringLiteral("modelo-uc.fdb")); }

// Qt, the embedded engine's lock folder and the empty model database, once per run.
class TAmbienteUC : public ::testing::Environment {
public:
  void SetUp() override {
    QTemporaryDir* pasta = Pasta();
    ASSERT_TRUE(pasta->isValid());
    // The embedded engine keeps its lock files here; isql-fb inherits it, so both see the
    // same locks.
    DefinirPastaDeTravas(pasta->filePath(QStringLiteral("lock")).toStdString());
    // The program's own preparation of the embedded engine (it keeps the folder given above).
    PrepararFirebirdEmbutido();
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char nome[] = "tarvo_ui_tests";
    static char* argv[] = {nome, nullptr};
    // The core tests' helpers the window tests link bring an environment that may have made it.
    if (!QCoreApplication::instance()) FApp = new QApplication(argc, argv);

    std::string saida = RodarIsql(QString(), "CREATE DATABASE '" + Modelo().toStdString() +
                                                 "' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET UTF8;\n");
    // Success is judged by the file being there; the isql-fb output is shown only when it is not.
    ASSERT_TRUE(QFile::exists(Modelo())) << saida;
    // Test files need no flush to disk at every commit.
    DefinirGravacoesForcadas(Modelo().toStdString(), false);

    // A second model that has been through the first run already.
    ASSERT_TRUE(QFile::copy(Modelo(), ModeloComTabelas()));
    QFile::setPermissions(ModeloComTabelas(), QFile::ReadOwner | QFile::WriteOwner);
    {
      // The scopes set the order of release: uc ends first, then the connection closes, then the
      // db handle goes. Only then may removeDatabase run, since Qt wants no handle in use at that
      // point.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("modelo"));
      db.setDatabaseName(ModeloComTabelas());
      db.setUserName(QStringLiteral("SYSDBA"));
      db.setPassword(QStringLiteral("masterkey"));
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      {
        TUserControl uc(QStringLiteral("modelo"));
        CriarTabelas(uc);
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("modelo"));
  }
  void TearDown() override {
    // FApp is null when another environment had already made the application, and then this
    // deletes nothing. The folder goes last.
    delete FApp;
    FApp = nullptr;
    delete Pasta();
  }

private:
  QApplication* FApp = nullptr;
};

// This initializer registers the environment before main runs; GoogleTest owns the object and
// deletes it.
const auto* const AmbienteUC = ::testing::AddGlobalTestEnvironment(new TAmbienteUC);

// Starts at 1 and does not repeat within a run, so file banco3.fdb and connection teste3 belong to
// one TBancoUC only.
int Contador() {
  static int n = 0;
  return ++n;
}

QSqlDatabase Abrir(const QString& nome, const QString& arquivo) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
  db.setDatabaseName(arquivo);
  db.setUserName(QStringLiteral("SYSDBA"));
  db.setPassword(QStringLiteral("masterkey"));
  // A failed open is recorded without stopping, and the closed handle is returned; ASSERT cannot
  // be used in a function that returns a value.
  EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  return db;
}

}  // namespace

TBancoUC::TBancoUC(bool comTabelas) {
  const int n = Contador();
  FArquivo = Pasta()->filePath(QStringLiteral("banco%1.fdb").arg(n));
  EXPECT_TRUE(QFile::copy(comTabelas ? ModeloComTabelas() : Modelo(), FArquivo));
  QFile::setPermissions(FArquivo, QFile::ReadOwner | QFile::WriteOwner);
  FConexao = QStringLiteral("teste%1").arg(n);
  Abrir(FConexao, FArquivo);
}

TBancoUC::~TBancoUC() {
  for (const QString& c : FOutras) {
    // The false keeps database() from reopening the connection just to close it. All connections
    // are released before the file is removed.
    QSqlDatabase::database(c, false).close();
    QSqlDatabase::removeDatabase(c);
  }
  QSqlDatabase::database(FConexao, false).close();
  QSqlDatabase::removeDatabase(FConexao);
  QFile::remove(FArquivo);
}

QString TBancoUC::NovaConexao() {
  // Numbered from the list size: the first extra connection of teste3 is teste3_1, the next
  // teste3_2.
  QString nome = FConexao + QStringLiteral("_%1").arg(FOutras.size() + 1);
  Abrir(nome, FArquivo);
  FOutras.push_back(nome);
  return nome;
}

// Closes this process's connections on the file while isql-fb works on it, so query results still
// being read do not survive the call.
std::string TBancoUC::Isql(const std::string& script) {
  std::vector<QString> todas = FOutras;
  todas.push_back(FConexao);
  // Every connection of the process on the file, including those a control opened itself.
  for (const QString& c : QSqlDatabase::connectionNames())
    if (QSqlDatabase::database(c, false).databaseName() == FArquivo) QSqlDatabase::database(c, false).close();
  std::string saida = RodarIsql(FArquivo, script);
  // Reopens only the connections this object made; one that a control opened by itself stays
  // closed.
  for (const QString& c : todas) QSqlDatabase::database(c, false).open();
  return saida;
}

void TBancoUC::Executar(const QString& sql) {
  // Each call opens another connection, which stays open until the destructor. Four statements
  // therefore leave _1 to _4 behind.
  QString nome = NovaConexao();
  QSqlQuery q(QSqlDatabase::database(nome, false));
  EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " em " << sql.toStdString();
}

TRespostas::TRespostas() {
  FAnterior = DefinirRespondedorMensagem([this](const TMensagem& m) {
    // Recorded before the AoMostrar hook runs, so the hook already finds the box in the list.
    FCaixas.push_back(m);
    if (AoMostrar) AoMostrar(m);
    // An Ok box takes nothing from the queue, so one queued Sim still reaches the question that
    // follows it. With the queue empty, a question is answered Nao.
    if (m.Botoes == TMsgBotoes::Ok) return TMsgResposta::Ok;
    if (FFila.empty()) return TMsgResposta::Nao;
    TMsgResposta r = FFila.front();
    FFila.pop_front();
    return r;
  });
}

// Puts the previous responder back, so nested objects must end in the reverse order of their
// creation.
TRespostas::~TRespostas() { DefinirRespondedorMensagem(std::move(FAnterior)); }

void CriarTabelas(TUserControl& uc) {
  // Set before the tables are made, because creating them also stores the administrator's
  // password.
  uc.SetCustoSenha(CustoTeste);
  TRespostas r;
  r.Sim();
  ASSERT_TRUE(uc.ExisteTabelas());
}

void Sql(TUserControl& uc, const char* sql) { uc.ExecutarSQL(QString::fromUtf8(sql)); }

QVariant Valor(TUserControl& uc, const char* sql) {
  QSqlQuery q = uc.AbrirSQL(QString::fromUtf8(sql));
  // Without a row the result is an invalid QVariant, whose toInt() is 0, so a missing row and a
  // stored zero look alike to such a caller.
  return q.next() ? q.value(0) : QVariant();
}

// Every user-control row as text, table by table in a fixed order; the salted password
// column shows only whether it holds the default password.
std::string ConteudoUC(TUserControl& uc, bool comControle) {
  const char* consultas[] = {
      "SELECT * FROM UCMODULO ORDER BY MODCOD",
      "SELECT * FROM CONTROLE ORDER BY CONTABELA, CONCAMPO",
      "SELECT * FROM UCFUNCOES ORDER BY FUNCOD",
      "SELECT * FROM UCPERFIL ORDER BY PERCOD",
      "SELECT USUCOD, USULOGIN, USUSENHA, USUNOME, USUINATIVO, USUDEVETROCARSENHA FROM UCUSUARIO ORDER BY USUCOD",
      "SELECT * FROM UCPERFIL_USUARIO ORDER BY PERCOD, USUCOD",
      "SELECT * FROM UCPERMISSOES_PERFIL ORDER BY PERCOD, FUNCOD",
      "SELECT * FROM UCPERMISSOES_USUARIO ORDER BY USUCOD, FUNCOD",
  };
  std::string r;
  for (const char* sql : consultas) {
    // Only the query on the CONTROLE table contains this word, so only the sequence rows are left
    // out.
    if (!comControle && std::string(sql).find("CONTROLE") != std::string::npos) continue;
    r += std::string(sql) + "\n";
    QSqlQuery q = uc.AbrirSQL(QString::fromLatin1(sql));
    while (q.next()) {
      for (int i = 0; i < q.record().count(); ++i) {
        std::string v = q.value(i).toString().toStdString();
        // The salt makes the stored text differ between databases that are otherwise equal. A user
        // stored with 'x' as password gives a row such as 7|SETE|<outra senha>|SETE|N|N|.
        if (q.record().fieldName(i) == QLatin1String("USUSENHA"))
          v = uc.ConfereSenha(uc.SenhaPadrao(), v) ? "<senha padrão>" : "<outra senha>";
        r += v + "|";
      }
      r += "\n";
    }
  }
  return r;
}

std::vector<std::string> TRespostas::Textos() const {
  std::vector<std::string> r;
  for (const auto& c : FCaixas) r.push_back(c.Texto);
  return r;
}

}  // namespace tarvo::teste
