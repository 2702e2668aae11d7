#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/datamodules/DmNfe.h"

namespace tarvo {

// A synchronous answer as its settling reads it: read where its send ended (a sender's thread),
// it spares the cycle's thread reading it again as it settles it.
struct TRespostaSincronaLida;
// The answer of a synchronous send, read; none when the send is no synchronous answer, or its
// text does not read (the settling then reads it itself, and meets that as it does).
std::shared_ptr<const TRespostaSincronaLida> LerRespostaSincrona(const TEnvioGuardado& envio) noexcept;

// A send of the cycle's synchronous senders, and its answer read where the send ended (none:
// read where it is settled).
struct TEnvioSincrono {
  TEnvioGuardado Envio;
  std::shared_ptr<const TRespostaSincronaLida> Resposta;
};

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
void GuardarELiquidarEnviosSincronos(const std::vector<TEnvioSincrono>& envios,
                                     std::map<std::string, std::string> processadas);

// The processed notes (nfeProc, by key) that other components than the module's (the cycle's
// synchronous senders) built and checked when their answers came: the next TarvoProc takes them
// as it takes its own component's, where they are the very documents it would build.
void GuardarProcessadasDeOutrosComponentes(std::map<std::string, std::string> processadas);

}  // namespace tarvo
