#pragma once

#include <chrono>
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
  // The row's transaction holds back the engine's clean-up of every record version written
  // while it lives, the whole database's (the ERP's too): the old versions stay, and so do the
  // entries they left in the indexes, which every later search walks. A holder renews it where
  // its work is between two steps: the transaction is committed and the row taken again at once
  // in a new one. True when the road is still held; false when it was not held, when another
  // station took the row in between (Ocupante() says who) or when the lock's connection is gone
  // (and the engine let go of the row with it). Never raises.
  bool Renovar();
  // Who holds the road ("station, dd/mm/yyyy hh:nn:ss"), read when Tomar or Renovar answered false.
  const std::string& Ocupante() const { return FOcupante; }
  // Lets go of the row, keeping this station's name in it. Never raises.
  void Soltar();
  bool Tomada() const { return FTomada; }
  // How long the transaction that holds the row now has held it (since Tomar or the last Renovar).
  std::chrono::steady_clock::duration Idade() const { return std::chrono::steady_clock::now() - FTomadaEm; }

private:
  // Updates the road's row (or inserts it) in a new transaction that does not wait: true when
  // taken; false, the transaction rolled back, when another holds it.
  bool TomarLinha();
  void LerOcupante();

  std::unique_ptr<TConexao> FConexao;
  std::string FChave, FEstacao;
  std::string FOcupante;
  std::chrono::steady_clock::time_point FTomadaEm;
  bool FTomada = false;
};

// The road of entry files of the environment, and of the user's folder when each user has one.
std::string ChaveCicloEnvio(int ambiente, const std::string& loginPorUsuario);
// This station as the lock names it: the machine, the process and the logged user.
std::string EstacaoAtual(const std::string& usuario);

}  // namespace tarvo
