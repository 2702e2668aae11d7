#pragma once

#include <functional>
#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// Stores one homologated invalidation of the configured issuer in NOTAINU, in its own global
// transaction, unless the same environment, issuer, series and range start is stored already.
// Raises a plain error with the failure's text after the rollback.
void GravarInutilizacao(int serie, int numeroInicial, int numeroFinal, const std::string& justificativa,
                        const std::string& protocolo, TDateTime momento);

// Records a correction letter for the note selected in DmView->cdsEnviadas (with novaCarta, a
// new NOTACCE row and history row 60), then sends it at once (enviarAgora or [Email]
// EmailAutCCe) or leaves its request file "<key>_<seq>.cce" in the note's ERP entry folder.
// "&" travels as "&amp;". Raises a plain error after the rollback.
void GerarCCe(const std::string& texto, bool enviarAgora, bool novaCarta, TDateTime momento);

// The sender of a correction letter (sequence, key, escaped text, event time), set by the
// correction-letter step; unset, an immediate send raises.
using TEnviarCCe =
    std::function<void(const std::string& sequencia, const std::string& chave, const std::string& texto, TDateTime momento)>;
void DefinirEnviarCCe(TEnviarCCe enviar);

// The correction-letter request file of a note: folder + key + "_" + the sequence in two
// digits + ".cce"; the folder is the note environment's ERP entry folder (with the login's
// subfolder when sending is per user).
std::string PastaEntradaERP(int tpAmb);
std::string NomeArquivoCCe(const std::string& pasta, const std::string& chave, int sequencia);

// Queues the note's e-mail to the addresses (at most once per note and address text) and logs
// status 50 for it; a note that is not found is skipped. The caller holds the transaction.
void Send_Email_Fila(int notaId, const std::string& chave, const std::string& emails);

}  // namespace tarvo
