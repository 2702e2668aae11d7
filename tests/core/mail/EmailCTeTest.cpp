// The e-mail of a stored CT-e to the SMTP stand-in: the stored XML byte for byte, the DACTE
// its print-out wrote, the statuses recorded, and what a refusal leaves.
#include "core/support/CTeStandIn.h"

#include "core/mail/EmailDocumentos.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/cycle/Consulta.h"
#include "core/mail/Mime.h"
#include "core/support/NotaAutorizada.h"
#include "support/Comando.h"
#include "support/SmtpStandIn.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

class EmailCTeTest : public ::testing::Test {
protected:
  void SetUp() override {
    SmtpLimpo();
    banco = std::make_unique<TBancoCTe>(
        "email-cte", ServidorCTe(),
        "[Email]\nHost=127.0.0.1\nPort=" + std::to_string(SmtpDosTestes().PortaSmtp()) +
            "\nUser=padrao@emissor.com.br\nArquivoCA=" + TTestCertificates::Get().CA() + "\n[SERVICES]\nPASTA_ERROS=" +
            NovaPasta("email-cte-erros") + "\n");
    Emitente.CNPJCPF = TCTeAssinado::Emissor;
    chave = banco->CTe.Chave;
  }
  void TearDown() override { banco.reset(); }

  // The CT-e authorised by a consultation, as the cycle leaves it.
  void Autorizar() {
    ServidorCTe().SetAnswers({TScriptedAnswer::Soap(RetConsSitCTe(chave, banco->CTe.Digest, 100))});
    ConsultaCTe(chave);
    ASSERT_EQ(HistoriaNota(chave), "10 13 25");
  }
  static const TParteMime* Parte(const TMimeLido& m, const std::string& nome) {
    for (const auto& p : m.Partes)
      if (p.NomeArquivo == nome) return &p;
    return nullptr;
  }

  std::unique_ptr<TBancoCTe> banco;
  std::string chave;
  TCaixasGravadas caixas;
};

TEST_F(EmailCTeTest, TheRecipientGetsTheStoredXmlAndTheDacte) {
  Autorizar();
  SendEmailCTe(chave, "cliente@exemplo.com.br", true);
  ASSERT_EQ(SmtpDosTestes().Quantidade(), 1u);
  const auto recebida = SmtpDosTestes().Mensagem(0);
  EXPECT_EQ(recebida.Para, std::vector<std::string>{"cliente@exemplo.com.br"});
  EXPECT_TRUE(recebida.TLS);
  const TMimeLido m = LerMime(recebida.Dados);
  const TParteMime* xml = Parte(m, chave + "-cte.xml");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Dados, banco->Coluna("FILE_XML"));
  const TParteMime* pdf = Parte(m, chave + "-cte.pdf");
  ASSERT_NE(pdf, nullptr);
  // The DACTE stays where its print keeps it, and it is this CT-e's.
  const std::string arquivo = Geral.PathAplicativo + "/nfe_saida/dancte/2024/03/05/" + chave + "-cte.pdf";
  ASSERT_TRUE(fs::is_regular_file(arquivo));
  EXPECT_EQ(pdf->Dados, ReadTestFile(arquivo));
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + arquivo + "' -", &texto), 0) << texto;
  EXPECT_NE(texto.find("DACTE"), std::string::npos);
  EXPECT_NE(texto.find("TRANSPORTADORA EMITENTE LTDA"), std::string::npos);
  EXPECT_EQ(HistoriaNota(chave), "10 13 25 55(cliente@exemplo.com.br)");

  // Without the DACTE: the XML alone.
  SmtpDosTestes().Limpar();
  SendEmailCTe(chave, "outro@exemplo.com.br", false);
  const TMimeLido so = LerMime(SmtpDosTestes().Mensagem(0).Dados);
  EXPECT_EQ(std::count_if(so.Partes.begin(), so.Partes.end(), [](const TParteMime& p) { return p.Anexo; }), 1);
  EXPECT_NE(Parte(so, chave + "-cte.xml"), nullptr);
}

TEST_F(EmailCTeTest, WhatIsNotSentIsNotRecordedAsSent) {
  // Not authorised yet.
  EXPECT_EQ(ErroDe([&] { SendEmailCTe(chave, "cliente@exemplo.com.br", true); }), "CTe não autorizada pela Sefaz !");
  EXPECT_EQ(ErroDe([&] { SendEmailCTe("35240311222333000181570010000099991839201740", "a@b.com.br", true); }),
            "Erro Fatal !");
  Autorizar();
  // No address: nothing sent, nothing recorded.
  SendEmailCTe(chave, "", true);
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
  EXPECT_EQ(banco->Coluna("EMAIL_ENVIADO"), "<null>");
  // A refused recipient: 51 with the reason, raised.
  SmtpDosTestes().Configurar(TConfiguracaoSmtp::Recusando({"recusado@exemplo.com.br"}));
  const std::string erro = ErroDe([&] { SendEmailCTe(chave, "recusado@exemplo.com.br", false); });
  EXPECT_FALSE(erro.empty());
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
  const std::string historia = HistoriaNota(chave);
  EXPECT_EQ(historia.rfind("10 13 25 51(Erro ao distribuir email: ", 0), 0u) << historia;
  EXPECT_EQ(banco->Coluna("EMAIL_ENVIADO"), "<null>");
  EXPECT_EQ(SmtpDosTestes().Quantidade(), 0u);
}

}  // namespace
}  // namespace tarvo::teste
