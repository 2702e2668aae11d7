#pragma once

namespace tarvo {

// The windows the core's start-up and status handlers use: the main window, made by the
// start-up with the command of the send window, and the status window.
void PrepararJanelasDoPrograma();

// The program: the windows prepared, the core's start-up, then the main window and the message
// loop. A failed start-up ends the program with no window left open. The result is the exit
// code.
int ExecutarTarvo();

}  // namespace tarvo
