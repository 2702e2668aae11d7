#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tarvo {

class iMinhaConexao;

// The processing cycle the send window runs, once at its timer and once at its "Enviar". The
// cycle is unattended: what a step would show in a box goes to the log and to OnAviso. An
// error that escapes a step ends the cycle.
class TCicloEnvio {
public:
  // Takes the login connection and writes the certificate's expiry for the ERP (PARAMETRO row
  // 13); the cycle needs neither, so a failure there is logged or ignored.
  TCicloEnvio();
  ~TCicloEnvio();
  TCicloEnvio(const TCicloEnvio&) = delete;
  TCicloEnvio& operator=(const TCicloEnvio&) = delete;

  // One cycle; nothing while one runs. An error that ends it is logged, given to OnAviso with
  // "ERRO: " before it and kept in UltimoErro; after a normal end the calls suspended for
  // over-use are given to OnAviso.
  void Executar();

  bool EmCiclo() const { return FEmCiclo; }

  // The program is ending (a signal): a cycle running stops before its next step, the step
  // under way finishing first, so that nothing is cut in the middle; no later cycle runs.
  // False takes the request back (a test's next case).
  static void PedirEncerramento(bool pedido = true);
  static bool EncerramentoPedido();
  // The message of the error that ended the last cycle; empty after a normal end.
  const std::string& UltimoErro() const { return FUltimoErro; }

  // The last thing the cycle had to say (a refused file, an error, suspended calls), on one
  // line.
  std::function<void(const std::string& texto)> OnAviso;
  // The cycle ended normally: the window's timer runs again, before the events waiting are
  // processed.
  std::function<void()> OnConcluido;

private:
  void Ciclo();
  void Avisar(const std::string& texto);

  std::shared_ptr<iMinhaConexao> FMinhaConexao;
  bool FEmCiclo = false;
  std::string FUltimoErro;
};

// A letter sent at once from the issued-notes window goes through the cycle's letter step,
// and the person who asked sees its preview.
void RegistrarEnvioCCe();

}  // namespace tarvo
