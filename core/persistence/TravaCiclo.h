#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class TConexao;

// The lock of one road of entry files (a row of CICLOENVIO) that a workstation's cycle holds
// while it runs, so that another workstation or another instance of the program on the same
// database does not work the same folder at the same time and no note is stored, sent or
// returned twice. The row is held by an update in a transaction of a connection of its own
// that does not wait: the engine answers at once when another holds it, and lets go of it
// when the holder's connection ends, a crash included, so a lock is never left behind.
class TTravaCiclo {
public:
  TTravaCiclo();
  ~TTravaCiclo();  // lets go of the row
  TTravaCiclo(const TTravaCiclo&) = delete;
  TTravaCiclo& operator=(const TTravaCiclo&) = delete;

  // Takes the road's row for this station, over the main connection's database and login:
  // true when taken (or already held), false when another holds it. Raises EDatabaseError
  // when the database cannot be reached.
  // The holder writes its name and the time it took the road, at once, in a row of its own
  // beside the road's (through the main connection, outside any transaction).
  bool Tomar(TConexao& principal, const std::string& chave, const std::string& estacao);
  // Who holds the road ("station, dd/mm/yyyy hh:nn:ss"), read when Tomar answered false.
  const std::string& Ocupante() const { return FOcupante; }
  // Lets go of the row, keeping this station's name in it. Never raises.
  void Soltar();
  bool Tomada() const { return FTomada; }

private:
  std::unique_ptr<TConexao> FConexao;
  std::string FOcupante;
  bool FTomada = false;
};

// The road of entry files of the environment, and of the user's folder when each user has one.
std::string ChaveCicloEnvio(int ambiente, const std::string& loginPorUsuario);
// This station as the lock names it: the machine, the process and the logged user.
std::string EstacaoAtual(const std::string& usuario);

}  // namespace tarvo
