// The ERP's payment-linkage requests through the entry folder against the stand-in authority
// and a database made for the test: the event the authority receives (checked by xmllint
// against the package's detail schema), the note's history and return line, the archive, the
// authority's refusal, and the requests set aside before any call.
#include "core/support/NotasStandIn.h"

#include "core/cycle/VinculacaoPagamento.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/cycle/Cancelamento.h"
#include "core/persistence/DmDao.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/NotaAutorizada.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::teste::DetalhesDoLote;
using tarvo::nfe::teste::EnvEventoDoPedido;
using tarvo::nfe::teste::ValidarComXmllint;
using tarvo::nfe::teste::ValorDe;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TextoSQL;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;
using enum TZUReTipoEvento;

// Drops request files into the entry folder, lets the folder scan turn them into linkage events
// and checks every place the result shows: the event sent, the history, the return file, the
// archive and the ERROS folder. SetUp stores one authorised note, whose key Linha puts into a
// well-formed request and Pedido writes to disk. Each linkage sent takes two exchanges with the
// authority, a status query and then the event, so answers are scripted in pairs and the events
// are requests 1 and 3. Requests that fail validation must cause no exchange at all.
constexpr const char* kTransacao = "E6074694820261215140500000000001";
// The authority's clock: the event exists from the package in force since 14/12/2026.
constexpr const char* kHoraDaAutoridade = "2026-12-16T09:00:00-03:00";

class VinculacaoPagamentoTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("vinculacao", "[WebService]\nUF=SP\nAmbiente=2\n");
    Emitente.CNPJCPF = TTestCertificates::IcpCnpj;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    fs::create_directories(banco->Pasta + "/entrada");
    WebService.Ambiente = 2;
    Geral.HrVerao = "";
    Geral.Envio_por_usuario = false;
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    // The note is stored last because its authorisation already writes a return file, which needs
    // the paths and settings above.
    chave = ::tarvo::teste::GravarNotaAutorizadaStandIn(1);
  }
  void TearDown() override { banco.reset(); }

  // Returns the full path so that a test can check that the scan took the file out of the entry
  // folder.
  std::string Pedido(const std::string& nome, const std::string& linha) {
    const std::string arquivo = banco->Pasta + "/entrada/" + nome;
    ::tarvo::teste::WriteTestFile(arquivo, linha + "\r\n");
    return arquivo;
  }
  // The five fields in the order the reader expects: key, transaction, means of payment,
  // recipient's CNPJ and base CNPJ. Only the transaction varies here; tests that spoil another
  // field build the line themselves.
  std::string Linha(const std::string& transacao = kTransacao) {
    return chave + "|" + transacao + "|03|" + std::string(TTestCertificates::IcpCnpj) + "|60746948";
  }
  // Gives the text only when the folder holds exactly one file. None or several give an empty
  // text, which the length checks in the tests then report.
  std::string Retorno() {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(banco->Pasta + "/retorno")) nomes.push_back(e.path().string());
    return nomes.size() == 1 ? ::tarvo::teste::ReadFile(nomes[0]) : "";
  }
  std::string Erros() { return ::tarvo::teste::ReadFile(banco->Pasta + "/entrada/ERROS/ListaDeErros.txt"); }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::string chave;
};

TEST_F(VinculacaoPagamentoTest, ARequestFileLinksThePaymentWithTheNextSequence) {
  // The pairs follow the order in which the files are taken, a.VPG and then b.vpg. The time in
  // each status answer matters too: the event's dhEvento must repeat it.
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao("2026-12-15T14:05:00-03:00"),
                            ::tarvo::teste::RespostaEvento({{chave, teVinculacaoPagamento, 1, 135, "135260000000801"}}),
                            ::tarvo::teste::StatusEmOperacao("2026-12-15T15:00:00-03:00"),
                            ::tarvo::teste::RespostaEvento({{chave, teVinculacaoPagamento, 2, 135, "135260000000802"}})});
  const std::string primeiro = Pedido("a.VPG", Linha());
  // A second transaction of the same note, its fields with blanks and the CNPJ written with its
  // marks, a final bar.
  const std::string cnpj = TTestCertificates::IcpCnpj;
  // The CNPJ is cut as 2, 3, 3, 4 and 2 characters around its marks. The event must carry it bare
  // again, and the transaction without its blanks. The lower-case extension must be picked up as
  // well.
  Pedido("b.vpg", chave + "| E6074694820261215150000000000002 |17|" + cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) +
                      "." + cnpj.substr(5, 3) + "/" + cnpj.substr(8, 4) + "-" + cnpj.substr(12) + "|60746948|");
  // The requests go in through the general folder scan here, which has to reach the .VPG files
  // too; the test of malformed requests calls LoadVPGDir directly.
  LoadCCeDir();

  // Two linkages at two exchanges each. The test stops on any other count, since requests 1 and 3
  // are read by index below.
  ASSERT_EQ(ServidorNFe().RequestCount(), 4u);
  EXPECT_FALSE(fs::exists(primeiro));
  const std::string lote = EnvEventoDoPedido(ServidorNFe().Request(1));
  EXPECT_EQ(ValorDe(lote, "tpEvento"), "110300");
  EXPECT_EQ(ValorDe(lote, "nSeqEvento"), "1");
  // This is the protocol of the note's authorisation, not one of the two the scripted event
  // answers return.
  EXPECT_EQ(ValorDe(lote, "nProt"), "135250000000001");
  EXPECT_EQ(ValorDe(lote, "dhEvento"), "2026-12-15T14:05:00-03:00");
  EXPECT_NE(lote.find("idTransacao=\"" + std::string(kTransacao) + "\""), std::string::npos) << lote;
  const std::vector<std::string> detalhes = DetalhesDoLote(lote);
  ASSERT_EQ(detalhes.size(), 1u);
  // Collects the tool's output so that a failed validation shows its reason next to the XML.
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, detalhes[0], "e110300_v1.00.xsd", &saida), 0) << saida << detalhes[0];

  const std::string segundo = EnvEventoDoPedido(ServidorNFe().Request(3));
  EXPECT_EQ(ValorDe(segundo, "nSeqEvento"), "2");
  EXPECT_EQ(ValorDe(segundo, "tpMeioPgto"), "17");
  EXPECT_EQ(ValorDe(segundo, "CNPJReceb"), cnpj);
  EXPECT_NE(segundo.find("idTransacao=\"E6074694820261215150000000000002\""), std::string::npos) << segundo;

  // The history keeps each linkage; the note stays authorised.
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave),
            "25 32(Sequencia 01 " + std::string(kTransacao) + ") 32(Sequencia 02 E6074694820261215150000000000002)");
  EXPECT_EQ(TextoSQL("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "AUTORIZADA");
  EXPECT_EQ(TextoSQL("SELECT NPROTCAN FROM NOTA WHERE CHNFE = '" + chave + "'"), "");
  const std::string ret = Retorno();
  // The return is a single line of 122 characters: 118 of data, the two-digit code and CR LF, so
  // substr(118) is the code with its line end. After two linkages there is still one file, and its
  // code is now 32.
  ASSERT_EQ(ret.size(), 122u) << ret;
  EXPECT_EQ(ret.substr(118), "32\r\n");
  // The processed events are archived, signed as the authority keeps them.
  std::vector<std::string> arquivados;
  for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo))
    if (e.path().filename().string().ends_with("-vinc.xml")) arquivados.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(arquivados.begin(), arquivados.end());
  EXPECT_EQ(arquivados, (std::vector<std::string>{chave + "_01-vinc.xml", chave + "_02-vinc.xml"}));
  for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo)) {
    // Only the first event's signature is checked. If that file were missing the loop would check
    // nothing, but the comparison of names above would already have failed.
    if (e.path().filename() != chave + "_01-vinc.xml") continue;
    const std::string xml = ::tarvo::teste::ReadFile(e.path().string());
    EXPECT_NE(xml.find("<procEventoNFe"), std::string::npos) << xml;
    EXPECT_EQ(::tarvo::teste::VerificarEventoComXmlsec(pasta, xml.substr(3), &saida), 0) << saida;
  }
}

TEST_F(VinculacaoPagamentoTest, TheAuthoritysRefusalIsKeptInTheHistoryAndTheRequestSetAsideWithIt) {
  // An accepted status query followed by a refused event: the 573 comes without a protocol.
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao(kHoraDaAutoridade),
                            ::tarvo::teste::RespostaEvento({{chave, teVinculacaoPagamento, 1, 573, ""}})});
  const std::string arquivo = Pedido("pedido.VPG", Linha());
  LoadCCeDir();

  EXPECT_EQ(ServidorNFe().RequestCount(), 2u);
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_TRUE(fs::exists(banco->Pasta + "/entrada/ERROS/pedido.VPG"));
  // The authority's code and reason must appear alike in the error list beside the request and in
  // the note's history, there under code 33 instead of the 32 of an accepted linkage.
  EXPECT_NE(Erros().find("573 - Rejeicao: Duplicidade de Evento"), std::string::npos) << Erros();
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave), "25 33(573 - Rejeicao: Duplicidade de Evento)");
  const std::string ret = Retorno();
  ASSERT_EQ(ret.size(), 122u) << ret;
  EXPECT_EQ(ret.substr(118), "33\r\n");
  EXPECT_EQ(TextoSQL("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "AUTORIZADA");

  // A refused linkage takes no sequence: the next one is sent as the first.
  ServidorNFe().ClearRequests();
  // Requests were cleared first so that Request(1) below is the new event. Otherwise it would
  // still be the refused one, which also carries sequence 1, and the check would prove nothing.
  ServidorNFe().SetAnswers({::tarvo::teste::StatusEmOperacao(kHoraDaAutoridade),
                            ::tarvo::teste::RespostaEvento({{chave, teVinculacaoPagamento, 1, 135, "135260000000803"}})});
  // The same line goes straight through the reader and the sender, without the folder; the result
  // is the protocol of the accepted event.
  EXPECT_EQ(VincularPagamento(LerPedidoVinculacaoPagamento(Linha())), "135260000000803");
  EXPECT_EQ(ValorDe(EnvEventoDoPedido(ServidorNFe().Request(1)), "nSeqEvento"), "1");
}

TEST_F(VinculacaoPagamentoTest, MalformedRequestsAreSetAsideWithTheirReasonWithoutAnyCall) {
  // A second note, marked as cancelled by its protocol alone, so that the last case has five valid
  // fields and is refused only for the state of the note.
  const std::string cancelada = ::tarvo::teste::GravarNotaAutorizadaStandIn(2);
  ::tarvo::teste::ExecutarSQL("UPDATE NOTA SET NPROTCAN = '135250000000999' WHERE CHNFE = '" + cancelada + "'");
  const std::string cnpj = TTestCertificates::IcpCnpj;
  // Changes only the last check digit, to 1 if it was 0 and to 0 otherwise, so the result differs
  // from the valid CNPJ whatever that digit is.
  const std::string errado = cnpj.substr(0, 13) + (cnpj[13] == '0' ? "1" : "0");
  // Each case spoils one thing in a line that is otherwise valid, so the expected text names the
  // rule that refused it. The transaction is tried at 1 and 36 characters, just outside the 2 to
  // 35 allowed, and the base both with 7 characters and with 8 of which one is a lower-case
  // letter. A sixth field with content is refused, whereas a mere final bar was accepted above.
  const struct {
    const char* Nome;
    std::string Linha;
    std::string Erro;
  } casos[] = {
      {"campos a menos", chave + "|" + kTransacao + "|03|" + cnpj, "chave|idTransacao|tpMeioPgto|CNPJReceb|CNPJBasePSP"},
      {"campos a mais", Linha() + "|x", "chave|idTransacao|tpMeioPgto|CNPJReceb|CNPJBasePSP"},
      {"chave com caminho", "../../../etc/passwd00000000000000000000000000|" + std::string(kTransacao) + "|03|" + cnpj +
                                "|60746948",
       "Chave de acesso inválida"},
      {"identificador de um", Linha("E"), "(idTransacao) deve ter de 2 a 35"},
      {"identificador de 36", Linha(std::string(36, '7')), "(idTransacao) deve ter de 2 a 35"},
      {"meio de um digito", chave + "|" + kTransacao + "|3|" + cnpj + "|60746948", "(tpMeioPgto) deve ter dois"},
      {"recebedor com digito errado", chave + "|" + kTransacao + "|03|" + errado + "|60746948", "(CNPJReceb) inválido"},
      {"base de 7", chave + "|" + kTransacao + "|03|" + cnpj + "|6074694", "(CNPJBasePSP) deve ter 8"},
      {"base minuscula", chave + "|" + kTransacao + "|03|" + cnpj + "|6074694a", "(CNPJBasePSP) deve ter 8"},
      {"nota cancelada", cancelada + "|" + kTransacao + "|03|" + cnpj + "|60746948", "Esta Nota já esta cancelada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    ServidorNFe().ClearRequests();
    // The same file name is used for all the cases, so the ERROS folder is emptied each time; a
    // file or reason left by an earlier case could otherwise satisfy the checks below.
    fs::remove_all(banco->Pasta + "/entrada/ERROS");
    const std::string arquivo = Pedido("pedido.VPG", c.Linha);
    LoadVPGDir();
    EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_TRUE(fs::exists(banco->Pasta + "/entrada/ERROS/pedido.VPG"));
    EXPECT_NE(Erros().find(c.Erro), std::string::npos) << Erros();
  }
  // After all the refusals the valid note still has only its authorisation. A request refused
  // before any call leaves no entry, unlike one refused by the authority, which leaves a 33.
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave), "25");
  // The return files are those of the authorisations alone.
  for (const auto& e : fs::directory_iterator(banco->Pasta + "/retorno"))
    EXPECT_TRUE(::tarvo::teste::ReadFile(e.path().string()).ends_with("25\r\n")) << e.path();
}

}  // namespace
}  // namespace tarvo
