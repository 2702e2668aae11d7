#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/base/UserControl.h"

namespace tarvo {

class TCicloEnvio;

// How the service runs the cycle.
struct TOpcoesServico {
  // With sending per user ([Geral] Envio_por_usuario), the logins whose entry subfolders the
  // service works, one cycle each a round; empty otherwise.
  std::vector<std::string> Usuarios;
  // A cycle running longer than this is taken as hung: the watchdog is no longer fed, and the
  // service manager restarts the service.
  std::chrono::seconds LimiteCiclo{1800};
};

// The user control of the service: nobody logs in; the cycle runs as the service's login
// (the one it is working the subfolder of, when sending is per user), which every right holds.
class TControleUsuarioServico : public IUserControl {
public:
  explicit TControleUsuarioServico(std::string login);
  bool ShowFormlogin() override;
  const TUsuarioAtivo* UsuarioAtivo() const override;
  bool Permite(int codigoFuncao, bool mostrarMensagem) override;
  void ShowCadPerfil() override;
  void ShowCadUsuario() override;
  void TrocarLogin(const std::string& login);

private:
  TUsuarioAtivo FAtivo;
};

// The processing cycle of the send window run unattended, as a system service: one cycle at
// start and one each [Geral] Tempo seconds after the end of the previous one, for each entry
// folder (TOpcoesServico::Usuarios). It speaks the service manager's protocol: "READY=1" once
// the first cycle may begin, "STATUS=" with what it is doing, "WATCHDOG=1" at half the
// interval the manager asks (WATCHDOG_USEC) while no cycle runs past its limit, and
// "STOPPING=1" when asked to end. Its messages go to standard error with the journal's level
// prefixes ("<3>" an error, "<4>" a refused file or notice, "<6>" information).
// A cycle that ends in an error is logged, and the next one runs at its time: nobody is there
// to press "Enviar".
class TServicoCiclo {
public:
  explicit TServicoCiclo(TOpcoesServico opcoes);
  ~TServicoCiclo();
  TServicoCiclo(const TServicoCiclo&) = delete;
  TServicoCiclo& operator=(const TServicoCiclo&) = delete;

  // Runs until SIGTERM or SIGINT (or PedirParada): the group being recorded is finished, no
  // other begins, and the exit code is returned (0).
  int Executar();

  // Asks the service to end; safe in a signal handler.
  static void PedirParada();
  // SIGTERM and SIGINT ask the service to end (PedirParada).
  static void InstalarSinais();

private:
  struct TEstado;
  TOpcoesServico FOpcoes;
  std::unique_ptr<TEstado> F;
};

// The service program's run: the modules started without a login (the user control is the
// service's, TControleUsuarioServico, as "SERVICO"), every box's text written to the journal
// with its safe answer, then the cycle until SIGTERM. The exit code: 0 after a stop, 1 when the
// modules could not start (the database out of reach, a module failing: the manager may try
// again), 2 when the settings do not allow it (sending per user without the logins).
int ExecutarServico(const TOpcoesServico& opcoes);

// A line of the service for the journal: the level prefix ("<3>", "<4>", "<6>"), the text on
// one line.
void EscreverNoDiario(int prioridade, const std::string& texto);

}  // namespace tarvo
