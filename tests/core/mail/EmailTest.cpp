// The mail client against the SMTP/POP3 stand-in: MIME as an outside parser reads it, TLS
// (STARTTLS, implicit, refused, untrusted), logins, dropped connections and bad addresses.
#include "core/mail/Email.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/Configuracao.h"
#include "core/mail/ClienteEmail.h"
#include "core/mail/Mime.h"
#include "core/mail/SendEmailWithZURe.h"
#include "core/support/NotaAutorizada.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using correio::TEmail;
using teste::SmtpDosTestes;
using teste::TTestCertificates;

// The header block of a stored message, up to its first blank line.
std::string Cabecalhos(const std::string& dados) { return dados.substr(0, dados.find("\r\n\r\n")); }

// Each test starts from e, an account and message that can be sent as they stand, and changes just
// the fields it is about.
class EmailTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The server is shared by the tests and outlives them, so messages and behaviour left by an
    // earlier one are reset here.
    SmtpDosTestes().Limpar();
    SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Login("emissor@exemplo.com.br", "segredo"));
    e.De = "emissor@exemplo.com.br";
    e.NomeDe = "Emissor Ltda";
    e.Usuario = "emissor@exemplo.com.br";
    e.Senha = "segredo";
    e.ServidorSMTP = "127.0.0.1";
    e.Porta = SmtpDosTestes().PortaSmtp();
    e.ArquivoCA = TTestCertificates::Get().CA();
    e.Para = "cliente@exemplo.com.br";
    e.Assunto = "Nota Fiscal Eletrônica 123";
    e.Menssagem = {"Linha um", "Ação concluída"};
    e.TipoMenssagem = correio::TTipoMenssagem::tmText;
  }
  TEmail e;
  teste::TTempFolder pasta;
};

TEST_F(EmailTest, StartTlsDeliversToAndCcWithTheAttachmentsAnOutsideParserReads) {
  // The length is explicit because the data holds a zero byte, where a plain C string would end.
  // 23 also takes in the literal's closing zero. The line with a lone dot matters too: in SMTP it
  // would end the message if it were not escaped.
  const std::string binario("%PDF-1.4\n\0\x01\xff\xfe fim\r\n.\r\n", 23);
  e.Cc = "contador@exemplo.com";
  e.Para = "cliente@exemplo.com.br, compras@exemplo.com.br";
  // The blank entry between the two files must be passed over and not treated as a file name.
  e.Anexar_Arquivo = {pasta.Write("nota.fiscal.pdf", binario), "   ", pasta.Write("nota.xml", "<nfeProc/>")};
  // The leading dot has to survive SMTP's dot escaping, and the length forces the encoder to fold
  // the line and the reader to join it again.
  e.Menssagem.push_back(".linha que começa com ponto e é longa o bastante para passar de setenta e seis colunas no texto");
  // With false, a failure throws with its reason instead of returning false, so a broken send
  // shows why.
  ASSERT_TRUE(e.Enviar(false));
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 1u);
  const auto m = SmtpDosTestes().Mensagem(0);
  EXPECT_TRUE(m.TLS);
  EXPECT_EQ(m.Usuario, "emissor@exemplo.com.br");
  EXPECT_EQ(m.De, "emissor@exemplo.com.br");
  // These are the envelope's recipients: the two of Para, split at the comma, followed by the one
  // of Cc.
  EXPECT_EQ(m.Para, (std::vector<std::string>{"cliente@exemplo.com.br", "compras@exemplo.com.br", "contador@exemplo.com"}));
  const std::string h = Cabecalhos(m.Dados);
  EXPECT_NE(h.find("Cc: contador@exemplo.com"), std::string::npos) << h;
  EXPECT_NE(h.find("multipart/mixed"), std::string::npos) << h;

  // Python's own e-mail parser reads what the stand-in stored.
  const std::string eml = pasta.Write("recebida.eml", m.Dados);
  // The script saves each attachment in the folder given as its second argument and prints one
  // labelled line per item. Line breaks of the body become "|", so the whole body can be searched
  // as one line.
  const std::string script = pasta.Write("ler.py",
      "import email, sys\n"
      "from email import policy\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
      "print('SUBJECT', m['subject'])\n"
      "print('TO', m['to'])\n"
      "print('FROM', m['from'])\n"
      "body = m.get_body(preferencelist=('plain',))\n"
      "print('BODY', body.get_content().replace('\\n', '|'))\n"
      "for p in m.iter_attachments():\n"
      "    open(sys.argv[2] + '/' + p.get_filename(), 'wb').write(p.get_content())\n"
      "    print('ATT', p.get_filename(), p.get_content_type())\n");
  std::string saida;
  // The attachments are saved into the folder that also holds the sources, so the received
  // nota.fiscal.pdf replaces the one written above. Its ATT line is printed after the write, so
  // finding that line means the comparison at the end reads the received copy.
  ASSERT_EQ(teste::ExecutarComando("python3 " + script + " " + eml + " " + pasta.Path(""), &saida), 0) << saida;
  EXPECT_NE(saida.find("SUBJECT Nota Fiscal Eletrônica 123"), std::string::npos) << saida;
  EXPECT_NE(saida.find("FROM Emissor Ltda <emissor@exemplo.com.br>"), std::string::npos) << saida;
  EXPECT_NE(saida.find("BODY Linha um|Ação concluída|.linha que começa com ponto"), std::string::npos) << saida;
  // The inner dot of the name must not confuse the content type, which has to follow the final
  // .pdf.
  EXPECT_NE(saida.find("ATT nota.fiscal.pdf application/pdf"), std::string::npos) << saida;
  EXPECT_NE(saida.find("ATT nota.xml application/xml"), std::string::npos) << saida;
  EXPECT_EQ(teste::ReadTestFile(pasta.Path("/nota.fiscal.pdf")), binario);
}

TEST_F(EmailTest, TextOnlyMailIsPlainTextAndImplicitTlsWorks) {
  // TSL goes together with the implicit port, where the connection is encrypted from its start
  // instead of being upgraded by STARTTLS.
  e.TSL = 1;
  e.Porta = SmtpDosTestes().PortaImplicita();
  ASSERT_TRUE(e.Enviar(false));
  const auto m = SmtpDosTestes().Mensagem(0);
  EXPECT_TRUE(m.TLS);
  EXPECT_NE(Cabecalhos(m.Dados).find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
  // Without attachments the text is the whole message, so no multipart wrapper may appear.
  EXPECT_EQ(Cabecalhos(m.Dados).find("multipart"), std::string::npos);
}

TEST_F(EmailTest, FailuresAreClearAndNothingIsStored) {
  // One way to fail: how the server behaves, what is changed in the account (nullptr for nothing)
  // and a part of the expected error text. An empty Servidor is the default configuration.
  struct TCaso {
    const char* Nome;
    teste::TConfiguracaoSmtp Servidor;
    std::function<void(TEmail&)> Ajuste;
    const char* Esperado;
  };
  const auto& certs = TTestCertificates::Get();
  // In the last case the line break in Cc would begin a header line of its own, so the address
  // check has to refuse it before anything is sent.
  const TCaso casos[] = {
      {"sem STARTTLS", teste::TConfiguracaoSmtp::SemStartTLS(), nullptr, "não oferece conexão segura (STARTTLS)"},
      {"certificado não confiável", {}, [&](TEmail& x) { x.ArquivoCA = certs.Path("rogue-ca.pem"); }, "não confiável"},
      {"certificado do sistema", {}, [](TEmail& x) { x.ArquivoCA.clear(); }, "não confiável"},
      {"senha errada", teste::TConfiguracaoSmtp::Login("emissor@exemplo.com.br", "outra"), nullptr, "Usuário ou senha recusados"},
      {"conexão derrubada", teste::TConfiguracaoSmtp::Derrubando("mail"), nullptr, "encerrou a conexão"},
      {"saudação derrubada", teste::TConfiguracaoSmtp::Derrubando("greeting"), nullptr, "SMTP"},
      {"destinatário inválido", {}, [](TEmail& x) { x.Para = "cliente@exemplo.com.br, não é endereço"; }, "Endereço de e-mail inválido"},
      {"cabeçalho injetado", {}, [](TEmail& x) { x.Cc = "a@b.com\r\nBcc: c@d.com"; }, "Endereço de e-mail inválido"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    SmtpDosTestes().Limpar();
    SmtpDosTestes().Configurar(c.Servidor);
    // A copy, so that the change made for one case does not reach the next.
    TEmail x = e;
    if (c.Ajuste) c.Ajuste(x);
    try {
      x.Enviar(false);
      // Reached only if Enviar returned without throwing. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "sent";
    } catch (const std::exception& erro) {
      EXPECT_NE(std::string(erro.what()).find(c.Esperado), std::string::npos) << erro.what();
    }
    EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
  }
  // Silent: a send that fails twice is a plain false.
  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Derrubando("data"));
  // The same kind of failure that throws with false must come back as a return value with true.
  EXPECT_FALSE(TEmail(e).Enviar(true));
  // Only an explicit choice goes without TLS.
  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::SemStartTLS());
  TEmail claro = e;
  // This is the server that made the first case fail; the flag is the only difference, and the
  // stored message must then show that TLS was not used.
  claro.SemTLS = true;
  ASSERT_TRUE(claro.Enviar(false));
  EXPECT_FALSE(SmtpDosTestes().Mensagem(0).TLS);
}

TEST_F(EmailTest, ReceivesTheMailboxAndDeletesWhatItFetched) {
  // The first message is built by MontarMime with accents in the name, subject, body and file
  // name, so the test covers writing and reading together. The second is written by hand.
  TMensagemMime m;
  m.De = "fornecedor@exemplo.com";
  m.NomeDe = "Fornecedor São João";
  m.Para = {"emissor@exemplo.com.br"};
  m.Assunto = "Cotação de preços";
  m.Corpo = {"Segue a cotação.", "Atenciosamente"};
  m.Anexos = {{"cotação.nfe.xml", "<xml>ç</xml>"}};
  m.DataUnix = 1781540389;  // 2026-06-15 16:19:49 UTC
  SmtpDosTestes().ColocarNaCaixa("0001.eml", MontarMime(m));
  // The encoded word is in ISO-8859-1, where E1 is "á"; it has to come out converted as "Olá", not
  // as the raw byte.
  SmtpDosTestes().ColocarNaCaixa("0002.eml", "From: a@b.com\r\nSubject: =?ISO-8859-1?Q?Ol=E1?=\r\n\r\nsimples\r\n");
  e.ServidorPOP3 = "127.0.0.1";
  e.PortaPOP3 = SmtpDosTestes().PortaPop3();
  e.ApagarAposReceber = true;
  int chamadas = 0;
  // Counts the calls, to show that the event fires once for each of the two messages.
  e.onAfterReceiveMsg = [&](TEmail&, correio::TEmailMessagem&) { ++chamadas; };
  const auto lista = e.Receber();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(chamadas, 2);
  EXPECT_EQ(lista[0]->Assunto, "Cotação de preços");
  EXPECT_EQ(lista[0]->NomeDE, "Fornecedor São João");
  EXPECT_EQ(lista[0]->EmailDe, "fornecedor@exemplo.com");
  EXPECT_EQ(lista[0]->Corpo, (std::vector<std::string>{"Segue a cotação.", "Atenciosamente"}));
  // DataHora is a local time, so it is turned back to Unix time before comparing; the check then
  // holds in whatever zone the test runs.
  EXPECT_EQ(DateTimeToUnixLocal(lista[0]->DataHora), 1781540389);
  ASSERT_EQ(lista[0]->Anexos.size(), 1u);
  EXPECT_EQ(lista[0]->Anexos[0]->FileName, "cotação.nfe.xml");
  // The extension is all that follows the first dot, so "cotação.nfe.xml" gives "nfe.xml" and not
  // "xml".
  EXPECT_EQ(lista[0]->Anexos[0]->Extensao(), "nfe.xml");
  lista[0]->Anexos[0]->SaveToFile(pasta.Path("anexo.xml"));
  EXPECT_EQ(teste::ReadTestFile(pasta.Path("anexo.xml")), "<xml>ç</xml>");
  EXPECT_EQ(lista[1]->Assunto, "Olá");
  // The line break that ends the message must not add an empty line to the body.
  EXPECT_EQ(lista[1]->Corpo, std::vector<std::string>{"simples"});
  // The box is empty because ApagarAposReceber was set; both messages were removed after being
  // fetched.
  EXPECT_TRUE(SmtpDosTestes().Caixa().empty());

  e.Senha = "errada";
  try {
    e.Receber();
    ADD_FAILURE() << "logged in";
  } catch (const std::exception& erro) {
    // Only the beginning of the text is fixed; what follows the carriage return is left open.
    EXPECT_EQ(std::string(erro.what()).rfind("Erro ao conectar no servidor POP3: \r", 0), 0u) << erro.what();
  }
}

TEST(EmailRegras, AddressesQuotedPrintableReplaceAndAttachments) {
  struct TEndereco {
    const char* Texto;
    bool Valido;
  };
  // A domain without a dot, as in a@b, is accepted. Refused are a missing or doubled @, an empty
  // user, blanks, angle brackets, accents, an empty domain label and a label that starts with a
  // hyphen.
  for (const TEndereco& t : {TEndereco{"a@b.com", true}, TEndereco{"nome.sobrenome+nfe@empresa.com.br", true},
                             TEndereco{"a@b", true}, TEndereco{"sem-arroba.com", false}, TEndereco{"a@@b.com", false},
                             TEndereco{"a b@c.com", false}, TEndereco{"<a@b.com>", false}, TEndereco{"a@b..com", false},
                             TEndereco{"a@-b.com", false}, TEndereco{"ação@b.com", false}, TEndereco{"@b.com", false}}) {
    SCOPED_TRACE(t.Texto);
    EXPECT_EQ(EnderecoEmailValido(t.Texto), t.Valido);
  }
  // Both separators work in one list, blanks around an address are trimmed, and the empty piece
  // between two commas is dropped.
  EXPECT_EQ(DividirEnderecos(" a@b.com ; c@d.com,,e@f.com "),
            (std::vector<std::string>{"a@b.com", "c@d.com", "e@f.com"}));
  // The texts cover an equals sign with blanks before line ends, a line of 200 characters that
  // must be folded, and lines that start with "From " or a dot.
  for (const std::string& texto : {std::string("Ação = ok \r\nfim\t\r\n"), std::string(200, 'x') + "\r\n",
                                  std::string("From here\r\n.ponto\r\n")}) {
    const std::string qp = CodificarQuotedPrintable(texto);
    // Quoted-printable allows 76 characters a line. Splitting at "\n" leaves the "\r" on the
    // piece, hence 77.
    for (const auto& linha : Split(qp, '\n')) EXPECT_LE(linha.size(), 77u);
    EXPECT_EQ(DecodificarQuotedPrintable(qp), texto);
    EXPECT_EQ(qp.find("\nFrom "), std::string::npos);
  }
  // A blank at the end of a line may be lost in transport, so it has to be written as =20.
  EXPECT_EQ(CodificarQuotedPrintable("a \r\n"), "a=20\r\n");

  TEmail e;
  e.Menssagem = {"Prezado CLIENTE, cliente", "nada"};
  // The search ignores case, so both CLIENTE and cliente are replaced. The new text contains the
  // word searched for and must not be searched again, or it would keep growing.
  e.Substituir("cliente", "cliente especial");
  EXPECT_EQ(e.Menssagem[0], "Prezado cliente especial, cliente especial");
  correio::TAnexo vazio;
  vazio.FileName = "sem_ponto";
  // Without a dot the whole name counts as the extension.
  EXPECT_EQ(vazio.Extensao(), "sem_ponto");
  try {
    // The attachment has a name but no content, so saving must throw and not write an empty file.
    vazio.SaveToFile("/dev/null");
    ADD_FAILURE();
  } catch (const std::exception& erro) {
    EXPECT_STREQ(erro.what(), "não tem arquivo neste anexo!");
  }
}

TEST(EmailRegras, TheDateHeaderIsTheSameInstantInAnyFuso) {
  TMensagemMime m;
  m.De = "a@b.com";
  m.Para = {"c@d.com"};
  m.DataUnix = 1781540389;
  const std::string texto = MontarMime(m);
  // The header is written in UTC with +0000, so its text does not change with the zone of the
  // machine.
  EXPECT_NE(texto.find("Date: Mon, 15 Jun 2026 16:19:49 +0000\r\n"), std::string::npos);
  EXPECT_EQ(DateTimeToUnixLocal(LerMime(texto).DataHora), 1781540389);
  // 13:19:49 at -0300 is 16:19:49 UTC, the instant used above, so both messages must give the same
  // Unix time.
  const std::string outraZona = "Date: Mon, 15 Jun 2026 13:19:49 -0300\r\nFrom: a@b.com\r\n\r\nx\r\n";
  EXPECT_EQ(DateTimeToUnixLocal(LerMime(outraZona).DataHora), 1781540389);
}

TEST(SendEmailWithZURe, TheAccountBecomesTheMailComponent) {
  struct TCaso {
    const char* Porta;
    bool SSL;
    int TSL;
    const char* PortaEsperada;
  };
  // An empty port falls back to 587, while a given one is kept. TSL is a number in the account and
  // becomes a plain yes or no in the component.
  for (const TCaso& c : {TCaso{"", false, 0, "587"}, TCaso{"465", true, 0, "465"}, TCaso{"25", false, 1, "25"}}) {
    SCOPED_TRACE(c.Porta);
    // This is the account record. Plain TEmail means correio::TEmail here because of the using
    // declaration above, so the namespace has to be spelled out.
    tarvo::TEmail conta;
    conta.Host = "smtp.exemplo.com";
    conta.Port = c.Porta;
    conta.User = "envio@exemplo.com";
    conta.Pass = "p";
    conta.SSL = c.SSL;
    conta.TSL = c.TSL;
    conta.EmailExibicao = "Empresa";
    auto envio = TSendEmailWithZURe::New(conta);
    auto mail = envio->GetZUReMail();
    EXPECT_EQ(mail->Port, c.PortaEsperada);
    EXPECT_EQ(mail->SSL, c.SSL);
    EXPECT_EQ(mail->TLS, c.TSL != 0);
    // The account's User serves twice, as the sender address and as the login name.
    EXPECT_EQ(mail->From, "envio@exemplo.com");
    EXPECT_EQ(mail->Username, "envio@exemplo.com");
    EXPECT_EQ(mail->FromName, "Empresa");
    EXPECT_EQ(mail->Host, "smtp.exemplo.com");
  }
}

TEST(SendEmailWithZURe, SendsWhatTheDocumentComponentsGive) {
  SmtpDosTestes().Limpar();
  SmtpDosTestes().Configurar({});
  tarvo::TEmail conta;
  conta.Host = "127.0.0.1";
  conta.Port = std::to_string(SmtpDosTestes().PortaSmtp());
  conta.User = "envio@exemplo.com";
  conta.ArquivoCA = TTestCertificates::Get().CA();
  auto envio = TSendEmailWithZURe::New(conta);
  auto mail = envio->GetZUReMail();
  // One call may carry several addresses; they are split into separate recipients.
  mail->AddAddress("a@exemplo.com; b@exemplo.com");
  mail->AddBCC("oculto@exemplo.com");
  mail->SetSubject("CT-e");
  // The content is given directly and the second argument is just the name it gets in the mail, so
  // no file has to exist.
  mail->AddAttachment("<cteProc/>", "chave-cte.xml");
  mail->Send();
  EXPECT_TRUE(mail->LastSMTPError().empty());
  const auto m = SmtpDosTestes().Mensagem(0);
  EXPECT_EQ(m.Para, (std::vector<std::string>{"a@exemplo.com", "b@exemplo.com", "oculto@exemplo.com"}));
  // The hidden recipient is in the envelope checked above but must appear nowhere in the message,
  // where the others could read it.
  EXPECT_EQ(m.Dados.find("oculto@"), std::string::npos);

  SmtpDosTestes().Configurar(teste::TConfiguracaoSmtp::Recusando({"b@exemplo.com"}));
  // One refused address among the three makes the whole send fail. The error is thrown and also
  // kept in LastSMTPError, which was empty after the first send.
  EXPECT_THROW(mail->Send(), std::exception);
  EXPECT_FALSE(mail->LastSMTPError().empty());
}

}  // namespace
}  // namespace tarvo
