#pragma once

namespace tarvo {

// The program: creates the data modules in their order (main connection, user-control
// connection, main window with the login, notes, views, the NF-e module, the lookups), shows
// the main window and runs the message loop. A failed connection, a missing Tarvo.ini or a
// failed login ends the program with no window left open. The result is the exit code.
// The user control comes from TDMUC::FabricaUserControl, which the program sets first.
int ExecutarTarvo();

}  // namespace tarvo
