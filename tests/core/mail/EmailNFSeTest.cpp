// The e-mail of a stored NFS-e to the SMTP stand-in and the cycle step over the pending ones:
// the stored XML byte for byte, the DANFSe PDF, EMAIL_ENVIADO stamped only by a send, and a
// refused mail counted and given up after its tries.
#include "core/support/NFSeStandIn.h"

#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

#include "core/mail/EmailDocumentos.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QSqlQuery>

#include "core/mail/Mime.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmConnect.h"
#include "core/support/NotaAutorizada.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"
#include "support/SmtpStandIn.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// Reads one column of the note with RPS 7 as text. A NULL comes back as "<null>", so a test can
// tell it from an empty string. The name is pasted into the SQL, so it must be a plain column
// name.
std::string Coluna(const std::string& coluna) {
  const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE NFS_NUMERO_RPS = 7");
  return v.isNull() ? "<null>" : v.toString().toStdString();
}

// Folds the log of RPS 7 into one string in SEQ order, such as "12(XML Importado) 25(AUTORIZADA)".
// One comparison then checks codes, texts, order and the absence of extra entries.
std::string Historia() {
  std::string h;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.exec("SELECT L.STSCOD, L.COMPLEMENTO FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID "
         "WHERE N.NFS_NUMERO_RPS = 7 ORDER BY L.SEQ");
  while (q.next())
    h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString() + "(" + q.value(1).toString().toStdString() + ")";
  return h;
}

// The result points into m.Partes, so it is valid only while m lives unchanged. Without a part of
// that name it is nullptr, which callers must test before use.
const TParteMime* Parte(const TMimeLido& m, const std::string& nome) {
  for (const auto& p : m.Partes)
    if (p.NomeArquivo == nome) return &p;
  return nullptr;
}

class EmailNFSeTest : public ::testing::Test {
protected:
  // The stand-in servers start before the database is opened.
  TSmtpStandIn& Smtp = SmtpLimpo();
  // Must stay declared before Banco: members are built in declaration order, and the settings text
  // given to Banco reads this path.
  std::string Erros = NovaPasta("email-nfse-erros");
  TBancoNFSe Banco{"email-nfse", kCidadeAbrasf2,
                   "[Email]\nHost=127.0.0.1\nPort=" + std::to_string(SmtpDosTestes().PortaSmtp()) +
                       "\nUser=padrao@emissor.com.br\nArquivoCA=" + TTestCertificates::Get().CA() +
                       "\nTentativasDistribuicao=2\n[SERVICES]\nPASTA_ERROS=" + Erros + "\n"};

  // RPS 7 stored as the city's NFS-e 501, with the customer's address.
  void SetUp() override {
    ConfigurarNFSe();
    const std::string rps = RpsAbrasf2(DMNFSe->ZUReNFSeX(), 7, "1");
    // The RPS is XML inside an SQL literal, so its single quotes are doubled; one left single
    // would end the literal early.
    ExecutarSQL("INSERT INTO NOTA (TPAMB, CNPJ_EMITENTE, ENV_REC, SERIE, NUMERO, NFS_NUMERO_RPS, EMISSAO, MODELO, "
                "TPEMIS, FILE_REC, EMAIL) VALUES (2, '" + std::string(kCnpjNFSe) +
                "', 'E', 1, 7, 7, '2026-03-09', 999, 1, '" + StringReplace(rps, "'", "''") +
                "', 'tomador@exemplo.com.br')");
    // There is no WHERE, so every note in the table gets an entry; the fixture counts on its own
    // row being the only one.
    ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, STSCOD, COMPLEMENTO) SELECT ID, 12, 'XML Importado' FROM NOTA");
    ServidorNFSe().SetAnswers(
        {RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("501", "7", "1"))});
    // The consultation turns the imported row into an authorised one, with its FILE_XML and the
    // log entry 25. A fatal failure here keeps the test body from running on a half-made note.
    ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
    ASSERT_EQ(Historia(), "12(XML Importado) 25(AUTORIZADA)");
  }
  TCaixasGravadas caixas;
};

TEST_F(EmailNFSeTest, ThePendingStepMailsTheStoredNFSeWithItsDanfse) {
  EnviarEmailsPendentesNFSe();
  ASSERT_EQ(Smtp.Quantidade(), 1u);
  const auto recebida = Smtp.Mensagem(0);
  EXPECT_EQ(recebida.Para, std::vector<std::string>{"tomador@exemplo.com.br"});
  const TMimeLido m = LerMime(recebida.Dados);
  // Taken from the row, so the subject, the text and the file name are all checked against the
  // stored NUMERO.
  const std::string numero = Coluna("NUMERO");
  EXPECT_EQ(m.Assunto, "Nota de Serviço RPS " + numero);
  const auto texto = std::find_if(m.Partes.begin(), m.Partes.end(), [](const TParteMime& p) { return !p.Anexo; });
  ASSERT_NE(texto, m.Partes.end());
  EXPECT_NE(texto->Dados.find("Nota Fiscal de Serviço de RPS número " + numero), std::string::npos) << texto->Dados;
  EXPECT_NE(texto->Dados.find("* E-Mail enviado automaticamente, não responda este e-mail"), std::string::npos);

  // The number is padded to nine digits: 7 gives NFSe000000007.XML.
  const TParteMime* xml = Parte(m, "NFSe" + IntToStrZero(std::stoi(numero), 9) + ".XML");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Dados, Coluna("FILE_XML"));
  const auto pdf = std::find_if(m.Partes.begin(), m.Partes.end(),
                                [](const TParteMime& p) { return p.NomeArquivo.ends_with("-nfse.pdf"); });
  ASSERT_NE(pdf, m.Partes.end());
  // The attachment is compared with the file the print component reports, so the mail must carry
  // that very print-out.
  const std::string arquivo = DMNFSe->ZUReNFSeXDANFSeFR().ArquivoPDF();
  ASSERT_TRUE(fs::is_regular_file(arquivo)) << arquivo;
  EXPECT_NE(arquivo.find("/nfse_saida/pdf/"), std::string::npos) << arquivo;
  EXPECT_EQ(pdf->Dados, ReadTestFile(arquivo));
  std::string lido;
  // Needs pdftotext on the machine. Its output lands in lido, where 501 shows that the NFS-e
  // number itself was printed, not just the RPS number 7.
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + arquivo + "' -", &lido), 0) << lido;
  EXPECT_NE(lido.find("501"), std::string::npos) << lido;

  EXPECT_NE(Coluna("EMAIL_ENVIADO"), "<null>");
  EXPECT_EQ(Historia(), "12(XML Importado) 25(AUTORIZADA) 55(tomador@exemplo.com.br)");
  // Sent is no longer pending.
  Smtp.Limpar();
  // The store was emptied just before, so a count of 0 means that this second run sent nothing.
  EnviarEmailsPendentesNFSe();
  EXPECT_EQ(Smtp.Quantidade(), 0u);
}

TEST_F(EmailNFSeTest, ARefusedMailIsCountedAndGivenUpAfterItsTries) {
  Smtp.Configurar(TConfiguracaoSmtp::Recusando({"tomador@exemplo.com.br"}));
  // Three cycles against the TentativasDistribuicao=2 of the settings: the third must neither try
  // nor count again, so the error count below stays at 2.
  for (int ciclo = 0; ciclo < 3; ++ciclo) EnviarEmailsPendentesNFSe();
  EXPECT_EQ(Smtp.Quantidade(), 0u);
  EXPECT_EQ(Coluna("EMAIL_ENVIADO"), "<null>");
  // Two tries, then left alone and reported once.
  EXPECT_EQ(Coluna("EMAIL_ENVIADO_QTD_ERROS"), "2");
  const std::string historia = Historia();
  // rfind from position 0 matches only at the start. The reason after the colon is left open,
  // since it depends on the refusal.
  EXPECT_EQ(historia.rfind("12(XML Importado) 25(AUTORIZADA) 51(Erro ao distribuir e-mail: ", 0), 0u) << historia;
  EXPECT_EQ(historia.find(" 55("), std::string::npos) << historia;
  std::string relatorio;
  // All files of the folder are joined, so neither their names nor their number matter to the
  // search.
  for (const auto& f : fs::directory_iterator(Erros)) relatorio += ReadTestFile(f.path().string());
  // The error file is in the system code page.
  const std::string aviso = "E-mail da NFS-e do RPS 7 abandonado ap\xF3s 2 tentativas: ";
  const std::size_t onde = relatorio.find(aviso);
  EXPECT_NE(onde, std::string::npos) << relatorio;
  // Searching again from one past the first match proves that the notice was written a single
  // time, although three cycles ran.
  EXPECT_EQ(relatorio.find(aviso, onde + 1), std::string::npos) << relatorio;
}

TEST_F(EmailNFSeTest, NoAddressOrNoRowSendsNothing) {
  ExecutarSQL("UPDATE NOTA SET EMAIL = NULL");
  // With EMAIL set to NULL and only blanks from the caller, no address is left. The next call has
  // a good address, but RPS 8 has no row.
  SendEmailNFSe(7, "  ", 1);
  SendEmailNFSe(8, "tomador@exemplo.com.br", 1);
  EXPECT_EQ(Smtp.Quantidade(), 0u);
  EXPECT_EQ(Coluna("EMAIL_ENVIADO"), "<null>");
  EXPECT_EQ(Historia(), "12(XML Importado) 25(AUTORIZADA)");
  // An address given by the caller is used in place of the row's.
  SendEmailNFSe(7, "outro@exemplo.com.br", 1);
  ASSERT_EQ(Smtp.Quantidade(), 1u);
  EXPECT_EQ(Smtp.Mensagem(0).Para, std::vector<std::string>{"outro@exemplo.com.br"});
}

}  // namespace
}  // namespace tarvo::teste
