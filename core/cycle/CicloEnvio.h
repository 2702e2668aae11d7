#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tarvo {

class iMinhaConexao;
class TTravaCiclo;
struct TResumoCiclo;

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

  // One cycle; nothing while one runs. Its summary (ResumoDoCiclo) starts empty, and its counts
  // end in the log ("Ciclo concluído: lidas ..."). An error that ends it is logged, given to OnAviso with
  // "ERRO: " before it and kept in UltimoErro; after a normal end the calls suspended for
  // over-use are given to OnAviso. While another workstation's cycle works the same entry
  // folder on the same database, the cycle does nothing but say so (OnAviso, the log, Ocupado)
  // and ends normally. A database that cannot be reached (the server stopped, the connection
  // dropped) ends the cycle as an error, but the timer goes on (OnConcluido): the next cycle
  // connects again and goes on where the database was left. A cycle that holds the folder
  // longer than RenovacaoDaTrava renews its lock between two passes or two steps; one whose lock
  // was lost meanwhile (another workstation took the folder, or the lock's connection was cut)
  // stops there, what it sent settled, and says so (OnAviso, the log, and Ocupado for the other
  // workstation).
  void Executar();

  // How long the lock of the entry folder keeps one transaction of the engine, which holds back
  // the clean-up of every record version written while it lives (TTravaCiclo::Renovar).
  static constexpr std::chrono::milliseconds kRenovacaoDaTrava{2000};
  std::chrono::milliseconds RenovacaoDaTrava = kRenovacaoDaTrava;

  bool EmCiclo() const { return FEmCiclo; }

  // The program is ending (a signal): a cycle running stops before its next step, the step
  // under way finishing first, so that nothing is cut in the middle; no later cycle runs.
  // False takes the request back (a test's next case).
  static void PedirEncerramento(bool pedido = true);
  static bool EncerramentoPedido();
  // The message of the error that ended the last cycle; empty after a normal end.
  const std::string& UltimoErro() const { return FUltimoErro; }
  // What the last cycle said of the other workstation that held the entry folder; empty when
  // it ran.
  const std::string& Ocupado() const { return FOcupado; }

  // The last thing the cycle had to say (a refused file, an error, suspended calls), on one
  // line.
  std::function<void(const std::string& texto)> OnAviso;
  // The cycle ended normally: the window's timer runs again, before the events waiting are
  // processed.
  std::function<void()> OnConcluido;
  // The cycle's summary changed (a count, a problem, the step under way), while it runs. Every
  // problem of the cycle is in it, each whole: what OnAviso gets, and the error that ended it.
  std::function<void(const TResumoCiclo& resumo, const std::string& etapa)> OnResumo;

private:
  void Ciclo();
  bool TomarTrava();
  // Renews the lock once it is older than RenovacaoDaTrava: false when the folder was lost.
  bool ManterTrava();
  void DizerOcupado();
  void Avisar(const std::string& texto);

  std::shared_ptr<iMinhaConexao> FMinhaConexao;
  bool FEmCiclo = false;
  std::string FUltimoErro;
  std::string FOcupado;
  std::unique_ptr<TTravaCiclo> FTrava;
  bool FSemTabelaTrava = false;
};

// A letter sent at once from the issued-notes window goes through the cycle's letter step,
// and the person who asked sees its preview.
void RegistrarEnvioCCe();

}  // namespace tarvo
