// The cancellation of an authorised CT-e against the stand-in authority, on a database made for
// the test: the event sent, what the note, its history, its return line and the archive keep,
// and what a refusal or a failed call leaves untouched.
#include "core/support/CTeStandIn.h"

#include "core/cycle/Cancelamento.h"
#include "core/cycle/Consulta.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/documents/Impressao.h"
#include "core/support/PDFCancelado.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";

// The dhRecbto given here is the authority's clock, from which the cancellation takes the time of
// its event.
TScriptedAnswer StatusCTeEmOperacao(const std::string& dhRecbto) {
  return TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe(
      "cteStatusServicoCTResult", std::string("<retConsStatServCTe xmlns=\"") + kNsCTe +
                                      "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cStat>107"
                                      "</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>" +
                                      dhRecbto + "</dhRecbto><tMed>1</tMed></retConsStatServCTe>"));
}

// The authority's result of one event; a refusal carries no protocol.
TScriptedAnswer RetEventoCTe(const std::string& chave, int cStat, const std::string& xMotivo,
                             const std::string& nProt = "") {
  // The Id is "ID" followed by the protocol, so an answer without a protocol has no Id either.
  std::string inf = nProt.empty() ? "<infEvento>" : "<infEvento Id=\"ID" + nProt + "\">";
  inf += "<tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>" + xMotivo + "</xMotivo><chCTe>" + chave +
         "</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2025-03-10T10:00:05-03:00</dhRegEvento>";
  if (!nProt.empty()) inf += "<nProt>" + nProt + "</nProt>";
  return TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe(
      "cteRecepcaoEventoResult", std::string("<retEventoCTe xmlns=\"") + kNsCTe + "\" versao=\"4.00\">" + inf +
                                     "</infEvento></retEventoCTe>"));
}

// Gives the text between the first bare opening tag and the first closing tag, or an empty string
// when either is missing. A tag with attributes is not found. The 2 counts the "<" and ">": in
// "<xJust>abc</xJust>" the text starts at 0 + 5 + 2 = 7 and is 10 - 0 - 5 - 2 = 3 long.
std::string Elemento(const std::string& xml, const std::string& nome) {
  const std::size_t ini = xml.find("<" + nome + ">");
  const std::size_t fim = xml.find("</" + nome + ">");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return xml.substr(ini + nome.size() + 2, fim - ini - nome.size() - 2);
}

// The CT-e of the test stored authorised, as the consultation of the cycle leaves it.
class CancelamentoCTeTest : public ::testing::Test {
protected:
  // The database comes first, since it holds the signed CT-e whose key and digest the
  // consultation's answer must repeat.
  void SetUp() override {
    ServidorCTe().ClearRequests();
    banco = std::make_unique<TBancoCTe>("cancelamento-cte", ServidorCTe());
    Geral.HrVerao = "";
    // The test and the program share this object: printing goes through it, and the test reads
    // from it what was asked.
    dacte = std::make_shared<TPDFCancelado>();
    DefinirImpressaoDACTE(dacte);
    const TCTeAssinado& cte = banco->CTe;
    ServidorCTe().SetAnswers({TScriptedAnswer::Soap(RetConsSitCTe(cte.Chave, cte.Digest, 100))});
    ConsultaCTe(cte.Chave);
    // The consultation's own request is dropped, so Request(0) in a test is the first call of the
    // cancellation.
    ServidorCTe().ClearRequests();
  }
  // The printer and HrVerao are global and outlive the fixture, so they are put back for the tests
  // that follow.
  void TearDown() override {
    DefinirImpressaoDACTE(nullptr);
    Geral.HrVerao = "";
    banco.reset();
  }
  // The columns a cancellation may change.
  std::string Estado() const {
    // Joined into one text so that a single comparison shows a change in any of the five columns.
    return banco->Coluna("NPROTCAN") + "|" + banco->Coluna("CSTAT") + "|" + banco->Coluna("FILE_CAN") + "|" +
           banco->Coluna("EMAIL_ENVIADO") + "|" + banco->Coluna("NPROT");
  }
  // Gives the content only when the folder holds exactly one file. None, or more than one, gives
  // an empty text, which fails the size check of the test that reads it.
  std::string Retorno() const {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(banco->Banco.Pasta + "/retorno")) nomes.push_back(e.path().string());
    return nomes.size() == 1 ? ReadFile(nomes[0]) : "";
  }

  std::unique_ptr<TBancoCTe> banco;
  std::shared_ptr<TPDFCancelado> dacte;
  TCaixasGravadas caixas;
};

TEST_F(CancelamentoCTeTest, ARequestFileCancelsTheCTeAndStoresItsProcessedEvent) {
  const TCTeAssinado& cte = banco->CTe;
  // Counted in minutes: the authority's 10:00 becomes 11:00 in the event.
  Geral.HrVerao = "60";
  // The answers stand in the order of the calls: the service status first, for its clock, then the
  // event.
  ServidorCTe().SetAnswers({StatusCTeEmOperacao("2025-03-10T10:00:00-03:00"),
                            RetEventoCTe(cte.Chave, 135, "Evento registrado e vinculado ao CT-e", "135250000000777")});
  const std::string pasta = PastaEntradaPedidos();
  fs::create_directories(pasta);
  const std::string arquivo = pasta + "pedido.CAN";
  // Only the first bar separates the key from the justification; the second one belongs to the
  // text and must reach the authority.
  WriteTestFile(arquivo, cte.Chave + "|Erro na emissao | do documento\r\n");
  LoadCanDir();

  // The event went to the CT-e services with the authority's clock plus [Geral] HrVerao, the
  // whole justification and the authorisation's protocol.
  ASSERT_EQ(ServidorCTe().RequestCount(), 2u);
  EXPECT_EQ(ServidorCTe().Request(0).Path, cte::teste::CaminhoCTeStandIn("CTeStatusServico"));
  const auto pedido = ServidorCTe().Request(1);
  EXPECT_EQ(pedido.Path, cte::teste::CaminhoCTeStandIn("RecepcaoEvento"));
  EXPECT_EQ(Elemento(pedido.Body, "xJust"), "Erro na emissao | do documento");
  EXPECT_EQ(Elemento(pedido.Body, "nProt"), "135240000000001");
  EXPECT_EQ(Elemento(pedido.Body, "dhEvento"), "2025-03-10T11:00:00-03:00");
  // A request that was carried out is removed from the folder, so it is not taken again.
  EXPECT_FALSE(fs::exists(arquivo));

  EXPECT_EQ(banco->Coluna("NPROTCAN"), "135250000000777");
  EXPECT_EQ(banco->Coluna("CSTAT"), "135");
  // The authorisation's protocol stays in its own column beside the cancellation's.
  EXPECT_EQ(banco->Coluna("NPROT"), "135240000000001");
  // The column is a true null here, not an empty text.
  EXPECT_EQ(banco->Coluna("EMAIL_ENVIADO"), "<null>");
  // The whole history is compared, so a status missing, repeated or out of order fails as well.
  EXPECT_EQ(HistoriaNota(cte.Chave), "10 13 25 35");
  // FILE_CAN is the processed event, valid for its schema and with the event's signature intact.
  const std::string can = banco->Coluna("FILE_CAN");
  // rfind from position 0 matches only at the start, so the root element must follow the
  // declaration with nothing between them.
  ASSERT_EQ(can.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe", 0), 0u) << can;
  EXPECT_EQ(Xmllint(can, SchemaCTe("procEventoCTe_v4.00.xsd")), 0) << can;
  TTempFolder temp;
  const std::string evento = temp.Write("evento.xml", can);
  // The signature refers to infEvento by its Id, and without a DTD xmlsec1 has to be told which
  // attribute that is. The --insecure option leaves out the check of the certificate's chain, so
  // what is verified is the signature itself.
  EXPECT_EQ(std::system(("xmlsec1 --verify --insecure --id-attr:Id infEvento '" + evento + "' >/dev/null 2>&1").c_str()),
            0);
  // The ERP's return line ends with status 35, and the archive holds the event as stored.
  const std::string ret = Retorno();
  // Asserted first because ret.size() - 4 would wrap around on a shorter text and make substr
  // throw.
  ASSERT_GE(ret.size(), 4u);
  EXPECT_EQ(ret.substr(ret.size() - 4), "35\r\n");
  EXPECT_NE(ret.find("135250000000777"), std::string::npos) << ret;
  std::string arquivado;
  // The file is looked for by name at any depth. If it is not there, arquivado stays empty and
  // differs from the stored event.
  for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo))
    if (e.path().filename() == cte.Chave + "-nfe_CANCELADO.xml") arquivado = ReadFile(e.path().string());
  EXPECT_EQ(arquivado, can);
  // Exactly one print-out was asked for, and it was the cancelled one.
  EXPECT_EQ(dacte->PDFsCancelados, std::vector<bool>{true});
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// A CT-e OS (model 67) or a GTV-e (model 64) asked for by a request file goes to the CT-e
// services with its own key, not to the NF-e's.
TEST_F(CancelamentoCTeTest, ARequestFileCancelsACTeOSOrAGTVeThroughTheCTeServices) {
  struct TCaso {
    const char* Fixture;
    cte::TModeloCTe Modelo;
    const char* Codigo;
    const char* nProt;
  };
  const TCaso casos[] = {
      {"cteos_v400.xml", cte::TModeloCTe::moCTeOS, "67", "135250000000888"},
      {"gtve_v400.xml", cte::TModeloCTe::moGTVe, "64", "135250000000999"},
  };
  cte::TZUReCTe& componente = DMCTe->ZUReCTe();
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Fixture);
    // The document's model is set only while the fixture is signed and stored. It goes back to
    // moCTe before the consultation, so the cancellation runs with the component set to a model
    // that is not the document's.
    componente.Configuracoes().Geral().SetModeloDF(c.Modelo);
    const TCTeAssinado doc = AssinarFixtureCTe(c.Fixture);
    const std::string& chave = doc.Chave;
    const std::string& digest = doc.Digest;
    // The model is the 21st and 22nd digits of the key; this confirms that the fixture really is
    // of the kind the row names.
    ASSERT_EQ(chave.substr(20, 2), c.Codigo);
    Nota_Open(chave);
    // The note is stored from the document loaded in the component, which is why the component is
    // emptied only afterwards.
    Nota_Gravar(*DMCTe->DocumentoCarregado(), 10, "", std::stoi(c.Codigo), 0);
    Nota_Close();
    componente.Conhecimentos().Clear();
    componente.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTe);
    ServidorCTe().SetAnswers({TScriptedAnswer::Soap(RetConsSitCTe(chave, digest, 100))});
    ConsultaCTe(chave);
    // Both rows run on one fixture, so the requests and print-outs gathered so far are dropped
    // before the cancellation is counted.
    ServidorCTe().ClearRequests();
    dacte->PDFsCancelados.clear();

    ServidorCTe().SetAnswers({StatusCTeEmOperacao("2025-03-10T10:00:00-03:00"),
                              RetEventoCTe(chave, 135, "Evento registrado e vinculado ao CT-e", c.nProt)});
    const std::string pasta = PastaEntradaPedidos();
    fs::create_directories(pasta);
    const std::string arquivo = pasta + "pedido-" + c.Codigo + ".CAN";
    WriteTestFile(arquivo, chave + "|Erro na emissao do documento\r\n");
    LoadCanDir();

    ASSERT_EQ(ServidorCTe().RequestCount(), 2u);
    const auto pedido = ServidorCTe().Request(1);
    EXPECT_EQ(pedido.Path, cte::teste::CaminhoCTeStandIn("RecepcaoEvento"));
    EXPECT_EQ(Elemento(pedido.Body, "chCTe"), chave);
    EXPECT_FALSE(fs::exists(arquivo));
    // Asked by key, because the fixture's own CT-e also has a row in this database.
    EXPECT_EQ(ValorSQL("SELECT NPROTCAN FROM NOTA WHERE CHNFE = '" + chave + "'").toString().toStdString(),
              c.nProt);
    EXPECT_EQ(HistoriaNota(chave), "10 13 25 35");
    EXPECT_EQ(dacte->PDFsCancelados, std::vector<bool>{true});
    EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
  }
}

TEST_F(CancelamentoCTeTest, ARefusalOrAFailedCallLeavesTheNoteAsItWas) {
  const TCTeAssinado& cte = banco->CTe;
  // A valid key of the same issuer that names no row.
  const std::string semNota = AssinarCTe(4321).Chave;
  // Signing the second key works on the same component, so it is emptied to start the cases with
  // no document loaded.
  DMCTe->ZUReCTe().Conhecimentos().Clear();
  struct TCaso {
    const char* Nome;
    std::string Chave;
    std::vector<TScriptedAnswer> Respostas;  // empty: no call expected
    std::string Erro;                        // the start of the message raised
    std::string Historia;                    // the history row added
  };
  const TCaso casos[] = {
      {"refused", cte.Chave,
       {StatusCTeEmOperacao("2025-03-10T10:00:00-03:00"),
        RetEventoCTe(cte.Chave, 501, "Rejeicao: Prazo de cancelamento superior ao previsto na Legislacao")},
       "501 - Rejeicao: Prazo de cancelamento superior", " 31(501 - Rejeicao: Prazo de cancelamento superior"},
      // A code given without its text is told with the table's text of the tax reform's note.
      {"refused with the code alone", cte.Chave,
       {StatusCTeEmOperacao("2026-12-17T10:00:00-03:00"), RetEventoCTe(cte.Chave, 629, "")},
       "629 - Rejeição: O tpEvento informado inválido", " 31(629 - Rejeição: O tpEvento informado inválido"},
      {"answer that is not XML", cte.Chave,
       {StatusCTeEmOperacao("2025-03-10T10:00:00-03:00"), TScriptedAnswer::Soap("<html>erro interno</html>")}, "",
       ""},
      {"key without a row", semNota, {}, "ERRO FATAL !", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    ServidorCTe().ClearRequests();
    ServidorCTe().SetAnswers(c.Respostas);
    const std::string antes = Estado();
    // Taken from the stored note in every case, also when the request names another key, to show
    // that the stored one is not touched.
    const std::string historia = HistoriaNota(cte.Chave);
    // ErroDe gives the message of the exception raised; an empty text would mean the call went
    // through.
    const std::string erro = ErroDe([&] { CancelarCTe(c.Chave, "Erro na emissao do documento"); });
    EXPECT_FALSE(erro.empty());
    // An empty c.Erro is a prefix of any message, so the answer that is not XML needs only to
    // raise something.
    EXPECT_EQ(erro.rfind(c.Erro, 0), 0u) << erro;
    // Each scripted answer is used once, and the key without a row makes no call at all.
    EXPECT_EQ(ServidorCTe().RequestCount(), c.Respostas.size());
    EXPECT_EQ(Estado(), antes);
    const std::string depois = HistoriaNota(cte.Chave);
    // Asserted because the substr below takes what follows the old history, which is right only if
    // the old history is still the beginning.
    ASSERT_EQ(depois.rfind(historia, 0), 0u) << depois;
    EXPECT_EQ(depois.substr(historia.size()).rfind(c.Historia, 0), 0u) << depois;
    // An empty prefix would match anything, so a case without a new row needs the full comparison.
    if (c.Historia.empty()) {
      EXPECT_EQ(depois, historia);
    }
    EXPECT_TRUE(dacte->PDFsCancelados.empty());
  }
}

}  // namespace
}  // namespace tarvo::teste
