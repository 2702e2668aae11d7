// The NF-e component's status handler and the batch returns, against the stand-in authority
// and a database made for the test: what each web-service state leaves in LOTE, NOTAINU and
// the notes, and the processed notes that TarvoProc stores.
#include "core/support/NotasStandIn.h"

#include "core/datamodules/StatusComponentes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <filesystem>
#include <iterator>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/RetornoLote.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/StrUtils.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/NFeRecepcao.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

using tarvo::nfe::NotaFiscal;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::TNFeRecibo;
using tarvo::nfe::TRAVuZEv;
using tarvo::nfe::teste::AdicionarNotaStandIn;
using tarvo::nfe::teste::TCalendarioDoLote;
using tarvo::nfe::teste::ValidarComXmllint;
using tarvo::nfe::teste::VerificarComXmlsec;
using tarvo::nfe::teste::kNsNFe;
using tarvo::teste::RespostaNFe;
using tarvo::teste::TextoSQL;
using tarvo::teste::ValorSQL;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;

// The receipt number shared by the reception's answer, the answer to the receipt query and the
// NREC expected in the rows.
const std::string kRecibo = "351000012345678";

// One protocol for a note. With an empty nProt, as for a rejection, both nProt and digVal are left
// out and the Id falls back to a fixed number. The note must be signed already, since its key and
// digest are copied from it.
std::string ProtNFe(const NotaFiscal& n, int cStat, const std::string& xMotivo, const std::string& nProt) {
  std::string s = "<protNFe versao=\"4.00\"><infProt Id=\"ID" + (nProt.empty() ? std::string("135000000000000") : nProt) +
                  "\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + n.NumID() +
                  "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto>";
  if (!nProt.empty()) s += "<nProt>" + nProt + "</nProt><digVal>" + n.NFe().signature.DigestValue + "</digVal>";
  return s + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}

// The answer to a batch sent. The last argument goes in after the date: an infRec with the receipt
// for status 103, or a protNFe for the 104 of a synchronous request.
std::string RetEnviNFe(int cStat, const std::string& xMotivo, const std::string& resto) {
  return "<retEnviNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
         "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto>" + resto + "</retEnviNFe>";
}

// The answer to a receipt query. Its own date is 10:01:00, two seconds before the one in ProtNFe,
// so a test can tell which of the two was stored.
std::string RetConsReciNFe(int cStat, const std::string& xMotivo, const std::string& protocolos = "") {
  return "<retConsReciNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>" +
         kRecibo + "</nRec><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:01:00-03:00</dhRecbto>" + protocolos + "</retConsReciNFe>";
}

// Without comProtocolo the answer has neither the range nor a protocol, as in a refusal; what is
// stored then has to come from the request and from the reason's text.
std::string RetInutNFe(int cStat, const std::string& xMotivo, int ini, int fim, bool comProtocolo) {
  std::string r = "<retInutNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><infInut Id=\"ID135240000012345\"><tpAmb>2</tpAmb>"
                  "<verAplic>SP_NFE_PL_010</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
                  "</xMotivo><cUF>35</cUF>";
  if (comProtocolo)
    r += "<ano>24</ano><CNPJ>" + std::string(TTestCertificates::IcpCnpj) + "</CNPJ><mod>55</mod><serie>1</serie><nNFIni>" +
         std::to_string(ini) + "</nNFIni><nNFFin>" + std::to_string(fim) + "</nNFFin>";
  r += "<dhRecbto>2024-05-10T14:30:00-03:00</dhRecbto>";
  if (comProtocolo) r += "<nProt>135240000012345</nProt>";
  return r + "</infInut></retInutNFe>";
}

// The print-out stand-in: records the jobs; the PDF goes where it is told.
class TImpressaoGravada : public IImpressaoDFe {
public:
  std::vector<std::string> Instaladas{"Laser Fiscal"};
  // The printer's name for each job, in order, so its size is the number of notes printed.
  std::vector<std::string> Trabalhos;
  std::vector<std::string> Impressoras() override { return Instaladas; }
  void Imprimir(const TConfiguracaoDANFE&, const std::string& impressora) override { Trabalhos.push_back(impressora); }
  // Only names the file; no PDF is written.
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override { return c.PathPDF + "/nota.pdf"; }
};

class StatusComponentesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    // Created first, because the folder for the return files below lies inside the database's
    // folder.
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("status", "[WebService]\nUF=SP\nAmbiente=1\n");
    // The issuer is the holder of the test certificate, and this is also the number expected in
    // the NOTAINU rows.
    Emitente.CNPJCPF = TTestCertificates::IcpCnpj;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Geral.FormaEmissao = 1;
    Geral.Envio_por_usuario = false;
    ServidorNFe().ClearRequests();
    // The program's own component, pointed at the stand-in.
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 8000);
    // Shared between the print hook and the test, which reads the recorded jobs afterwards.
    impressao = std::make_shared<TImpressaoGravada>();
    DefinirImpressaoDANFE(impressao);
  }
  void TearDown() override {
    // The hook is global; left in place, a later test would still print into this recorder.
    DefinirImpressaoDANFE(nullptr);
    banco.reset();
  }

  // Signed notes stored as the entry-folder scan leaves them (status 10).
  std::vector<NotaFiscal*> NotasPendentes(int quantidade) {
    TRAVuZEv& c = dmNfe->RAVuZEv();
    std::vector<NotaFiscal*> notas;
    // The notes are all added first, because the signing below works on the whole list.
    for (int i = 1; i <= quantidade; ++i) notas.push_back(AdicionarNotaStandIn(c, i));
    c.NotasFiscais().Assinar();
    for (NotaFiscal* n : notas) {
      Nota_Open(n->NumID());
      // An EXPECT, since a function that returns a value cannot use the ASSERT macros.
      EXPECT_TRUE(Nota_Gravar(DocumentoDaNFe(*n), 10, "", 55, 0));
      Nota_Close();
    }
    // The pointers lead into the component's list and last only until it is cleared or reloaded.
    return notas;
  }
  // The keys outlive the notes: TarvoProc reloads the component's list.
  static std::vector<std::string> Chaves(const std::vector<NotaFiscal*>& notas) {
    std::vector<std::string> r;
    for (const NotaFiscal* n : notas) r.push_back(n->NumID());
    return r;
  }
  // The batch row the assembly makes.
  std::int64_t NovoLote() {
    // The number is read while the new row is still open in the dataset, then the row is
    // committed, so that the status handler finds it when the batch is sent.
    TTransacaoGlobal t;
    Lote_Edit(0);
    const std::int64_t n = DmDao->cdsLote.FieldByName("ALOTE").AsInt64();
    t.Commit();
    DmDao->cdsLote.Close();
    return n;
  }
  // A column not yet filled reads as empty text, which is how the tests see that a batch has no
  // stamp.
  std::string Lote(std::int64_t n, const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM LOTE WHERE ALOTE = " + std::to_string(n));
  }
  std::string Nota(const std::string& chave, const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chave + "'");
  }
  // The note's history as one line: the status codes in order, parted by blanks, with a row's
  // complement in brackets after its code.
  std::string Historia(const std::string& chave) { return ::tarvo::teste::HistoriaNota(chave); }
  // Checks the stored document against the schema and its signature with outside tools. A text
  // changed on its way through the database would break the signature even if it were still
  // well-formed.
  void EsperarNFeProc(const std::string& xml) {
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, xml, "procNFe_v4.00.xsd", &saida), 0) << saida << "\n" << xml;
    EXPECT_EQ(VerificarComXmlsec(pasta, xml, &saida), 0) << saida;
  }

  TTempFolder pasta;
  // A pointer, so that the database can be made in SetUp and dropped in TearDown rather than with
  // the fixture itself.
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::shared_ptr<TImpressaoGravada> impressao;
  ::tarvo::teste::TCaixasGravadas caixas;
};

TEST_F(StatusComponentesTest, AsynchronousBatchThroughItsStatesAndTheBatchReturn) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  auto notas = NotasPendentes(3);
  const auto ch = Chaves(notas);
  // One protocol of each outcome: authorised, denied and rejected. Only the rejected one has no
  // protocol number.
  const std::string protocolos = ProtNFe(*notas[0], 100, "Autorizado o uso da NF-e", "135250000000001") +
                                 ProtNFe(*notas[1], 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                         "135250000000002") +
                                 ProtNFe(*notas[2], 539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave", "");
  // Three answers for one call to Enviar: the receipt, a first query still in processing (105),
  // and the second query with the result. The component must therefore repeat the query.
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(103, "Lote recebido com sucesso",
                                                                      "<infRec><nRec>" + kRecibo + "</nRec><tMed>1</tMed></infRec>")),
                            RespostaNFe("NFeRetAutorizacao4", RetConsReciNFe(105, "Lote em processamento")),
                            RespostaNFe("NFeRetAutorizacao4", RetConsReciNFe(104, "Lote processado", protocolos))});
  // The row must exist before sending; the handler fills it in and adds none, hence the count of
  // one row below.
  const std::int64_t lote = NovoLote();
  ASSERT_TRUE(dmNfe->RAVuZEv().Enviar(lote, false));

  // Sent, receipt, result.
  EXPECT_NE(Lote(lote, "ENV_LOTE").find("<idLote>" + std::to_string(lote) + "</idLote>"), std::string::npos);
  EXPECT_EQ(Lote(lote, "NREC"), kRecibo);
  EXPECT_NE(Lote(lote, "RET_RECIBO").find("<cStat>103</cStat>"), std::string::npos);
  // The reception's dhRecbto, 10:00:00.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DeQDateTime(ValorSQL("SELECT RECIBO_DH FROM LOTE WHERE ALOTE = " +
                                                                       std::to_string(lote)).toDateTime())),
            "2025-03-10 10:00:00");
  // Taken from the note's protocol, 10:01:02, and not from the answer around it, which says
  // 10:01:00.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DeQDateTime(ValorSQL("SELECT PROTOCOLO_DH FROM LOTE WHERE ALOTE = " +
                                                                       std::to_string(lote)).toDateTime())),
            "2025-03-10 10:01:02");
  EXPECT_NE(Lote(lote, "RET_PROTOCOLO").find("<cStat>104</cStat>"), std::string::npos);
  EXPECT_FALSE(Lote(lote, "DATA").empty());
  // Sending stores the result but leaves the batch unstamped; that is what makes TarvoProc pick it
  // up.
  EXPECT_TRUE(Lote(lote, "TARVO_DH").empty());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM LOTE").toInt(), 1);

  // The three scripted answers are used up, so the notes are settled from the result stored in the
  // batch row.
  TarvoProc();
  // After 20 comes the outcome: 25 for an authorised note, 27 for a denied one, 21 with the
  // authority's reason for a rejected one. The codes 40 and 45 follow only where the note is
  // printed.
  EXPECT_EQ(Historia(ch[0]), "10 20 25 40 45");
  EXPECT_EQ(Historia(ch[1]), "10 20 27");
  EXPECT_EQ(Historia(ch[2]), "10 20 21(539 - Rejeicao: Duplicidade de NF-e com diferenca na Chave)");
  // No default printer configured and none named for the note: the system's default.
  EXPECT_EQ(impressao->Trabalhos, std::vector<std::string>{""});
  EXPECT_EQ(Nota(ch[0], "NPROT"), "135250000000001");
  EXPECT_EQ(Nota(ch[0], "CSTAT"), "100");
  EXPECT_EQ(Nota(ch[0], "NREC"), kRecibo);
  EXPECT_EQ(Nota(ch[0], "SITUACAO"), "AUTORIZADA");
  EXPECT_EQ(Nota(ch[1], "CSTAT"), "302");
  EXPECT_EQ(Nota(ch[1], "SITUACAO"), "DENEGADA");
  // A rejected note gets neither a protocol nor a stored document, while the denied one keeps
  // both.
  EXPECT_EQ(Nota(ch[2], "NPROT"), "");
  EXPECT_EQ(Nota(ch[2], "FILE_XML"), "");
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    const std::string xml = Nota(ch[i], "FILE_XML");
    // Stops here if the document was not joined with its protocol, before the slower outside
    // checks run.
    ASSERT_NE(xml.find("<nfeProc"), std::string::npos);
    EsperarNFeProc(xml);
  }
  EXPECT_FALSE(Lote(lote, "TARVO_DH").empty());

  // A second run finds nothing to do.
  const int linhas = ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt();
  TarvoProc();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), linhas);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// A batch's protocols share one transaction, each under a savepoint of its own: a protocol
// that fails undoes its own note alone (its history row 20 included), the notes stored before
// it stay with their files, and the batch waits unstamped for a later pass. The files the
// commit owes share one mark, which a later delivery reads back after a crash.
TEST_F(StatusComponentesTest, AFailedProtocolUndoesOnlyItsOwnNoteAndTheBatchMarkIsDelivered) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  auto notas = NotasPendentes(3);
  const auto ch = Chaves(notas);
  // The trigger compares each note's new NPROT with this value, held in the session's context, so
  // the refusal can be switched off later without dropping the trigger.
  const std::string recusado = "135250000000002";
  // The database refuses the second protocol as the note is posted, after its history row.
  ::tarvo::teste::ExecutarSQL("CREATE EXCEPTION E_PROTOCOLO_RECUSADO 'protocolo recusado'");
  ::tarvo::teste::ExecutarSQL("CREATE TRIGGER T_PROTOCOLO_RECUSADO FOR NOTA BEFORE UPDATE AS BEGIN IF (NEW.NPROT = "
                              "RDB$GET_CONTEXT('USER_SESSION', 'RECUSAR')) THEN EXCEPTION E_PROTOCOLO_RECUSADO; END");
  ::tarvo::teste::ValorSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', 'RECUSAR', '" + recusado + "') FROM RDB$DATABASE");
  // The three are authorised alike, so only the trigger makes the second fail. The first shows
  // what is kept, the third what is not reached.
  const std::string protocolos = ProtNFe(*notas[0], 100, "Autorizado o uso da NF-e", "135250000000001") +
                                 ProtNFe(*notas[1], 100, "Autorizado o uso da NF-e", recusado) +
                                 ProtNFe(*notas[2], 100, "Autorizado o uso da NF-e", "135250000000003");
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(103, "Lote recebido com sucesso",
                                                                      "<infRec><nRec>" + kRecibo + "</nRec><tMed>1</tMed></infRec>")),
                            RespostaNFe("NFeRetAutorizacao4", RetConsReciNFe(104, "Lote processado", protocolos))});
  const std::int64_t lote = NovoLote();
  ASSERT_TRUE(dmNfe->RAVuZEv().Enviar(lote, false));
  // The return file's path, put together from the row as environment_CNPJ_series_number.RET.
  auto ret = [&](int i) {
    return banco->Pasta + "/retorno/" + Nota(ch[i], "TPAMB") + "_" + Nota(ch[i], "CNPJ_EMITENTE") + "_" +
           Nota(ch[i], "SERIE") + "_" + Nota(ch[i], "NUMERO") + ".RET";
  };
  // The line of a return file has 122 characters, with the two-digit status at positions 118 and
  // 119, counted from zero. A missing file or another length reads as "sem arquivo".
  auto statusRet = [&](int i) {
    const std::string linha = fs::exists(ret(i)) ? ::tarvo::teste::ReadFile(ret(i)) : "";
    return linha.size() == 122 ? linha.substr(118, 2) : "sem arquivo";
  };
  // The names in the folder of pending returns. With the error code passed, a folder that does not
  // exist gives an empty list instead of an exception.
  auto marcas = [] {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PastaRetornosPendentes(), ec)) r.push_back(e.path().filename().string());
    return r;
  };

  // The failure still reaches the caller, but only after the first note's work has been kept.
  EXPECT_THROW(TarvoProc(), std::exception);
  EXPECT_EQ(Historia(ch[0]), "10 20 25 40 45");
  // The row 20 of the refused note is gone with its savepoint. The third note shows the same "10"
  // because the pass ended before reaching it.
  EXPECT_EQ(Historia(ch[1]), "10");
  EXPECT_EQ(Historia(ch[2]), "10");
  EXPECT_EQ(Nota(ch[1], "NPROT"), "");
  EXPECT_EQ(Nota(ch[1], "FILE_XML"), "");
  EXPECT_EQ(statusRet(0), "45");
  // The file from the note's entry is untouched: no return may announce a status that was rolled
  // back.
  EXPECT_EQ(statusRet(1), "10");
  EXPECT_TRUE(Lote(lote, "TARVO_DH").empty());
  // No mark is left, as the files owed by the commit were written at once.
  EXPECT_EQ(marcas(), std::vector<std::string>{});

  ::tarvo::teste::ValorSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', 'RECUSAR', NULL) FROM RDB$DATABASE");
  // With the context value NULL, the trigger's comparison is no longer true. The same stored
  // result now settles the two remaining notes without a new request.
  TarvoProc();
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Historia(ch[i]), "10 20 25 40 45");
    EXPECT_EQ(statusRet(i), "45");
    EsperarNFeProc(Nota(ch[i], "FILE_XML"));
  }
  EXPECT_FALSE(Lote(lote, "TARVO_DH").empty());
  EXPECT_EQ(marcas(), std::vector<std::string>{});

  // The mark of a commit of several notes, as a crash after that commit leaves it: the next
  // delivery writes their files from the database; a file that fails again keeps a mark of
  // its own.
  const std::string id1 = Nota(ch[1], "ID"), id2 = Nota(ch[2], "ID");
  // A group's mark is named after the first note's ID, and its content has one line per note: the
  // ID, a bar and the destination folder.
  const std::string grupo = PastaRetornosPendentes() + "grupo-" + id1;
  // Removed so that a file found later can only have come from the delivery.
  for (int i : {1, 2}) fs::remove(ret(i));
  ::tarvo::teste::WriteTestFile(grupo, id1 + "|" + banco->Pasta + "/retorno/\n" + id2 + "|" + banco->Pasta + "/retorno/\n");
  // The hook returns an error number for the write it should fail and 0 to let it through; here
  // the disk is full for the third note's file alone.
  DefinirFalhaGravacao([&](const std::string& arquivo, const std::string&) { return arquivo == ret(2) ? ENOSPC : 0; });
  EXPECT_EQ(EntregarRetornosPendentes(), 1);
  // Taken away before the second delivery. It also must not outlive the test, because the lambda
  // refers to local variables.
  DefinirFalhaGravacao(nullptr);
  EXPECT_EQ(statusRet(1), "45");
  EXPECT_EQ(statusRet(2), "sem arquivo");
  // The group's mark has been replaced by one for the failed note only, so the file already
  // written is not owed again.
  EXPECT_EQ(marcas(), std::vector<std::string>{id2});
  // The retry needs nothing but that mark and the database.
  EXPECT_EQ(EntregarRetornosPendentes(), 1);
  EXPECT_EQ(statusRet(2), "45");
  EXPECT_EQ(marcas(), std::vector<std::string>{});
}

// The print after an authorisation follows the emission type the note's row holds: normal and
// the service contingencies print, paper contingency (its DANFE was printed at entry) and the
// others do not.
TEST_F(StatusComponentesTest, TheEmissionTypeOfTheNotesRowDecidesWhetherItsAuthorisationPrints) {
  TCalendarioDoLote calendario(dmNfe->RAVuZEv());
  struct TCaso {
    int TpEmis;
    const char* Historia;
  };
  // Types 1, 6 and 7 go on to 40 and 45; types 2 and 9 stop at 25, authorised but not printed.
  const TCaso casos[] = {{1, "10 20 25 40 45"}, {2, "10 20 25"}, {6, "10 20 25 40 45"}, {7, "10 20 25 40 45"},
                         {9, "10 20 25"}};
  const int quantas = static_cast<int>(std::size(casos));
  auto notas = NotasPendentes(quantas);
  const auto ch = Chaves(notas);
  std::string protocolos;
  // Only the row's column is changed; the signed document keeps the emission type it was made
  // with. The different histories can therefore come only from the row.
  for (int i = 0; i < quantas; ++i) {
    ::tarvo::teste::ExecutarSQL("UPDATE NOTA SET TPEMIS = " + std::to_string(casos[i].TpEmis) + " WHERE CHNFE = '" +
                                ch[static_cast<std::size_t>(i)] + "'");
    // Adds one digit to a fixed prefix, so case 0 gets 135250000000010; this gives 15 digits for
    // up to ten cases.
    protocolos += ProtNFe(*notas[static_cast<std::size_t>(i)], 100, "Autorizado o uso da NF-e",
                          "13525000000001" + std::to_string(i));
  }
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(103, "Lote recebido com sucesso",
                                                                      "<infRec><nRec>" + kRecibo + "</nRec><tMed>1</tMed></infRec>")),
                            RespostaNFe("NFeRetAutorizacao4", RetConsReciNFe(104, "Lote processado", protocolos))});
  const std::int64_t lote = NovoLote();
  ASSERT_TRUE(dmNfe->RAVuZEv().Enviar(lote, false));
  TarvoProc();
  for (int i = 0; i < quantas; ++i) {
    SCOPED_TRACE(casos[i].TpEmis);
    EXPECT_EQ(Historia(ch[static_cast<std::size_t>(i)]), casos[i].Historia);
    // The notes that are not printed must have their complete document stored too.
    EsperarNFeProc(Nota(ch[static_cast<std::size_t>(i)], "FILE_XML"));
  }
  // One job for each of the types 1, 6 and 7.
  EXPECT_EQ(impressao->Trabalhos.size(), 3u);
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(StatusComponentesTest, SynchronousSingleNoteBatchIsStoredAsABatchResult) {
  auto notas = NotasPendentes(1);
  const auto ch = Chaves(notas);
  // The protocol comes in the first answer, with no receipt, so no query is scripted.
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(104, "Lote processado",
                                                                      ProtNFe(*notas[0], 100, "Autorizado o uso da NF-e",
                                                                              "135250000000009")))});
  const std::int64_t lote = NovoLote();
  // The third argument asks for the synchronous service.
  ASSERT_TRUE(dmNfe->RAVuZEv().Enviar(lote, false, true));
  // There is no receipt number in such an answer, so the batch's own number fills the column.
  EXPECT_EQ(Lote(lote, "NREC"), std::to_string(lote));
  // Reception and result are one moment here, and both columns hold it.
  EXPECT_EQ(Lote(lote, "RECIBO_DH"), Lote(lote, "PROTOCOLO_DH"));
  EXPECT_FALSE(Lote(lote, "PROTOCOLO_DH").empty());
  const std::string resultado = Lote(lote, "RET_PROTOCOLO");
  // The answer is stored under the root of a receipt query, so that TarvoProc reads one form for
  // both kinds of batch. Finding the text at position 0 is a test of how it begins.
  EXPECT_EQ(resultado.rfind("<retConsReciNFe", 0), 0u) << resultado;
  // Compared in capitals, so a leftover closing tag is found in whatever case it was written.
  EXPECT_EQ(UpperCase(resultado).find("RETENVINFE"), std::string::npos);

  TarvoProc();
  EXPECT_EQ(Historia(ch[0]), "10 20 25 40 45");
  EsperarNFeProc(Nota(ch[0], "FILE_XML"));
}

// Once each note goes in a synchronous request of its own, each is a batch: the batch return
// settles several of them in one transaction. A protocol the database refuses in the second
// batch keeps the first settled and stored, and the second and third wait whole for the next
// pass, which settles them.
TEST_F(StatusComponentesTest, SingleNoteBatchesSettledTogetherLoseNothingWhenOneFails) {
  auto notas = NotasPendentes(3);
  const auto ch = Chaves(notas);
  const std::string recusado = "135250000000022";
  // The signed texts and the protocols are collected first, because the sending loop clears the
  // list the notes live in.
  std::vector<std::string> textos, protocolos;
  for (int i = 0; i < 3; ++i) {
    textos.push_back(notas[i]->XMLAssinado());
    // The protocols end in 21, 22 and 23; the middle one is the one the trigger refuses.
    protocolos.push_back(ProtNFe(*notas[i], 100, "Autorizado o uso da NF-e",
                                 i == 1 ? recusado : "13525000000002" + std::to_string(i + 1)));
  }
  std::vector<std::int64_t> lotes;
  TRAVuZEv& c = dmNfe->RAVuZEv();
  for (int i = 0; i < 3; ++i) {
    // The list must hold a single note for each request. From the first turn on, the pointers in
    // notas are no longer valid.
    c.NotasFiscais().Clear();
    ASSERT_TRUE(c.NotasFiscais().LoadFromString(textos[i]));
    ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(104, "Lote processado", protocolos[i]))});
    lotes.push_back(NovoLote());
    ASSERT_TRUE(c.Enviar(lotes.back(), false, true));
  }
  ::tarvo::teste::ExecutarSQL("CREATE EXCEPTION E_PROTOCOLO_RECUSADO 'protocolo recusado'");
  ::tarvo::teste::ExecutarSQL("CREATE TRIGGER T_PROTOCOLO_RECUSADO FOR NOTA BEFORE UPDATE AS BEGIN IF (NEW.NPROT = "
                              "RDB$GET_CONTEXT('USER_SESSION', 'RECUSAR')) THEN EXCEPTION E_PROTOCOLO_RECUSADO; END");
  ::tarvo::teste::ValorSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', 'RECUSAR', '" + recusado + "') FROM RDB$DATABASE");

  // The second batch raises the error; the first was settled before it in the same pass.
  EXPECT_THROW(TarvoProc(), std::exception);
  EXPECT_EQ(Historia(ch[0]), "10 20 25 40 45");
  EsperarNFeProc(Nota(ch[0], "FILE_XML"));
  // The first batch is stamped although the pass failed, so the next one does not settle it again.
  EXPECT_FALSE(Lote(lotes[0], "TARVO_DH").empty());
  // The second batch was undone and the third not reached. Both must look as if the pass had not
  // run: no new history, no protocol and no stamp.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Historia(ch[i]), "10");
    EXPECT_EQ(Nota(ch[i], "NPROT"), "");
    EXPECT_TRUE(Lote(lotes[i], "TARVO_DH").empty());
  }

  ::tarvo::teste::ValorSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', 'RECUSAR', NULL) FROM RDB$DATABASE");
  TarvoProc();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Historia(ch[i]), "10 20 25 40 45");
    EXPECT_FALSE(Lote(lotes[i], "TARVO_DH").empty());
  }
  EXPECT_EQ(Nota(ch[1], "NPROT"), recusado);
  EsperarNFeProc(Nota(ch[2], "FILE_XML"));
  // Three jobs over both passes: the note settled in the first is not printed a second time.
  EXPECT_EQ(impressao->Trabalhos.size(), 3u);
}

TEST_F(StatusComponentesTest, InvalidationsAnswered102And563AreStoredOnce) {
  struct TCaso {
    const char* Nome;
    int cStat;
    std::string xMotivo;
    int Ini, Fim;
    // A running total over the cases, since they share one database.
    int Linhas;  // NOTAINU rows after the call
  };
  // The second case repeats the first range and must not add a row. The third is refused as
  // already invalidated but names the protocol in its reason, so it is stored; the fourth names
  // none and is not, which leaves the total at 2.
  const TCaso casos[] = {
      {"homologada", 102, "Inutilizacao de numero homologado", 101, 110, 1},
      {"homologada outra vez", 102, "Inutilizacao de numero homologado", 101, 110, 1},
      {"ja inutilizada", 563, "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa [nProt:135240000099999]", 201,
       210, 2},
      {"ja inutilizada sem protocolo", 563, "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa", 301, 310, 2},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Only the 102 answers carry the range and a protocol of their own.
    ServidorNFe().SetAnswers({RespostaNFe("NFeInutilizacao4", RetInutNFe(c.cStat, c.xMotivo, c.Ini, c.Fim, c.cStat == 102))});
    try {
      dmNfe->RAVuZEv().Inutilizar(TTestCertificates::IcpCnpj, "Numeracao pulada por falha do sistema", 2024, 1, c.Ini,
                                  c.Fim);
    } catch (const std::exception&) {
      // A range invalidated before is refused by the component; its row is stored all the same.
    }
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAINU").toInt(), c.Linhas);
  }
  EXPECT_EQ(TextoSQL("SELECT JUSTIFICATIVA || '/' || NPROT || '/' || NUMEROFINAL FROM NOTAINU WHERE NUMEROINICIAL = 101"),
            "Numeracao pulada por falha do sistema/135240000012345/110");
  // For a 563 the protocol is cut out of the reason and the range comes from the request. A fixed
  // text replaces the request's justification, which was not the one the range was first
  // invalidated with.
  EXPECT_EQ(TextoSQL("SELECT JUSTIFICATIVA || '/' || NPROT || '/' || NUMEROFINAL FROM NOTAINU WHERE NUMEROINICIAL = 201"),
            "FAIXA INUTILIZADA/135240000099999/210");
  EXPECT_EQ(TextoSQL("SELECT CNPJ_EMITENTE || '/' || TPAMB || '/' || SERIE FROM NOTAINU WHERE NUMEROINICIAL = 201"),
            std::string(TTestCertificates::IcpCnpj) + "/2/1");
}

TEST_F(StatusComponentesTest, AReceiptTheAuthorityDoesNotKnowIsGivenUpAfterTheConfiguredQueries) {
  auto notas = NotasPendentes(1);
  const auto ch = Chaves(notas);
  ServidorNFe().SetAnswers({RespostaNFe("NFeAutorizacao4", RetEnviNFe(103, "Lote recebido com sucesso",
                                                                      "<infRec><nRec>" + kRecibo + "</nRec><tMed>1</tMed></infRec>")),
                            RespostaNFe("NFeRetAutorizacao4", RetConsReciNFe(106, "Lote nao localizado"))});
  // The limit of queries after which an unknown receipt is given up, lowered to what the loop
  // below reaches.
  dmNfe->RAVuZEv().Configuracoes().WebServices().SetTentativas(3);
  const std::int64_t lote = NovoLote();
  // Whether Enviar throws is left open; what counts is the state of the batch row afterwards.
  try {
    dmNfe->RAVuZEv().Enviar(lote, false);
  } catch (const std::exception&) {
  }
  // The query made by Enviar is the first of the three, and the batch stays unstamped while some
  // remain.
  EXPECT_EQ(Lote(lote, "QTD_CONSULTAS"), "1");
  EXPECT_TRUE(Lote(lote, "TARVO_DH").empty());
  TNFeRecibo& recibo = dmNfe->RAVuZEv().WebServices().Recibo();
  // Queries two and three are made directly, as a later pass would. The last scripted answer, 106,
  // serves both.
  for (int i = 2; i <= 3; ++i) {
    recibo.SetRecibo(kRecibo);
    recibo.Executar();
    EXPECT_EQ(Lote(lote, "QTD_CONSULTAS"), std::to_string(i));
  }
  // The third query reaches the limit: the batch is stamped and the 106 answer kept as its result,
  // so it is not queried for ever.
  EXPECT_FALSE(Lote(lote, "TARVO_DH").empty());
  EXPECT_NE(Lote(lote, "RET_PROTOCOLO").find("<cStat>106</cStat>"), std::string::npos);
  // Written by the status handler itself, as TarvoProc is not called here. The note gets an
  // explanation but no outcome and stays pending.
  EXPECT_EQ(Historia(ch[0]), "10 20(Lote não localizado na Sefaz: 106 - Lote nao localizado)");
  EXPECT_EQ(Nota(ch[0], "SITUACAO"), "PENDENTE");
}

// Plain text functions, tested without the fixture and so without a database.
TEST(StatusComponentesTextos, ProtocolInReasonKeysOfABatchAndTheSynchronousRoot) {
  struct TCaso {
    const char* Motivo;
    const char* Protocolo;
  };
  // Blanks around the number are trimmed. A reason without the mark, or with one that is not
  // closed, gives an empty text rather than a partial number.
  const TCaso casos[] = {
      {"Rejeicao: faixa ja inutilizada [nProt:135240000099999]", "135240000099999"},
      {"Rejeicao: faixa ja inutilizada [nProt: 135240000099999 ]", "135240000099999"},
      {"Rejeicao: faixa ja inutilizada", ""},
      {"Rejeicao: [nProt:135240000099999 sem fecho dentro de trinta caracteres", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Motivo);
    EXPECT_EQ(ProtocoloDoMotivo(c.Motivo), c.Protocolo);
  }
  const std::string chave = "35240311222333000181550010000000011000000010";
  // The second Id is not a key of 44 digits and is left out instead of being returned as it
  // stands.
  EXPECT_EQ(ChavesDoLote("<enviNFe><NFe><infNFe Id=\"NFe" + chave + "\"/></NFe><NFe><infNFe Id=\"NFe../../x\"/></NFe>"),
            std::vector<std::string>{chave});
  // The closing tag is recognised in capitals as well, and the attributes and content between the
  // two tags stay as they were.
  EXPECT_EQ(ComoRetornoDeLote("<retEnviNFe versao=\"4.00\"><x/></RETENVINFE>"),
            "<retConsReciNFe versao=\"4.00\"><x/></retConsReciNFe>");
}

}  // namespace
}  // namespace tarvo
