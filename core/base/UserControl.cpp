/*
 * Holds one process-wide callback that yields the program's user control, and reads the active
 * login through it; a separate check vets logins used as folder names.
 */
#include "core/base/UserControl.h"

#include <utility>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

std::function<const IUserControl*()>& ControleDefinido() {
  static std::function<const IUserControl*()> controle;
  return controle;
}

}  // namespace

IUserControl::~IUserControl() = default;

void DefinirControleUsuario(std::function<const IUserControl*()> controle) { ControleDefinido() = std::move(controle); }

std::string LoginUsuarioAtivo() {
  // The callback runs at each call, so a later login is seen; an unset one is tested first, since
  // calling it would throw.
  const IUserControl* controle = ControleDefinido() ? ControleDefinido()() : nullptr;
  if (!controle) return {};
  const TUsuarioAtivo* u = controle->UsuarioAtivo();
  return u ? u->USULOGIN : std::string();
}

std::string LoginComoPasta(const std::string& login) {
  bool ok = !login.empty() && login != "." && login != "..";
  // Bytes are tested, not characters: "ã" is two UTF-8 bytes outside these ranges, so "joão" is
  // refused.
  for (char c : login)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      ok = false;
  if (!ok)
    throw EZUReException("O login \"" + login +
                         "\" não pode ser usado como nome de pasta: use apenas letras, números, \".\", \"-\" ou \"_\".");
  return login;
}

}  // namespace tarvo
