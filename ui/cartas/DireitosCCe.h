#pragma once

#include <string>

namespace tarvo {

// The logged user's right of that code (UCFuncao); a refusal shows the user control's box.
// Without a user control nothing is allowed.
bool PermiteCCe(int codigoFuncao);

// The correction-letter text as stored ("&" written "&amp;") as a person reads it.
std::string TextoCCeLegivel(const std::string& armazenado);

// Refreshes the shared note list (DmView->cdsEnviadas) from the database and puts its cursor
// back on the note it was on, so that its letters and history are read again.
void AtualizarListaNotas();

}  // namespace tarvo
