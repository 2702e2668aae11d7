#include "ui/principal/Programa.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "core/startup/Inicializacao.h"
#include "ui/principal/EnviarSefaz.h"
#include "ui/principal/FrmStatus.h"
#include "ui/principal/Menu.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// The self-pipe: a signal handler may only write a byte; the windows' thread reads it.
int FPipeSinal[2] = {-1, -1};
bool FInstalado = false;
bool FEncerramentoPedido = false;
TRespondedorMensagem FRespondedorAnterior;
QSocketNotifier* FNotificador = nullptr;

extern "C" void AoSinal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(FPipeSinal[1], &c, 1);
}

}  // namespace

void InstalarEncerramentoPorSinal() {
  if (FInstalado || !QCoreApplication::instance()) return;
  if (FPipeSinal[0] < 0 && ::pipe2(FPipeSinal, O_CLOEXEC | O_NONBLOCK) != 0) {
    GravarLog(1, "Encerramento por sinal indisponível: pipe2 falhou");
    return;
  }
  FInstalado = true;
  delete FNotificador;
  FNotificador = new QSocketNotifier(FPipeSinal[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(FNotificador, &QSocketNotifier::activated, FNotificador, [] {
    char buf[16];
    while (::read(FPipeSinal[0], buf, sizeof buf) > 0) {
    }
    EncerrarPorSinal();
  });
  struct sigaction acao {};
  acao.sa_handler = AoSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sinal, &acao, nullptr);
}

bool EncerramentoPorSinalPedido() { return FEncerramentoPedido; }

void EncerrarPorSinal() {
  if (FEncerramentoPedido) return;
  FEncerramentoPedido = true;
  GravarLog(1, "Encerramento pedido por sinal");
  TCicloEnvio::PedirEncerramento();
  // Nobody is there to answer: each box still to come takes its default answer (No for a
  // question) and its text goes to the standard error.
  FRespondedorAnterior = DefinirRespondedorMensagem([](const TMensagem& m) {
    std::fprintf(stderr, "tarvo: %s: %s\n", m.Titulo.c_str(), m.Texto.c_str());
    return m.Botoes == TMsgBotoes::SimNao ? TMsgResposta::Nao : TMsgResposta::Ok;
  });
  // The windows close from the innermost: a send window waits for its cycle's step to end.
  const QWidgetList janelas = QApplication::topLevelWidgets();
  for (QWidget* w : janelas)
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  // Every event loop running returns, the modal windows' too, and any started later returns at
  // once: no window opened on the way out waits for an answer.
  QCoreApplication::exit(0);
}

void DesfazerEncerramentoPorSinal() {
  if (FEncerramentoPedido && QCoreApplication::instance()) {
    // After QCoreApplication::exit every new event loop returns at once, until the
    // application's own loop starts again: one that ends at once lets the windows open again.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    DefinirRespondedorMensagem(std::move(FRespondedorAnterior));
  }
  FRespondedorAnterior = nullptr;
  FEncerramentoPedido = false;
  TCicloEnvio::PedirEncerramento(false);
  if (!FInstalado) return;
  FInstalado = false;
  struct sigaction padrao {};
  padrao.sa_handler = SIG_DFL;
  sigemptyset(&padrao.sa_mask);
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sinal, &padrao, nullptr);
}

void PrepararJanelasDoPrograma() {
  InstalarJanelaStatus();
  // The menu enables the commands registered when it is built: these go first.
  RegistrarEnviarSefaz();
  RegistrarStatusSefaz();
  TModulosTarvo::FabricaJanelaPrincipal = []() -> std::unique_ptr<IJanelaPrincipal> {
    // The connections are attached by now, and the login comes next.
    InstalarEncerramentoPorSinal();
    auto menu = std::make_unique<TfMenu>();
    fMenu = menu.get();
    return menu;
  };
}

int ExecutarTarvo() {
  DefinirPastaPrograma(DeQString(QCoreApplication::applicationDirPath()));
  PrepararJanelasDoPrograma();
  int codigo = 0;
  {
    TModulosTarvo modulos;
    if (!modulos.Iniciar()) {
      codigo = modulos.CodigoSaida();
    } else if (!EncerramentoPorSinalPedido()) {
      fMenu->show();
      codigo = QApplication::exec();
    }
  }
  // The status window outlives the modules whose handlers show it.
  ExcluirJanelaStatus();
  return codigo;
}

}  // namespace tarvo
