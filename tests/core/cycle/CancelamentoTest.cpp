// Cancellation and correction-letter requests of the ERP against the stand-in authority and a
// database made for the test: what reaches the authority, what the note and its history keep,
// the archive, the return line, and the requests refused before any call.
#include "core/support/NotasStandIn.h"

#include "core/cycle/Cancelamento.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <filesystem>
#include <map>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/mail/Mime.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/NotaAutorizada.h"
#include "core/support/PDFCancelado.h"
#include "dfe/base/StrUtils.h"
#include "support/SmtpStandIn.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::ValorSQL;
using tarvo::teste::TextoSQL;
using tarvo::teste::ExecutarSQL;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::teste::EnvEventoDoPedido;
using tarvo::nfe::teste::RetEnvEvento;
using tarvo::nfe::teste::ValorDe;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;
using enum TZUReTipoEvento;

class CancelamentoTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("cancelamento", "[WebService]\nUF=SP\nAmbiente=2\n");
    Emitente.CNPJCPF = TTestCertificates::IcpCnpj;
    // The folders set are those of the homologation environment, in step with Ambiente = 2 below.
    // The request file is read from one and the return line is written to the other.
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    fs::create_directories(banco->Pasta + "/entrada");
    WebService.Ambiente = 2;
    Geral.HrVerao = "";
    Geral.Envio_por_usuario = false;
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    // Shared with the program, which prints through it while the test reads the list of print-outs
    // from the same object.
    impressao = std::make_shared<::tarvo::teste::TPDFCancelado>();
    DefinirImpressaoDANFE(impressao);
    // Done last, as it needs the database opened above. The tests count requests without clearing
    // them again, so storing the note must leave none behind.
    chave = NotaAutorizada(1);
  }
  // The printer and HrVerao are globals that outlive the fixture.
  void TearDown() override {
    DefinirImpressaoDANFE(nullptr);
    Geral.HrVerao = "";
    banco.reset();
  }

  // An issued note stored authorised, its signed nfeProc in FILE_XML.
  std::string NotaAutorizada(int numero) { return ::tarvo::teste::GravarNotaAutorizadaStandIn(numero); }
  // Reads the fixture's note only; a test that stores a second note has to query that one by its
  // own key.
  std::string Nota(const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chave + "'");
  }
  // Writes the line as the ERP would, ended by CRLF, and gives the path back so that the test can
  // see whether the file was taken.
  std::string Pedido(const std::string& nome, const std::string& linha) {
    const std::string arquivo = banco->Pasta + "/entrada/" + nome;
    ::tarvo::teste::WriteTestFile(arquivo, linha + "\r\n");
    return arquivo;
  }
  // Empty unless the folder holds exactly one file, so a missing or a second return file fails the
  // checks made on the text.
  std::string Retorno() {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(banco->Pasta + "/retorno")) nomes.push_back(e.path().string());
    return nomes.size() == 1 ? ::tarvo::teste::ReadFile(nomes[0]) : "";
  }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::shared_ptr<::tarvo::teste::TPDFCancelado> impressao;
  ::tarvo::teste::TCaixasGravadas caixas;
  std::string chave;
};

TEST_F(CancelamentoTest, ARequestFileCancelsWithTheAuthoritysClockAndTheWholeJustification) {
  // In minutes, added to the authority's clock: 10:00 is sent as 11:00.
  Geral.HrVerao = "60";
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao("2025-03-10T10:00:00-03:00"),
                            ::tarvo::teste::RespostaEvento({{chave, teCancelamento, 1, 135, "135250000000777"}})});
  // The second bar is part of the justification and must not cut it.
  const std::string arquivo = Pedido("pedido.CAN", chave + "|Erro de digitacao | no valor total");
  LoadCanDir();

  ASSERT_EQ(ServidorNFe().RequestCount(), 2u);
  const std::string lote = EnvEventoDoPedido(ServidorNFe().Request(1));
  EXPECT_EQ(ValorDe(lote, "xJust"), "Erro de digitacao | no valor total");
  EXPECT_EQ(ValorDe(lote, "dhEvento"), "2025-03-10T11:00:00-03:00");
  // The event quotes the protocol of the authorisation, while the answer's 135250000000777 is the
  // cancellation's own.
  EXPECT_EQ(ValorDe(lote, "nProt"), "135250000000001");
  EXPECT_FALSE(fs::exists(arquivo));

  EXPECT_EQ(Nota("NPROTCAN"), "135250000000777");
  EXPECT_EQ(Nota("CSTAT"), "135");
  EXPECT_EQ(Nota("SITUACAO"), "CANCELADA");
  // No key is needed here: the fixture's note is the only row of this test. The value is read raw
  // because a text would not tell null from empty.
  EXPECT_TRUE(ValorSQL("SELECT EMAIL_ENVIADO FROM NOTA").isNull());
  EXPECT_NE(::tarvo::teste::HistoriaNota(chave).find("35"), std::string::npos) << ::tarvo::teste::HistoriaNota(chave);
  const std::string can = Nota("FILE_CAN");
  ASSERT_EQ(can.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << can;
  ASSERT_NE(can.find("<procEventoNFe"), std::string::npos) << can;
  std::string saida;
  // The stored event must still verify, so nothing inside its signed part may have been
  // reformatted on the way to the column.
  EXPECT_EQ(::tarvo::teste::VerificarEventoComXmlsec(pasta, can, &saida), 0) << saida;
  // The ERP's return line ends with status 35 and the archive holds the event.
  const std::string ret = Retorno();
  // Guards the substr below, whose start would wrap around on a text shorter than four characters.
  ASSERT_GE(ret.size(), 4u);
  EXPECT_EQ(ret.substr(ret.size() - 4), "35\r\n");
  EXPECT_NE(ret.find("135250000000777"), std::string::npos);
  bool arquivado = false;
  for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo))
    arquivado |= e.path().filename() == chave + "-nfe_CANCELADO.xml";
  EXPECT_TRUE(arquivado);
  // One print-out, made as cancelled.
  EXPECT_EQ(impressao->PDFsCancelados, std::vector<bool>{true});
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(CancelamentoTest, ARefusedCancellationLeavesTheNoteAsItWas) {
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao(),
                            ::tarvo::teste::RespostaEvento({{chave, teCancelamento, 1, 573, ""}})});
  // The three columns are joined so that one comparison covers them all after the refusal.
  const std::string antes = Nota("FILE_CAN") + "|" + Nota("NPROTCAN") + "|" + Nota("EMAIL_ENVIADO");
  try {
    CancelarNFe(chave, "Erro de digitacao no valor");
    // Reached only if nothing was raised. It records a failure without leaving the test, so the
    // checks on the note still run.
    ADD_FAILURE() << "sem erro";
  } catch (const std::exception& e) {
    // The message must begin with the authority's code, which is how the user can tell the
    // refusal's reason.
    EXPECT_EQ(std::string(e.what()).rfind("573 - ", 0), 0u) << e.what();
  }
  EXPECT_EQ(Nota("FILE_CAN") + "|" + Nota("NPROTCAN") + "|" + Nota("EMAIL_ENVIADO"), antes);
  // The refusal is kept in the history as status 31, with the message as its complement.
  EXPECT_NE(::tarvo::teste::HistoriaNota(chave).find("31(573 - "), std::string::npos) << ::tarvo::teste::HistoriaNota(chave);
  EXPECT_TRUE(impressao->PDFsCancelados.empty());
}

TEST_F(CancelamentoTest, RefusedRequestsAreSetAsideWithoutAnyCall) {
  struct TCaso {
    const char* Nome;
    std::string Linha;
    std::string Erro;  // empty: the file is deleted without any cancellation
  };
  const std::string cancelada = NotaAutorizada(2);
  ExecutarSQL("UPDATE NOTA SET NPROTCAN = '135250000000999' WHERE CHNFE = '" + cancelada + "'");
  // Each row breaks one rule. "Erro digitacao" has 14 characters, one short of the minimum of 15.
  // The wrong digit is made by turning a last 0 into 1 and any other digit into 0, so it differs
  // from the right one whatever the key. A line with no bar yields no key, so there is nothing to
  // report an error about.
  const TCaso casos[] = {
      {"justificativa de 14", chave + "|Erro digitacao", "Motivo com menos de 15 caracteres  " + chave},
      {"chave com caminho", "../../../etc/passwd00000000000000000000000000|Erro de digitacao no valor",
       "Chave de acesso inválida"},
      {"digito errado", chave.substr(0, 43) + (chave[43] == '0' ? "1" : "0") + "|Erro de digitacao no valor",
       "Chave de acesso inválida"},
      {"ja cancelada", cancelada + "|Erro de digitacao no valor", "Esta Nota já esta cancelada  " + cancelada},
      {"sem barra", chave + " Erro de digitacao no valor", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    ServidorNFe().ClearRequests();
    // Each case starts without the errors folder, so an entry left by the one before cannot
    // satisfy the check on the list.
    fs::remove_all(banco->Pasta + "/entrada/ERROS");
    const std::string arquivo = Pedido("pedido.CAN", c.Linha);
    LoadCanDir();
    EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
    // Refused or not, the request leaves the input folder; otherwise it would be read again at the
    // next pass.
    EXPECT_FALSE(fs::exists(arquivo));
    const std::string lista = ::tarvo::teste::ReadFile(banco->Pasta + "/entrada/ERROS/ListaDeErros.txt");
    if (c.Erro.empty()) {
      // With the folder removed above, an empty text shows that nothing was listed for this file.
      EXPECT_EQ(lista, "");
      continue;
    }
    EXPECT_TRUE(fs::exists(banco->Pasta + "/entrada/ERROS/pedido.CAN"));
    EXPECT_NE(lista.find(c.Erro), std::string::npos) << lista;
  }
  // After all the cases the fixture's note is still authorised and has no cancellation protocol.
  EXPECT_EQ(Nota("NPROTCAN"), "");
  EXPECT_EQ(Nota("CSTAT"), "100");
}

TEST(PedidosDoERP, RequestLinesSplitAtTheirFirstBars) {
  // Only the first bar splits, so later bars stay in the justification. When the key is empty, as
  // in "|motivo", the justification is dropped as well.
  struct TCaso {
    std::string Linha, Chave, Justificativa;
  } casos[] = {
      {"K|motivo | com barra", "K", "motivo | com barra"},
      {"K|", "K", ""},
      {"|motivo", "", ""},
      {"sem barra", "", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Linha);
    const TPedidoCancelamento p = LerPedidoCancelamento(c.Linha);
    EXPECT_EQ(p.Chave, c.Chave);
    EXPECT_EQ(p.Justificativa, c.Justificativa);
  }
  // A letter's line is cut at its first two bars into sequence, key and text; a third bar stays in
  // the text, and "&amp;" is turned back into "&".
  const TPedidoCCe cce = LerPedidoCCe("2|K|Peso bruto &amp; liquido | 10 kg");
  EXPECT_EQ(cce.Sequencia, "2");
  EXPECT_EQ(cce.Chave, "K");
  EXPECT_EQ(cce.Texto, "Peso bruto & liquido | 10 kg");
  // One bar is not enough: without the second one no key is given, even though a sequence could be
  // read.
  EXPECT_EQ(LerPedidoCCe("2|K sem segunda barra").Chave, "");
}

TEST_F(CancelamentoTest, ACorrectionLetterRequestIsSentAndItsRegistrationStored) {
  // The letter recorded by the issued-notes window, waiting as a request file.
  DmView->cdsEnviadas.SetCommandText("SELECT ID, CHNFE FROM NOTA");
  // GerarCCe receives no key: the note is the current row of cdsEnviadas, so the set must be open
  // while the letters are made.
  DmView->cdsEnviadas.Open();
  GerarCCe("Peso bruto & liquido: 10,5 kg no campo volumes", false, true, 0);
  // The second letter of the same note takes sequence 2, seen in its file name ending in _02.
  GerarCCe("Segunda correcao do endereco de entrega", false, true, 0);
  DmView->cdsEnviadas.Close();
  const std::string primeira = banco->Pasta + "/entrada/" + chave + "_01.cce";
  const std::string segunda = banco->Pasta + "/entrada/" + chave + "_02.cce";
  ASSERT_TRUE(fs::exists(primeira) && fs::exists(segunda));
  // Only the first request file goes; its row stays in NOTACCE. The run below therefore sends
  // letter 2 alone and must store the answer in the row of that sequence.
  fs::remove(primeira);
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao("2025-03-10T10:00:00-03:00"),
                            ::tarvo::teste::RespostaEvento({{chave, teCCe, 2, 135, "135250000000888"}})});
  LoadCCeDir();

  ASSERT_EQ(ServidorNFe().RequestCount(), 2u);
  const std::string lote = EnvEventoDoPedido(ServidorNFe().Request(1));
  EXPECT_EQ(ValorDe(lote, "nSeqEvento"), "2");
  EXPECT_EQ(ValorDe(lote, "xCorrecao"), "Segunda correcao do endereco de entrega");
  // With HrVerao empty the authority's clock is used unchanged.
  EXPECT_EQ(ValorDe(lote, "dhEvento"), "2025-03-10T10:00:00-03:00");
  EXPECT_FALSE(fs::exists(segunda));
  // The history tells which letter was registered, with its sequence in two digits.
  EXPECT_NE(::tarvo::teste::HistoriaNota(chave).find("62(Sequencia 02)"), std::string::npos)
      << ::tarvo::teste::HistoriaNota(chave);
  EXPECT_EQ(TextoSQL("SELECT CCE_PROTOCOLO FROM NOTACCE WHERE CCE_SEQUENCIA = 2"), "135250000000888");
  const std::string xml = TextoSQL("SELECT CCE_XML FROM NOTACCE WHERE CCE_SEQUENCIA = 2");
  EXPECT_NE(xml.find("<procEventoNFe"), std::string::npos) << xml;
  std::string saida;
  // Checked from the stored column, so what is verified is the event as a later print-out or mail
  // would read it.
  EXPECT_EQ(::tarvo::teste::VerificarEventoComXmlsec(pasta, xml, &saida), 0) << saida;
  // The other letter is left as recorded.
  EXPECT_EQ(TextoSQL("SELECT COALESCE(CCE_PROTOCOLO, '') FROM NOTACCE WHERE CCE_SEQUENCIA = 1"), "");
  bool arquivado = false;
  for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo))
    arquivado |= e.path().filename() == chave + "cce.xml";
  EXPECT_TRUE(arquivado);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(CancelamentoTest, ARegisteredLetterIsMailedSilentlyToTheNotesAddressesWithItsEventAndPrintOut) {
  ::tarvo::teste::TSmtpStandIn& smtp = ::tarvo::teste::SmtpLimpo();
  // The mail settings are global. The destructor puts them back however the test is left, also
  // when an ASSERT returns early.
  struct TConta {
    ~TConta() {
      Email = TEmail();
      Compacta = TCompacta();
    }
  } conta;
  Email.Host = "127.0.0.1";
  Email.Port = std::to_string(smtp.PortaSmtp());
  Email.User = "padrao@emissor.com.br";
  Email.ArquivoCA = TTestCertificates::Get().CA();
  // The accountant is named only in the settings, neither in the note nor in its history.
  Compacta.EmailContador = "contador@escritorio.com.br";
  // Mailed before to two addresses; the note's own differs from the first only in case.
  const std::string id = Nota("ID");
  ExecutarSQL("UPDATE NOTA SET EMAIL = 'Compras@Cliente.com.br' WHERE ID = " + id);
  // The first address is repeated in the history, which together with the note's own gives three
  // spellings of one recipient. Rows with status 55 carry the address in COMPLEMENTO.
  for (const char* e : {"compras@cliente.com.br", "fiscal@cliente.com.br", "compras@cliente.com.br"})
    ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, SEQ, LOG_DH, STSCOD, COMPLEMENTO) VALUES (" + id +
                ", NEXT VALUE FOR GEN_NOTALOG_SEQ, CURRENT_TIMESTAMP, 55, '" + e + "')");
  DmView->cdsEnviadas.SetCommandText("SELECT ID, CHNFE FROM NOTA");
  DmView->cdsEnviadas.Open();
  GerarCCe("Peso bruto & liquido: 10,5 kg no campo volumes", false, true, 0);
  DmView->cdsEnviadas.Close();
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao("2025-03-10T10:00:00-03:00"),
                            ::tarvo::teste::RespostaEvento({{chave, teCCe, 1, 135, "135250000000888"}})});
  LoadCCeDir();

  ASSERT_EQ(smtp.Quantidade(), 1u);
  const ::tarvo::teste::TMensagemRecebida m = smtp.Mensagem(0);
  // The four addresses of note and history come down to two, compared without regard to case, in
  // the order of the history's first mention and in lower case; the accountant comes last.
  EXPECT_EQ(m.Para, (std::vector<std::string>{"compras@cliente.com.br", "fiscal@cliente.com.br",
                                              "contador@escritorio.com.br"}));
  const TMimeLido lido = LerMime(m.Dados);
  EXPECT_EQ(lido.Assunto, "Carta de Correção");
  std::map<std::string, std::string> anexos;
  std::string corpo;
  // The conditional yields a reference, so += adds the part to the attachment of its name or, for
  // a part that is no attachment, to the body.
  for (const auto& p : lido.Partes) (p.Anexo ? anexos[p.NomeArquivo] : corpo) += p.Dados;
  EXPECT_NE(corpo.find("Peso bruto & liquido: 10,5 kg no campo volumes"), std::string::npos) << corpo;
  // The count is checked before the lookups below, because operator[] on a map adds an empty entry
  // for a name it does not have.
  ASSERT_EQ(anexos.size(), 2u);
  // The attached file begins with the UTF-8 mark, which the column does not hold.
  EXPECT_EQ(anexos[chave + "CCe.xml"], "\xEF\xBB\xBF" + TextoSQL("SELECT CCE_XML FROM NOTACCE WHERE CCE_SEQUENCIA = 1"));
  EXPECT_EQ(anexos[chave + "CCe.pdf"].rfind("%PDF", 0), 0u);
  // Nothing of the letter is left in the temporary folder.
  for (const auto& e : fs::directory_iterator(PastaTemp()))
    EXPECT_EQ(e.path().filename().string().find("CCe"), std::string::npos) << e.path();
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(CancelamentoTest, TheAnswerOfALetterNotSentIsKeptForTheSupportOnlyWhenAskedAndNeverThroughALink) {
  // The handler keeps nothing of the text and reports the log as handled.
  dmNfe->RAVuZEv().SetOnGerarLog([](const std::string&, bool& tratado) { tratado = true; });
  // The component outlives the test, so the handler is taken off on leaving, also when an
  // exception ends the test.
  struct TSemTratador {
    ~TSemTratador() { dmNfe->RAVuZEv().SetOnGerarLog(nullptr); }
  } semTratador;
  const std::string temp = PastaTemp();
  const std::string despejo = temp + "CartaCorreção.xml";
  const std::string alheio = temp + "alheio.txt";
  ::tarvo::teste::WriteTestFile(alheio, "intocado");
  struct TCaso {
    const char* Nome;
    bool Pedido;    // the support's entry stands in the folder
    bool Ligacao;   // the dump's name is a link to another file
    // The dump is written only when the entry TarvoLog is there and the dump's name is not already
    // a link. The last row asks for the dump too, so there it is the link alone that stops it.
    bool Despejado;
  } casos[] = {{"sem pedido", false, false, false}, {"com pedido", true, false, true}, {"ligacao", true, true, false}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Removing a link takes away the link and not the file it leads to, so alheio keeps its text.
    // The name must also be free for create_symlink, which fails on an existing one.
    fs::remove(despejo);
    fs::remove(temp + "TarvoLog");
    // The file is empty: its presence is what asks for the dump.
    if (c.Pedido) ::tarvo::teste::WriteTestFile(temp + "TarvoLog", "");
    if (c.Ligacao) fs::create_symlink(alheio, despejo);
    // The whole batch is refused with 215 and brings no result for any event. One answer is
    // enough, since the call is given its time directly and needs no status query for the clock.
    ServidorNFe().SetAnswers({::tarvo::teste::RespostaNFe("NFeRecepcaoEvento4", RetEnvEvento(215, "Rejeicao: Falha no schema XML", {}))});
    // An empty text is how EnviarCCe tells that the letter was not registered.
    EXPECT_EQ(EnviarCCe("1", chave, "Correcao do endereco de entrega", Now()), "");
    // is_regular_file follows links and is true for a link to a regular file, so the second test
    // is what tells a real dump from the link.
    EXPECT_EQ(fs::is_regular_file(despejo) && !fs::is_symlink(despejo), c.Despejado);
    if (c.Despejado) {
      EXPECT_NE(::tarvo::teste::ReadFile(despejo).find("Falha no schema XML"), std::string::npos);
    }
    // In the link's case, a write through the dump's name would have changed this file.
    EXPECT_EQ(::tarvo::teste::ReadFile(alheio), "intocado");
  }
  fs::remove(despejo);
  fs::remove(temp + "TarvoLog");
}

TEST_F(CancelamentoTest, CorrectionLettersOutOfTheLayoutsLimitsAreSetAside) {
  struct TCaso {
    const char* Nome;
    std::string Linha;
  };
  // Each row goes just past one limit: sequence 21 where 20 is the last, and 1001 characters where
  // 1000 fit. The bad key has its first three characters replaced by "../", so its length stays
  // right and only its characters are wrong.
  const TCaso casos[] = {
      {"sequencia 21", "21|" + chave + "|Correcao do endereco de entrega"},
      {"texto de 1001", "1|" + chave + "|" + std::string(1001, 'a')},
      {"chave invalida", "1|../" + chave.substr(3) + "|Correcao do endereco de entrega"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    ServidorNFe().ClearRequests();
    // Emptied for each case, since all of them use the same file name and a carta.cce set aside
    // earlier would pass for the new one.
    fs::remove_all(banco->Pasta + "/entrada/ERROS");
    const std::string arquivo = Pedido("carta.cce", c.Linha);
    LoadCCeDir();
    EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
    // The file is moved, not copied: it is gone from the input folder and found in ERROS.
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_TRUE(fs::exists(banco->Pasta + "/entrada/ERROS/carta.cce"));
  }
  // Status 62 marks a registered letter; none of the three requests may leave one in the history.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = 62").toInt(), 0);
}

}  // namespace
}  // namespace tarvo
