#pragma once

#include <functional>
#include <string>

namespace tarvo {

// The small non-modal window that says which web-service call is running. The components'
// status handlers show and hide it through here; the windows give it (InstalarJanelaStatus).
// With none given nothing is shown.
struct TTratadorJanelaStatus {
  std::function<void(const std::string& texto)> Mostrar;
  std::function<void()> Ocultar;
};

// Shows the window with the text, in front.
void MostrarJanelaStatus(const std::string& texto);
// Hides it, when it exists.
void OcultarJanelaStatus();

// Replaces the window; returns the one before, so that a test can put it back.
TTratadorJanelaStatus DefinirJanelaStatus(TTratadorJanelaStatus tratador);

}  // namespace tarvo
