#pragma once

// The one Qt application of a print-out benchmark, on the offscreen platform.

#include <QGuiApplication>

#include <cstdlib>

namespace tarvo::bench {

// Kept to the end of the process: destroying it among the static destructors would outlive
// the Qt statics it uses.
inline void GarantirAplicacao() {
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nome[] = "bench";
    static char* argv[] = {nome, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace tarvo::bench
