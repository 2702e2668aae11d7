#pragma once

namespace tarvo {

// The windows the core's start-up and status handlers use: the main window, made by the
// start-up with the command of the send window, and the status window.
void PrepararJanelasDoPrograma();

// SIGTERM, SIGINT and SIGHUP end the program as its own "Sair" would, from any window: the
// open windows are closed, a running cycle stops after the step under way, the boxes still to
// come answer as their default and the modules close their connections. Installed once the
// database is attached (its client library installs handlers of its own then, which would shut
// the engine down under the program).
void InstalarEncerramentoPorSinal();
// Whether a signal asked the program to end.
bool EncerramentoPorSinalPedido();
// What a signal does, run in the windows' thread; callable directly (tests).
void EncerrarPorSinal();
// Takes back what EncerrarPorSinal did (the event loops run again) and gives the signals their
// default action again, for a test's next case.
void DesfazerEncerramentoPorSinal();

// The program: the windows prepared, the core's start-up, then the main window and the message
// loop. A failed start-up ends the program with no window left open. The result is the exit
// code.
int ExecutarTarvo();

}  // namespace tarvo
