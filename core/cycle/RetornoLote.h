#pragma once

#include <map>
#include <string>

namespace tarvo {

// Turns the processed-batch answers stored in LOTE into note results: for each protocol of
// each pending batch of the component's environment (oldest first) the note gets its nfeProc,
// protocol and history (20, then 25, 27 or 21); authorised notes issued in normal or
// service-contingency emission are printed; the batch is stamped (TARVO_DH) once processed,
// or, without protocols, from the day after it was sent. Errors propagate; what was handled
// before stays committed, and a note that already carries its protocol is left alone.
void TarvoProc();

// The processed notes (nfeProc, by key) that other components than the module's (the cycle's
// synchronous senders) built and checked when their answers came: the next TarvoProc takes them
// as it takes its own component's, where they are the very documents it would build.
void GuardarProcessadasDeOutrosComponentes(std::map<std::string, std::string> processadas);

}  // namespace tarvo
