// The recipient's manifestation of received notes against the stand-in authority and a
// database made for the test.
#include "core/support/NotasStandIn.h"

#include "core/cycle/Manifestacao.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::ValorSQL;
using tarvo::teste::TextoSQL;
using tarvo::teste::ExecutarSQL;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::teste::ChaveTeste;
using tarvo::nfe::teste::EnvEventoDoPedido;
using tarvo::nfe::teste::EscreverTabelaServicos;
using tarvo::nfe::teste::ValorDe;
using tarvo::nfe::teste::kCNPJIcp;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;
using enum TZUReTipoEvento;

const std::string kFornecedor = "11444777000161";

// Each test starts from one received note already stored in a fresh database: number 77, model 55,
// series 1, issued by kFornecedor to kCNPJIcp, with its access key in chave.
class ManifestacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("manifesto",
                                                           "[WebService]\nUF=SP\nAmbiente=2\n[Emitente]\nCNPJ=" + kCNPJIcp + "\n");
    Emitente.CNPJCPF = kCNPJIcp;
    Geral.HrVerao = "";
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    // Manifestations go to the national environment.
    EscreverTabelaServicos(pasta.Path("servicos.ini"), ServidorNFe(), {"SP", "AN"});
    chave = ChaveTeste(77, 55, 1, kFornecedor);
    TDadosDocumento d;
    d.Id = "NFe" + chave;
    d.Serie = 1;
    d.Numero = 77;
    d.dEmi = EncodeDateTime(2024, 5, 10, 10, 0, 0);
    d.EmitCNPJCPF = kFornecedor;
    d.DestCNPJCPF = kCNPJIcp;
    d.XMLOriginal = "<NFe/>";
    // Captures d by value because d is a local of SetUp and is gone by the time a test body
    // triggers the callback. It returns the same document whatever index is asked for.
    dmNfe->DocumentoCarregado = [d](int) { return std::optional<TDadosDocumento>(d); };
    Nota_Open(chave);
    // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on
    // without the note's row.
    ASSERT_TRUE(Nota_Gravar(d, 12, "", 55, 0));
    Nota_Close();
  }
  // Releases the database while caixas still exists; left to the destructor, caixas would go
  // first, being declared later.
  void TearDown() override { banco.reset(); }

  // Turns the outcome into a string: empty when ManifestoNFe returns, otherwise the exception's
  // text. One comparison therefore checks both success and the exact refusal.
  std::string Erro(int tipo, const std::string& justificativa = "Mercadoria nunca foi entregue aqui") {
    try {
      ManifestoNFe(chave, tipo, justificativa);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  ::tarvo::teste::TCaixasGravadas caixas;
  std::string chave;
};

TEST_F(ManifestacaoTest, EachKindIsSentToTheNationalEnvironmentAndStoredOnce) {
  struct TCaso {
    TZUReTipoEvento Tipo;
    const char* Codigo;
    int Status;
    const char* Texto;
  };
  const TCaso casos[] = {
      {teManifDestConfirmacao, "210200", 70, "Confirmacao da Operacao"},
      {teManifDestCiencia, "210210", 71, "Ciencia da Operacao"},
      {teManifDestDesconhecimento, "210220", 72, "Desconhecimento da Operacao"},
      {teManifDestOperNaoRealizada, "210240", 74, "Operacao nao Realizada"},
  };
  // The four kinds share one database, so rows add up: after the third kind the table must hold 3.
  int linhas = 0;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Codigo);
    ServidorNFe().ClearRequests();
    // Builds a different protocol for each kind, such as 891210200000001 for 210200, so a row
    // holding another kind's protocol is noticed.
    const std::string nProt = std::string("891") + c.Codigo + "000001";
    ServidorNFe().SetAnswers({::tarvo::teste::RespostaEvento({{chave, c.Tipo, 1, 135, nProt}})});
    // The second manifestation of a kind adds no second row.
    for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(Erro(static_cast<int>(c.Tipo)), "");
    ++linhas;
    const std::string lote = EnvEventoDoPedido(ServidorNFe().Request(0));
    // 91 stands for the national environment; the state configured in SetUp, SP, would be 35.
    EXPECT_EQ(ValorDe(lote, "cOrgao"), "91");
    EXPECT_EQ(ValorDe(lote, "tpEvento"), c.Codigo);
    EXPECT_EQ(ValorDe(lote, "CNPJ"), kCNPJIcp);
    EXPECT_EQ(ValorDe(lote, "nSeqEvento"), "1");
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAMANIFESTO").toInt(), linhas);
    const std::string sql = " FROM NOTAMANIFESTO WHERE STSCOD = " + std::to_string(c.Status);
    EXPECT_EQ(TextoSQL("SELECT MNF_TEXTO" + sql), c.Texto);
    EXPECT_EQ(TextoSQL("SELECT MNF_PROTOCOLO" + sql), nProt);
    EXPECT_NE(TextoSQL("SELECT MNF_XML" + sql).find("<procEventoNFe"), std::string::npos);
    // Unlike NOTAMANIFESTO, the history gains an entry for each of the two calls.
    EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = " + std::to_string(c.Status)).toInt(), 2);
    bool arquivado = false;
    // Searches the subfolders too, and a single match is enough. If the folder does not exist the
    // iterator throws, which also fails the test.
    for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo + "/nfe_entrada/mnf"))
      arquivado |= e.path().filename() == chave + "_" + c.Codigo + ".xml";
    EXPECT_TRUE(arquivado);
  }
  // The streamed front() is evaluated only when the expectation fails, that is, when the list has
  // an element.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(ManifestacaoTest, RegisteredButUnlinkedIsStoredAndARefusalOnlyLogged) {
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaEvento({{chave, teManifDestCiencia, 1, 136, "891000000000136"}})});
  EXPECT_EQ(Erro(static_cast<int>(teManifDestCiencia)), "");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAMANIFESTO WHERE STSCOD = 71").toInt(), 1);

  // The refusal carries no protocol. Its text must come back as the exception's message and also
  // be logged under 70, the status a confirmation would have had.
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaEvento({{chave, teManifDestConfirmacao, 1, 596, ""}})});
  EXPECT_EQ(Erro(static_cast<int>(teManifDestConfirmacao)), "Rejeicao: Duplicidade de Evento");
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAMANIFESTO WHERE STSCOD = 70").toInt(), 0);
  EXPECT_EQ(TextoSQL("SELECT COMPLEMENTO FROM NOTALOG WHERE STSCOD = 70"),
            "Rejeicao: Duplicidade de Evento");

  // A key without a row sends nothing.
  ServidorNFe().ClearRequests();
  // Number 78 gives a key that SetUp never stored. The call bypasses Erro, which is tied to chave,
  // so an exception here would fail the test.
  ManifestoNFe(ChaveTeste(78, 55, 1, kFornecedor), static_cast<int>(teManifDestCiencia), "");
  EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo
