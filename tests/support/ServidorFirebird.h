#pragma once

// A Firebird 3 server of the test's own (Debian's firebird3.0-server, run by hand): its own
// folder with firebird.conf, security database and lock files, listening on 127.0.0.1 on a
// free port, with a SYSDBA password the test draws. No system service is used or touched; the
// server is stopped by its process id, and dies with the test program if that ends first.

#include <sys/types.h>

#include <string>

namespace tarvo::teste {

class TServidorFirebird {
public:
  // Makes the folder, the configuration and the security database; starts nothing yet.
  // Throws std::runtime_error when they cannot be made.
  explicit TServidorFirebird(const std::string& pasta);
  // Stops the server.
  ~TServidorFirebird();
  TServidorFirebird(const TServidorFirebird&) = delete;
  TServidorFirebird& operator=(const TServidorFirebird&) = delete;

  // Why this machine cannot run one (the package is not installed), or empty.
  static std::string Indisponivel();
  // A port of 127.0.0.1 nobody listens on now.
  static int PortaLivre();

  // Starts the server (on the same port after the first time) and waits until it accepts
  // connections; throws std::runtime_error with the server's output when it does not.
  void Iniciar();
  // SIGTERM by its pid, SIGKILL after five seconds; waits for it.
  void Parar();
  // SIGKILL by its pid at once, as a crash or a pulled cable leaves the clients.
  void Matar();
  bool Ativo() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }

  int Porta() const { return FPorta; }
  // [CONEXAO_BANCO] HostName for Tarvo.ini: "127.0.0.1/port".
  std::string HostName() const;
  // The connection string of a file through this server.
  std::string CaminhoServidor(const std::string& arquivo) const { return HostName() + ":" + arquivo; }
  const std::string& Usuario() const { return FUsuario; }
  const std::string& Senha() const { return FSenha; }
  const std::string& Pasta() const { return FPasta; }

  // Runs a script through isql-fb on a database of this server as SYSDBA (or the user
  // given); the output, joined with its errors; throws with it when isql-fb fails.
  std::string Isql(const std::string& arquivo, const std::string& script, const std::string& usuario = "",
                   const std::string& senha = "") const;

private:
  std::string FPasta;
  std::string FUsuario = "SYSDBA";
  std::string FSenha;
  int FPorta = 0;
  pid_t FPid = 0;
};

}  // namespace tarvo::teste
