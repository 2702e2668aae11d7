#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarvo {

struct TEnvioGuardado;

// Turns the processed-batch answers stored in LOTE into note results: for each protocol of
// each pending batch of the component's environment (oldest first) the note gets its nfeProc,
// protocol and history (20, then 25, 27 or 21); authorised notes issued in normal or
// service-contingency emission are printed; the batch is stamped (TARVO_DH) once processed,
// or, without protocols, from the day after it was sent. Errors propagate; what was handled
// before stays committed, and a note that already carries its protocol is left alone.
void TarvoProc();

// Stores the sends of the cycle's synchronous senders in one transaction (the caller's when one
// is open): each answer that brings its protocols is stored in its batch record with the record's
// stamp, and its protocols settled there and then as TarvoProc would settle them (processadas:
// the processed notes the senders built, by key); any other send is stored as the module stores
// its own, and what could not be settled at once is left for TarvoProc, with the processed notes
// it will take. The prints come after the commit.
void GuardarELiquidarEnviosSincronos(const std::vector<TEnvioGuardado>& envios,
                                     std::map<std::string, std::string> processadas);

// The processed notes (nfeProc, by key) that other components than the module's (the cycle's
// synchronous senders) built and checked when their answers came: the next TarvoProc takes them
// as it takes its own component's, where they are the very documents it would build.
void GuardarProcessadasDeOutrosComponentes(std::map<std::string, std::string> processadas);

}  // namespace tarvo
