#pragma once

#include <string>

namespace tarvo::nfe {
class TRetInfEvento;
}

namespace tarvo {

// The recipient's manifestation of a received NF-e to the national environment: kind 3
// confirmation (210200, status 70), 4 awareness (210210, 71), 5 operation unknown (210220,
// 72), 6 operation not performed (210240, 74). A key without a NOTA row sends nothing; a
// service failure raises the component's message, a refusal the authority's reason.
void ManifestoNFe(const std::string& chave, int tipo, const std::string& justificativa);

// Stores one result for the note open in DmDao->cdsNota: the history row (the authority's
// reason as text) always; on 135 or 136 also the processed event in the archive and one
// NOTAMANIFESTO row per status. Raises the reason unless the result is 135 or 136.
void GravarManifestacao(const nfe::TRetInfEvento& resultado);

// The status and the text of a kind's manifestation rows; 0 and empty for any other kind.
int StatusManifestacao(int tipo);
std::string TextoManifestacao(int tipo);

}  // namespace tarvo
