// The e-mail of a stored NF-e to the SMTP stand-in: what the recipient receives (subject,
// body, the archived XML byte for byte, the DANFE PDF, bank slips), the statuses recorded and
// the rotation of the issuer's sending accounts in EMITENTE_EMAIL.
#include "core/mail/EmailDocumentos.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/documents/ImpressaoDANFE.h"
#include "core/mail/Mime.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/NotaAutorizada.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::SmtpDosTestes;
using teste::TNotaAutorizada;

class EmailDocumentosTest : public ::testing::Test {
protected:
  // The slip folder's path has to be known before the database is built, because it is written
  // into the configuration text as PathBoletos. The folder itself is not created here; a test that
  // wants slips makes it.
  void SetUp() override {
    teste::SmtpLimpo();
    const std::string pasta = teste::NovaPasta("email-pastas");
    boletos = pasta + "/boletos";
    banco = teste::BancoDeEmail("email", pasta + "/erros", "", "EnviarDanfe=1\n",
                                "[Geral]\nPathBoletos=" + boletos + "\n", nota);
  }
  void TearDown() override {
    // The print step is installed globally by the DANFE test. Removing it here, which happens even
    // after a failed assertion, keeps it from leaking into the next test.
    DefinirImpressaoDANFE(nullptr);
    banco.reset();
  }

  // The archive folder follows the note's issue date, 12/07/2017, as year/month/day, so the path
  // is fixed for this note.
  std::string Arquivado() const {
    return teste::ReadTestFile(Geral.PathAplicativo + "/nfe_saida/xml/2017/07/12/" + TNotaAutorizada::Chave + "-nfe.xml");
  }
  // The match is exact, including case, and the first part with the name wins. The pointer leads
  // into m.Partes, so m must outlive it; nullptr means no such part, which the tests also use to
  // prove an absence.
  static const TParteMime* Parte(const TMimeLido& m, const std::string& nome) {
    for (const auto& p : m.Partes)
      if (p.NomeArquivo == nome) return &p;
    return nullptr;
  }
  // Gathers the lines of every part that is not an attachment, in message order, and drops one
  // trailing CR from each so that CRLF text compares with plain literals. The empty check comes
  // first because back() on an empty string is undefined.
  static std::vector<std::string> Linhas(const TMimeLido& m) {
    std::vector<std::string> l;
    for (const auto& p : m.Partes)
      if (!p.Anexo)
        for (std::string s : Split(p.Dados, '\n')) l.push_back(s.empty() || s.back() != '\r' ? s : s.substr(0, s.size() - 1));
    return l;
  }
  // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller carries
  // on with its next statement.
  void Executar(const std::string& sql) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ASSERT_TRUE(q.exec(QString::fromStdString(sql))) << sql;
  }

  std::unique_ptr<teste::TBancoTeste> banco;
  teste::TCaixasGravadas caixas;
  TNotaAutorizada nota;
  std::string boletos;
};

TEST_F(EmailDocumentosTest, TheRecipientGetsTheArchivedXmlTheDanfeAndTheSlips) {
  // The DANFE as the print step leaves it.
  DefinirImpressaoDANFE(std::make_shared<TImpressaoDANFE>());
  ASSERT_TRUE(Nota_Open(TNotaAutorizada::Chave));
  // Clearing first leaves nota.Xml as the only note loaded, so the PDF printed next can only be
  // this one.
  dmNfe->RAVuZEv().NotasFiscais().Clear();
  dmNfe->RAVuZEv().NotasFiscais().LoadFromString(nota.Xml, false);
  const TResultadoImpressao impressao = PrintDANFE(false, true, "", false);
  ASSERT_FALSE(impressao.ArquivoPDF.empty()) << impressao.Erro;
  Nota_Close();
  fs::create_directories(boletos + "/2017");
  // Slips are matched by the note number padded to nine digits: 46320 becomes 000046320. The
  // upper-case extension must be accepted too, while 000046321 belongs to another note and must
  // stay out of the message.
  teste::WriteTestFile(boletos + "/2017/000046320-parcela1.pdf", "%PDF boleto 1");
  teste::WriteTestFile(boletos + "/2017/000046320-parcela2.PDF", "%PDF boleto 2");
  teste::WriteTestFile(boletos + "/2017/000046321-outra.pdf", "%PDF outra nota");

  SendEmail(TNotaAutorizada::Chave, "cliente@exemplo.com.br", true);
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 1u);
  const auto recebida = SmtpDosTestes().Mensagem(0);
  EXPECT_EQ(recebida.Para, std::vector<std::string>{"cliente@exemplo.com.br"});
  EXPECT_TRUE(recebida.TLS);
  const TMimeLido m = LerMime(recebida.Dados);
  EXPECT_EQ(m.Assunto, "Nota Fiscal Eletrônica e BOLETO 46320 Série: 1 - UNIMAKE SOLUCOES CORPORATIVAS LTDA");
  const auto linhas = Linhas(m);
  // Stops the test before the fixed indexes below could read past the end of a shorter body.
  ASSERT_GE(linhas.size(), 7u);
  EXPECT_EQ(linhas[0], "Esta mensagem refere-se à Nota Fiscal Eletrônica e BOLETO número 46320");
  EXPECT_EQ(linhas[1], "emitida no dia 12/07/2017, por: UNIMAKE SOLUCOES CORPORATIVAS LTDA");
  EXPECT_EQ(linhas[2], "CNPJ: 06.117.473/0001-50");
  EXPECT_EQ(linhas[3], std::string("Número de identificação: ") + TNotaAutorizada::Chave);
  EXPECT_EQ(linhas[5], "Em anexo segue DANFE e BOLETO para impressão.");
  const TParteMime* xml = Parte(m, std::string(TNotaAutorizada::Chave) + ".xml");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Dados, Arquivado());
  const TParteMime* pdf = Parte(m, std::string(TNotaAutorizada::Chave) + "-nfe.pdf");
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->Dados, teste::ReadTestFile(impressao.ArquivoPDF));
  // The attached PDF is the DANFE of this note.
  const std::string copia = banco->Pasta + "/anexo.pdf";
  // pdftotext reads from a file, so the attachment's bytes are written out first. The text is then
  // searched for 46.320, the note number with its thousands separator.
  teste::WriteTestFile(copia, pdf->Dados);
  std::string texto;
  ASSERT_EQ(teste::ExecutarComando("pdftotext -layout " + copia + " -", &texto), 0) << texto;
  EXPECT_NE(texto.find("46.320"), std::string::npos);
  ASSERT_NE(Parte(m, "000046320-parcela1.pdf"), nullptr);
  ASSERT_NE(Parte(m, "000046320-parcela2.PDF"), nullptr);
  EXPECT_EQ(Parte(m, "000046321-outra.pdf"), nullptr);
  EXPECT_NE(teste::HistoriaNota(TNotaAutorizada::Chave).find("55(cliente@exemplo.com.br)"), std::string::npos);

  // Without the DANFE flag: the XML alone.
  SmtpDosTestes().Limpar();
  // The slips are still in their folder here, yet the subject loses "e BOLETO" and one attachment
  // remains: leaving out the DANFE leaves out the slips as well.
  SendEmail(TNotaAutorizada::Chave, "outro@exemplo.com.br", false);
  const TMimeLido so = LerMime(SmtpDosTestes().Mensagem(0).Dados);
  EXPECT_EQ(so.Assunto, "Nota Fiscal Eletrônica 46320 Série: 1 - UNIMAKE SOLUCOES CORPORATIVAS LTDA");
  EXPECT_EQ(std::count_if(so.Partes.begin(), so.Partes.end(), [](const TParteMime& p) { return p.Anexo; }), 1);
}

TEST_F(EmailDocumentosTest, ACancelledNoteGoesWithItsCancellation) {
  // Only its bytes matter. Being different from the archived XML, it shows which of the two was
  // attached under the note's usual file name.
  const std::string cancelamento = "<procEventoNFe versao=\"1.00\"><evento/><retEvento/></procEventoNFe>";
  ASSERT_TRUE(Nota_Open(TNotaAutorizada::Chave));
  DmDao->cdsNota.Edit();
  DmDao->cdsNota.FieldByName("FILE_CAN").SetAsString(cancelamento);
  DmDao->cdsNota.FieldByName("NPROTCAN").SetAsString("141170000499999");
  DmDao->cdsNota.Post();
  Nota_Close();
  SendEmail(TNotaAutorizada::Chave, "cliente@exemplo.com.br", true);
  const TMimeLido m = LerMime(SmtpDosTestes().Mensagem(0).Dados);
  EXPECT_EQ(m.Assunto, "Nota Fiscal Eletrônica 46320 Série: 1 - UNIMAKE SOLUCOES CORPORATIVAS LTDA - CANCELADA");
  const auto linhas = Linhas(m);
  ASSERT_GE(linhas.size(), 7u);
  // The double space is expected: it is where "e BOLETO" stands in the message that carries slips.
  EXPECT_EQ(linhas[0], "Esta mensagem refere-se à Nota Fiscal Eletrônica  número 46320");
  EXPECT_EQ(linhas[5], "Esta nota fiscal encontra-se CANCELADA.");
  EXPECT_EQ(linhas[6], "Caso existam boletos bancários favor desconsidera-los.");
  const TParteMime* xml = Parte(m, std::string(TNotaAutorizada::Chave) + ".xml");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Dados, cancelamento);
}

// Each account may send two messages, so seven sends use up all three and return to the first. No
// active account starts in use, which makes the first send choose one as well.
TEST_F(EmailDocumentosTest, SevenMessagesRotateThroughThreeAccountsOfTwo) {
  const std::string senha = ProtegerSegredo("senha-conta");
  for (int seq = 1; seq <= 3; ++seq) {
    Executar("INSERT INTO EMITENTE_EMAIL (CNPJ, SEQ, EXIBICAO, SMTP, USUARIO, SENHA, SSL, MAXIMO, ENVIDADOS, EMUSO, "
             "PORTA, DESATIVADO) VALUES ('" + std::string(TNotaAutorizada::Emissor) + "', " + std::to_string(seq) +
             ", 'Conta " + std::to_string(seq) + "', '127.0.0.1', 'conta" + std::to_string(seq) +
             "@emissor.com.br', '" + senha + "', 'N', 2, 0, 'N', " + std::to_string(SmtpDosTestes().PortaSmtp()) + ", 'N')");
  }
  // A deactivated account marked in use takes no part.
  Executar("INSERT INTO EMITENTE_EMAIL (CNPJ, SEQ, EXIBICAO, SMTP, USUARIO, SENHA, SSL, MAXIMO, ENVIDADOS, EMUSO, "
           "DESATIVADO) VALUES ('" + std::string(TNotaAutorizada::Emissor) + "', 0, 'Antiga', '127.0.0.1', "
           "'antiga@emissor.com.br', 'x', 'N', 9, 0, 'S', 'S')");
  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Login("", ""));
  for (int i = 0; i < 7; ++i) SendEmail(TNotaAutorizada::Chave, "cliente@exemplo.com.br", false);
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 7u);
  std::string contas;
  for (std::size_t i = 0; i < 7; ++i) contas += SmtpDosTestes().Mensagem(i).Usuario.substr(5, 1);
  EXPECT_EQ(contas, "1122331");
  EXPECT_EQ(Email.Pass, "senha-conta");
  EXPECT_NE(LerMime(SmtpDosTestes().Mensagem(6).Dados).NomeDe.find("Conta 1"), std::string::npos);
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.exec("SELECT SEQ, EMUSO, ENVIDADOS FROM EMITENTE_EMAIL ORDER BY SEQ"));
  std::string tabela;
  while (q.next())
    tabela += q.value(0).toString().toStdString() + q.value(1).toString().toStdString() +
              q.value(2).toString().toStdString() + " ";
  // Each group is SEQ, EMUSO, ENVIDADOS. Account 1 was used up, left and taken again for the
  // seventh message, so it is in use with a count of 1, not 3; accounts 2 and 3 are back to zero.
  // Row 0, deactivated, is as it was inserted.
  EXPECT_EQ(tabela, "0S0 1S1 2N0 3N0 ");

  // The rotation never commits its caller's work.
  IniciaTrans();
  // An uncommitted change stands in for the caller's work. After the rollback it must be gone,
  // whereas the account's count has gone from 1 to 2: the rotation's own update survives without
  // taking the caller's along.
  Executar("UPDATE NOTA SET EMAIL = 'pendente@exemplo.com' WHERE ID = " + std::to_string(nota.Id));
  ProximaContaEmail();
  RollbackTrans();
  QSqlQuery e(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(e.exec("SELECT COALESCE(EMAIL, '') FROM NOTA WHERE ID = " + QString::number(nota.Id)) && e.next());
  EXPECT_EQ(e.value(0).toString().toStdString(), "");
  QSqlQuery r(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(r.exec("SELECT ENVIDADOS FROM EMITENTE_EMAIL WHERE SEQ = 1") && r.next());
  EXPECT_EQ(r.value(0).toInt(), 2);
}

// Each account's password is bound to its row: two accounts' passwords swapped in the table
// open in neither, and one stored before the binding still opens and is rewritten bound.
TEST_F(EmailDocumentosTest, AccountPasswordsAreBoundToTheirAccount) {
  const std::string emissor = TNotaAutorizada::Emissor;
  auto inserir = [&](int seq, const std::string& senha, int maximo) {
    Executar("INSERT INTO EMITENTE_EMAIL (CNPJ, SEQ, EXIBICAO, SMTP, USUARIO, SENHA, SSL, MAXIMO, ENVIDADOS, EMUSO, "
             "PORTA, DESATIVADO) VALUES ('" + emissor + "', " + std::to_string(seq) + ", 'Conta', '127.0.0.1', "
             "'conta" + std::to_string(seq) + "@emissor.com.br', '" + senha + "', 'N', " + std::to_string(maximo) +
             ", 0, 'N', " + std::to_string(SmtpDosTestes().PortaSmtp()) + ", 'N')");
  };
  // Reads the column as stored, still protected. It uses EXPECT because ASSERT returns no value
  // and would not compile in a lambda that returns a string.
  auto senhaGravada = [&](int seq) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    EXPECT_TRUE(q.exec("SELECT SENHA FROM EMITENTE_EMAIL WHERE SEQ = " + QString::number(seq)) && q.next());
    return q.value(0).toString().toStdString();
  };
  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Login("", ""));

  // Swapped: account 1 holds account 2's password and the other way round.
  inserir(1, ProtegerSegredoDe(NomeSenhaContaEmail(emissor, 2), "senha-dois"), 5);
  inserir(2, ProtegerSegredoDe(NomeSenhaContaEmail(emissor, 1), "senha-um"), 5);
  std::string erro;
  try {
    SendEmail(TNotaAutorizada::Chave, "cliente@exemplo.com.br", false);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  EXPECT_NE(erro, "");
  // Both passwords begin with "senha-", so one search shows that neither leaks into the error
  // text.
  EXPECT_EQ(erro.find("senha-"), std::string::npos) << erro;
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);

  // Before the binding: protected under no name, or in the oldest form, which names nothing
  // (the same bytes as a value bound to the empty name, without the form's mark). It still
  // opens, and is stored bound.
  const std::string semNome = ProtegerSegredo("senha-antiga");
  // The cut below relies on this prefix: "enc:v2:" is seven characters, and substr(7) keeps what
  // follows it, to be put after a plain "enc:".
  ASSERT_TRUE(StartsText("enc:v2:", semNome));
  const struct {
    const char* Forma;
    std::string Armazenada;
  } antigas[] = {{"no name", semNome}, {"oldest form", "enc:" + semNome.substr(7)}};
  for (const auto& antiga : antigas) {
    SCOPED_TRACE(antiga.Forma);
    // Removes the previous rows, so the account inserted next is the only one the send can pick.
    Executar("DELETE FROM EMITENTE_EMAIL");
    SmtpDosTestes().Limpar();
    inserir(1, antiga.Armazenada, 5);
    SendEmail(TNotaAutorizada::Chave, "cliente@exemplo.com.br", false);
    ASSERT_EQ(SmtpDosTestes().Quantidade(), 1u);
    EXPECT_EQ(Email.Pass, "senha-antiga");
    const std::string gravada = senhaGravada(1);
    // The rewritten value opens under its own row's name alone; with no name, or with account 2's,
    // it must throw.
    EXPECT_EQ(RevelarSegredoDe(NomeSenhaContaEmail(emissor, 1), gravada), "senha-antiga");
    EXPECT_THROW(RevelarSegredo(gravada), ESegredoException);
    EXPECT_THROW(RevelarSegredoDe(NomeSenhaContaEmail(emissor, 2), gravada), ESegredoException);
  }

  // Posted through the accounts' row set, a clear password is stored bound to its row.
  DmDao->cdsEmitenteEmail.Close();
  DmDao->cdsEmitenteEmail.SetCommandText("SELECT * FROM EMITENTE_EMAIL WHERE SEQ = 1");
  DmDao->cdsEmitenteEmail.Open();
  DmDao->cdsEmitenteEmail.Edit();
  DmDao->cdsEmitenteEmail.FieldByName("SENHA").SetAsString("senha-nova");
  DmDao->cdsEmitenteEmail.Post();
  EXPECT_EQ(RevelarSegredoDe(NomeSenhaContaEmail(emissor, 1), senhaGravada(1)), "senha-nova");
}

TEST_F(EmailDocumentosTest, FailuresRaiseRecordStatus51AndNothingIsMarkedSent) {
  // Turns the outcome into text: the exception's message, or "(nada)" when nothing was thrown, so
  // a silent return can be told apart from an error.
  auto erro = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("(nada)");
  };
  EXPECT_EQ(erro([] { SendEmail("35170706117473000150550010000999991000000001", "a@b.com", false); }), "Erro Fatal !");
  // Empty addresses: nothing sent, nothing recorded.
  const std::string antes = teste::HistoriaNota(TNotaAutorizada::Chave);
  // Blanks alone count as no address: the call returns quietly and the history stays the same.
  EXPECT_EQ(erro([] { SendEmail(TNotaAutorizada::Chave, "  ", true); }), "(nada)");
  EXPECT_EQ(teste::HistoriaNota(TNotaAutorizada::Chave), antes);

  struct TCaso {
    const char* Nome;
    teste::TConfiguracaoSmtp Servidor;
    const char* Enderecos;
    const char* Esperado;
  };
  const TCaso casos[] = {
      {"endereço inválido", {}, "cliente arroba exemplo", "Endereço de e-mail inválido"},
      {"servidor fecha a conexão", teste::TConfiguracaoSmtp::Derrubando("data"), "cliente@exemplo.com.br", "encerrou a conexão"},
      {"senha errada", teste::TConfiguracaoSmtp::Login("padrao@emissor.com.br", "outra"), "cliente@exemplo.com.br", "senha recusados"},
      {"STARTTLS recusado", teste::TConfiguracaoSmtp::SemStartTLS(), "cliente@exemplo.com.br", "STARTTLS"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    SmtpDosTestes().Limpar();
    SmtpDosTestes().Configurar(c.Servidor);
    const std::string mensagem = erro([&] { SendEmail(TNotaAutorizada::Chave, c.Enderecos, false); });
    EXPECT_NE(mensagem.find(c.Esperado), std::string::npos) << mensagem;
    EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
    const std::string historia = teste::HistoriaNota(TNotaAutorizada::Chave);
    EXPECT_NE(historia.rfind("51(Erro ao distribuir email: "), std::string::npos) << historia;
  }
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.exec("SELECT EMAIL_ENVIADO FROM NOTA WHERE ID = " + QString::number(nota.Id)) && q.next());
  EXPECT_TRUE(q.value(0).isNull());

  // Kept for last, since without a protocol number the note counts as not authorised and the cases
  // above would no longer reach their own errors.
  Executar("UPDATE NOTA SET NPROT = NULL WHERE ID = " + std::to_string(nota.Id));
  EXPECT_EQ(erro([] { SendEmail(TNotaAutorizada::Chave, "a@b.com", false); }), "NFe não autorizada pela Sefaz !");
}

}  // namespace
}  // namespace tarvo
