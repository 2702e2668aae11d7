// The routines on a stored NFS-e against the municipal stand-in: the consultation that stores
// it (25, or 35 for a cancelled one), the print-out and its PDF, the cancellation (30, then 35
// or 31), and the two small lookups.
#include "core/support/NFSeStandIn.h"

#include "core/nfse/RotinasNFSe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/StrUtils.h"
#include "support/Comando.h"

#include <QSqlQuery>

#include "core/persistence/DmConnect.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// Makes an SQL literal by doubling the inner quotes: d'agua becomes 'd''agua'.
std::string Aspas(const std::string& texto) { return "'" + StringReplace(texto, "'", "''") + "'"; }

// A row as the import leaves it: status 12, its RPS in FILE_REC; an NFS-e number when given.
void InserirNota(int rps, int serie, const std::string& fileRec, int numeroNFSe = 0,
                 const std::string& cnpj = kCnpjNFSe) {
  // An empty RPS and the number 0 are stored as NULL, not as '' or 0. Tests use this to set up a
  // row without its RPS or without an NFS-e number. NUMERO and NFS_NUMERO_RPS get the same value.
  ExecutarSQL("INSERT INTO NOTA (TPAMB, CNPJ_EMITENTE, ENV_REC, SERIE, NUMERO, NFS_NUMERO_RPS, NFS_NUMERO_NFSE, "
              "EMISSAO, MODELO, TPEMIS, FILE_REC) VALUES (2, " + Aspas(cnpj) + ", 'E', " + std::to_string(serie) +
              ", " + std::to_string(rps) + ", " + std::to_string(rps) + ", " +
              (numeroNFSe ? std::to_string(numeroNFSe) : "NULL") + ", '2026-03-09', 999, 1, " +
              (fileRec.empty() ? "NULL" : Aspas(fileRec)) + ")");
  // The note is found again by its RPS number alone, so a test must not insert the same number
  // twice without deleting the first row.
  ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, STSCOD, COMPLEMENTO) SELECT ID, 12, 'XML Importado' FROM NOTA WHERE "
              "NFS_NUMERO_RPS = " + std::to_string(rps));
}

// Gives the column as text, with "<null>" for a NULL so that it differs from an empty string.
std::string Coluna(const std::string& coluna, int rps) {
  const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE NFS_NUMERO_RPS = " + std::to_string(rps));
  return v.isNull() ? "<null>" : v.toString().toStdString();
}

// Joins the log of one RPS in SEQ order as "code(text)" entries, so one comparison also catches
// entries that are missing, extra or out of order.
std::string Historia(int rps) {
  std::string h;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.exec(QString::fromStdString("SELECT L.STSCOD, L.COMPLEMENTO FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID "
                                "WHERE N.NFS_NUMERO_RPS = " + std::to_string(rps) + " ORDER BY L.SEQ"));
  while (q.next())
    h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString() + "(" + q.value(1).toString().toStdString() + ")";
  return h;
}

class RotinasNFSeTest : public ::testing::Test {
protected:
  // The members are built before SetUp runs, so the database is already there. The RPS is only
  // generated here; each test inserts its own rows, as their NFS-e number or issuer may differ.
  void SetUp() override {
    ConfigurarNFSe();
    Rps = RpsAbrasf2(DMNFSe->ZUReNFSeX(), 7, "1");
  }
  TBancoNFSe Banco{"rotinas-nfse"};
  std::string Rps;
  // Built from Banco, so it must stay declared after it.
  std::string Raiz = Banco.Pasta() + "/nfse/arqs_homologacao/";
};

TEST_F(RotinasNFSeTest, TheConsultationByRpsStoresTheAuthorisedNFSeFuso) {
  InserirNota(7, 1, Rps);
  ServidorNFSe().SetAnswers(
      {RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("501", "7", "1"))});
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
  // The row has no NFS-e number, so a single question by RPS has to be enough.
  ASSERT_EQ(ServidorNFSe().RequestCount(), 1u);
  // The RPS is asked by its number and the series of five digits.
  const std::string pedido = ServidorNFSe().Request(0).Body;
  EXPECT_NE(pedido.find("<Numero>7</Numero><Serie>00001</Serie>"), std::string::npos) << pedido;
  // The number, the code in NPROT and the value are not set by InserirNota; they are filled in by
  // the consultation.
  EXPECT_EQ(Coluna("NFS_NUMERO_NFSE", 7), "501");
  EXPECT_EQ(Coluna("NPROT", 7), "CV501");
  EXPECT_EQ(Coluna("VLNOTA", 7), "95.5");
  EXPECT_EQ(Coluna("FILE_CAN", 7), "<null>");
  EXPECT_EQ(Coluna("SITUACAO", 7), "AUTORIZADA");
  EXPECT_EQ(Historia(7), "12(XML Importado) 25(AUTORIZADA)");
  // Besides the row, the consultation leaves the number in this state outside the database.
  EXPECT_EQ(NumeroNFSeAtual(), "501");
  const std::string xml = Coluna("FILE_XML", 7);
  EXPECT_NE(xml.find("<Numero>501</Numero>"), std::string::npos);
  // The folders are the emission date, 2026-03-09. The name is built from the RPS in nine digits,
  // the series in two and the issuer's CNPJ, so RPS 7 of series 1 starts with N000000007S01E.
  const std::string arquivo = Raiz + "nfse_saida/xml/2026/03/09/N000000007S01E" + kCnpjNFSe + "-nfse.xml";
  // The file on disk and the FILE_XML column must hold the same text.
  EXPECT_EQ(ReadTestFile(arquivo), xml);
}

TEST_F(RotinasNFSeTest, ACancelledAnswerIsStoredAsCancelled) {
  InserirNota(7, 1, Rps, 501);
  // With the NFS-e number known, the city is asked by number.
  ServidorNFSe().SetAnswers({RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                                          "<ListaNfse>" + CompNfse("501", "7", "1", ConfirmacaoCancelamento("501")) +
                                              "</ListaNfse>")});
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
  EXPECT_EQ(Coluna("NPROTCAN", 7), "ERRO DE EMISSÃO");
  // The answer that carries the cancellation serves as both documents, so the two columns are
  // equal.
  EXPECT_EQ(Coluna("FILE_CAN", 7), Coluna("FILE_XML", 7));
  EXPECT_EQ(Coluna("SITUACAO", 7), "CANCELADA");
  // The log goes straight from 12 to 35: a note first seen as cancelled gets no entry 25.
  EXPECT_EQ(Historia(7), "12(XML Importado) 35(CANCELADA)");
}

TEST_F(RotinasNFSeTest, AConsultationThatFindsNothingChangesNothing) {
  // NumeroNFSe decides the way of asking: 0 leaves the column NULL and the city is asked by RPS,
  // 501 has it asked by number. Each way has its own error code in the text.
  const struct {
    const char* Nome;
    int NumeroNFSe;
    TScriptedAnswer Resposta;
    const char* Erro;
  } casos[] = {
      {"nothing by RPS", 0, RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", ""), "..: CNFSe-002 :.."},
      {"nothing by number", 501, RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta", ""),
       "Numero NFSe <501> não encontrado no WebService da Prefeitura..\r\n..: CNFSe-003 :.."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The log rows point to the notes through NOTA_ID, so they are deleted first. Starting empty
    // also lets RPS 7 be inserted anew for each case.
    ExecutarSQL("DELETE FROM NOTALOG");
    ExecutarSQL("DELETE FROM NOTA");
    InserirNota(7, 1, Rps, caso.NumeroNFSe);
    ServidorNFSe().SetAnswers({caso.Resposta});
    // The empty answer must raise an error, yet the row and its log have to stay as the import
    // left them.
    EXPECT_NE(MensagemDeErro([] { ConsultaNFSe(7, 1); }).find(caso.Erro), std::string::npos);
    EXPECT_EQ(Coluna("FILE_XML", 7), "<null>");
    EXPECT_EQ(Historia(7), "12(XML Importado)");
  }
  // A row without its RPS, and no row at all: no call.
  ExecutarSQL("DELETE FROM NOTALOG");
  ExecutarSQL("DELETE FROM NOTA");
  InserirNota(8, 1, "");
  // Forgets the requests of the cases above, so the count below covers these three calls alone.
  ServidorNFSe().ClearRequests();
  // Unlike an empty answer from the city, these calls end quietly: no error, no request and no log
  // entry.
  EXPECT_EQ(MensagemDeErro([] { ConsultaNFSe(8, 1); }), "");
  EXPECT_EQ(MensagemDeErro([] { ConsultaNFSe(9, 1); }), "");
  EXPECT_EQ(MensagemDeErro([] { ConsultaNFSe(0, 1); }), "");
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);
  EXPECT_EQ(Historia(8), "12(XML Importado)");
}

TEST_F(RotinasNFSeTest, ThePrintOutGoesToThePrinterAndToTheDatedPdfFolder) {
  InserirNota(7, 1, Rps);
  // This note has another CNPJ as issuer, in the row as well as in its RPS.
  InserirNota(9, 2, RpsAbrasf2(DMNFSe->ZUReNFSeX(), 9, "2", "99888777000166"), 0, "99888777000166");
  // Both answers are for the same operation, so their order must follow the two consultations
  // below; swapped, RPS 7 would be given the NFS-e 502.
  ServidorNFSe().SetAnswers(
      {RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("501", "7", "1")),
       RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("502", "9", "2"))});
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(9, 2); }), "");

  // RPS 0 prints nothing and writes nothing.
  EXPECT_EQ(MensagemDeErro([] { ImprimirNFSe(0, 1); }), "");
  // Impressas counts the print jobs, so it shows that RPS 0 did not reach the printer and, further
  // down, that RPS 7 did so once.
  EXPECT_EQ(Banco.Impressas, 0);
  ASSERT_EQ(MensagemDeErro([] { ImprimirNFSe(7, 1); }), "");
  EXPECT_EQ(Banco.Impressas, 1);
  const std::string pdf = Raiz + "nfse_saida/pdf/2026/03/09/";
  ASSERT_TRUE(fs::is_directory(pdf));
  std::vector<std::string> pdfs;
  for (const auto& e : fs::directory_iterator(pdf)) pdfs.push_back(e.path().string());
  // Must hold before pdfs[0] is read. It also shows that one print-out leaves one PDF.
  ASSERT_EQ(pdfs.size(), 1u);
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + pdfs[0] + "' -", &texto), 0);
  EXPECT_NE(texto.find("CV501"), std::string::npos) << texto;
  // The print-out shows the number in its own format, with 501 filled up with zeros.
  EXPECT_NE(texto.find("0000.00000000501"), std::string::npos) << texto;
  // Another issuer's note goes to the received side.
  ASSERT_EQ(MensagemDeErro([] { GerarPDFNFSe(9, 2); }), "");
  // Both rows were inserted with ENV_REC 'E', so that column is not what sends this PDF to
  // nfse_entrada.
  EXPECT_TRUE(fs::is_directory(Raiz + "nfse_entrada/pdf/2026/03/09/"));
  EXPECT_FALSE(fs::is_empty(Raiz + "nfse_entrada/pdf/2026/03/09/"));
}

TEST_F(RotinasNFSeTest, TheCancellationLogsTheRequestAndItsOutcome) {
  // The first answer is for the cancellation itself, the others for consultations by number. When
  // these show the note as cancelled the outcome is 35; when they show it still in force it is 31,
  // with the city's code and message.
  const struct {
    const char* Nome;
    std::vector<TScriptedAnswer> Respostas;
    const char* Historia;
    const char* FileCan;  // a part of FILE_CAN; nullptr: untouched
    const char* NProtCan;
  } casos[] = {
      {"accepted",
       {RespostaNFSe("CancelarNfse", "CancelarNfseResposta",
                     "<RetCancelamento>" + ConfirmacaoCancelamento("501") + "</RetCancelamento>"),
        RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                     "<ListaNfse>" + CompNfse("501", "7", "1", ConfirmacaoCancelamento("501")) + "</ListaNfse>"),
        RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                     "<ListaNfse>" + CompNfse("501", "7", "1", ConfirmacaoCancelamento("501")) + "</ListaNfse>")},
       "12(XML Importado) 25(AUTORIZADA) 30(Solicitado o cancelamento) 35(CANCELADA)",
       "<NfseCancelamento>",
       "1"},
      {"refused",
       {RespostaNFSe("CancelarNfse", "CancelarNfseResposta",
                     "<ListaMensagemRetorno><MensagemRetorno><Codigo>E79</Codigo><Mensagem>Nota ja paga"
                     "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"),
        RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                     "<ListaNfse>" + CompNfse("501", "7", "1") + "</ListaNfse>"),
        RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                     "<ListaNfse>" + CompNfse("501", "7", "1") + "</ListaNfse>")},
       "12(XML Importado) 25(AUTORIZADA) 30(Solicitado o cancelamento) 31(E79 - Nota ja paga)",
       nullptr,
       "<null>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    ExecutarSQL("DELETE FROM NOTALOG");
    ExecutarSQL("DELETE FROM NOTA");
    InserirNota(7, 1, Rps);
    ServidorNFSe().SetAnswers(
        {RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("501", "7", "1"))});
    // The note has to be authorised first: the cancellation names the NFS-e number 501, which the
    // row has only after this consultation.
    ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
    // Drops the consultation from the record, so that Request(0) below is the first request of the
    // cancellation.
    ServidorNFSe().ClearRequests();
    ServidorNFSe().SetAnswers(caso.Respostas);
    // A refusal raises no error either; the caller finds the reason in the log.
    EXPECT_EQ(MensagemDeErro([] { CancelarNFSe(7, "Servico nao prestado", 1); }), "");
    EXPECT_EQ(Historia(7), caso.Historia);
    ASSERT_GE(ServidorNFSe().RequestCount(), 1u);
    EXPECT_NE(ServidorNFSe().Request(0).Body.find("<Numero>501</Numero>"), std::string::npos);
    if (caso.FileCan)
      EXPECT_NE(Coluna("FILE_CAN", 7).find(caso.FileCan), std::string::npos);
    else
      EXPECT_EQ(Coluna("FILE_CAN", 7), "<null>");
    EXPECT_EQ(Coluna("NPROTCAN", 7), caso.NProtCan);
  }
}

// A national city answers by access key and by declaration Id, not by number: a row whose
// emission answer was lost (no key, no number) is found by the Id of the declaration as it was
// sent, then by the key the city gives for it.
TEST(RotinasNFSeNacional, ALostEmissionAnswerIsFoundByTheDeclarationsId) {
  // Not a fixture test, because the database has to be opened with the settings of a national
  // city. It is a local object, so it stays open until the test ends.
  TBancoNFSe banco("rotinas-nfse-nacional", kCidadeNacional);
  ConfigurarNFSe();
  InserirNota(7, 1, DpsNacional(DMNFSe->ZUReNFSeX(), 7, "1"));
  // The Id: the issuer's city, a CNPJ, the CNPJ, the series (5 digits), the number (15).
  const std::string declaracao = std::string("GET /nfse/dps/DPS33045572") + kCnpjNFSe + "00001000000000000007";
  const std::string porChave = std::string("GET /nfse/nfse/") + kChaveNacional;
  // Gives each request as method and path in the order of arrival, so one comparison checks what
  // was asked, how often and in which order.
  auto pedidos = [] {
    std::vector<std::string> p;
    for (const auto& r : ServidorNFSe().Requests()) p.push_back(r.Method + " " + r.Path);
    return p;
  };

  // Nothing found: the city's reason, and the row as it was.
  ServidorNFSe().SetAnswers({TRespostaMunicipal::Json(
      R"({"erros":[{"codigo":"E404","descricao":"DPS nao localizada","complemento":""}]})", 404)});
  const std::string erro = MensagemDeErro([] { ConsultaNFSe(7, 1); });
  EXPECT_NE(erro.find("Número RPS <7> não encontrado no WebService da Prefeitura..\r\n..: CNFSe-002 :..\r\nE404 - "
                      "DPS nao localizada"),
            std::string::npos)
      << erro;
  // One request only: without a key for the declaration there is nothing to ask for next.
  EXPECT_EQ(pedidos(), std::vector<std::string>{declaracao});
  EXPECT_EQ(Coluna("CHNFE", 7), "<null>");
  EXPECT_EQ(Historia(7), "12(XML Importado)");

  ServidorNFSe().ClearRequests();
  // The order matters: the first answer gives the key for the declaration's Id, and the second
  // gives the note for that key.
  ServidorNFSe().SetAnswers({DeclaracaoNacional(), PorChaveNacional(7)});
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
  EXPECT_EQ(pedidos(), (std::vector<std::string>{declaracao, porChave}));
  EXPECT_EQ(Coluna("CHNFE", 7), kChaveNacional);
  EXPECT_EQ(Coluna("NFS_NUMERO_NFSE", 7), kNumeroNacional);
  EXPECT_EQ(NumeroNFSeAtual(), kNumeroNacional);
  // For this city NPROT is filled with the first 25 characters of the access key.
  EXPECT_EQ(Coluna("NPROT", 7), std::string(kChaveNacional).substr(0, 25));
  EXPECT_EQ(Coluna("VLNOTA", 7), "975");
  EXPECT_EQ(Historia(7), "12(XML Importado) 25(AUTORIZADA)");

  // A cancellation the city refuses leaves the note as it was, with the city's reason.
  ServidorNFSe().ClearRequests();
  ServidorNFSe().SetAnswers({TRespostaMunicipal::Json(
      R"({"erros":[{"codigo":"E0840","descricao":"Prazo de cancelamento expirado","complemento":""}]})", 400)});
  // Called without MensagemDeErro, so an exception would fail the test: a refusal has to end in
  // the log, not in an error.
  CancelarNFSe(7, "Servico nao prestado ao tomador", 1);
  // The cancellation is posted as an event under the note's key, and nothing more is asked once it
  // is refused.
  EXPECT_EQ(pedidos(), std::vector<std::string>{std::string("POST /nfse/nfse/") + kChaveNacional + "/eventos"});
  EXPECT_EQ(Historia(7), "12(XML Importado) 25(AUTORIZADA) 30(Solicitado o cancelamento) 31(E0840 - Prazo de "
                         "cancelamento expirado)");
  EXPECT_EQ(Coluna("FILE_CAN", 7), "<null>");
  EXPECT_EQ(Coluna("NPROTCAN", 7), "<null>");
}

TEST(RotinasNFSeTabelas, CnaeDescriptionsAndTheCancelledMark) {
  const struct {
    const char* Codigo;
    const char* Descricao;
  } cnae[] = {
      {"3312-1/03", "Manutenção e reparação de aparelhos eletromédicos e eletroterapêuticos e equipamentos de "
                    "irradiação"},
      {"331210300", "manutencao e reparacao de aparelhos eletromedicos e eletroterapeuticos e equipamentos de "
                    "irradiacao"},
      {"7739-0/02", "Aluguel de equipamentos científicos, médicos e hospitalares, sem operador"},
      {"3312102", ""},
      {"", ""},
  };
  // The code is looked up as it is written: the form with punctuation gives the accented text, the
  // nine-digit form the unaccented one. An unknown or empty code gives an empty description, not
  // an error.
  for (const auto& c : cnae) {
    SCOPED_TRACE(c.Codigo);
    EXPECT_EQ(DescricaoServicoCNAE(c.Codigo), c.Descricao);
  }
  // Blanks around the number are accepted; letters, a sign and an empty text are refused. Eighteen
  // nines fit in 64 bits, but nineteen exceed the limit of 9223372036854775807 and must be
  // refused, not wrapped. As negatives are refused, -1 is free to mark an error.
  const struct {
    const char* Texto;
    std::int64_t Numero;  // -1: refused
  } numeros[] = {
      {"501", 501},   {" 2026000000123 ", 2026000000123}, {"999999999999999999", 999999999999999999},
      {"9999999999999999999", -1}, {"12a", -1}, {"", -1}, {"-5", -1},
  };
  for (const auto& c : numeros) {
    SCOPED_TRACE(c.Texto);
    if (c.Numero < 0)
      EXPECT_NE(MensagemDeErro([&] { NumeroNFSeInteiro(c.Texto); }).find("Número da NFS-e inválido"), std::string::npos);
    else
      EXPECT_EQ(NumeroNFSeInteiro(c.Texto), c.Numero);
  }
  nfse::TNFSe n;
  EXPECT_FALSE(NFSeCancelada(n));
  // The number in the cancellation request is enough to count as cancelled, whatever the status
  // field says.
  n.NfseCancelamento.Pedido.IdentificacaoNfse.Numero = "501";
  EXPECT_TRUE(NFSeCancelada(n));
  nfse::TNFSe s;
  // The other sign of a cancellation: the status alone, with no cancellation data.
  s.SituacaoNfse = nfse::TStatusNFSe::snCancelado;
  EXPECT_TRUE(NFSeCancelada(s));
  // A replaced note is not counted as a cancelled one.
  s.SituacaoNfse = nfse::TStatusNFSe::snSubstituido;
  EXPECT_FALSE(NFSeCancelada(s));
}

}  // namespace
}  // namespace tarvo::teste
