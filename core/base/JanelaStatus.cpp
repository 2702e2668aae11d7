/*
 * Passes the status text to whichever pair of callbacks is installed, doing nothing for one that
 * is unset.
 */
#include "core/base/JanelaStatus.h"

#include <utility>

namespace tarvo {

namespace {

// Built on first use, so a call during another file's static initialisation finds it ready.
TTratadorJanelaStatus& JanelaDefinida() {
  static TTratadorJanelaStatus tratador;
  return tratador;
}

}  // namespace

void MostrarJanelaStatus(const std::string& texto) {
  if (JanelaDefinida().Mostrar) JanelaDefinida().Mostrar(texto);
}

void OcultarJanelaStatus() {
  if (JanelaDefinida().Ocultar) JanelaDefinida().Ocultar();
}

TTratadorJanelaStatus DefinirJanelaStatus(TTratadorJanelaStatus tratador) {
  TTratadorJanelaStatus anterior = std::move(JanelaDefinida());
  JanelaDefinida() = std::move(tratador);
  return anterior;
}

}  // namespace tarvo
