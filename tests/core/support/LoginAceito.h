#pragma once

// A user control whose login always succeeds and which grants every right, for the tests of
// the start-up (the windows' own user control is not linked into the core tests).

#include "core/base/UserControl.h"

namespace tarvo::teste {

class TLoginAceito : public IUserControl {
public:
  bool ShowFormlogin() override { return true; }
  const TUsuarioAtivo* UsuarioAtivo() const override { return &Usuario; }
  bool Permite(int, bool) override { return true; }
  void ShowCadPerfil() override {}
  void ShowCadUsuario() override {}
  TUsuarioAtivo Usuario{1, "fiscal", "Maria Fiscal", "x"};
};

}  // namespace tarvo::teste
