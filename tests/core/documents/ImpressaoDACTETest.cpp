// The DACTE of a stored CT-e: the PDF the print-out writes into the dated dancte folder, read
// back with pdftotext, and the statuses of a print job through a stand-in print-out.
#include "core/support/CTeStandIn.h"

#include "core/documents/Impressao.h"
#include "core/documents/ImpressaoDACTE.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/Exceptions.h"
#include "support/Comando.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

class TDACTEFalso : public IImpressaoDFe {
public:
  std::vector<std::string> Instaladas = {"Laser", "Matricial"};
  bool RecusarImpressao = false;
  std::vector<std::string> Trabalhos;
  TConfiguracaoDANFE Ultima;
  std::vector<std::string> Impressoras() override { return Instaladas; }
  void Imprimir(const TConfiguracaoDANFE& c, const std::string& impressora) override {
    if (RecusarImpressao) throw EZUReException("Impressora sem papel");
    Ultima = c;
    Trabalhos.push_back(impressora);
  }
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override { return c.PathPDF + "/cte.pdf"; }
};

class ImpressaoDACTETest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<TBancoCTe>("dacte", ServidorCTe());
    Emitente.CNPJCPF = TCTeAssinado::Emissor;
    ASSERT_TRUE(Nota_Open(banco->CTe.Chave));
    DMCTe->CarregarCTe(banco->CTe.Xml);
  }
  void TearDown() override {
    Nota_Close();
    DefinirImpressaoDACTE(nullptr);
    banco.reset();
  }
  std::string Historia() const { return HistoriaNota(banco->CTe.Chave); }

  std::unique_ptr<TBancoCTe> banco;
  TCaixasGravadas caixas;
};

// The dates on the DACTE are the CT-e's own, in any zone of the machine.
TEST_F(ImpressaoDACTETest, ThePdfOfTheLoadedCTeInItsDatedFolderFuso) {
  DefinirImpressaoDACTE(std::make_shared<TImpressaoDACTE>());
  const TResultadoImpressao r = PrintDACTE(false, true, "");
  ASSERT_TRUE(r.Erro.empty()) << r.Erro;
  EXPECT_EQ(r.ArquivoPDF,
            Geral.PathAplicativo + "/nfe_saida/dancte/2024/03/05/" + banco->CTe.Chave + "-cte.pdf");
  ASSERT_TRUE(fs::is_regular_file(r.ArquivoPDF));
  // Only the PDF: no print was asked for, so no status.
  EXPECT_EQ(Historia(), "10");
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + r.ArquivoPDF + "' -", &texto), 0) << texto;
  EXPECT_NE(texto.find("DACTE"), std::string::npos) << texto;
  EXPECT_NE(texto.find("TRANSPORTADORA EMITENTE LTDA"), std::string::npos) << texto;
  EXPECT_NE(texto.find("05/03/2024 10:20:30"), std::string::npos) << texto;
}

TEST_F(ImpressaoDACTETest, APrintJobLogsItsStatusesWithModel57) {
  auto falso = std::make_shared<TDACTEFalso>();
  DefinirImpressaoDACTE(falso);
  // A cancelled CT-e prints marked, without logo or system text.
  DmDao->cdsNota.Edit();
  DmDao->cdsNota.FieldByName("NPROTCAN").SetAsString("135240000000777");
  DmDao->cdsNota.Post();
  DMCTe->ZUReCTeDACTEFR.Logo = "logo.jpg";
  DMCTe->ZUReCTeDACTEFR.Sistema = "Sistema";
  TResultadoImpressao r = PrintDACTE(false, false, "Matricial");
  EXPECT_TRUE(r.Erro.empty()) << r.Erro;
  EXPECT_EQ(falso->Trabalhos, std::vector<std::string>{"Matricial"});
  EXPECT_TRUE(falso->Ultima.NFeCancelada);
  EXPECT_EQ(falso->Ultima.Logo, "");
  EXPECT_EQ(falso->Ultima.Sistema, "");
  EXPECT_EQ(Historia(), "10 40 45");
  EXPECT_EQ(banco->Coluna("MODELO"), "57");

  // A printer that refuses the job: 41 with its reason, and the error is not raised.
  falso->RecusarImpressao = true;
  r = PrintDACTE(false, false, "");
  EXPECT_EQ(r.Erro, "Impressora sem papel");
  EXPECT_EQ(Historia(), "10 40 45 40 41(Impressora sem papel)");
}

TEST_F(ImpressaoDACTETest, WithoutALoadedCTeOrAPrintOutNothingIsLogged) {
  EXPECT_THROW(PrintDACTE(false, true, ""), EZUReException);  // no print-out defined
  DefinirImpressaoDACTE(std::make_shared<TDACTEFalso>());
  DMCTe->ZUReCTe().Conhecimentos().Clear();
  try {
    PrintDACTE(false, false, "");
    ADD_FAILURE() << "printed without a CT-e";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Nenhum CT-e carregado no componente");
  }
  EXPECT_EQ(Historia(), "10");
}

}  // namespace
}  // namespace tarvo::teste
