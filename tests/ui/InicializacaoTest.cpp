// The program's own start-up: the modules it creates, in their order, are the ones the
// routines use.
#include "nfe/services/NFeServicesTestSupport.h"

#include "core/startup/Inicializacao.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <QLabel>
#include <cstdlib>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/JanelaStatus.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMNFSe.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/BancoModelo.h"
#include "core/support/LoginAceito.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/CertStore.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "core/persistence/DmConnect.h"
#include "ui/principal/EnviarSefaz.h"
#include "ui/principal/FrmStatus.h"
#include "ui/principal/Menu.h"
#include "ui/principal/Programa.h"

namespace tarvo {
namespace {

bool ImpressoraDoSistemaAusente() { return ImpressorasDoSistema().empty(); }

class InicializacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::NovaPasta("inicio");
    const std::string banco = pasta + "/dados/TARVO.FDB";
    teste::CriarBancoTeste(banco);
    ::setenv("XDG_DATA_HOME", (pasta + "/dados-usuario").c_str(), 1);
    teste::EscreverIni(pasta, "");  // the key file of the secrets lives beside it
    // The company's certificate, imported into the program's certificate store.
    TDFeCertStore loja;
    const TDadosCertificado cert = loja.Importar(
        teste::ReadTestFile(nfe::teste::SharedPath(nfe::teste::kPfx)), nfe::teste::kSenhaPfx);
    vencimento = cert.DataVenc();
    std::filesystem::create_directories(pasta + "/entrada");
    teste::EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + banco +
                                  "\n[WebService]\nUF=SP\nAmbiente=1\n[Emitente]\nCNPJ=" + nfe::teste::kCNPJCertificado +
                                  "\nHomologacaoEntrada=" + pasta + "/entrada/" +
                                  "\n[Geral]\nPathSchemasNFe=" + nfe::teste::SharedPath("schemas/nfe/PL_010_V1.30") +
                                  "\n[DFe]\nArquivoCA=" + pasta + "/autoridades.pem\nArquivoCAAssinaturas=" + pasta +
                                  "/icp-brasil.pem" +
                                  "\n[Certificado]\nNumSerie=" + cert.NumeroSerie() + "\nDtVencto=01/01/2030\n");
    TDMUC::FabricaUserControl = [](TDMUC&) -> std::unique_ptr<IUserControl> {
      return std::make_unique<teste::TLoginAceito>();
    };
    PrepararJanelasDoPrograma();
  }
  void TearDown() override {
    DesfazerEncerramentoPorSinal();
    ExcluirJanelaStatus();
    DefinirJanelaStatus({});
    TModulosTarvo::FabricaJanelaPrincipal = nullptr;
    TDMUC::FabricaUserControl = nullptr;
    ::unsetenv("XDG_DATA_HOME");
  }
  std::string pasta;
  TDateTime vencimento = 0;
  teste::TCaixasGravadas caixas;
};

TEST_F(InicializacaoTest, TheStartUpWiresTheComponentsTheRoutinesUse) {
  {
    TModulosTarvo modulos;
    ASSERT_TRUE(modulos.Iniciar()) << (caixas.Textos.empty() ? "" : caixas.Textos.front());
    ASSERT_TRUE(dmNfe && DMCTe && dmNfeRec && DmDao && DmView && fMenu && DMNFSe);
    // The NFS-e component chooses its providers through the registry and prints through the
    // module's DANFSe; it has no provider before its set-up.
    EXPECT_NE(nfse::CriadorDeProvedores(), nullptr);
    EXPECT_NE(DMNFSe->ZUReNFSeX().DANFSE(), nullptr);
    EXPECT_EQ(DMNFSe->ZUReNFSeX().Provider(), nullptr);

    // The received-documents component copies the configured one; both folder trees are the
    // issued documents' one.
    const nfe::TConfiguracoesNFe& cfg = dmNfe->RAVuZEv().Configuracoes();
    EXPECT_FALSE(cfg.Certificados().NumeroSerie().empty());
    EXPECT_EQ(dmNfeRec->RAVuZEv().Configuracoes().Certificados().NumeroSerie(), cfg.Certificados().NumeroSerie());
    EXPECT_EQ(dmNfeRec->RAVuZEv().Configuracoes().WebServices().Ambiente(), TZUReTipoAmbiente::taHomologacao);
    EXPECT_FALSE(dmNfeRec->RAVuZEv().Configuracoes().Geral().RetirarEspacos());
    EXPECT_EQ(Geral.PathAplicativo, pasta + "/arqs_homologacao");
    EXPECT_EQ(cfg.Arquivos().PathNFe(), pasta + "/arqs_homologacao/nfe_saida/xml");
    EXPECT_EQ(cfg.Arquivos().PathInu(), pasta + "/arqs_homologacao/nfe_saida/geral/inu");
    EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().Arquivos().PathCTe(), cfg.Arquivos().PathNFe());
    EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().Certificados().NumeroSerie(), cfg.Certificados().NumeroSerie());
    EXPECT_TRUE(ImpressaoDACTE());
    EXPECT_EQ(DMCTe->ZUReCTeDACTEFR.PathPDF, pasta + "/arqs_homologacao/nfe_saida/danfe");
    ConfigurarPastas("nfe_entrada");
    EXPECT_EQ(cfg.Arquivos().PathNFe(), pasta + "/arqs_homologacao/nfe_entrada/xml");
    EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().Arquivos().PathInu(), pasta + "/arqs_homologacao/nfe_entrada/geral/inu");
    ConfigurarPastas("nfe_saida");
    EXPECT_EQ(dmNfe->ZUReDANFE.PathPDF, pasta + "/arqs_homologacao/nfe_saida/danfe");

    // The authorities' server chains and the signers' authorities named in the settings reach
    // both components.
    EXPECT_EQ(dmNfe->RAVuZEv().SSL().ArquivoCA(), pasta + "/autoridades.pem");
    EXPECT_EQ(DMCTe->ZUReCTe().SSL().ArquivoCA(), pasta + "/autoridades.pem");
    EXPECT_EQ(cfg.Certificados().ArquivoCAAssinaturas(), pasta + "/icp-brasil.pem");
    EXPECT_EQ(dmNfe->RAVuZEv().SSL().ArquivoCAAssinaturas(), pasta + "/icp-brasil.pem");

    // The program registered its commands before the menu was built: set up as above, the
    // send and the status query are enabled.
    EXPECT_EQ(cfg.Arquivos().PathSchemas(), nfe::teste::SharedPath("schemas/nfe/PL_010_V1.30") + "/");
    fMenu->AtualizarComandos();
    for (TComandoMenu c : {TComandoMenu::cmEnviarNotas, TComandoMenu::cmStatusSefaz}) {
      EXPECT_TRUE(fMenu->Acao(c)->isEnabled()) << DeQString(fMenu->Acao(c)->toolTip());
      if (QAction* b = fMenu->Botao(c)) {
        EXPECT_TRUE(b->isEnabled());
      }
    }

    // The status panel shows the configured certificate.
    fMenu->AtualizarPainelStatus();
    EXPECT_EQ(DeQString(fMenu->LBDataCertDigVencto->text()),
              " Validade Certificado Digital: " + FormatDateTime("dd/mm/yyyy", vencimento));

    // The note save finds the note loaded in the program's component.
    nfe::NotaFiscal* n = dmNfe->RAVuZEv().NotasFiscais().Add();
    nfe::teste::PreencherNota(n->NFe());
    n->GerarXML();
    ASSERT_FALSE(Nota_Open(n->NumID()));
    EXPECT_TRUE(Nota_Gravar(10, "", 55, 0));
    EXPECT_TRUE(Nota_Open(n->NumID()));
    EXPECT_EQ(DmDao->cdsNota.FieldByName("STSCOD").AsInteger(), 10);
    EXPECT_NE(DmDao->cdsNota.FieldByName("FILE_REC").AsString().find("<infNFe"), std::string::npos);
    EXPECT_FALSE(Nota_Gravar(40, "", 57, 0));  // no CT-e component yet
    EXPECT_EQ(caixas.Textos, std::vector<std::string>{"Nenhum CT-e carregado no componente"});

    // The running program prints the loaded note: without printing, only its PDF, in the
    // dated folder of the DANFE.
    ASSERT_NE(ImpressaoDANFE(), nullptr);
    const TResultadoImpressao impresso = PrintDANFE(false, true, "", false);
    EXPECT_TRUE(impresso.Erro.empty()) << impresso.Erro;
    EXPECT_EQ(impresso.ArquivoPDF, PastaPDF(Geral.PathAplicativo, "danfe", n->NFe().Emit.CNPJCPF, n->NFe().Ide.dEmi) +
                                       "/" + OnlyNumbers(n->NFe().infNFe.ID) + "-nfe.pdf");
    EXPECT_TRUE(std::filesystem::is_regular_file(impresso.ArquivoPDF)) << impresso.ArquivoPDF;
    // Printing on paper with no printer asked for and none installed writes the PDF, and that is
    // the print-out: no error.
    std::filesystem::remove(impresso.ArquivoPDF);
    ASSERT_TRUE(Nota_Open(n->NumID()));
    const TResultadoImpressao emPapel = PrintDANFE(false, false, "", false);
    EXPECT_TRUE(std::filesystem::is_regular_file(emPapel.ArquivoPDF)) << emPapel.ArquivoPDF;
    if (ImpressoraDoSistemaAusente()) {
      EXPECT_EQ(emPapel.Erro, "");
    }
    Nota_Close();
  }
  EXPECT_FALSE(dmNfe || DMCTe || dmNfeRec || DmDao || DmView || fMenu || DMNFSe);
  EXPECT_EQ(ImpressaoDANFE(), nullptr);
  EXPECT_EQ(ImpressaoDACTE(), nullptr);
}

// A login that waits in a modal window, as the real one does.
class TLoginEmJanela : public teste::TLoginAceito {
public:
  bool ShowFormlogin() override {
    QDialog login;
    login.setWindowTitle(QStringLiteral("Entrar no sistema"));
    QTimer::singleShot(0, &login, [] { ::raise(SIGTERM); });
    return login.exec() == QDialog::Accepted;
  }
};

// SIGTERM ends the program from the login and from a window over the main window within two
// seconds: the modal windows close, the modules close their connections, and the database
// engine is not shut down under the program by its client library's own handler.
TEST_F(InicializacaoTest, ASignalEndsTheProgramFromAnyWindow) {
  using Relogio = std::chrono::steady_clock;
  TDMUC::FabricaUserControl = [](TDMUC&) -> std::unique_ptr<IUserControl> {
    return std::make_unique<TLoginEmJanela>();
  };
  {
    TModulosTarvo modulos;
    const auto inicio = Relogio::now();
    EXPECT_FALSE(modulos.Iniciar());
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(2));
    EXPECT_EQ(modulos.CodigoSaida(), 0);
    EXPECT_TRUE(EncerramentoPorSinalPedido());
  }
  DesfazerEncerramentoPorSinal();

  TDMUC::FabricaUserControl = [](TDMUC&) -> std::unique_ptr<IUserControl> {
    return std::make_unique<teste::TLoginAceito>();
  };
  {
    TModulosTarvo modulos;
    ASSERT_TRUE(modulos.Iniciar()) << (caixas.Textos.empty() ? "" : caixas.Textos.front());
    bool abriu = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfEnviarSefaz*>(w) && w->isVisible() && !abriu) {
          abriu = true;
          ::raise(SIGTERM);
        }
    });
    vigia.start(10);
    const auto inicio = Relogio::now();
    ASSERT_EQ(TfMenu::FaltaConfigurar(TComandoMenu::cmEnviarNotas), "");
    fMenu->Executar(TComandoMenu::cmEnviarNotas);
    EXPECT_TRUE(abriu);
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(2));
    EXPECT_TRUE(EncerramentoPorSinalPedido());
    // The engine still serves the program's own connection; the send window had left the
    // certificate's expiry for the ERP in PARAMETRO row 13.
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT VALOR FROM PARAMETRO WHERE ID = 13"))) << DeQString(q.lastError().text());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(DeQString(q.value(0).toString()), FormatDateTime("dd/mm/yyyy", vencimento));
  }
}

}  // namespace
}  // namespace tarvo
