// The ERP's distribution requests (*.DST) and the distribution of a stored note, against the
// SMTP stand-in and a database made for the test.
#include "core/cycle/DistribuirXML.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/mail/EmailDocumentos.h"
#include "core/mail/Mime.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/NotaAutorizada.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::SmtpDosTestes;
using teste::TNotaAutorizada;

class DistribuirXMLTest : public ::testing::Test {
protected:
  void SetUp() override {
    teste::SmtpLimpo();
    pastas = teste::NovaPasta("dst-pastas");
    entrada = pastas + "/entrada/";
    fs::create_directories(entrada);
    fs::create_directories(pastas + "/erros");
    // TentativasDistribuicao=2 is the limit the failing send runs into, and EnviarDanfe=0 with
    // EmailRecepcao sets up the one address that still gets the DANFE.
    banco = teste::BancoDeEmail("dst", pastas + "/erros", "HomologacaoEntrada=" + entrada + "\n",
                                "EnviarDanfe=0\nEmailRecepcao=recepcao@emissor.com.br\nTentativasDistribuicao=2\n", "",
                                nota);
    // Two earlier e-mails give the addresses of a request without addresses.
    SendEmail(TNotaAutorizada::Chave, "a@exemplo.com.br", false);
    SendEmail(TNotaAutorizada::Chave, "recepcao@emissor.com.br", false);
    // Without this the two messages just sent would be counted with those of the test: 4 where 2
    // are expected.
    SmtpDosTestes().Limpar();
  }
  // Members are destroyed in reverse order of declaration, which would leave banco for last; the
  // reset closes it before the others go.
  void TearDown() override { banco.reset(); }

  std::string Pedido(const std::string& nome, const std::string& conteudo) {
    teste::WriteTestFile(entrada + nome, conteudo);
    return entrada + nome;
  }
  // A null counter reads as 0, while -1 means the note's row was not found, so a missing row
  // cannot pass for one without failures.
  int Falhas() {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.exec("SELECT COALESCE(EMAIL_ENVIADO_QTD_ERROS, 0) FROM NOTA WHERE ID = " + QString::number(nota.Id));
    return q.next() ? q.value(0).toInt() : -1;
  }
  std::string ArquivoErros() {
    // Written in the system code page.
    return Win1252ToUtf8(teste::ReadFile(pastas + "/erros/EMAIL_" + FormatDateTime("ddmmyyyy", Now()) + ".TXT"));
  }

  std::unique_ptr<teste::TBancoTeste> banco;
  teste::TCaixasGravadas caixas;
  TNotaAutorizada nota;
  std::string pastas, entrada;
};

TEST_F(DistribuirXMLTest, ARequestSendsToEveryEarlierAddressAndIsDeleted) {
  // The leading zeros of 0046320 are dropped to find note 46320 of series 1, and the second line
  // is not read as a request.
  const std::string arquivo = Pedido("pedido.dst", "1|0046320\r\nignorado\r\n");
  LoadDSTDir();
  EXPECT_FALSE(fs::exists(arquivo));
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 2u);
  std::vector<std::string> para;
  for (std::size_t i = 0; i < 2; ++i) para.push_back(SmtpDosTestes().Mensagem(i).Para[0]);
  // Sorted because the order of sending is not what is checked here.
  std::sort(para.begin(), para.end());
  EXPECT_EQ(para, (std::vector<std::string>{"a@exemplo.com.br", "recepcao@emissor.com.br"}));
  // EnviarDanfe is off: only the reception address asks for the DANFE, and there is none
  // printed, so every message carries the XML alone.
  for (std::size_t i = 0; i < 2; ++i) {
    const TMimeLido m = LerMime(SmtpDosTestes().Mensagem(i).Dados);
    EXPECT_EQ(std::count_if(m.Partes.begin(), m.Partes.end(), [](const TParteMime& p) { return p.Anexo; }), 1);
  }
}

TEST_F(DistribuirXMLTest, TheReceptionAddressGetsTheDanfeEvenWithTheSettingOff) {
  // The DANFE is looked up by path, under year, month and day folders and named by the key, so the
  // file has to be in place before the distribution.
  const std::string pdf = Geral.PathAplicativo + "/nfe_saida/danfe/2017/07/12/" + TNotaAutorizada::Chave + "-nfe.pdf";
  fs::create_directories(fs::path(pdf).parent_path());
  teste::WriteTestFile(pdf, "%PDF-1.4 danfe");
  DistribuirXML(TNotaAutorizada::Chave, nota.Id, "", false);
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto r = SmtpDosTestes().Mensagem(i);
    const TMimeLido m = LerMime(r.Dados);
    const bool comPdf = std::any_of(m.Partes.begin(), m.Partes.end(),
                                    [](const TParteMime& p) { return p.NomeArquivo.find(".pdf") != std::string::npos; });
    // Checked both ways: the reception address must have the PDF and the other must not.
    EXPECT_EQ(comPdf, r.Para[0] == "recepcao@emissor.com.br") << r.Para[0];
  }
}

TEST_F(DistribuirXMLTest, RequestsThatAskForNothingOrAreNotNumbers) {
  struct TCaso {
    const char* Conteudo;
    bool Consumido;  // deleted without a trace
    bool PostoDeLado;
  };
  // A missing part, a missing separator or an unknown number (999) makes the file vanish silently.
  // Text where a number belongs renames it to .ERRO and leaves a line in the error list.
  const TCaso casos[] = {
      {"|46320\r\n", true, false},   {"1|\r\n", true, false},          {"146320\r\n", true, false},
      {"1|999\r\n", true, false},    {"1|46x20\r\n", false, true},      {"um|46320\r\n", false, true},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Conteudo);
    const std::string arquivo = Pedido("caso.DST", c.Conteudo);
    ProcessarArquivoDST(arquivo);
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_EQ(fs::exists(arquivo + ".ERRO"), c.PostoDeLado);
    if (c.PostoDeLado) {
      EXPECT_NE(ArquivoErros().find("série ou número inválido"), std::string::npos);
    }
    // The cases share one file name. Without this, the .ERRO left by 1|46x20 would still be there
    // for um|46320 and its check would pass whatever happened. Removing a file that does not exist
    // is no error.
    fs::remove(arquivo + ".ERRO");
  }
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
  // A bad request is not a failed send, so the note's counter does not move.
  EXPECT_EQ(Falhas(), 0);
}

TEST_F(DistribuirXMLTest, AFailingSendCountsStaysForTheNextCycleAndIsSetAsideAtTheLimit) {
  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Recusando({"recepcao@emissor.com.br"}));
  const std::string arquivo = Pedido("falha.dst", "1|46320");
  // First pass: the counter goes to 1, below the limit, and the file stays. Second pass: it
  // reaches 2 and the file is set aside. The exception comes out both times, and the first address
  // gets the message again on each pass.
  for (int tentativa = 1; tentativa <= 2; ++tentativa) {
    SCOPED_TRACE(tentativa);
    SmtpDosTestes().Limpar();
    EXPECT_THROW(LoadDSTDir(), std::exception);
    EXPECT_EQ(Falhas(), tentativa);
    // The first address went out before the second failed.
    EXPECT_EQ(SmtpDosTestes().Quantidade(), 1u);
    EXPECT_EQ(fs::exists(arquivo), tentativa < 2);
  }
  EXPECT_TRUE(fs::exists(arquivo + ".ERRO"));
  EXPECT_NE(ArquivoErros().find("abandonado após 2 tentativas"), std::string::npos);
  SmtpDosTestes().Limpar();
  // The name now ends in .ERRO, so the folder scan passes it by: nothing is sent and nothing is
  // raised, although the server still refuses the address.
  LoadDSTDir();
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
}

TEST_F(DistribuirXMLTest, QueuedDistributionWritesQueueRowsAndSendsNothing) {
  Email.DistribuirXMLFila = true;
  DistribuirXML(TNotaAutorizada::Chave, nota.Id, "", false);
  // Put back before the assertions: a failing ASSERT_TRUE leaves the test at once, and the flag
  // would stay on for the tests after it.
  Email.DistribuirXMLFila = false;
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  // One row for each address, in a fixed order so that the list can be compared directly.
  ASSERT_TRUE(q.exec("SELECT EMAILS FROM FILAENVIOEMAIL WHERE NOTAID = " + QString::number(nota.Id) + " ORDER BY EMAILS"));
  std::vector<std::string> fila;
  while (q.next()) fila.push_back(q.value(0).toString().toStdString());
  EXPECT_EQ(fila, (std::vector<std::string>{"a@exemplo.com.br", "recepcao@emissor.com.br"}));
  EXPECT_NE(teste::HistoriaNota(TNotaAutorizada::Chave).find("50(a@exemplo.com.br)"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
