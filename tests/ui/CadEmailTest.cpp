/*
 * Drives the window of the issuer's sending accounts and the register of recipient addresses
 * through their widgets, then reads the tables back with SQL. The windows take their data from
 * globals (DmConnect, DmDao, Emitente, Email), so SetUp fills the first three before a test builds
 * a window, and TearDown clears them. Message boxes are recorded and answered through respostas,
 * and text prompts through the queue Entradas. One test checks only the translation of error texts
 * and needs neither database nor window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "UCTesteBase.h"
#include "core/base/Configuracao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "dfe/base/Secret.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
#include "ui/settings/FrmCadEmail.h"
#include "ui/settings/FrmCadEmailEmitente.h"
#include "ui/widgets/EntradaTexto.h"

namespace tarvo::teste {
namespace {

// The issuer in every test, and also a recipient in the register test. Its check digits are valid;
// the same number ending in 0 serves there as the invalid CNPJ.
constexpr const char* kCnpj = "11222333000181";

// The issuer's tables of the program's schema, on a fresh database, with the data modules the
// windows work through.
class CadEmailTest : public ::testing::Test {
protected:
  // The order counts: the tables exist before the connection opens, and the data module is built
  // on the open connection.
  void SetUp() override {
    // Keeps the key that protects the passwords in the test's temporary folder, so no key file
    // outside it is used.
    DefinirArquivoChaveSegredos(pasta.Path() + "/Tarvo.key");
    banco.Executar(QStringLiteral(
        "CREATE TABLE EMITENTE_EMAIL (CNPJ VARCHAR(14) NOT NULL, SEQ INTEGER NOT NULL, EXIBICAO VARCHAR(60) NOT NULL, "
        "SMTP VARCHAR(200) NOT NULL, USUARIO VARCHAR(200) NOT NULL, SENHA VARCHAR(200) NOT NULL, SSL VARCHAR(1) NOT "
        "NULL, MAXIMO INTEGER NOT NULL, ENVIDADOS INTEGER NOT NULL, EMUSO VARCHAR(1) NOT NULL, PORTA INTEGER, "
        "DESATIVADO VARCHAR(1), TSL VARCHAR(1), SSLVERSAO INTEGER, CONSTRAINT PK_EMITENTE_EMAIL PRIMARY KEY (CNPJ, SEQ))"));
    banco.Executar(QStringLiteral(
        "CREATE TABLE CADEMAIL (CNPJ_EMITENTE VARCHAR(14) NOT NULL, CNPJ_DESTINATARIO VARCHAR(14) NOT NULL, "
        "EMAIL VARCHAR(80) NOT NULL, CONSTRAINT PK_CADEMAIL PRIMARY KEY (CNPJ_EMITENTE, CNPJ_DESTINATARIO, EMAIL))"));
    // The windows work through this connection, while Linhas reads the same database file through
    // the one of banco.
    connect.dbxConexao.DataBase = banco.Arquivo().toStdString();
    connect.dbxConexao.Password = "masterkey";
    connect.dbxConexao.Abrir();
    DmConnect = &connect;
    dao = std::make_unique<TDmDao>(connect.dbxConexao);
    DmDao = dao.get();
    Emitente.CNPJCPF = kCnpj;
    // Records each prompt and answers with the next entry of Entradas. With the queue empty it
    // answers as if the user had cancelled, so an unplanned prompt ends instead of waiting for
    // input.
    anterior = DefinirRespondedorEntrada([this](const QString&, const QString& prompt) {
      Pedidos.push_back(prompt.toStdString());
      if (Entradas.empty()) return std::optional<QString>();
      auto r = Entradas.front();
      Entradas.erase(Entradas.begin());
      return r;
    });
  }
  // Undoes SetUp in reverse: the data module goes before its connection is closed, and the globals
  // are reset so that the next test inherits nothing.
  void TearDown() override {
    DefinirRespondedorEntrada(anterior);
    dao.reset();
    DmDao = nullptr;
    connect.dbxConexao.Fechar();
    DmConnect = nullptr;
    Emitente = TEmitente{};
    DefinirArquivoChaveSegredos("");
  }
  // Gives the result as text, with "|" between fields and a newline after every row, as in
  // "0|N|S\n"; no rows give an empty text. A null field comes out empty, like an empty string, so
  // a query that must tell them apart uses COALESCE.
  std::string Linhas(const char* sql) {
    QSqlQuery q(QSqlDatabase::database(banco.Conexao()));
    q.exec(QString::fromLatin1(sql));
    std::string r;
    while (q.next()) {
      for (int i = 0; i < q.record().count(); ++i) r += (i ? "|" : "") + q.value(i).toString().toStdString();
      r += "\n";
    }
    return r;
  }
  // Starts a new account and fills in its fields without saving, so the caller decides between
  // Salvar and the account test. The one name given serves as both display address and user.
  void Conta(TfCadEmailEmitente& w, const char* exibicao, const QString& porta, bool desativada = false) {
    w.btnIncluir->click();
    w.edtExibicao->setText(QString::fromLatin1(exibicao));
    w.edtSmtp->setText(QStringLiteral("127.0.0.1"));
    w.edtPorta->setText(porta);
    w.edtUsuario->setText(QString::fromLatin1(exibicao));
    w.edtSenha->setText(QStringLiteral("segredo do smtp"));
    w.ckbDesativado->setChecked(desativada);
  }

  // Members are destroyed in reverse order, so the folder and the database outlive the connection
  // and the data module that use them.
  TTempFolder pasta;
  TBancoUC banco;
  TDmConnect connect;
  std::unique_ptr<TDmDao> dao;
  TRespostas respostas;
  // Answers for the coming prompts, first one first; an entry without a value stands for
  // cancelling.
  std::vector<std::optional<QString>> Entradas;
  std::vector<std::string> Pedidos;
  TRespondedorEntrada anterior;
};

TEST_F(CadEmailTest, AccountsAreNumberedStoredWithTheirDefaultsAndAProtectedPassword) {
  TfCadEmailEmitente w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Emails para Emissão"));
  Conta(w, "um@exemplo.com.br", QString());
  // Page 1 holds the fields of one account and page 0 the list, to which a successful save
  // returns.
  ASSERT_EQ(w.pgcEmails->currentIndex(), 1);
  // The text after << is evaluated only when the check fails, so reading the first box does no
  // harm when there is none.
  ASSERT_TRUE(w.Salvar()) << respostas.Textos()[0];
  Conta(w, "dois@exemplo.com.br", QStringLiteral("587"), true);
  ASSERT_TRUE(w.Salvar()) << respostas.Textos()[0];
  EXPECT_EQ(w.pgcEmails->currentIndex(), 0);
  // The empty port is stored as null, which the query shows as "nulo". SSL, MAXIMO, ENVIDADOS,
  // EMUSO and TSL were never filled in by the test, so these are the values the window supplies.
  EXPECT_EQ(Linhas("SELECT CNPJ, SEQ, EXIBICAO, COALESCE(CAST(PORTA AS VARCHAR(10)), 'nulo'), SSL, MAXIMO, ENVIDADOS, EMUSO, DESATIVADO, TSL FROM "
                   "EMITENTE_EMAIL ORDER BY SEQ"),
            std::string(kCnpj) + "|1|um@exemplo.com.br|nulo|N|0|0|N|N|0\n" + kCnpj +
                "|2|dois@exemplo.com.br|587|N|0|0|N|S|0\n");
  // Linhas ends the row with a newline, so the last character is cut off before the password is
  // opened below.
  const std::string senha = Linhas("SELECT SENHA FROM EMITENTE_EMAIL WHERE SEQ = 1");
  EXPECT_TRUE(senha.starts_with("enc:v2:"));
  // Bound to its account: it opens under the account's name only.
  EXPECT_EQ(RevelarSegredoDe(NomeSenhaContaEmail(kCnpj, 1), senha.substr(0, senha.size() - 1)), "segredo do smtp");
  EXPECT_THROW(RevelarSegredo(senha.substr(0, senha.size() - 1)), ESegredoException);
  // The deactivated account still shows here.
  ASSERT_EQ(w.grdEmails->rowCount(), 2);
  EXPECT_EQ(w.grdEmails->item(1, 5)->text(), QStringLiteral("S"));

  // A row in use that is deactivated loses its counter and mark.
  banco.Executar(QStringLiteral("UPDATE EMITENTE_EMAIL SET EMUSO = 'S', ENVIDADOS = 7 WHERE SEQ = 1"));
  // A second window, because the row was changed by SQL after the first one had loaded its list.
  TfCadEmailEmitente outra;
  outra.grdEmails->selectRow(0);
  outra.btnAlterar->click();
  // Editing shows the password as it was typed, not in the protected form of the table.
  EXPECT_EQ(outra.edtSenha->text(), QStringLiteral("segredo do smtp"));
  outra.ckbDesativado->setChecked(true);
  ASSERT_TRUE(outra.Salvar());
  // Deactivating took the counter from 7 to 0 and the mark from S to N.
  EXPECT_EQ(Linhas("SELECT ENVIDADOS, EMUSO, DESATIVADO FROM EMITENTE_EMAIL WHERE SEQ = 1"), "0|N|S\n");
  outra.grdEmails->selectRow(1);
  // Row 1 is account 2. It leaves the table at once, without a call to Salvar.
  outra.btnExcluir->click();
  EXPECT_EQ(Linhas("SELECT SEQ FROM EMITENTE_EMAIL"), "1\n");
}

// Each case has one bad field only: "25x" comes with a good address, and the address without "@"
// comes with an empty port, which is allowed.
TEST_F(CadEmailTest, ABadAccountFieldIsNamedAndNothingIsStored) {
  struct Caso {
    QString Porta;
    const char* Exibicao;
    const char* Caixa;
  } casos[] = {{QStringLiteral("25x"), "um@exemplo.com.br", "\"Porta\": não é um número de porta."},
               {QString(), "sem-arroba", "\"Email de exibição\": endereço de e-mail sem \"@\"."}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caixa);
    // Drops the boxes of the previous case, as the comparison below expects exactly one.
    respostas.Limpar();
    TfCadEmailEmitente w;
    Conta(w, c.Exibicao, c.Porta);
    EXPECT_FALSE(w.Salvar());
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{c.Caixa});
    // A refused save stays on the fields with what was typed, so the user can correct it.
    EXPECT_EQ(w.pgcEmails->currentIndex(), 1);
    EXPECT_EQ(w.edtExibicao->text(), QString::fromLatin1(c.Exibicao));
  }
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM EMITENTE_EMAIL"), "0\n");
}

TEST_F(CadEmailTest, TheAccountTestReachesTheServerAndCanBeCancelled) {
  TSmtpStandIn smtp;
  // The login must match the user and password that Conta types, or the server refuses the
  // message.
  smtp.Configurar(TConfiguracaoSmtp::Login("um@exemplo.com.br", "segredo do smtp"));
  Email.ArquivoCA = TTestCertificates::Get().CA();
  TfCadEmailEmitente w;
  Conta(w, "um@exemplo.com.br", QString::number(smtp.PortaSmtp()));
  w.cbTSL->setCurrentIndex(2);
  Entradas = {QStringLiteral(" "), std::nullopt};  // an empty answer asks again; cancelling stops
  w.btnTestar->click();
  // Two prompts for two answers: the blank one led to a second question, and the cancelled one
  // ended the test with no message sent and no box shown.
  EXPECT_EQ(Pedidos, (std::vector<std::string>{"Para: ", "Para: "}));
  EXPECT_EQ(smtp.Quantidade(), 0u);
  EXPECT_TRUE(respostas.Caixas().empty());

  Entradas = {QStringLiteral("destino@exemplo.com.br")};
  w.btnTestar->click();
  ASSERT_EQ(respostas.Textos(),
            std::vector<std::string>{"E-Mail Enviado com sucesso!\rPor favor verifique a sua caixa de email!"})
      << smtp.Eventos();
  ASSERT_EQ(smtp.Quantidade(), 1u);
  EXPECT_NE(smtp.Mensagem(0).Dados.find("Email de Teste"), std::string::npos);
  // The button must be usable again once the test has ended.
  EXPECT_TRUE(w.btnTestar->isEnabled());
  Email = TEmail{};
  // Nothing of the test reaches the table.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM EMITENTE_EMAIL"), "0\n");
}

TEST(CadEmailEmitente, TestErrorsAreTranslatedByTheirCause) {
  struct Caso {
    const char* Mensagem;
    const char* Inicio;
  } casos[] = {
      {"Não foi possível conectar ao servidor smtp: Could not resolve host: smtp.nao.existe", "7. ERRO: "},
      {"Socket Error # 11004", "7. ERRO: "},
      {"Usuário ou senha recusados pelo servidor smtp: Login denied", "8. ERRO: "},
      {"535 incorrect authentication data", "8. ERRO: "},
      {"Failed to connect to 127.0.0.1 port 1: Couldn't connect to server", "9. ERRO: "},
      {"outra coisa", "10.ERRO AO ENVIAR EMAIL: \r\routra coisa"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Mensagem);
    const std::string t = TfCadEmailEmitente::TextoErroTeste(c.Mensagem, "smtp.nao.existe");
    EXPECT_TRUE(t.starts_with(c.Inicio)) << t;
  }
  // The server name passed in, which the message itself does not contain, must appear in the text
  // shown.
  EXPECT_NE(TfCadEmailEmitente::TextoErroTeste("Could not resolve host", "smtp.nao.existe")
                .find("O SERVIDOR SMTP smtp.nao.existe NÃO RESPONDE!"),
            std::string::npos);
}

// Rows are first posted into the grid, where their rules are checked, and reach the table together
// at the save.
TEST_F(CadEmailTest, TheRecipientRegisterPostsRowsByItsRulesAndSavesOrCancelsThemTogether) {
  banco.Executar(QStringLiteral("INSERT INTO CADEMAIL VALUES ('11222333000181', '11222333000181', 'a@b.com')"));
  TfCadEmail w;
  ASSERT_EQ(w.grdEmails->rowCount(), 1);
  // The window is never shown, so isVisible would be false for every button; isVisibleTo tells
  // whether it would appear along with the window.
  EXPECT_TRUE(w.btnManutencao->isVisibleTo(&w));
  EXPECT_FALSE(w.btnSalvar->isVisibleTo(&w));
  w.btnManutencao->click();
  ASSERT_TRUE(w.EmEdicao());
  // Each row breaks one rule. The length picks the check: 11 digits are tested as a CPF and 14 as
  // a CNPJ.
  struct Caso {
    const char* Destinatario;
    const char* Email;
    const char* Caixa;
  } recusados[] = {{"", "x@y.com", "Informe o CNPJ"},
                   {"12345678901", "x@y.com", "CPF Inválido"},
                   {"11222333000180", "x@y.com", "CNPJ Inválido"},
                   {"52998224725", "", "Informe o EMAIL"}};
  for (const auto& c : recusados) {
    SCOPED_TRACE(c.Caixa);
    respostas.Limpar();
    w.NovaLinha();
    const int r = w.grdEmails->rowCount() - 1;
    w.grdEmails->item(r, 0)->setText(QString::fromLatin1(c.Destinatario));
    w.grdEmails->item(r, 1)->setText(QString::fromLatin1(c.Email));
    EXPECT_FALSE(w.PostarLinha());
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{c.Caixa});
    w.grdEmails->setCurrentCell(r, 0);
    // The answer must be set before Excluir, which asks for confirmation. Removing the refused row
    // lets the next case start from the stored row alone.
    respostas.Sim();
    w.Excluir();
  }
  respostas.Limpar();
  w.NovaLinha();
  const int r = w.grdEmails->rowCount() - 1;
  w.grdEmails->item(r, 0)->setText(QStringLiteral("52998224725"));
  w.grdEmails->item(r, 1)->setText(QStringLiteral("Cliente@Exemplo.COM"));
  ASSERT_TRUE(w.PostarLinha());
  // Posting turns the address to lower case, which the check for repeats further down relies on.
  EXPECT_EQ(w.grdEmails->item(r, 1)->text(), QStringLiteral("cliente@exemplo.com"));
  // Deleting the old row waits for the save; cancelling brings it back.
  w.grdEmails->setCurrentCell(0, 0);
  respostas.Sim();
  w.Excluir();
  EXPECT_EQ(respostas.Caixas().back().Texto, "Deseja excluir este registro ?");
  // Cancelling drops both pending changes, the posted new row and the deletion, so the table and
  // the grid are back to the one stored row.
  w.btnCancelar->click();
  EXPECT_FALSE(w.EmEdicao());
  EXPECT_EQ(Linhas("SELECT CNPJ_DESTINATARIO, EMAIL FROM CADEMAIL"), "11222333000181|a@b.com\n");
  ASSERT_EQ(w.grdEmails->rowCount(), 1);

  // A repeated address is refused at the save, which keeps the edit open.
  w.btnManutencao->click();
  w.NovaLinha();
  w.grdEmails->item(1, 0)->setText(QStringLiteral("11222333000181"));
  w.grdEmails->item(1, 1)->setText(QStringLiteral("A@B.COM"));
  respostas.Limpar();
  // The new row was not posted by the test; saving checks it as well.
  EXPECT_FALSE(w.Salvar());
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Email já cadastrado para este CNPJ"});
  EXPECT_TRUE(w.EmEdicao());
  // The edit is still open, so the same row is corrected in place and saved again.
  w.grdEmails->item(1, 1)->setText(QStringLiteral("c@d.com"));
  w.grdEmails->item(1, 0)->setText(QStringLiteral("11222333000181"));
  respostas.Limpar();
  ASSERT_TRUE(w.Salvar()) << respostas.Textos()[0];
  EXPECT_FALSE(w.EmEdicao());
  EXPECT_EQ(Linhas("SELECT CNPJ_DESTINATARIO, EMAIL FROM CADEMAIL ORDER BY EMAIL"),
            "11222333000181|a@b.com\n11222333000181|c@d.com\n");
}

}  // namespace
}  // namespace tarvo::teste
