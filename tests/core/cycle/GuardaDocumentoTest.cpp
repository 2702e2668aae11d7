// The custody passes against the HTTPS stand-in: rows 10 → 20 → 40 or 30, the request the
// service receives, the tries limit, and the settings that stop a pass before any row.
#include "core/cycle/GuardaDocumento.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Base64.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "support/StandInServer.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::TScriptedAnswer;

// The static is built on the first call and shared by every test of the program, so requests and
// scripted answers outlive a test; SetUp has to reset both.
teste::TStandInServer& ServicoGuarda() {
  static teste::TStandInServer s({}, teste::TStandInOptions::NoClientCertificate());
  return s;
}

TScriptedAnswer Json(std::string corpo, int status = 200) {
  return TScriptedAnswer::Text(std::move(corpo), "application/json", status);
}

// Each test gets its own database and settings folder, but the service is shared. The pass runs in
// the background on the test's database, so tests read rows after Aguardar, or while an answer is
// held back.
class GuardaDocumentoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServicoGuarda().ClearRequests();
    ServicoGuarda().SetAnswers({Json("{\"status\":\"ok\"}")});
    // Has to come before EscreverNotaSegura, which writes into banco->Pasta. Mechanism 1 sends to
    // the service; 0 delivers without it.
    banco = std::make_unique<teste::TBancoTeste>("guarda", "[GuardaDocumento]\nmecanismo=1\n");
    EscreverNotaSegura(ServicoGuarda().URL("/api/"));
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave a pass running, and that pass still uses
    // the database dropped on the next line.
    EXPECT_TRUE(ThreadGuardaDocumento::Aguardar(120000));
    banco.reset();
  }

  void EscreverNotaSegura(const std::string& baseurl) {
    teste::WriteTestFile(banco->Pasta + "/NotaSegura.ini",
                         "[API]\nemail_cliente=cliente@empresa.com.br\nsenha_cliente=" + ProtegerSegredo("s3nh@") +
                             "\ntoken=" + ProtegerSegredo("tok en&1") + "\nbaseurl=" + baseurl +
                             "\ncabundle=" + teste::TTestCertificates::Get().CA() + "\n");
  }

  // Notes with their authorised XML, the first the newest.
  void Notas(int quantidade, const std::string& tentativas = "0", const std::string& status = "10") {
    // Tries and status are pasted into the SQL as text, which is how a caller can pass "NULL"; the
    // other varying values are bound.
    for (int i = 1; i <= quantidade; ++i) {
      QSqlQuery q(DmConnect->dbxConexao.Banco());
      q.prepare("INSERT INTO NOTA (ID, TPAMB, TPEMIS, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, ENV_REC, CHNFE, EMISSAO, "
                "FILE_XML, NPROT, GUARDA_DOC_STATUS, GUARDA_DOC_TENTATIVAS) VALUES (:ID, 2, 1, '11222333000181', 1, "
                ":NUMERO, 55, 'E', :CHAVE, :EMISSAO, :XML, '135000000000001', " + QString::fromStdString(status) + ", " +
                QString::fromStdString(tentativas) + ")");
      // The id goes on from the previous call: four calls of one note give ids 1 to 4.
      const int id = ++ultimo;
      q.bindValue(":ID", id);
      q.bindValue(":NUMERO", id);
      // 25 fixed digits, nine of the number and ten more make the 44 of an access key, different
      // for each note.
      q.bindValue(":CHAVE", QString::fromStdString("3524031122233300018155001" + IntToStrZero(id, 9) + "1000000010"));
      // A higher id is an older note: id 1 is issued on 8 June 2024, 99 days after 1 March, and id
      // 12 on 28 May.
      q.bindValue(":EMISSAO", QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addDays(100 - id));
      q.bindValue(":XML", QString::fromStdString("<nfeProc n=\"" + std::to_string(id) + "\">ç&amp;+</nfeProc>"));
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  }
  // "id:status/tries" of every note, by id.
  std::string Estado() {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    // Null tries show as -1, which keeps them apart from a stored 0; a null status shows as 0.
    q.exec("SELECT ID, COALESCE(GUARDA_DOC_STATUS, 0), COALESCE(GUARDA_DOC_TENTATIVAS, -1) FROM NOTA ORDER BY ID");
    std::string s;
    while (q.next())
      s += (s.empty() ? "" : " ") + q.value(0).toString().toStdString() + ":" + q.value(1).toString().toStdString() +
           "/" + q.value(2).toString().toStdString();
    return s;
  }
  // A null error and a note that does not exist both give an empty text.
  std::string Erro(int id) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.exec("SELECT GUARDA_DOC_ERRO FROM NOTA WHERE ID = " + QString::number(id));
    return q.next() ? q.value(0).toString().toStdString() : "";
  }
  // Runs one whole pass. Create only starts it, so without the wait the assertions that follow
  // would read rows still in work.
  void Passagem() {
    ASSERT_TRUE(ThreadGuardaDocumento::Create());
    ASSERT_TRUE(ThreadGuardaDocumento::Aguardar(120000));
  }

  std::unique_ptr<teste::TBancoTeste> banco;
  // The last id given out by Notas.
  int ultimo = 0;
};

TEST_F(GuardaDocumentoTest, ThePassTakesTheTenNewestMarksThemAndDeliversThem) {
  Notas(12);
  // The first answer waits, so that the rows can be seen taken before any delivery.
  ServicoGuarda().SetAnswers({TScriptedAnswer::Delayed(2, "{}"), Json("{\"status\":\"ok\"}")});
  ASSERT_TRUE(ThreadGuardaDocumento::Create());
  EXPECT_FALSE(ThreadGuardaDocumento::Create());  // one pass at a time
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // A first request proves that the rows were already marked. The limit ends the loop if none
  // comes, and the state check below then fails.
  while (ServicoGuarda().RequestCount() == 0 && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The try is counted when the row is taken, not when it is delivered: ten rows stand at 20/1
  // with no answer received yet.
  EXPECT_EQ(Estado(), "1:20/1 2:20/1 3:20/1 4:20/1 5:20/1 6:20/1 7:20/1 8:20/1 9:20/1 10:20/1 11:10/0 12:10/0");
  ASSERT_TRUE(ThreadGuardaDocumento::Aguardar(120000));
  EXPECT_EQ(ThreadGuardaDocumento::UltimoErro(), "");
  // Row 1 was answered "{}" and still reaches 40, so delivery does not depend on a "status" field
  // in the answer.
  EXPECT_EQ(Estado(), "1:40/1 2:40/1 3:40/1 4:40/1 5:40/1 6:40/1 7:40/1 8:40/1 9:40/1 10:40/1 11:10/0 12:10/0");
  // Ten requests against two scripted answers: the last one serves all that remain.
  ASSERT_EQ(ServicoGuarda().RequestCount(), 10u);
  const auto r = ServicoGuarda().Request(0);
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/api/invoices");
  EXPECT_EQ(r.Header("Authorization").value_or(""), "Basic " + EncodeBase64("cliente@empresa.com.br:s3nh@"));
  EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("Accept").value_or(""), "application/xml");
  // The body is form-encoded UTF-8: the token's space becomes "+" and its "&" %26, "ç" becomes
  // %C3%A7, and "&amp;" becomes %26amp%3B. The n="1" shows that the newest note went first.
  EXPECT_EQ(r.Body, "token=tok+en%261&xml=%3CnfeProc+n%3D%221%22%3E%C3%A7%26amp%3B%2B%3C%2FnfeProc%3E");
  EXPECT_NE(r.TlsVersion, "");
  ServicoGuarda().ClearRequests();
  // Only the two notes left at 10 go out now; the ten at 40 are not sent again.
  Passagem();
  EXPECT_EQ(ServicoGuarda().RequestCount(), 2u);
  EXPECT_NE(Estado().find("11:40/1 12:40/1"), std::string::npos);
}

TEST_F(GuardaDocumentoTest, ARefusingServiceIsTriedThreeTimesThenLeftAt30) {
  Notas(1);
  struct TCaso {
    TScriptedAnswer Resposta;
    const char* Erro;
  };
  // One failure of each kind: an HTTP error, a 200 whose body is not JSON, and a connection
  // dropped without an answer.
  const TCaso casos[] = {{Json("{\"erro\":\"token\"}", 401), "HTTP 401"},
                         {TScriptedAnswer::Text("<html>ok</html>", "text/html"), "não é JSON"},
                         {TScriptedAnswer::Dropped(), "Serviço de custódia"}};
  for (int passagem = 1; passagem <= 3; ++passagem) {
    SCOPED_TRACE(passagem);
    ServicoGuarda().SetAnswers({casos[passagem - 1].Resposta});
    Passagem();
    // A row at 30 is taken again by the next pass while its tries are below three, so the count
    // goes 1, 2, 3.
    EXPECT_EQ(Estado(), "1:30/" + std::to_string(passagem));
    EXPECT_NE(Erro(1).find(casos[passagem - 1].Erro), std::string::npos) << Erro(1);
  }
  ServicoGuarda().ClearRequests();
  // With three tries used the row is no longer chosen: no request goes out and the count stays at
  // 3.
  Passagem();
  EXPECT_EQ(ServicoGuarda().RequestCount(), 0u);
  EXPECT_EQ(Estado(), "1:30/3");
}

TEST_F(GuardaDocumentoTest, WhichRowsAPassTakes) {
  Notas(1, "NULL", "NULL");  // empty tries and status count as 0 and 10
  Notas(1, "1", "20");       // left taken by a pass that broke off
  Notas(1, "0", "40");       // delivered
  Notas(1);
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.exec("UPDATE NOTA SET FILE_XML = NULL WHERE ID = 4"));  // not authorised yet
  Passagem();
  // Row 1 counts its null tries from 0, row 2 goes from one try to two, and rows 3 and 4 are not
  // touched.
  EXPECT_EQ(Estado(), "1:40/1 2:40/2 3:40/0 4:10/0");
}

TEST_F(GuardaDocumentoTest, SettingsThatStopThePassBeforeAnyRow) {
  Notas(2);
  struct TCaso {
    const char* Nome;
    std::function<void()> Preparar;
    const char* Erro;
  };
  // The cases build on each other and keep this order: the second writes again the file the first
  // removed, and the third leaves the http address in place, yet the missing Tarvo.ini is what
  // gets reported.
  const TCaso casos[] = {
      {"sem NotaSegura.ini", [&] { fs::remove(banco->Pasta + "/NotaSegura.ini"); }, "ARQUIVO NotaSegura.ini não Encontrado!"},
      {"endereço http", [&] { EscreverNotaSegura("http://127.0.0.1:1/api/"); }, "deve usar https"},
      {"sem Tarvo.ini", [&] { fs::rename(banco->Pasta + "/Tarvo.ini", banco->Pasta + "/Tarvo.bak"); }, "ARQUIVO INI não Encontrado!"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    c.Preparar();
    Passagem();
    EXPECT_NE(ThreadGuardaDocumento::UltimoErro().find(c.Erro), std::string::npos) << ThreadGuardaDocumento::UltimoErro();
    // A pass stopped by its settings uses up no try, so the notes keep all three for when the
    // settings are right.
    EXPECT_EQ(Estado(), "1:10/0 2:10/0");
  }
  EXPECT_EQ(ServicoGuarda().RequestCount(), 0u);
  // The null mechanism takes every row at once.
  teste::WriteTestFile(banco->Pasta + "/Tarvo.ini",
                       StringReplace(teste::ReadTestFile(banco->Pasta + "/Tarvo.bak"), "mecanismo=1", "mecanismo=0"));
  // NotaSegura.ini still has the http address here, so reaching 40 shows that mechanism 0 does not
  // need a usable one.
  Passagem();
  EXPECT_EQ(Estado(), "1:40/1 2:40/1");
  EXPECT_EQ(ServicoGuarda().RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo
