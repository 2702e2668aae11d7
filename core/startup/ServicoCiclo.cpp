#include "core/startup/ServicoCiclo.h"

#include <poll.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/cycle/CicloEnvio.h"
#include "core/base/Mensagem.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DMUC.h"
#include "core/persistence/ParametrosConexao.h"
#include "core/startup/Inicializacao.h"

namespace tarvo {

namespace {

// The self-pipe of the stop: a signal handler may only write a byte.
int FPipeParada[2] = {-1, -1};
std::atomic<bool> FParada{false};

extern "C" void AoSinalDeParada(int) { TServicoCiclo::PedirParada(); }

void Notificar(const std::string& estado) { sd_notify(0, estado.c_str()); }

using Relogio = std::chrono::steady_clock;

}  // namespace

void EscreverNoDiario(int prioridade, const std::string& texto) {
  const std::string linha = "<" + std::to_string(prioridade) + ">" + UmaLinha(texto) + "\n";
  std::fwrite(linha.data(), 1, linha.size(), stderr);
  std::fflush(stderr);
}

TControleUsuarioServico::TControleUsuarioServico(std::string login) { TrocarLogin(login); }
bool TControleUsuarioServico::ShowFormlogin() { return true; }
const TUsuarioAtivo* TControleUsuarioServico::UsuarioAtivo() const { return &FAtivo; }
bool TControleUsuarioServico::Permite(int, bool) { return true; }
void TControleUsuarioServico::ShowCadPerfil() {}
void TControleUsuarioServico::ShowCadUsuario() {}
void TControleUsuarioServico::TrocarLogin(const std::string& login) {
  FAtivo.USULOGIN = login;
  FAtivo.USUNOME = login;
}

// What the watchdog's thread reads of the cycle.
struct TServicoCiclo::TEstado {
  std::atomic<bool> EmCiclo{false};
  std::atomic<Relogio::rep> InicioCiclo{0};
  std::mutex Trava;
  std::condition_variable Acordar;
  bool Fim = false;
};

TServicoCiclo::TServicoCiclo(TOpcoesServico opcoes) : FOpcoes(std::move(opcoes)), F(std::make_unique<TEstado>()) {
  if (FPipeParada[0] < 0 && ::pipe2(FPipeParada, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("pipe2 falhou: o serviço não teria como parar");
}

TServicoCiclo::~TServicoCiclo() = default;

void TServicoCiclo::PedirParada() {
  FParada = true;
  TCicloEnvio::PedirEncerramento();
  const char c = 1;
  if (FPipeParada[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(FPipeParada[1], &c, 1);
  }
}

void TServicoCiclo::InstalarSinais() {
  if (FPipeParada[0] < 0 && ::pipe2(FPipeParada, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction acao {};
  acao.sa_handler = AoSinalDeParada;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  for (int sinal : {SIGTERM, SIGINT}) ::sigaction(sinal, &acao, nullptr);
}

int TServicoCiclo::Executar() {
  // Sending per user works each login's subfolder; otherwise the one entry folder.
  std::vector<std::string> logins = FOpcoes.Usuarios;
  if (logins.empty()) logins.push_back("");
  TControleUsuarioServico controle(logins.front());
  if (!FOpcoes.Usuarios.empty()) DefinirControleUsuario([&controle] { return &controle; });

  std::vector<std::unique_ptr<TCicloEnvio>> ciclos;
  for (const std::string& login : logins) {
    controle.TrocarLogin(login);
    auto ciclo = std::make_unique<TCicloEnvio>();
    ciclo->OnAviso = [login](const std::string& texto) {
      const std::string quem = login.empty() ? std::string() : "[" + login + "] ";
      EscreverNoDiario(texto.starts_with("ERRO: ") ? 3 : 4, quem + texto);
    };
    ciclos.push_back(std::move(ciclo));
  }

  EscreverNoDiario(6, "Serviço iniciado: " + std::to_string(logins.size()) + " pasta(s) de entrada, um ciclo a cada " +
                          std::to_string(Geral.Tempo / 1000) + " s");
  // Readiness goes first: the watchdog's thread, started after it, never speaks before it.
  Notificar("READY=1\nSTATUS=Serviço iniciado");

  // The watchdog is fed at half the manager's interval, unless a cycle runs past its limit.
  std::uint64_t intervalo = 0;
  std::thread vigia;
  if (sd_watchdog_enabled(0, &intervalo) > 0 && intervalo > 0) {
    vigia = std::thread([this, intervalo] {
      const auto meio = std::chrono::microseconds(intervalo / 2);
      std::unique_lock<std::mutex> lock(F->Trava);
      while (!F->Fim) {
        const bool preso =
            F->EmCiclo && Relogio::now() - Relogio::time_point(Relogio::duration(F->InicioCiclo.load())) > FOpcoes.LimiteCiclo;
        if (!preso) Notificar("WATCHDOG=1");
        F->Acordar.wait_for(lock, meio, [this] { return F->Fim; });
      }
    });
  }

  while (!FParada) {
    for (std::size_t i = 0; i < ciclos.size() && !FParada; ++i) {
      controle.TrocarLogin(logins[i]);
      F->InicioCiclo = Relogio::now().time_since_epoch().count();
      F->EmCiclo = true;
      Notificar("STATUS=Ciclo em execução" + (logins[i].empty() ? std::string() : " (" + logins[i] + ")"));
      ciclos[i]->Executar();
      F->EmCiclo = false;
      if (!ciclos[i]->UltimoErro().empty()) GravarLog(1, "Serviço: ciclo terminado em erro");
    }
    if (FParada) break;
    Notificar("STATUS=Aguardando o próximo ciclo");
    // The wait ends at its time or at the stop, whichever comes first.
    pollfd p{FPipeParada[0], POLLIN, 0};
    const auto fim = Relogio::now() + std::chrono::milliseconds(std::max(Geral.Tempo, 1000));
    while (!FParada) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
      if (resta <= 0) break;
      // Qt's own events (a finished thread's, a timer's) are served in the wait.
      QCoreApplication::processEvents();
      ::poll(&p, 1, static_cast<int>(std::min<long long>(resta, 200)));
    }
  }
  // The watchdog's thread ends first: the stop is the last thing the manager hears.
  {
    std::lock_guard<std::mutex> lock(F->Trava);
    F->Fim = true;
  }
  F->Acordar.notify_all();
  if (vigia.joinable()) vigia.join();
  Notificar("STOPPING=1\nSTATUS=Encerrando");
  EscreverNoDiario(6, "Parada pedida: o grupo em gravação foi concluído; serviço encerrado");
  char buf[16];
  while (::read(FPipeParada[0], buf, sizeof buf) > 0) {
  }
  // The login falls back to none: the service's process ends here.
  if (!FOpcoes.Usuarios.empty()) DefinirControleUsuario(nullptr);
  // A later run in the same process (a test's next case) starts anew.
  FParada = false;
  TCicloEnvio::PedirEncerramento(false);
  return 0;
}

namespace {

// The main window's part in the start-up, without a window: the service's "login" and the
// connection parameters the cycle's own connection takes.
class TInicioSemJanela : public IJanelaPrincipal {
public:
  bool FormCreate() override {
    if (!DMUC || !DMUC->UserControl || !DMUC->UserControl->ShowFormlogin()) return false;
    TParametrosDaConexao p;
    p.FUsuario = DMUC->UserControl->UsuarioAtivo()->USUNOME;
    p.FConexao = &DMUC->sqlConexaoUC;
    TParametrosConexaoSingleton::Save(p);
    return true;
  }
};

int Prioridade(TIconeMensagem icone) {
  switch (icone) {
    case TIconeMensagem::imErro: return 3;
    case TIconeMensagem::imAviso: return 4;
    default: return 6;
  }
}

}  // namespace

int ExecutarServico(const TOpcoesServico& opcoes) {
  // Nobody answers a box: its text goes to the journal and the safe answer is taken.
  DefinirTratadorMensagem([](const std::string& texto, const std::string& titulo, TIconeMensagem icone,
                             TBotoesMensagem botoes) {
    EscreverNoDiario(Prioridade(icone), titulo.empty() ? texto : titulo + ": " + texto);
    return botoes == TBotoesMensagem::bmSimNao      ? TRespostaMensagem::rmNao
           : botoes == TBotoesMensagem::bmOKCancelar ? TRespostaMensagem::rmCancelar
                                                     : TRespostaMensagem::rmOK;
  });
  TDMUC::FabricaUserControl = [](TDMUC&) -> std::unique_ptr<IUserControl> {
    return std::make_unique<TControleUsuarioServico>("SERVICO");
  };
  TModulosTarvo::FabricaJanelaPrincipal = [] { return std::make_unique<TInicioSemJanela>(); };
  TServicoCiclo::InstalarSinais();
  TModulosTarvo modulos;
  if (!modulos.Iniciar()) {
    EscreverNoDiario(3, "O serviço não iniciou: veja as mensagens acima");
    return 1;
  }
  if (Geral.Envio_por_usuario && opcoes.Usuarios.empty()) {
    EscreverNoDiario(3, "O envio é por usuário ([Geral] Envio_por_usuario): nomeie com --usuario os logins "
                        "cujas pastas de entrada o serviço processa");
    return 2;
  }
  if (!Geral.Envio_por_usuario && !opcoes.Usuarios.empty()) {
    EscreverNoDiario(3, "--usuario vale só com o envio por usuário ([Geral] Envio_por_usuario)");
    return 2;
  }
  for (const std::string& login : opcoes.Usuarios) {
    try {
      LoginComoPasta(login);
    } catch (const std::exception& e) {
      EscreverNoDiario(3, e.what());
      return 2;
    }
  }
  TServicoCiclo servico(opcoes);
  return servico.Executar();
}

}  // namespace tarvo
