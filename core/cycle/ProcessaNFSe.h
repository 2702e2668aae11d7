#pragma once

#include <string>

namespace tarvo::nfse {
class TNFSe;
}

namespace tarvo {

// The NFS-e step of the send cycle: the set-up, then every "*.XML" file of the NFS-e entry
// folder imported on its own (a file that fails, a duplicate included, is set aside into the
// folder's "ERROS" subfolder with its reason in "ERROS/ListaDeErros.txt"), then every pending
// RPS of the environment emitted. Raises one error listing the files that failed, after the
// emission has run.
void ProcessaNFES();
// The cycle's call of ProcessaNFES: what it raises goes to the activity log and the cycle's
// notice, and the cycle goes on.
void ProcessaNFESNoCiclo();

// One RPS file into a new NOTA row (model 999, status 12 "XML Importado", FILE_REC the file's
// text) in a transaction of its own; the file is deleted once the row is committed. Raises
// when the file is missing, is no RPS of the city's layout, belongs to another company, or is
// stored already.
void ImportarRPS(const std::string& arquivo);
// Stores the note in its NOTA row (found by environment, RPS number and series; appended when
// missing), posts it and leaves it in edit mode.
void GravarNotaNFSe(const nfse::TNFSe& nota);
// Emits every pending RPS of the environment on its own; a confirmed one is stored, consulted
// (25), written as PDF and printed. Failures of one RPS are logged with status 21 and do not
// stop the others; what would have been shown goes to the activity log and the cycle's notice.
void EnviaLoteNFSe();

// The entry folder's set-aside folder, with a trailing separator.
std::string PastaErrosNFSe();

}  // namespace tarvo
