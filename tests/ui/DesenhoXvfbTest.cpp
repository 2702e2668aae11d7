// The windows drawn on a real X server (Xvfb, as ./run starts the program without a display),
// not Qt's offscreen platform: the main window, a message box opened from it, the certificate
// store's dialog opened from the settings, the print preview, every window the main window's
// commands open (the send window and "Sobre" among them) and the user control's windows, in
// turn over one main window.
// Each is grabbed from the X screen itself while it is open, and must not be blank or black.
//
// The test starts Xvfb on a display of its own and runs this program again on it, with the xcb
// platform, for the cases of DesenhoXvfbFilho; the child's verdict is the test's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMMDFe.h"
#include "core/datamodules/DmNfe.h"
#include "core/support/AmbienteTeste.h"
#include "support/Processo.h"
#include "support/TestFiles.h"
#include "ui/JanelasDoMenu.h"
#include "ui/principal/EnviarSefaz.h"
#include "ui/principal/Menu.h"
#include "ui/principal/Sobre.h"
#include "ui/settings/FrmCertificados.h"
#include "ui/usercontrol/FrmBuscaFuncao.h"
#include "ui/usercontrol/FrmLogin.h"
#include "ui/usercontrol/FrmRedefinirSenha.h"
#include "ui/usercontrol/FrmTrocarSenha.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"
#include "UCTesteBase.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVariavelFilho = "TARVO_XVFB_FILHO";

bool NoFilho() { return std::getenv(kVariavelFilho) != nullptr; }

// The share of the region's pixels that are black, and whether it holds more than one colour.
struct TAmostra {
  double Pretos = 1;
  bool VariasCores = false;
};

TAmostra Amostrar(const QImage& imagem) {
  TAmostra a;
  if (imagem.isNull() || imagem.width() == 0 || imagem.height() == 0) return a;
  long pretos = 0, total = 0;
  const QRgb primeira = imagem.pixel(0, 0);
  for (int y = 0; y < imagem.height(); y += 2)
    for (int x = 0; x < imagem.width(); x += 2) {
      const QRgb p = imagem.pixel(x, y);
      ++total;
      if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16) ++pretos;
      if (p != primeira) a.VariasCores = true;
    }
  a.Pretos = static_cast<double>(pretos) / static_cast<double>(total);
  return a;
}

// The window as the X server shows it, saved for a person to look at.
QImage GrabDaTela(QWidget* janela, const std::string& nome) {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  QScreen* tela = QGuiApplication::primaryScreen();
  const QRect r = janela->frameGeometry();
  const QImage imagem = tela->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
  const std::string pasta = teste::BinaryDir() + "/tests/screenshots";
  fs::create_directories(pasta);
  imagem.save(ParaQString(pasta + "/xvfb-" + nome + ".png"));
  return imagem;
}

void EsperarDesenhada(QWidget* janela, const std::string& nome) {
  SCOPED_TRACE(nome);
  ASSERT_TRUE(janela->isVisible());
  const TAmostra a = Amostrar(GrabDaTela(janela, nome));
  EXPECT_LT(a.Pretos, 0.5) << nome << ": " << a.Pretos * 100 << "% preto";
  EXPECT_TRUE(a.VariasCores) << nome << ": uma cor só";
}

// Runs the check on the first modal window of that class the command opens, then closes it.
template <class TJanela>
void AoAbrirModal(const std::string& nome, const std::function<void()>& abrir) {
  bool visto = false;
  QTimer vigia;
  vigia.setInterval(50);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* w = qobject_cast<TJanela*>(QApplication::activeModalWidget());
    if (!w || visto || !w->isVisible()) return;
    visto = true;
    EsperarDesenhada(w, nome);
    w->close();
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  vigia.start();
  abrir();
  vigia.stop();
  EXPECT_TRUE(visto) << nome << " não abriu";
}

// The same for the dialog of that class name (as its meta-object names it, without the
// namespace) that a command of the main window opens: any other modal window that comes first
// (an error box) is a failure, named with its text, and closed so that the command goes on.
void AoAbrirDialogo(const std::string& classe, const std::function<void()>& abrir) {
  bool visto = false;
  QTimer vigia;
  vigia.setInterval(50);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return;
    const std::string nome = w->metaObject()->className();
    if (visto || nome.size() < classe.size() || nome.compare(nome.size() - classe.size(), classe.size(), classe) != 0) {
      auto* caixa = qobject_cast<QMessageBox*>(w);
      ADD_FAILURE() << classe << ": abriu " << nome << " "
                    << (caixa ? DeQString(caixa->text()) : DeQString(w->windowTitle()));
      w->reject();
      return;
    }
    visto = true;
    EsperarDesenhada(w, classe);
    w->reject();
  });
  vigia.start();
  abrir();
  vigia.stop();
  EXPECT_TRUE(visto) << classe << " não abriu";
}

class DesenhoXvfbFilho : public ::testing::Test {
protected:
  void SetUp() override {
    if (!NoFilho()) GTEST_SKIP() << "só no Xvfb que DesenhoXvfbTest inicia";
    // The windows of the commands read the database as the program's do.
    banco = std::make_unique<teste::TBancoTeste>("xvfb");
    Emitente.CNPJCPF = "11222333000181";
    Emitente.xNome = "EMPRESA EMISSORA LTDA";
    cte = std::make_unique<TDMCTe>();
    DMCTe = cte.get();
    DMCTe->DataModuleCreate();
    mdfe = std::make_unique<TDMMDFe>();
    DMMDFe = mdfe.get();
    DMMDFe->DataModuleCreate();
  }
  void TearDown() override {
    TfMenu::LimparComandos();
    mdfe.reset();
    DMMDFe = nullptr;
    cte.reset();
    DMCTe = nullptr;
    banco.reset();
  }
  std::unique_ptr<teste::TBancoTeste> banco;
  std::unique_ptr<TDMCTe> cte;
  std::unique_ptr<TDMMDFe> mdfe;
};

TEST_F(DesenhoXvfbFilho, JanelasECaixasAbertasDepoisDaPrincipal) {
  TfMenu menu;
  menu.show();
  EsperarDesenhada(&menu, "principal");

  AoAbrirModal<QMessageBox>("caixa", [&] { MostrarMensagem("Arquivo não contém uma NF-e", "ATENÇÃO", TMsgIcone::Aviso, &menu); });

  const std::string pasta = teste::NovaPasta("xvfb-certificados");
  AoAbrirModal<TfCertificados>("certificados", [&] {
    TfCertificados dlg(pasta, {}, &menu);
    dlg.exec();
  });

  AoAbrirModal<QPrintPreviewDialog>("visualizacao", [&] {
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&impressora, &menu);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [](QPrinter* p) {
      QPainter pintor(p);
      pintor.drawText(QPointF(200, 200), QStringLiteral("DANFE"));
      pintor.drawRect(QRectF(100, 100, 2000, 1000));
    });
    preview.exec();
  });

  // Every window the menus' commands open, from the table the program registers them by, one
  // after the other over the same main window; then the send window and "Sobre".
  for (const TJanelaDoMenu& j : JanelasDoMenu()) AoAbrirDialogo(j.Nome, [&] { j.Abrir(menu); });
  AoAbrirDialogo("TfEnviarSefaz", [&] {
    TfEnviarSefaz janela(&menu);
    janela.exec();
  });
  AoAbrirDialogo("TfSobre", [&] {
    TfSobre janela(&menu);
    janela.exec();
  });
}

// The user control's windows ("Usuários" and "Perfil" of the menu, the rights picker, the login
// and the two password windows), over a user-control database of their own, the administrator in.
TEST_F(DesenhoXvfbFilho, JanelasDoControleDeUsuarios) {
  teste::TBancoUC bancoUC(true);
  TUserControl uc(bancoUC.Conexao());
  uc.SetCustoSenha(teste::CustoTeste);
  auto ativo = std::make_unique<TUsuario>(&uc);
  ativo->Carregar(1);
  uc.DefinirUsuarioAtivo(std::move(ativo));
  TfMenu menu;
  menu.show();

  AoAbrirDialogo("TfrmCadUsuario", [&] { uc.ShowCadUsuario(&menu); });
  AoAbrirDialogo("TfrmCadPerfil", [&] { uc.ShowCadPerfil(&menu); });
  AoAbrirDialogo("TfrmBuscaFuncao", [&] {
    TfrmBuscaFuncao janela(&uc, &menu);
    janela.exec();
  });
  TUsuario usuario(&uc);
  usuario.Carregar(1);
  AoAbrirDialogo("TfrmLogin", [&] {
    TfrmLogin janela(&usuario, &menu);
    janela.exec();
  });
  AoAbrirDialogo("TfrmTrocarSenha", [&] {
    TfrmTrocarSenha janela(&usuario, &menu);
    janela.exec();
  });
  AoAbrirDialogo("TfrmRedefinirSenha", [&] {
    TfrmRedefinirSenha janela(&usuario, &menu);
    janela.exec();
  });
}

// The X server of the test, stopped at its end.
class TXvfb {
public:
  explicit TXvfb(const std::string& log) {
    for (int n = 200 + static_cast<int>(::getpid() % 500); n < 900 && FPid == 0; n += 7) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      // The screen ./run asks xvfb-run for when there is no display.
      FPid = teste::IniciarProcesso({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                    log);
      FDisplay = ":" + std::to_string(n);
      for (int i = 0; i < 200 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~TXvfb() { teste::EncerrarProcesso(FPid); }
  const std::string& Display() const { return FDisplay; }
  bool Pronto() const { return FPid > 0 && fs::exists("/tmp/.X11-unix/X" + FDisplay.substr(1)); }

private:
  pid_t FPid = 0;
  std::string FDisplay;
};

TEST(DesenhoXvfbTest, CadaJanelaECaixaDesenhadaNumServidorXReal) {
  if (NoFilho()) GTEST_SKIP();
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "sem Xvfb";
  const std::string pasta = teste::NovaPasta("xvfb-pai");
  TXvfb x(pasta + "/xvfb.log");
  ASSERT_TRUE(x.Pronto()) << teste::ReadTestFile(pasta + "/xvfb.log");
  const std::string saida = pasta + "/filho.log";
  const pid_t filho = teste::IniciarProcesso(
      {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display(), std::string(kVariavelFilho) + "=1",
       fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=DesenhoXvfbFilho.*"},
      saida);
  EXPECT_EQ(teste::EsperarProcesso(filho), 0) << teste::ReadTestFile(saida);
}

}  // namespace
}  // namespace tarvo
