#pragma once

#include <functional>
#include <string>

namespace tarvo {

// The logged user as the user control keeps it.
struct TUsuarioAtivo {
  int USUCOD = 0;
  std::string USULOGIN;  // written into the rows the user creates and into the activity log
  std::string USUNOME;   // shown by the main window
  std::string USUSENHA;  // the stored password form
};

// What the core needs of the user control (users, profiles, rights and the login). The user
// control itself lives with the windows; the program hands one to the user-control data
// module at start-up.
class IUserControl {
public:
  virtual ~IUserControl();
  // Runs the login; true when a user logged in, false when it failed or was cancelled.
  virtual bool ShowFormlogin() = 0;
  // The logged user; nullptr before a login.
  virtual const TUsuarioAtivo* UsuarioAtivo() const = 0;
  // True when the active user holds the right; when refused and asked, shows the refusal.
  virtual bool Permite(int codigoFuncao, bool mostrarMensagem) = 0;
  virtual void ShowCadPerfil() = 0;
  virtual void ShowCadUsuario() = 0;
};

// Where LoginUsuarioAtivo finds the program's user control; the user-control data module gives
// it when it is made.
void DefinirControleUsuario(std::function<const IUserControl*()> controle);

// The login of the active user of the program's user control; empty before a login.
std::string LoginUsuarioAtivo();

// Checks a login before it becomes a folder name: letters, digits, ".", "-" or "_", and not
// "." or ".."; raises a clear message otherwise.
std::string LoginComoPasta(const std::string& login);

}  // namespace tarvo
