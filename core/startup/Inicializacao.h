#pragma once

#include <functional>
#include <memory>

namespace tarvo {

// The main window as the start-up sees it: the windows make it (TModulosTarvo::
// FabricaJanelaPrincipal) after the NFS-e module, and its FormCreate runs the login before the
// notes' modules are made.
class IJanelaPrincipal {
public:
  virtual ~IJanelaPrincipal();
  // The login (through the user control) and the connection parameters; false when the login
  // failed or was cancelled: the program ends.
  virtual bool FormCreate() = 0;
};

// The running program's data modules: Iniciar creates them in their order (main connection,
// user-control connection, the NFS-e module, main window with the login, notes, views, the
// NF-e module, the CT-e module, the received-documents module, the lookups), each setting the
// global reference named like it; destruction frees them in the reverse order and clears the
// references.
// The user control comes from TDMUC::FabricaUserControl and the main window from
// FabricaJanelaPrincipal, which the program sets first.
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

  // Set by the program: makes the main window (and sets the global reference named like it).
  // Without one Iniciar fails.
  static std::function<std::unique_ptr<IJanelaPrincipal>()> FabricaJanelaPrincipal;

private:
  struct TModulos;
  std::unique_ptr<TModulos> F;
};

}  // namespace tarvo
