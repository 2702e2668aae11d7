/*
 * Checks the main window: the status panel, the guarding of commands by user rights, the placing
 * on the screen, the enabling of "Enviar Notas" and the reading of colours. The window takes its
 * state from globals (Sistema, Emitente, Geral, WebService, dmNfe, DMUC) and from a static table
 * of registered commands. Tests therefore fill these first and build or refresh a TfMenu
 * afterwards. What a test points a global at lives in the test or its fixture, so the pointer is
 * set back to null before that object goes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Exceptions.h"
#include "nfe/services/RAVuZEv.h"
#include "support/TestFiles.h"
#include "ui/principal/EnviarSefaz.h"
#include "ui/principal/Menu.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "UCTesteBase.h"

namespace tarvo {
namespace {

// Stands in for the user control without a database or dialogs. A test sets Login and Negado to
// choose the answers, and reads Pedidos to learn which rights were asked and in what order.
class TControleFalso : public IUserControl {
public:
  bool ShowFormlogin() override { return Login; }
  const TUsuarioAtivo* UsuarioAtivo() const override { return &Usuario; }
  // Notes the code before answering, so a refused request is recorded too. The one code held in
  // Negado is refused; the second argument has no effect here.
  bool Permite(int codigo, bool) override {
    Pedidos.push_back(codigo);
    return codigo != Negado;
  }
  void ShowCadPerfil() override {}
  void ShowCadUsuario() override {}
  bool Login = true;
  int Negado = 0;
  std::vector<int> Pedidos;
  TUsuarioAtivo Usuario{1, "fiscal", "Maria Fiscal", "x"};
};

// Reads the colour from a rendering of the widget, so it tests what is painted and not just what
// the palette says.
QColor CorEm(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

// Saves the picture under the build folder and returns its path, so a caller can check that the
// file was written. Creating the folder is harmless when it is already there.
std::string Salvar(QWidget* w, const std::string& nome) {
  const std::string pasta = tarvo::teste::BinaryDir() + "/tests/screenshots";
  std::filesystem::create_directories(pasta);
  const std::string arquivo = pasta + "/" + nome + ".png";
  w->grab().save(ParaQString(arquivo));
  return arquivo;
}

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings file, here with no content, is in place before TdmNfe is constructed.
    teste::EscreverIni(teste::NovaPasta("menu"), "");
    nfe = std::make_unique<TdmNfe>();
    // The global only borrows the module; the fixture owns it.
    dmNfe = nfe.get();
    Sistema = TSistema{"Tarvo", "v 4.01", "291", "01/09/2025"};
    Emitente.CNPJCPF = "11222333000181";
    Emitente.xNome = "EMPRESA EMISSORA LTDA";
    Geral.MotivoContingencia = "SEM CONEXAO COM A INTERNET";
    // The start of the contingency, which the panel prints as "01/09/2025 - 08:30".
    Geral.dhCont = EncodeDateTime(2025, 9, 1, 8, 30, 0);
    Geral.NumCert = "1234";
    Geral.DtVenctoCert = "01/01/2030";
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the global never points at a
    // dead module. The command table is static: left filled, it would hand the next test functions
    // that captured locals of this one.
    dmNfe = nullptr;
    TfMenu::LimparComandos();
  }
  std::unique_ptr<TdmNfe> nfe;
};

// Takes one window through successive states, with AtualizarPainelStatus reading the settings
// again at each step. The order matters: the expired state is compared with the text that the
// 16-day state left behind.
TEST_F(MenuTest, StatusPanelStates) {
  TfMenu menu;
  menu.show();

  // Homologation, normal emission, no certificate facade.
  nfe->RAVuZEv().Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  nfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teNormal);
  menu.AtualizarPainelStatus();
  EXPECT_EQ(DeQString(menu.lbEmpresa->text()), "11.222.333/0001-81 - EMPRESA EMISSORA LTDA");
  EXPECT_EQ(DeQString(menu.lblAmb->text()), "Ambiente: Homologação");
  EXPECT_EQ(menu.lblAmb->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x00));
  EXPECT_FALSE(menu.pnlContigencia->isVisible());
  EXPECT_EQ(DeQString(menu.LBDataCertDigVencto->text()), " Validade Certificado Digital: não configurado");
  EXPECT_EQ(DeQString(menu.LBLicenca->text()), " v 4.01 ");
  EXPECT_EQ(DeQString(menu.LBRelease->text()), "Release: 291");
  EXPECT_EQ(DeQString(menu.LBData->text()), " - 01/09/2025");
  Salvar(menu.pnlStatus, "homologacao_normal");

  // Production in the virtual contingency authority; a certificate 15 days from expiry.
  nfe->RAVuZEv().Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  nfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teSVCAN);
  // The half day is a margin: the whole days left stay 15 however long the test takes. The moment
  // is kept in a variable so that the panel and the expected text format the same one.
  const TDateTime em15 = IncDay(Now(), 15.5);
  nfe->CertDataVenc = [&] { return em15; };
  // Eleven digits instead of fourteen: the company line then shows the name alone, where the CNPJ
  // above was shown with its mask.
  Emitente.CNPJCPF = "12345678909";
  menu.AtualizarPainelStatus();
  EXPECT_EQ(DeQString(menu.lbEmpresa->text()), "EMPRESA EMISSORA LTDA");
  EXPECT_EQ(DeQString(menu.lblAmb->text()), "Ambiente: Produção");
  EXPECT_TRUE(menu.pnlContigencia->isVisible());
  EXPECT_EQ(DeQString(menu.lbContingencia->text()), "SVC - SEFAZ Virtual de Contingência  - 01/09/2025 - 08:30");
  EXPECT_EQ(DeQString(menu.LBDataCertDigVencto->text()),
            " Validade Certificado Digital: " + FormatDateTime("dd/mm/yyyy", em15));
  EXPECT_TRUE(menu.pnlLinks->isVisible());
  // A point next to the corner, to read the panel's background and not its text.
  EXPECT_EQ(CorEm(menu.pnlValidadeCertificado, 1, 1), QColor(Qt::red));
  EXPECT_EQ(DeQString(menu.lblComprarCertificado->text()), "Renove seu Certificado Digital com uma certificadora");
  const std::string vermelho = Salvar(menu.pnlStatus, "producao_svc_certificado_15_dias");

  // Paper contingency; 16 days left: white panel, blue text, no link.
  nfe->RAVuZEv().Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teContingencia);
  // The first whole day beyond the warning: 15 days left gives red with the renewal link, 16 gives
  // white without it.
  nfe->CertDataVenc = [] { return IncDay(Now(), 16.5); };
  menu.AtualizarPainelStatus();
  EXPECT_EQ(DeQString(menu.lbContingencia->text()), "Contingência: SEM CONEXAO COM A INTERNET - 01/09/2025 - 08:30");
  EXPECT_EQ(menu.lbContingencia->palette().color(QPalette::WindowText), QColor(0x6A, 0x3D, 0x8C));
  EXPECT_FALSE(menu.pnlLinks->isVisible());
  EXPECT_EQ(CorEm(menu.pnlValidadeCertificado, 1, 1), QColor(Qt::white));
  EXPECT_EQ(menu.LBDataCertDigVencto->palette().color(QPalette::WindowText), QColor(0x07, 0x5C, 0xBE));
  Salvar(menu.pnlStatus, "contingencia_certificado_16_dias");

  // Expired: red, the label keeps its earlier date. Unreadable: today's date, red.
  const QString anterior = menu.LBDataCertDigVencto->text();
  nfe->CertDataVenc = [] { return IncDay(Now(), -3); };
  menu.AtualizarPainelStatus();
  EXPECT_EQ(menu.LBDataCertDigVencto->text(), anterior);
  EXPECT_EQ(CorEm(menu.pnlValidadeCertificado, 1, 1), QColor(Qt::red));
  // The return type is written out because a body that just throws would be deduced as void, which
  // cannot be stored in a function that returns a date.
  nfe->CertDataVenc = []() -> TDateTime { throw std::runtime_error("sem certificado"); };
  menu.AtualizarPainelStatus();
  EXPECT_EQ(DeQString(menu.LBDataCertDigVencto->text()),
            " Validade Certificado Digital: " + FormatDateTime("dd/mm/yyyy", Now()));
  EXPECT_TRUE(std::filesystem::exists(vermelho));
}

TEST_F(MenuTest, CommandsAreGuardedByRightsAndDisabledWithoutAWindow) {
  TDMUC dmuc;
  auto controle = std::make_unique<TControleFalso>();
  // Taken before the move gives the object to dmuc, so the test can still change the answers and
  // read the requests. It is valid while dmuc keeps the control.
  TControleFalso* falso = controle.get();
  dmuc.UserControl = std::move(controle);
  DMUC = &dmuc;
  int abertos = 0;
  // Registered before the window is built, which is what enables these two commands. cmEnviarNotas
  // and cmStatusSefaz are left out and must appear disabled.
  TfMenu::RegistrarComando(TComandoMenu::cmNotasSaida, [&](TfMenu&) { ++abertos; });
  TfMenu::RegistrarComando(TComandoMenu::cmParametros, [&](TfMenu&) { ++abertos; });
  {
    // The inner scope destroys the window before DMUC is set to null and before the counter that
    // the commands capture goes away.
    TfMenu menu;
    ASSERT_TRUE(menu.FormCreate());
    EXPECT_EQ(DeQString(menu.lbUsuario->text()), "Maria Fiscal");
    EXPECT_TRUE(menu.Acao(TComandoMenu::cmNotasSaida)->isEnabled());
    EXPECT_FALSE(menu.Acao(TComandoMenu::cmEnviarNotas)->isEnabled());
    EXPECT_FALSE(menu.Acao(TComandoMenu::cmStatusSefaz)->isEnabled());
    menu.Acao(TComandoMenu::cmNotasSaida)->trigger();
    EXPECT_EQ(abertos, 1);
    // 39 is the right that cmParametros asks for. The counter stays at 1, so the refusal came
    // before the registered function could run.
    falso->Negado = 39;
    menu.Acao(TComandoMenu::cmParametros)->trigger();
    EXPECT_EQ(abertos, 1);
    // Both triggers asked for their right, 37 and then 39, the refused one included.
    EXPECT_EQ(falso->Pedidos, (std::vector<int>{37, 39}));
    falso->Login = false;
    EXPECT_FALSE(menu.FormCreate());
  }
  DMUC = nullptr;
}

// The main window opens centred on its screen, and a window the user moved stays where it was
// put when it is shown again.
TEST_F(MenuTest, OpensCentredOnTheScreen) {
  TfMenu menu;
  menu.show();
  QScreen* tela = menu.screen();
  ASSERT_NE(tela, nullptr);
  // Centred on each axis where the window fits, at the area's edge where it does not.
  const QRect area = tela->availableGeometry();
  const QRect janela = menu.frameGeometry();
  // Handles both axes alike: start, size, available size, centre and near edge, first horizontally
  // and then vertically.
  for (auto [inicio, tamanho, disponivel, centro, borda] :
       {std::tuple{janela.left(), janela.width(), area.width(), area.center().x(), area.left()},
        std::tuple{janela.top(), janela.height(), area.height(), area.center().y(), area.top()}}) {
    // One pixel of tolerance covers integer halving. On an area from 0 to 1919 the centre is 959,
    // while a window 800 wide starts at 560 and has its middle at 560 + 400 = 960.
    if (tamanho <= disponivel)
      EXPECT_LE(std::abs(inicio + tamanho / 2 - centro), 1) << inicio << " " << tamanho << " " << centro;
    else
      EXPECT_EQ(inicio, borda);
  }
  menu.hide();
  // Moved while hidden, so the next show would centre the window again if centring were not
  // limited to the first time.
  menu.move(10, 10);
  menu.show();
  EXPECT_EQ(menu.pos(), QPoint(10, 10));
}

// The commands the program registers are enabled by the menu built after them, once the
// settings they need are there; each missing setting disables "Enviar Notas" (the menu item and
// the tool-bar button) with a tool tip and a status line that name the window setting it.
TEST_F(MenuTest, SendCommandIsEnabledOnceSetUp) {
  TDMUC dmuc;
  dmuc.UserControl = std::make_unique<TControleFalso>();
  DMUC = &dmuc;
  // Both registrations come before the windows built in the loop, since a window picks up the
  // commands registered by then.
  RegistrarEnviarSefaz();
  RegistrarStatusSefaz();
  const std::string pasta = teste::NovaPasta("menu-configurado");
  const std::string entrada = pasta + "/entrada/";
  std::filesystem::create_directories(entrada);
  const std::string schemas = tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30");
  struct TCaso {
    const char* Nome;
    std::string NumCert, CNPJ, Entrada, Schemas;
    const char* Falta;  // a piece of the tool tip; empty: enabled
  };
  // The first case has everything; each of the others lacks one setting, so the tool tip can be
  // tied to that setting.
  const TCaso casos[] = {
      {"configurado", "1234", "11222333000181", entrada, schemas, ""},
      {"sem certificado", "", "11222333000181", entrada, schemas, "aba Certificado"},
      {"sem emitente", "1234", "", entrada, schemas, "aba Emitente"},
      {"sem pasta de entrada", "1234", "11222333000181", pasta + "/nao-existe/", schemas, "Pasta de Entrada (Homologação)"},
      {"sem schemas", "1234", "11222333000181", entrada, pasta,
       "Pacote de schemas PL_010h_v1.03 (em vigor) não encontrado: procurado em "},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    Geral.NumCert = c.NumCert;
    Emitente.CNPJCPF = c.CNPJ;
    // Environment 2 makes HomologacaoEntrada the input folder that counts, which is why the
    // missing-folder tip says "(Homologação)".
    WebService.Ambiente = 2;
    Emitente.HomologacaoEntrada = c.Entrada;
    nfe->RAVuZEv().Configuracoes().Arquivos().SetPathSchemas(c.Schemas);
    // A new window for each case, built after its settings are in place.
    TfMenu menu;
    QAction* enviar = menu.Acao(TComandoMenu::cmEnviarNotas);
    QAction* botao = menu.Botao(TComandoMenu::cmEnviarNotas);
    ASSERT_TRUE(enviar && botao);
    const std::string falta = c.Falta;
    EXPECT_EQ(enviar->isEnabled(), falta.empty());
    EXPECT_EQ(botao->isEnabled(), falta.empty());
    const std::string dica = DeQString(enviar->toolTip());
    ASSERT_NE(menu.lbFaltaConfigurar, nullptr);
    // The whole text, shown wrapped (a path breaks after its separators) and in the tool tip.
    const std::string status = DeQString(menu.lbFaltaConfigurar->toolTip());
    // The label carries zero-width spaces (U+200B) as places to break a long path. They are taken
    // out before comparing with the tool tip, which has none.
    EXPECT_EQ(DeQString(menu.lbFaltaConfigurar->text().remove(QChar(0x200B))), status);
    EXPECT_TRUE(menu.lbFaltaConfigurar->wordWrap());
    if (falta.empty()) {
      EXPECT_EQ(dica, "Enviar Notas");  // an action's own text when it has no tip
      EXPECT_EQ(status, "");
    } else {
      EXPECT_NE(dica.find(falta), std::string::npos) << dica;
      EXPECT_NE(dica.find("Utilitários › Parametros"), std::string::npos) << dica;
      EXPECT_EQ(DeQString(botao->toolTip()), dica);
      EXPECT_EQ(status, "Enviar Notas: " + dica);
    }
    // The status query needs the certificate only.
    EXPECT_EQ(menu.Acao(TComandoMenu::cmStatusSefaz)->isEnabled(), !c.NumCert.empty());
  }
  Geral.NumCert = "1234";
  DMUC = nullptr;
}

// The default administrator of a database the program makes (tarvo --criar-banco) holds the
// right of every command of the main window and of every window it opens.
TEST_F(MenuTest, TheDefaultAdministratorOpensEveryCommand) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const std::string arquivo = pasta.filePath(QStringLiteral("TARVO.FDB")).toStdString();
  // Makes a new database inside the temporary folder, which is removed with its content when pasta
  // is destroyed.
  CriarBancoComControleUsuario(arquivo, "SYSDBA", "masterkey", teste::CustoTeste);
  {
    // A named connection, which TUserControl then finds by the same name. The nested scopes end
    // the control first, then close the database, then drop this handle, because removeDatabase
    // expects that nothing uses the connection any more.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("menu_adm"));
    db.setDatabaseName(QString::fromStdString(arquivo));
    db.setUserName(QStringLiteral("SYSDBA"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    {
      TUserControl uc(QStringLiteral("menu_adm"));
      uc.SetCustoSenha(teste::CustoTeste);
      // The first login's forced change, done.
      uc.ExecutarSQL(QStringLiteral("UPDATE UCUSUARIO SET USUDEVETROCARSENHA = 'N' WHERE USULOGIN = 'ADM'"));
      ASSERT_TRUE(uc.Logar("ADM", TUserControl::SenhaPadraoDefault, true));
      // Present while the rights are asked, so that a refusal announced in a box is recorded and
      // fails the check at the end.
      teste::TRespostas respostas;
      for (const TUCFuncaoInfo& f : UCFuncoes()) EXPECT_TRUE(uc.Permite(f.FunCod, true)) << f.FunCod << " " << f.FunNome;
      // Walks the enumeration by adding one to its number, so it relies on the commands from
      // cmEnviarNotas to cmStatusSefaz having consecutive values. A command whose right is 0 is
      // skipped.
      for (TComandoMenu c = TComandoMenu::cmEnviarNotas; c <= TComandoMenu::cmStatusSefaz;
           c = static_cast<TComandoMenu>(static_cast<int>(c) + 1))
        if (const int direito = TfMenu::DireitoDoComando(c)) {
          EXPECT_TRUE(uc.Permite(direito, true)) << direito;
        }
      EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Caixas().front().Texto;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("menu_adm"));
}

// A colour is read from a name, a decimal number or a hexadecimal number after "$", with red in
// the lowest byte: clRed is 0x0000FF, and 16711680 is 255 * 65536, or 0xFF0000. Other text raises
// EConvertError.
TEST(CorDoMenuTest, NamesAndNumbers) {
  EXPECT_EQ(CorDoMenu("clRed"), 0x0000FFu);
  EXPECT_EQ(CorDoMenu("16711680"), 0xFF0000u);
  EXPECT_EQ(CorDoMenu("$0000FF00"), 0x00FF00u);
  EXPECT_THROW(CorDoMenu("nao-e-cor"), EConvertError);
}

}  // namespace
}  // namespace tarvo
