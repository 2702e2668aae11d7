// Correction-letter requests, the e-mail queue and invalidations, in a database made for the
// test.
#include "core/persistence/RegistrosFiscais.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/EmissorTeste.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using teste::kEmissorTeste;
using teste::ValorSQL;

// Stores one note in a fresh database, runs the routines for correction letters, the e-mail queue
// and invalidations, and checks the rows, files and sends they leave. SetUp writes the note before
// it opens the sent-notes list, since GerarCCe takes no note argument and relies on the row
// selected there. The settings, the document loader and the send handler live outside the fixture,
// so SetUp assigns the settings and the loader again for each test and TearDown drops the handler.
class RegistrosFiscaisTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("registros", "[WebService]\nAmbiente=1\n");
    Emitente.CNPJCPF = kEmissorTeste;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    fs::create_directories(banco->Pasta + "/entrada");
    Geral.FormaEmissao = 1;
    Geral.Envio_por_usuario = false;
    Email.EnviarCCeAut = false;
    TDadosDocumento d;
    d.Id = "NFe352403" + kEmissorTeste + "550010000000011000000010";
    d.Serie = 1;
    d.Numero = 1;
    d.dEmi = EncodeDateTime(2024, 3, 5, 10, 0, 0);
    d.EmitCNPJCPF = kEmissorTeste;
    d.XMLOriginal = "<NFe/>";
    chave = d.Id.substr(3);
    documento = d;
    // The loader ignores the id it is asked for and returns a copy of the member, so documento has
    // to be filled before Nota_Open can lead to a load.
    dmNfe->DocumentoCarregado = [this](int) { return std::optional<TDadosDocumento>(documento); };
    Nota_Open(chave);
    ASSERT_TRUE(Nota_Gravar(d, 25, "", 55, 0));
    // The id is read while the dataset is still open on the saved row; Nota_Close follows.
    notaId = DmDao->cdsNota.FieldByName("ID").AsInteger();
    Nota_Close();
    // The outgoing-notes list, with this note selected.
    DmView->cdsEnviadas.SetCommandText("SELECT ID, CHNFE FROM NOTA");
    DmView->cdsEnviadas.Open();
  }
  void TearDown() override {
    // The handler a test installs captures that test's local vector by reference, so it must not
    // outlive the test.
    DefinirEnviarCCe(nullptr);
    banco.reset();
  }
  std::unique_ptr<teste::TBancoTeste> banco;
  TDadosDocumento documento;
  std::string chave;
  int notaId = 0;
  teste::TCaixasGravadas caixas;
};

TEST_F(RegistrosFiscaisTest, CorrectionLetterRequestFileOrImmediateSend) {
  GerarCCe("Troca do peso bruto & liquido: 10,5 kg", false, true, 0);
  // The note's first letter gets sequence 1, padded to two digits in the file name but written as
  // a plain 1 inside the file.
  const std::string arquivo = banco->Pasta + "/entrada/" + chave + "_01.cce";
  ASSERT_TRUE(fs::exists(arquivo));
  // The ampersand is escaped before the text goes anywhere, so the file and the CCE_TEXTO column
  // both hold "&amp;".
  EXPECT_EQ(teste::ReadFile(arquivo), "1|" + chave + "|Troca do peso bruto &amp; liquido: 10,5 kg\r\n");
  EXPECT_EQ(DeQString(ValorSQL("SELECT CCE_TEXTO FROM NOTACCE").toString()), "Troca do peso bruto &amp; liquido: 10,5 kg");
  EXPECT_EQ(ValorSQL("SELECT STSCOD FROM NOTACCE").toInt(), 60);
  EXPECT_EQ(ValorSQL("SELECT STSCOD FROM NOTA").toInt(), 60);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = 60").toInt(), 1);

  // Sent at once: no file; the resend of the newest letter adds no row.
  std::vector<std::string> enviadas;
  DefinirEnviarCCe([&](const std::string& seq, const std::string& ch, const std::string& texto, TDateTime) {
    enviadas.push_back(seq + "|" + ch + "|" + texto);
  });
  GerarCCe("Correção ç do endereço", true, true, 0);
  Email.EnviarCCeAut = true;
  // With false as the third argument the newest stored letter goes out again and this text is
  // dropped: the handler gets sequence 2 with the earlier wording. The second argument is false
  // too, so the immediate send comes from EnviarCCeAut.
  GerarCCe("ignorado", false, false, 0);
  EXPECT_EQ(enviadas, (std::vector<std::string>{"2|" + chave + "|Correção ç do endereço",
                                                "2|" + chave + "|Correção ç do endereço"}));
  EXPECT_FALSE(fs::exists(banco->Pasta + "/entrada/" + chave + "_02.cce"));
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTACCE").toInt(), 2);
  EXPECT_EQ(ValorSQL("SELECT CCE_SEQUENCIA FROM NOTA").toInt(), 2);
  // The streamed front() is evaluated only when the check fails, that is, when the list has an
  // element.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(RegistrosFiscaisTest, TheSameNoteAndAddressesAreQueuedOnce) {
  // Each pass commits its own transaction, so the second call meets a row that is already stored.
  for (int i = 0; i < 2; ++i) {
    TTransacaoGlobal t;
    Send_Email_Fila(notaId, chave, "  cliente@exemplo.com.br ");
    t.Commit();
  }
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM FILAENVIOEMAIL").toInt(), 1);
  EXPECT_EQ(DeQString(ValorSQL("SELECT EMAILS FROM FILAENVIOEMAIL").toString()), "cliente@exemplo.com.br");
  EXPECT_EQ(ValorSQL("SELECT QTD_ERROS FROM FILAENVIOEMAIL").toInt(), 0);
  // The log gains a line per call, even when the queue keeps its single row.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = 50").toInt(), 2);
  // An address text with a quote travels as a value.
  {
    TTransacaoGlobal t;
    Send_Email_Fila(notaId, chave, "o'brien@exemplo.com.br");
    // No stored note has this key, so nothing is queued: the count of 2 below is the first address
    // plus the quoted one.
    Send_Email_Fila(notaId, "35240399888777000166550010000000091000000090", "ninguem@exemplo.com.br");
    t.Commit();
  }
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM FILAENVIOEMAIL").toInt(), 2);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(RegistrosFiscaisTest, AnInvalidationOfTheSameRangeStartIsStoredOnce) {
  GravarInutilizacao(1, 10, 15, "Numeracao pulada por falha", "135240000000001", EncodeDateTime(2024, 5, 10, 14, 30, 0));
  // Series and first number decide what counts as a repeat: 1/10 is already stored, so the new end
  // of 20 is discarded and 15 stays, while 2/10 is a separate row.
  GravarInutilizacao(1, 10, 20, "Outra justificativa qualquer", "135240000000002", 0);
  GravarInutilizacao(2, 10, 15, "Numeracao pulada por falha", "135240000000003", 0);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAINU").toInt(), 2);
  EXPECT_EQ(ValorSQL("SELECT NUMEROFINAL FROM NOTAINU WHERE SERIE = 1").toInt(), 15);
  EXPECT_FALSE(TransacaoAtiva());
}

}  // namespace
}  // namespace tarvo
