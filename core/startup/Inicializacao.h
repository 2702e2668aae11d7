#pragma once

#include <memory>

namespace tarvo {

// The running program's data modules: Iniciar creates them in their order (main connection,
// user-control connection, the NFS-e module, main window with the login, notes, views, the
// NF-e module, the CT-e module, the received-documents module, the lookups), each setting the
// global reference named like it; destruction frees them in the reverse order and clears the
// references.
// The user control comes from TDMUC::FabricaUserControl, which the program sets first.
class TModulosTarvo {
public:
  TModulosTarvo();
  ~TModulosTarvo();
  TModulosTarvo(const TModulosTarvo&) = delete;
  TModulosTarvo& operator=(const TModulosTarvo&) = delete;

  // False when the program is to end: a failed connection, a missing Tarvo.ini, a failed
  // login, or a failed module (shown in a box).
  bool Iniciar();
  // The exit code after a failed Iniciar: 0 for a refused login, 1 for a failure.
  int CodigoSaida() const;

private:
  struct TModulos;
  std::unique_ptr<TModulos> F;
};

// The program: Iniciar, then the main window and the message loop. A failed start-up ends the
// program with no window left open. The result is the exit code.
int ExecutarTarvo();

}  // namespace tarvo
