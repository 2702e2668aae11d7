#pragma once

// The windows the main window's commands open, each by its command: the program registers them
// with the main window, and the drawing test opens every one of them in turn from the same table.

#include <vector>

#include "ui/principal/Menu.h"

namespace tarvo {

struct TJanelaDoMenu {
  TComandoMenu Comando;
  const char* Nome;  // the window's class, for messages and screenshots
  TfMenu::TAbridor Abrir;
};

// Every window of the program's window library the commands open (the send window and the
// authority's status are registered by the program's start).
const std::vector<TJanelaDoMenu>& JanelasDoMenu();

// Each window of the table registered for its command.
void RegistrarJanelasDoMenu();

}  // namespace tarvo
